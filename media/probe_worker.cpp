// The probe's worker thread.
#include "media/probe_worker.h"

namespace media {

ProbeWorker::ProbeWorker(std::function<void(int)> progress, std::function<void(ProbeResult)> ended)
    : m_progress(std::move(progress)), m_ended(std::move(ended))
{
}

ProbeWorker::~ProbeWorker()
{
    stop();
}

void ProbeWorker::start(const std::string& path)
{
    stop();
    m_abort = false;
    m_running = true;
    m_thread = std::thread([this, path] {
        int shown = -1;
        ProbeResult result = probeFile(path, [this, &shown](double share) {
            const int percent = static_cast<int>(share * 100);
            if (percent != shown) {
                shown = percent;
                m_progress(percent);
            }
            return !m_abort.load();
        });
        m_running = false;
        m_ended(std::move(result));
    });
}

void ProbeWorker::stop()
{
    m_abort = true;
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace media
