#include "cli/wav_batch.h"

#include "core/convert.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace cli {

namespace {

constexpr double kBytesPerMegabyte = 1048576;
constexpr auto kBarRedraw = std::chrono::milliseconds(200);

std::string megabytes(double bytes)
{
    return patternText(bytes / kBytesPerMegabyte, "#0.0");
}

std::string clockText(double seconds)
{
    const long long whole = std::llround(std::max(0.0, seconds));
    const long long hours = whole / 3600;
    const long long minutes = whole / 60 % 60;
    const long long rest = whole % 60;
    auto two = [](long long value) { return (value < 10 ? "0" : "") + std::to_string(value); };
    if (hours > 0)
        return std::to_string(hours) + ":" + two(minutes) + ":" + two(rest);
    return std::to_string(minutes) + ":" + two(rest);
}

} // namespace

BatchProgress passProgress(std::size_t filesDone, std::size_t files, double passBytesDone, double passBytes, int passes,
                           double seconds)
{
    const double perFile = std::max(1, passes);
    BatchProgress progress;
    progress.filesDone = filesDone;
    progress.files = files;
    progress.bytesDone = passBytesDone / perFile;
    progress.bytes = passBytes / perFile;
    progress.seconds = seconds;
    return progress;
}

std::string progressBarText(const BatchProgress& p, std::size_t width)
{
    const double fraction = p.bytes > 0 ? std::clamp(p.bytesDone / p.bytes, 0.0, 1.0) : 0.0;
    const double rate = p.seconds > 0 ? p.bytesDone / p.seconds : 0;
    std::string figures = " " + std::to_string(p.filesDone) + "/" + std::to_string(p.files) + " files  " +
                          megabytes(p.bytesDone) + "/" + megabytes(p.bytes) + " MB  " + megabytes(rate) + " MB/s";
    if (rate > 0 && p.bytesDone > 0)
        figures += "  " + clockText((p.bytes - p.bytesDone) / rate) + " left";
    const std::size_t barWidth =
        width > figures.size() + 12 ? std::min<std::size_t>(30, width - figures.size() - 2) : 10;
    const std::size_t filled = static_cast<std::size_t>(std::floor(fraction * static_cast<double>(barWidth)));
    std::string text = "[" + std::string(filled, '#') + std::string(barWidth - filled, '.') + "]" + figures;
    if (text.size() > width)
        text.resize(width);
    return text;
}

int defaultWorkers()
{
    const unsigned threads = std::thread::hardware_concurrency();
    return threads > 0 ? static_cast<int>(threads) : 1;
}

struct FileRun::Slot {
    AbortFlag abort{0};
    PassControl control;
    std::atomic<double> done{0}; // bytes of this file's passes, for the bar
    std::uint64_t length = 0;
    int passesStarted = 0;
    const std::atomic<bool>* interrupted = nullptr;
};

const PassControl& FileRun::nextPass()
{
    m_slot.done.store(static_cast<double>(m_slot.length) * m_slot.passesStarted);
    ++m_slot.passesStarted;
    return m_slot.control;
}

bool FileRun::interrupted() const
{
    return m_slot.interrupted->load();
}

struct WavBatch::State {
    std::vector<std::uint64_t> fileBytes;
    int passes = 1;
    int workers = 1;

    std::mutex mutex; // guards what follows
    std::condition_variable changed;
    std::size_t next = 0;
    std::deque<std::size_t> ended;
    int running = 0;
    std::atomic<bool> interrupted{false};
    std::vector<std::unique_ptr<FileRun::Slot>> slots; // one per worker
    double finishedBytes = 0;
    std::size_t filesDone = 0;
    bool barShown = false;
    std::chrono::steady_clock::time_point start;
};

WavBatch::WavBatch(Session& session, std::vector<std::uint64_t> fileBytes, int passes, int workers)
    : m_session(session), m_state(std::make_unique<State>())
{
    m_state->fileBytes = std::move(fileBytes);
    m_state->passes = std::max(1, passes);
    m_state->workers = std::max(1, workers);
}

