// The hours, minutes and seconds fields of a running time and their events.
#include "toolkit/running_time_fields.h"

#include "core/movie_length.h"
#include "core/time_fields.h"
#include "toolkit/app_context.h"
#include "toolkit/field_events.h"

#include <QLineEdit>

RunningTimeFields::RunningTimeFields(AppContext& context, QLineEdit* hours, QLineEdit* minutes, QLineEdit* seconds,
                                     QLineEdit* length, std::function<void()> fillOtherFields,
                                     std::function<void()> recompute, QObject* parent)
    : QObject(parent), m_context(context), m_hours(hours), m_minutes(minutes), m_seconds(seconds), m_length(length),
      m_fillOtherFields(std::move(fillOtherFields)), m_recompute(std::move(recompute))
{
    bindField(m_hours, {.keyPress = [this](int) { Time1_KeyPress(); },
                        .keyUp = [this] { Time1_KeyUp(); },
                        .mouseDown = [this] { Time1_MouseDown(); },
                        .gotFocus = [this] { Time1_GotFocus(); },
                        .lostFocus = [this] { Time1_LostFocus(); }});
    bindField(m_minutes, {.keyPress = [this](int) { Time2_KeyPress(); },
                          .keyUp = [this] { Time2_KeyUp(); },
                          .mouseDown = [this] { Time2_MouseDown(); },
                          .gotFocus = [this] { Time2_GotFocus(); },
                          .lostFocus = [this] { Time2_LostFocus(); }});
    bindField(m_seconds, {.keyPress = [this](int) { Time3_KeyPress(); },
                          .keyUp = [this] { Time3_KeyUp(); },
                          .mouseDown = [this] { Time3_MouseDown(); },
                          .mouseUp = [this] { Time3_MouseUp(); },
                          .gotFocus = [this] { Time3_GotFocus(); },
                          .lostFocus = [this] { Time3_LostFocus(); }});
}

TimeFields RunningTimeFields::readTime() const
{
    const std::string length =
        m_length ? fieldText(m_length) : movieLengthText(m_context.settings.MovieLength, m_context.format);
    return {fieldText(m_hours), fieldText(m_minutes), fieldText(m_seconds), length};
}

void RunningTimeFields::writeTime(const TimeFields& time)
{
    if (m_length)
        setFieldText(m_length, time.MLength);
    setFieldText(m_hours, time.Time1);
    setFieldText(m_minutes, time.Time2);
    setFieldText(m_seconds, time.Time3);
}

void RunningTimeFields::keepOwnLength(std::function<void(double minutes)> store, double shortestShared)
{
    m_storeOwnLength = std::move(store);
    m_shortestShared = shortestShared;
}

void RunningTimeFields::lengthFromTime()
{
    TimeFields time = readTime();
    if (m_storeOwnLength) {
        double minutes = 0;
        lengthFromTimeAsTyped(time, minutes, m_context.format);
        m_storeOwnLength(minutes);
        if (minutes >= m_shortestShared)
            m_context.settings.MovieLength = minutes;
    } else {
        ::lengthFromTime(time, m_context.settings.MovieLength, m_context.format);
    }
    writeTime(time);
    m_recompute();
}

void RunningTimeFields::completeTimeFields(int exempt)
{
    TimeFields time = readTime();
    ::completeTimeFields(time, exempt, m_context.format);
    writeTime(time);
}

void RunningTimeFields::chainIfFilled(const QLineEdit* field)
{
    if (!field->text().isEmpty())
        lengthFromTime();
}

void RunningTimeFields::Time1_KeyPress()
{
    setFieldText(m_hours, hoursKeyPressText(fieldText(m_hours), m_context.format));
}

void RunningTimeFields::Time1_KeyUp()
{
    m_fillOtherFields();
    setFieldText(m_hours, hoursKeyUpText(fieldText(m_hours), m_context.format));
    chainIfFilled(m_hours);
}

void RunningTimeFields::Time1_MouseDown()
{
    completeTimeFields(kExemptHours);
    m_fillOtherFields();
    chainIfFilled(m_hours);
}

void RunningTimeFields::Time1_GotFocus()
{
    focusSelect(m_hours);
}

void RunningTimeFields::Time1_LostFocus()
{
    completeTimeFields(kExemptNone);
    chainIfFilled(m_hours);
}

void RunningTimeFields::Time2_KeyPress()
{
    setFieldText(m_minutes, minutesKeyPressText(fieldText(m_minutes), m_context.format));
}

void RunningTimeFields::Time2_KeyUp()
{
    m_fillOtherFields();
    chainIfFilled(m_minutes);
}

void RunningTimeFields::Time2_MouseDown()
{
    completeTimeFields(kExemptMinutes);
    m_fillOtherFields();
    chainIfFilled(m_minutes);
}

void RunningTimeFields::Time2_GotFocus()
{
    focusSelect(m_minutes);
}

// Deliberately the hours field: after the completion it is never empty, so leaving the minutes recomputes.
void RunningTimeFields::Time2_LostFocus()
{
    completeTimeFields(kExemptNone);
    chainIfFilled(m_hours);
}

void RunningTimeFields::Time3_KeyPress()
{
    setFieldText(m_seconds, secondsKeyPressText(fieldText(m_seconds), m_context.format));
}

void RunningTimeFields::Time3_KeyUp()
{
    m_fillOtherFields();
    m_secondsTyping = true;
    chainIfFilled(m_seconds);
    m_secondsTyping = false;
}

void RunningTimeFields::Time3_MouseDown()
{
    completeTimeFields(kExemptSeconds);
    m_fillOtherFields();
    chainIfFilled(m_seconds);
}

void RunningTimeFields::Time3_MouseUp()
{
    setFieldText(m_seconds, secondsMouseUpText(fieldText(m_seconds), m_context.format));
}

void RunningTimeFields::Time3_GotFocus()
{
    focusSelect(m_seconds);
}

void RunningTimeFields::Time3_LostFocus()
{
    completeTimeFields(kExemptNone);
    chainIfFilled(m_seconds);
    setFieldText(m_seconds, secondsText(fieldText(m_seconds), m_context.format));
}
