#include "toolkit/spin_buttons.h"

#include "toolkit/app_context.h"
#include "core/convert.h"
#include "core/movie_length.h"
#include "toolkit/field_events.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <cmath>

namespace {

int milliseconds(float seconds)
{
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(seconds) * 1000.0)));
}

// Sends any mouse button's press and release on a spin button to the controller.
class SpinEventFilter : public QObject {
public:
    SpinEventFilter(QObject* parent, std::function<void()> onPress, std::function<void()> onRelease)
        : QObject(parent), m_press(std::move(onPress)), m_release(std::move(onRelease))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* button = static_cast<QAbstractButton*>(watched);
        if (!button->isEnabled())
            return false;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            m_press();
            m_down = true;
        } else if (event->type() == QEvent::MouseButtonRelease && m_down) {
            m_down = false;
            m_release();
        }
        return false;
    }

private:
    std::function<void()> m_press;
    std::function<void()> m_release;
    bool m_down = false;
};

} // namespace

SpinButtons::SpinButtons(AppContext& context, QObject* parent) : QObject(parent), m_context(context)
{
    m_timer.setSingleShot(false);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SpinButtons::repeatTick);
}

void SpinButtons::bind(QAbstractButton* button, short code, QLineEdit* field, std::function<double(double)> step,
                       std::function<void()> recompute, std::function<void()> prepare, int selection)
{
    m_spins.push_back({button, code, field, std::move(step), std::move(recompute), std::move(prepare), selection});
    const std::size_t index = m_spins.size() - 1;
    button->setFocusPolicy(Qt::StrongFocus);
    button->installEventFilter(new SpinEventFilter(
        button, [this, index] { press(m_spins[index]); }, [this, index] { release(m_spins[index]); }));
}

void SpinButtons::bindMovieLength(QAbstractButton* minus, short minusCode, QAbstractButton* plus, short plusCode,
                                  QLineEdit* field, std::function<void()> recompute, std::function<void()> prepare)
{
    const auto stepper = [this, field](bool up) {
        return [this, field, up](double) {
            return stepLength(fieldText(field), m_context.settings.MovieLength, up,
                              up ? SpinBound{} : SpinBound{kShortestMovieMinutes}, m_context.format);
        };
    };
    bind(plus, plusCode, field, stepper(true), recompute, prepare);
    bind(minus, minusCode, field, stepper(false), std::move(recompute), std::move(prepare));
}

void SpinButtons::stepOnce(const Spin& spin)
{
    if (spin.prepare)
        spin.prepare();
    const double value = fieldNumber(fieldText(spin.field), m_context.format);
    setFieldText(spin.field, plainText(spin.step(value), m_context.format));
}

void SpinButtons::press(const Spin& spin)
{
    m_heldSpin = spin.code;
    m_active = &spin;
    m_repeating = false;
    stepOnce(spin);
    spin.recompute();
    // The release may already have arrived while the recompute ran.
    if (m_heldSpin != spin.code)
        return;
    m_clock.start();
    m_timer.start(milliseconds(m_context.spinRepeatDelay));
}

void SpinButtons::release(const Spin& spin)
{
    m_heldSpin = 0;
    // Released during the first wait: the press is over. Released while repeating: the step at the
    // end of the current wait still happens (repeatTick), then the recompute.
    if (!m_repeating) {
        m_timer.stop();
        m_active = nullptr;
    }
    spin.field->setFocus(Qt::OtherFocusReason);
}

void SpinButtons::repeatTick()
{
    const Spin* spin = m_active;
    if (!spin) {
        m_timer.stop();
        return;
    }
    if (!m_repeating) {
        if (m_heldSpin != spin->code) {
            m_timer.stop();
            m_active = nullptr;
            return;
        }
        m_repeating = true;
        m_timer.start(milliseconds(m_context.spinRepeatInterval));
        return;
    }
    stepOnce(*spin);
    if (m_heldSpin != spin->code) {
        m_timer.stop();
        m_repeating = false;
        m_active = nullptr;
        spin->recompute();
        // The release already gave the field the focus; the last step replaced its text, so select
        // it again as receiving the focus does.
        if (spin->field->hasFocus())
            focusSelect(spin->field, spin->selection);
        else
            spin->field->setFocus(Qt::OtherFocusReason);
    }
}
