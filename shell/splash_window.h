#pragma once
// The start-up window: the program's picture, its version, the maker's site and a credit line. It
// shows itself as soon as it is made and waits at most 2 seconds; a key pressed while it has the
// focus, or a click on its picture or one of its labels, ends the wait at once. It then hands over
// to the main window (onDone, called exactly once) and closes itself. It keeps nothing in Settings.

#include <QTimer>
#include <QWidget>

#include <functional>

struct AppContext;
class QLabel;

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWaitMilliseconds = 2000; // the longest the splash stays

    SplashWindow(AppContext& context, std::function<void()> onDone, QWidget* parent = nullptr);

    // False while the splash waits, true once the user pressed a key or clicked.
    bool userEndedWait() const { return m_userEndedWait; }

    // The milliseconds left before the splash hands over by itself, -1 once the wait is over.
    int remainingWaitMilliseconds() const { return m_wait.remainingTime(); }
    // Ends a running wait at once, as its clock would when the time is up: tests drive the wait with
    // it instead of sleeping. Does nothing once the wait is over.
    void runPendingWait();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void bindEvents();
    void centreOnScreen();

    // A key pressed anywhere, or a click on the picture (Image1) or any label (Label1 to Label3).
    void userEndsWait();
    void waitIsOver();
    void endWait(bool closeWindow);

    [[maybe_unused]] AppContext& m_context;
    std::function<void()> m_onDone;
    QTimer m_wait; // runs on the monotonic clock, so midnight does not matter
    bool m_ended = false;
    bool m_userEndedWait = false;

    // The controls, named by meaning; the comment gives each one's objectName.
    QLabel* m_picture = nullptr; // Image1
    QLabel* m_version = nullptr; // Label1
    QLabel* m_website = nullptr; // Label2
    QLabel* m_credit = nullptr;  // Label3
};
