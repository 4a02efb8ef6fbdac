#pragma once
// The one owner of a probe that runs on a worker thread: the thread and its abort flag. Its owner
// hears of progress (whole percents, each once) and of the end through two callbacks, which the
// worker calls on its own thread; a window passes them on to its event loop.

#include "media/media_probe.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace media {

class ProbeWorker {
public:
    ProbeWorker(std::function<void(int percent)> progress, std::function<void(ProbeResult)> ended);
    ~ProbeWorker(); // ends a running probe at its next check point and waits for it
    ProbeWorker(const ProbeWorker&) = delete;
    ProbeWorker& operator=(const ProbeWorker&) = delete;

    // Starts reading the file (a probe still running is stopped first).
    void start(const std::string& path);
    bool running() const { return m_running; }
    // The probe ends at its next check point, with an aborted result.
    void requestAbort() { m_abort = true; }
    // Ends a probe at its next check point and waits for the thread.
    void stop();

private:
    std::function<void(int)> m_progress;
    std::function<void(ProbeResult)> m_ended;
    std::thread m_thread;
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_running{false};
};

} // namespace media
