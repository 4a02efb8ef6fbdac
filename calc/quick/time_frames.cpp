#include "calc/quick/time_frames.h"

#include "core/cleanup.h"
#include "core/movie_length.h"
#include "core/time_fields.h"
#include "core/tv_systems.h"

#include <cmath>

namespace quick {

namespace {

static_assert(static_cast<int>(QuickTimeField::Time1) == kExemptHours);
static_assert(static_cast<int>(QuickTimeField::Time2) == kExemptMinutes);
static_assert(static_cast<int>(QuickTimeField::Time3) == kExemptSeconds);

constexpr double kMinLimit = 10000;
constexpr double kFramesLimit = 3000000;

double number(const std::string& text, const NumberFormat& format)
{
    return fieldNumber(text, format);
}

// Hours, minutes and seconds of a number of seconds; each step takes off what the field above shows.
void splitSeconds(QuickTimeFields& f, double seconds, const NumberFormat& format)
{
    f.Time1 = plainText(floorOf(seconds / kSecondsPerHour), format);
    seconds = seconds - number(f.Time1, format) * kSecondsPerHour;
    f.Time2 = plainText(floorOf(seconds / kSecondsPerMinute), format);
    seconds = seconds - number(f.Time2, format) * kSecondsPerMinute;
    f.Time3 = patternText(seconds, "00.00", format);
}

void chainFromTime(QuickTimeState& state, const NumberFormat& format)
{
    minutesFromTime(state, format);
    framesFromLength(state, state.frameRate, format);
}

void chainFromMinutes(QuickTimeState& state, const NumberFormat& format)
{
    // While Min still shows the stored length's text (a click or a key that changed nothing), it
    // stands for that exact length, not for its three decimals. The time is written before the
    // frames cut the length to whole frames, so that it shows the length Min stands for.
    state.MovieLength = fieldLength(state.fields.Min, state.MovieLength, format);
    timeFromMinutes(state, format);
    framesFromLength(state, state.frameRate, format);
}

void chainFromFrames(QuickTimeState& state, const NumberFormat& format)
{
    timeFromFrames(state, state.frameRate, format);
    minutesFromTime(state, format);
}

std::string& textOf(QuickTimeFields& f, QuickTimeField field)
{
    switch (field) {
    case QuickTimeField::Time1: return f.Time1;
    case QuickTimeField::Time2: return f.Time2;
    case QuickTimeField::Time3: return f.Time3;
    case QuickTimeField::Min: return f.Min;
    case QuickTimeField::Frames: break;
    }
    return f.Frames;
}

} // namespace

void framesFromLength(QuickTimeState& state, double rate, const NumberFormat& format)
{
    if (!(rate > 0))
        return;
    state.fields.Frames = plainText(wholeFrames(state.MovieLength, rate), format);
    state.MovieLength = number(state.fields.Frames, format) / rate / kSecondsPerMinute;
}

void timeFromFrames(QuickTimeState& state, double rate, const NumberFormat& format)
{
    if (!(rate > 0))
        return;
    const double frames = number(state.fields.Frames, format);
    state.MovieLength = frames / rate / kSecondsPerMinute;
    splitSeconds(state.fields, frames / rate, format);
}

void timeFromMinutes(QuickTimeState& state, const NumberFormat& format)
{
    splitSeconds(state.fields, fieldLength(state.fields.Min, state.MovieLength, format) * kSecondsPerMinute, format);
}

void minutesFromTime(QuickTimeState& state, const NumberFormat& format)
{
    QuickTimeFields& f = state.fields;
    const double t = clockMinutes(f.Time1, f.Time2, f.Time3, format);
    state.MovieLength = t;
    f.Min = t == 0 ? "0" : movieLengthText(t, format);
}

void completeFields(QuickTimeFields& f, QuickSizeFields& sizes, int exempt, const NumberFormat& format)
{
    // The time field codes are the clock fields' exempt codes.
    completeClockFields(f.Time1, f.Time2, f.Time3, exempt, format);
    fillEmptySizes(sizes);
    if (exempt != static_cast<int>(QuickTimeField::Min) && f.Min.empty())
        f.Min = "0";
    if (exempt != static_cast<int>(QuickTimeField::Frames) && f.Frames.empty())
        f.Frames = "0";
}

std::string framesRepair(std::string_view text, const NumberFormat& format)
{
    if (text.empty() || isNumeric(text, format))
        return std::string(text);
    return plainText(floorOf(std::fabs(leadingValue(text, format))), format);
}

std::string decimalTrim(std::string_view text, const NumberFormat& format)
{
    if (text.empty())
        return std::string(text);
    const double value = fieldNumber(text, format);
    if (value == 0)
        return std::string(text);
    const std::string six = patternText(value, "#.######", format);
    const std::string five = patternText(value, "#.#####", format);
    // A value below 0.000005 trims to a lone separator, which reads as 0.
    if (fieldNumber(six, format) != fieldNumber(five, format))
        return five;
    return std::string(text);
}

void applyTimeKeyPress(QuickTimeState& state, QuickTimeField field, const NumberFormat& format)
{
    std::string& text = textOf(state.fields, field);
    switch (field) {
    case QuickTimeField::Time1: text = hoursKeyPressText(text, format); break;
    case QuickTimeField::Time2: text = minutesKeyPressText(text, format); break;
    case QuickTimeField::Time3: text = secondsKeyPressText(text, format); break;
    case QuickTimeField::Min:
        text = repairText(text, format);
        text = limitWhenOver(text, kMinLimit, format);
        text = decimalTrim(text, format);
        break;
    case QuickTimeField::Frames:
        text = limitAlways(text, kFramesLimit, format);
        text = wholeText(text, format);
        break;
    }
}

void applyTimeKeyRelease(QuickTimeState& state, QuickTimeField field, const NumberFormat& format)
{
    std::string& text = textOf(state.fields, field);
    switch (field) {
    case QuickTimeField::Time1:
        text = hoursKeyUpText(text, format);
        if (!text.empty())
            chainFromTime(state, format);
        break;
    case QuickTimeField::Time2:
        // A key release cleans the minutes as a key press does.
        text = minutesKeyPressText(text, format);
        if (!text.empty())
            chainFromTime(state, format);
        break;
    case QuickTimeField::Time3:
        // A pasted negative number of seconds turns positive, as the hours do.
        text = secondsKeyUpText(text, format);
        if (!text.empty())
            chainFromTime(state, format);
        break;
    case QuickTimeField::Min:
        text = repairText(text, format);
        text = signFix(text, format);
        text = limitWhenOver(text, kMinLimit, format);
        text = decimalTrim(text, format);
        if (!text.empty())
            chainFromMinutes(state, format);
        break;
    case QuickTimeField::Frames:
        text = framesRepair(text, format);
        // A pasted negative frame count turns positive.
        text = signFix(text, format);
        text = limitAlways(text, kFramesLimit, format);
        text = wholeText(text, format);
        if (!text.empty())
            chainFromFrames(state, format);
        break;
    }
}

void applyTimeMouseDown(QuickTimeState& state, QuickSizeFields& sizes, QuickTimeField field, const NumberFormat& format)
{
    completeFields(state.fields, sizes, static_cast<int>(field), format);
    applyTimeKeyRelease(state, field, format);
}

void applyTimeMouseUp(QuickTimeState& state, QuickTimeField field, const NumberFormat& format)
{
    std::string& text = textOf(state.fields, field);
    switch (field) {
    case QuickTimeField::Time1:
    case QuickTimeField::Time2: break;
    case QuickTimeField::Time3: text = secondsMouseUpText(text, format); break;
    case QuickTimeField::Min: text = limitWhenOver(text, kMinLimit, format); break;
    case QuickTimeField::Frames:
        text = limitAlways(text, kFramesLimit, format);
        text = wholeText(text, format);
        break;
    }
}

void applyTimeLostFocus(QuickTimeState& state, QuickSizeFields& sizes, QuickTimeField field, const NumberFormat& format)
{
    QuickTimeFields& f = state.fields;
    // Text pasted without a key (dropped into the field) has not been cleaned yet: it is repaired and
    // made positive before the completion reads it.
    switch (field) {
    case QuickTimeField::Time1:
    case QuickTimeField::Time2: break;
    case QuickTimeField::Time3: f.Time3 = signFix(repairText(f.Time3, format), format); break;
    case QuickTimeField::Min: f.Min = signFix(repairText(f.Min, format), format); break;
    case QuickTimeField::Frames: f.Frames = signFix(framesRepair(f.Frames, format), format); break;
    }
    completeFields(f, sizes, kExemptNone, format);
    switch (field) {
    case QuickTimeField::Time1:
    case QuickTimeField::Time2: break;
    case QuickTimeField::Time3: f.Time3 = patternText(number(f.Time3, format), "00.00", format); break;
    case QuickTimeField::Min:
        // 0 shows as the empty text.
        f.Min = movieLengthText(number(f.Min, format), format);
        break;
    case QuickTimeField::Frames: f.Frames = wholeText(f.Frames, format); break;
    }
}

void systemChosen(QuickTimeState& state, int tvSystem, const NumberFormat& format)
{
    state.frameRate = tvSystemFrameRate(tvSystem);
    framesFromLength(state, state.frameRate, format);
}

void openTime(QuickTimeState& state, int tvSystem, const NumberFormat& format)
{
    state.frameRate = tvSystemFrameRate(tvSystem);
    state.fields.Min = movieLengthText(state.MovieLength, format);
    if (!state.fields.Min.empty()) {
        framesFromLength(state, state.frameRate, format);
        timeFromFrames(state, state.frameRate, format);
    }
}

double applySizeMouseDown(QuickSizeFields& sizes, QuickTimeFields& time, SizeUnit field, const NumberFormat& format)
{
    completeFields(time, sizes, kExemptNone, format);
    return convertFrom(sizes, field, format);
}

double applySizeLostFocus(QuickSizeFields& sizes, QuickTimeFields& time, SizeUnit field, double quickSize,
                          const NumberFormat& format)
{
    const std::string& text = field == SizeUnit::B    ? sizes.B
                              : field == SizeUnit::KB ? sizes.KB
                              : field == SizeUnit::MB ? sizes.MB
                                                      : sizes.GB;
    if (!text.empty() && !isNumeric(text, format))
        quickSize = convertFrom(sizes, field, format);
    completeFields(time, sizes, kExemptNone, format);
    return quickSize;
}

} // namespace quick
