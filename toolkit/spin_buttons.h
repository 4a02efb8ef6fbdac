#pragma once
// The minus and plus buttons of a window. A press steps the field once and recomputes at once; held
// for the context's spinRepeatDelay it steps every spinRepeatInterval until the release, recomputing
// once after the last step and giving the field the focus; while a button is held no other step runs.
// From the keyboard: Space on a button steps once as a click does (the focus stays on the button,
// so that Space can be pressed again), and Up and Down in the field step it as the "+" and the "-"
// button beside it do (same bound, same recompute), once per key press or auto-repeat.
// Timers on a monotonic clock drive the repeat: nothing busy-waits and no event loop is nested.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

class QAbstractButton;
class QLineEdit;
struct AppContext;

class SpinButtons : public QObject {
    Q_OBJECT
public:
    SpinButtons(AppContext& context, QObject* parent);

    // step turns the field's current number into the new one (stepUp/stepDown with the bound the
    // window gives, read at the time of the step). prepare, if set, runs before each press reads the
    // field (a window refills an empty field there). selection: the field's focus selection length,
    // applied when the repeat ends and the field already has the focus.
    // A button captioned "+" also takes the field's Up key, one captioned "-" its Down key.
    void bind(QAbstractButton* button, QLineEdit* field, std::function<double(double)> step,
              std::function<void()> recompute, std::function<void()> prepare = {}, int selection = 10);

    // The minus and plus buttons of a movie-length field: they step the length the field stands for
    // (stepLength on the shared MovieLength), so that an exact running time moves by whole minutes and
    // keeps its seconds; the minus stops at kShortestMovieMinutes.
    void bindMovieLength(QAbstractButton* minus, QAbstractButton* plus, QLineEdit* field,
                         std::function<void()> recompute, std::function<void()> prepare);

    // Runs the tick the repeat timer waits for at once, as if its wait had passed: tests drive a
    // held button with it instead of sleeping. Does nothing while no tick is pending.
    void runPendingTick();
    // How long the pending tick waits, in milliseconds (the first delay, then the repeat interval);
    // -1 while no tick is pending.
    int pendingTickMilliseconds() const { return m_timer.isActive() ? m_timer.interval() : -1; }

private:
    struct Spin {
        QAbstractButton* button;
        QLineEdit* field;
        std::function<double(double)> step;
        std::function<void()> recompute;
        std::function<void()> prepare;
        int selection;
    };
    void press(const Spin& spin);
    void release(const Spin& spin);
    void stepOnce(const Spin& spin);
    // One step and its recompute from the keyboard; nothing while a mouse press is being handled.
    void keyStep(const Spin& spin);
    void bindArrowKey(std::size_t index);
    void repeatTick();

    AppContext& m_context;
    std::deque<Spin> m_spins;                   // a deque: a bound spin stays where it is while more are bound
    QHash<QLineEdit*, QObject*> m_arrowFilters; // a field's Up and Down keys, owned by the field
    const Spin* m_held = nullptr;               // the spin whose button is down, or whose key step runs
    const Spin* m_active = nullptr;             // the spin the repeat timer steps
    QTimer m_timer;
    bool m_repeating = false;
};
