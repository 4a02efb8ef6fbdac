#include "platform/interrupt_watch.h"

#include <atomic>
#include <cstdio>
#include <thread>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <mutex>
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#endif

#ifdef _WIN32

struct InterruptWatch::State {
    std::function<void()> onInterrupt;
};

namespace {

// The console calls its handlers on a thread of its own; one watch at a time owns the call.
std::mutex g_watchMutex;
InterruptWatch::State* g_watch = nullptr;

BOOL WINAPI consoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
        const std::lock_guard<std::mutex> lock(g_watchMutex);
        if (g_watch && g_watch->onInterrupt)
            g_watch->onInterrupt();
        return TRUE;
    }
    default: return FALSE;
    }
}

} // namespace

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt) : m_state(std::make_unique<State>())
{
    m_state->onInterrupt = std::move(onInterrupt);
    {
        const std::lock_guard<std::mutex> lock(g_watchMutex);
        g_watch = m_state.get();
    }
    SetConsoleCtrlHandler(consoleEvent, TRUE);
}

InterruptWatch::~InterruptWatch()
{
    SetConsoleCtrlHandler(consoleEvent, FALSE);
    const std::lock_guard<std::mutex> lock(g_watchMutex);
    g_watch = nullptr;
}

bool standardErrorIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

#else

struct InterruptWatch::State {
    std::function<void()> onInterrupt;
    sigset_t signals;
    sigset_t oldMask;
    std::atomic<bool> stopping{false};
    std::thread waiter;
};

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt) : m_state(std::make_unique<State>())
{
    State& state = *m_state;
    state.onInterrupt = std::move(onInterrupt);
    sigemptyset(&state.signals);
    sigaddset(&state.signals, SIGINT);
    sigaddset(&state.signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &state.signals, &state.oldMask);
    state.waiter = std::thread([&state] {
        for (;;) {
            int signal = 0;
            if (sigwait(&state.signals, &signal) != 0)
                continue;
            if (state.stopping.load())
                return;
            if (state.onInterrupt)
                state.onInterrupt();
        }
    });
}

InterruptWatch::~InterruptWatch()
{
    State& state = *m_state;
    state.stopping.store(true);
    // The signal goes to the waiting thread alone, which ends on it.
    pthread_kill(state.waiter.native_handle(), SIGTERM);
    state.waiter.join();
    pthread_sigmask(SIG_SETMASK, &state.oldMask, nullptr);
}

bool standardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) != 0;
}

#endif
