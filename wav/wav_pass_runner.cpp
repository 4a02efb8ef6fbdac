#include "wav/wav_pass_runner.h"

#include <chrono>
#include <exception>

WavPassRunner::WavPassRunner(Listener listener) : m_listener(std::move(listener))
{
}

WavPassRunner::~WavPassRunner()
{
    stop();
}

void WavPassRunner::setClock(std::function<double()> clock)
{
    m_clock = std::move(clock);
}

bool WavPassRunner::startScan(const std::string& path, bool loudness)
{
    return start(Pass::Scan, [path, loudness](Outcome& outcome, const PassControl& control) {
        outcome.scan = scanPeaks(path, control);
        if (loudness && outcome.scan.ok() && !outcome.scan.aborted)
            outcome.loudness = measureLoudness(path, control);
    });
}

bool WavPassRunner::startNormalize(NormalizeJob job, std::unique_ptr<SampleMapping> mapping)
{
    if (busy() || !mapping)
        return false;
    m_mapping = std::move(mapping);
    job.table = nullptr;
    job.mapping = m_mapping.get();
    return start(Pass::Normalize, [job](Outcome& outcome, const PassControl& control) {
        outcome.normalize = normalizeFile(job, control);
    });
}

bool WavPassRunner::start(Pass pass, std::function<void(Outcome&, const PassControl&)> work)
{
    if (busy())
        return false;
    join();
    m_abort = 0;
    {
        // The gate stays as it is: a question opened before the start holds the first check point.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_atGate = false;
        m_ended = false;
        m_outcome = Outcome{};
    }
    m_pass = pass;
    m_worker = std::thread([this, pass, work = std::move(work), control = makeControl()] {
        Outcome outcome;
        outcome.pass = pass;
        try {
            work(outcome, control);
        } catch (const std::exception& error) {
            // Only running out of memory can throw here; it ends the pass like any failure.
            if (pass == Pass::Scan)
                outcome.scan.error = std::string("The scan failed: ") + error.what();
            else
                outcome.normalize.error = std::string("The normalization failed: ") + error.what();
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_outcome = std::move(outcome);
            m_ended = true;
        }
        m_changed.notify_all();
        if (m_listener.ended)
            m_listener.ended();
    });
    return true;
}

PassControl WavPassRunner::makeControl()
{
    PassControl control;
    control.abort = &m_abort;
    control.clock = m_clock;
    control.progress = [this](const ProgressReport& report) {
        if (m_listener.progress)
            m_listener.progress(report);
        // The abort flag is read right after this returns, so an answer given at the gate counts
        // at this very check point.
        waitAtGate();
    };
    return control;
}

void WavPassRunner::waitAtGate()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_held)
        return;
    m_atGate = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_held; });
    m_atGate = false;
}

void WavPassRunner::requestAbort()
{
    if (busy())
        m_abort = -1;
}

void WavPassRunner::hold()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held = true;
}

bool WavPassRunner::answer(bool abort)
{
    bool ended;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ended = m_ended;
        if (abort && !ended && busy())
            m_abort = -1;
        m_held = false;
    }
    m_changed.notify_all();
    return ended && busy();
}

bool WavPassRunner::held() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

std::optional<WavPassRunner::Outcome> WavPassRunner::collect()
{
    if (!busy())
        return std::nullopt;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_ended || m_held)
            return std::nullopt;
    }
    return takeOutcome();
}

WavPassRunner::Outcome WavPassRunner::takeOutcome()
{
    join();
    Outcome outcome = std::move(m_outcome);
    m_pass = Pass::None;
    m_mapping.reset();
    m_abort = 0;
    return outcome;
}

WavPassRunner::Outcome WavPassRunner::stop()
{
    if (!busy()) {
        join();
        return {};
    }
    m_abort = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = false;
    }
    m_changed.notify_all();
    return takeOutcome();
}

bool WavPassRunner::waitUntilHeldAtGate(double seconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_atGate || m_ended; });
    return m_atGate;
}

void WavPassRunner::join()
{
    if (m_worker.joinable())
        m_worker.join();
}