WavBatch::~WavBatch() = default;

void WavBatch::writeLine(const std::string& line)
{
    State& s = *m_state;
    if (s.barShown) {
        m_session.err << "\r\x1b[K";
        m_session.err.flush();
    }
    m_session.out << line << "\n";
    m_session.out.flush();
    s.barShown = false;
}

bool WavBatch::run(const Work& work, const Ended& ended)
{
    State& s = *m_state;
    const std::size_t files = s.fileBytes.size();
    const int workers = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(s.workers), files));
    s.start = std::chrono::steady_clock::now();
    double totalBytes = 0;
    for (const std::uint64_t bytes : s.fileBytes)
        totalBytes += static_cast<double>(bytes) * s.passes;

    for (int i = 0; i < workers; ++i) {
        auto slot = std::make_unique<FileRun::Slot>();
        slot->interrupted = &s.interrupted;
        FileRun::Slot* raw = slot.get();
        raw->control.abort = &raw->abort;
        raw->control.progress = [raw](const ProgressReport& report) {
            raw->done.store(static_cast<double>(raw->length) * (raw->passesStarted - 1) +
                            static_cast<double>(std::min<std::uint64_t>(report.offset, raw->length)));
        };
        s.slots.push_back(std::move(slot));
    }
    m_session.interruption.listen([&s] {
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.interrupted.store(true);
        for (auto& slot : s.slots)
            slot->abort.store(-1);
        s.changed.notify_all();
    });
    if (m_session.interruption.requested())
        s.interrupted.store(true);

    std::vector<std::thread> threads;
    s.running = workers;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&s, &work, w] {
            FileRun::Slot& slot = *s.slots[static_cast<std::size_t>(w)];
            for (;;) {
                std::size_t file = 0;
                {
                    const std::lock_guard<std::mutex> lock(s.mutex);
                    if (s.interrupted.load() || s.next >= s.fileBytes.size())
                        break;
                    file = s.next++;
                    slot.length = s.fileBytes[file];
                    slot.passesStarted = 0;
                    slot.done.store(0);
                    if (!s.interrupted.load())
                        slot.abort.store(0);
                }
                FileRun run(slot);
                work(file, run);
                const std::lock_guard<std::mutex> lock(s.mutex);
                s.finishedBytes += static_cast<double>(slot.length) * s.passes;
                slot.done.store(0);
                slot.length = 0;
                s.ended.push_back(file);
                s.changed.notify_all();
            }
            const std::lock_guard<std::mutex> lock(s.mutex);
            --s.running;
            s.changed.notify_all();
        });
    }

    const bool bar = m_session.errTerminal && !m_session.json;
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        while (!s.ended.empty()) {
            const std::size_t file = s.ended.front();
            s.ended.pop_front();
            ++s.filesDone;
            lock.unlock();
            ended(file);
            lock.lock();
        }
        if (s.running == 0)
            break;
        if (bar) {
            double passBytesDone = s.finishedBytes;
            for (const auto& slot : s.slots)
                passBytesDone += slot->done.load();
            const BatchProgress progress =
                passProgress(s.filesDone, files, passBytesDone, totalBytes, s.passes,
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - s.start).count());
            m_session.err << "\r" << progressBarText(progress, 79) << "\x1b[K";
            m_session.err.flush();
            s.barShown = true;
            s.changed.wait_for(lock, kBarRedraw);
        } else {
            s.changed.wait(lock, [&s] { return !s.ended.empty() || s.running == 0; });
        }
    }
    lock.unlock();
    for (std::thread& thread : threads)
        thread.join();
    m_session.interruption.listen(nullptr);
    if (s.barShown) {
        m_session.err << "\r\x1b[K";
        m_session.err.flush();
        s.barShown = false;
    }
    m_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.start).count();
    return !s.interrupted.load();
}

} // namespace cli
