#include "toolkit/spin_buttons.h"

#include "core/convert.h"
#include "core/movie_length.h"
#include "toolkit/app_context.h"
#include "toolkit/field_events.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <cmath>

namespace {

int milliseconds(float seconds)
{
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(seconds) * 1000.0)));
}

// Sends any mouse button's press and release on a spin button to the controller, and Space as one
// step; the button's own Space handling (a click on the release) is kept from running.
class SpinEventFilter : public QObject {
public:
    SpinEventFilter(QObject* parent, std::function<void()> onPress, std::function<void()> onRelease,
                    std::function<void()> onSpace)
        : QObject(parent), m_press(std::move(onPress)), m_release(std::move(onRelease)), m_space(std::move(onSpace))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* button = static_cast<QAbstractButton*>(watched);
        if (!button->isEnabled())
            return false;
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier)
                return false;
            // Held down, the key's repeats do nothing: one press, one step.
            if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
                m_space();
            return true;
        }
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
    std::function<void()> m_space;
    bool m_down = false;
};

// Up and Down in a field bound to spin buttons: each press (and each repeat of a held key) runs the
// step of the button bound to that key.
class FieldArrowFilter : public QObject {
public:
    explicit FieldArrowFilter(QLineEdit* field) : QObject(field), m_field(field) { }

    void bindKey(int key, std::function<void()> step) { (key == Qt::Key_Up ? m_up : m_down) = std::move(step); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        const std::function<void()>& step = key->key() == Qt::Key_Up     ? m_up
                                            : key->key() == Qt::Key_Down ? m_down
                                                                         : m_none;
        if (!step || !m_field->isEnabled() || m_field->isReadOnly())
            return false;
        if (event->type() == QEvent::KeyPress)
            step();
        return true; // the field's own handling of the arrow (a caret move) would undo nothing but is not wanted
    }

private:
    QLineEdit* m_field;
    std::function<void()> m_up;
    std::function<void()> m_down;
    const std::function<void()> m_none;
};

// The key a spin button's caption stands for in its field: Up for "+", Down for "-".
int arrowKeyFor(const QAbstractButton* button)
{
    const QString caption = button->text().trimmed();
    if (caption == QLatin1String("+"))
        return Qt::Key_Up;
    if (caption == QLatin1String("-") || caption == QChar(0x2212))
        return Qt::Key_Down;
    return 0;
}

} // namespace

SpinButtons::SpinButtons(AppContext& context, QObject* parent) : QObject(parent), m_context(context)
{
    m_timer.setSingleShot(false);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SpinButtons::repeatTick);
}

void SpinButtons::bind(QAbstractButton* button, QLineEdit* field, std::function<double(double)> step,
                       std::function<void()> recompute, std::function<void()> prepare, int selection)
{
    m_spins.push_back({button, field, std::move(step), std::move(recompute), std::move(prepare), selection});
    const std::size_t index = m_spins.size() - 1;
    button->setFocusPolicy(Qt::StrongFocus);
    button->installEventFilter(new SpinEventFilter(
        button, [this, index] { press(m_spins[index]); }, [this, index] { release(m_spins[index]); },
        [this, index] { keyStep(m_spins[index]); }));
    bindArrowKey(index);
}

void SpinButtons::bindArrowKey(std::size_t index)
{
    const Spin& spin = m_spins[index];
    const int key = arrowKeyFor(spin.button);
    if (!key)
        return;
    // One filter per field carries both of its keys.
    QObject*& filter = m_arrowFilters[spin.field];
    if (!filter) {
        filter = new FieldArrowFilter(spin.field);
        spin.field->installEventFilter(filter);
    }
    static_cast<FieldArrowFilter*>(filter)->bindKey(key, [this, index] {
        if (m_spins[index].button->isEnabled())
            keyStep(m_spins[index]);
    });
}

void SpinButtons::keyStep(const Spin& spin)
{
    if (m_held || m_active)
        return;
    // A press and its release at once: the spin counts as held while the step and the recompute run.
    m_held = &spin;
    stepOnce(spin);
    spin.recompute();
    m_held = nullptr;
}

void SpinButtons::bindMovieLength(QAbstractButton* minus, QAbstractButton* plus, QLineEdit* field,
                                  std::function<void()> recompute, std::function<void()> prepare)
{
    const auto stepper = [this, field](bool up) {
        return [this, field, up](double) {
            return stepLength(fieldText(field), m_context.settings.MovieLength, up,
                              up ? SpinBound{} : SpinBound{kShortestMovieMinutes}, m_context.format);
        };
    };
    bind(plus, field, stepper(true), recompute, prepare);
    bind(minus, field, stepper(false), std::move(recompute), std::move(prepare));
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
    m_held = &spin;
    m_active = &spin;
    m_repeating = false;
    stepOnce(spin);
    spin.recompute();
    // The release may already have arrived while the recompute ran.
    if (m_held != &spin)
        return;
    m_timer.start(milliseconds(m_context.spinRepeatDelay));
}

void SpinButtons::release(const Spin& spin)
{
    m_held = nullptr;
    // Released during the first wait: the press is over. Released while repeating: the step at the
    // end of the current wait still happens (repeatTick), then the recompute.
    if (!m_repeating) {
        m_timer.stop();
        m_active = nullptr;
    }
    spin.field->setFocus(Qt::OtherFocusReason);
}

void SpinButtons::runPendingTick()
{
    if (m_timer.isActive())
        repeatTick();
}

void SpinButtons::repeatTick()
{
    const Spin* spin = m_active;
    if (!spin) {
        m_timer.stop();
        return;
    }
    if (!m_repeating) {
        if (m_held != spin) {
            m_timer.stop();
            m_active = nullptr;
            return;
        }
        m_repeating = true;
        m_timer.start(milliseconds(m_context.spinRepeatInterval));
        return;
    }
    stepOnce(*spin);
    if (m_held != spin) {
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
