#pragma once
// Ctrl+C and SIGTERM (on Windows: Ctrl+C, Ctrl+Break and the console's close, log-off and shut-down
// events) turned from the end of the process into a call. While an InterruptWatch lives, each such
// event calls `onInterrupt` on a thread of its own, never inside a signal handler, so the call may
// lock a mutex and notify a condition variable.
//
// Make the watch before the program starts threads of its own: on POSIX systems the signals are
// blocked in the thread that makes it, threads started afterwards inherit that, and the watch's
// thread takes them with sigwait().

#include <functional>
#include <memory>

class InterruptWatch {
public:
    explicit InterruptWatch(std::function<void()> onInterrupt);
    ~InterruptWatch(); // the old handling is back when it returns
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// True when the process's standard error is a terminal (not a pipe or a file).
bool standardErrorIsTerminal();
