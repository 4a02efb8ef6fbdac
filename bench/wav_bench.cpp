// megabytesPerSecond of the WAV engine against what the machine does with the same bytes.
//
// Generates a stereo WAV file of each format measured (1 GiB of samples each by default: 16-bit,
// 24-bit and 32-bit float) in a temporary folder, keeps them in the page cache, and runs interleaved
// rounds of, for each file: `cat FILE > /dev/null` (the machine's read limit), `cp FILE OUT` (its
// write limit for a new file), `cp FILE OUT` then `sync OUT` (the same for a new file flushed to
// disk, as the engine flushes a target before it takes its name; the targets are measured against
// this one), `sox FILE -n stat` and `sox -D -v 1.5 FILE OUT` then `sync OUT` when sox is installed,
// and the engine's scan, normalization into a new target with each buffer strategy, and
// normalization in place. Each figure is reported as the median over the rounds of its per-round
// ratio to `cat` (reads) or `cp` + `sync` (writes into a target) of the same file, together with the
// memory a pass adds to the resident set (large buffers are taken from and given back to the system
// at once, so that each pass is measured by itself).
//
// Fairness: every measurement of a round works on the same bytes (the in-place copy is restored from
// the source before its pass, outside the timing, and all engine passes of a file use one gain);
// outputs are deleted before and after each timed step, outside the timing; commands run without a
// shell and must succeed; the order of the steps turns by one place each round, so that no step
// always follows the same neighbour (a step that follows a large delete or write can be slower).
//
// Usage: quorvel_wav_bench [--mib N] [--rounds N] [--dir FOLDER] [--formats 16,24,f32]
#include "bench_support.h"
#include "wav/normalize.h"
#include "wav/peak_scan.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using bench::run;
using bench::seconds;

constexpr std::uint64_t kMiB = 1024 * 1024;

// Times a command that must succeed.
double timed(const std::vector<std::string>& command)
{
    bool ok = false;
    const double t = seconds([&] { ok = run(command); });
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", command.front().c_str());
        std::exit(1);
    }
    return t;
}

// The resident set in KiB, from the kernel's status file.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// Samples the resident set while a pass runs; reports the most it rose above the idle figure.
class ResidentWatch {
public:
    explicit ResidentWatch(long idle) : m_idle(idle), m_peak(idle)
    {
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                m_peak = std::max(m_peak.load(), residentKiB());
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    long stop()
    {
        m_stop = true;
        m_thread.join();
        m_peak = std::max(m_peak.load(), residentKiB());
        return m_peak - m_idle;
    }

private:
    long m_idle;
    std::atomic<long> m_peak;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void putLE(std::vector<unsigned char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFFu));
}

// A measured format: how its header announces it and how a sample is written.
struct BenchFormat {
    const char* key;  // for --formats
    const char* name; // in the report
    std::uint16_t tag;
    int bits;
    // The ratios asked for, in the order of the ratio list ("as before": no worse than the 16-bit
    // engine that read through a presence table).
    const char* targets[7];
};

const BenchFormat kFormats[] = {
    {"16", "16-bit", 1, 16, {">= 0.60", "as before", "as before", "as before", "as before", "as before", "as before"}},
    {"24", "24-bit", 1, 24, {">= 0.30", ">= 0.50", ">= 0.50", "", "many times", "many times", "many times"}},
    {"f32", "float 32", 3, 32, {">= 0.30", ">= 0.50", ">= 0.50", "", "many times", "many times", "many times"}},
};

// A stereo 44.1 kHz file of a quiet chord with a little noise, so that normalization has work to do.
void generateWav(const fs::path& path, std::uint64_t dataBytes, const BenchFormat& format)
{
    const std::uint32_t frameBytes = 2 * static_cast<std::uint32_t>(format.bits) / 8;
    std::vector<unsigned char> header;
    const char* riff = "RIFF";
    header.insert(header.end(), riff, riff + 4);
    putLE(header, static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes + 36, 0xFFFFFFFFu)), 4);
    const char* wavefmt = "WAVEfmt ";
    header.insert(header.end(), wavefmt, wavefmt + 8);
    putLE(header, 16, 4);
    putLE(header, format.tag, 2);
    putLE(header, 2, 2);
    putLE(header, 44100, 4);
    putLE(header, 44100 * frameBytes, 4);
    putLE(header, frameBytes, 2);
    putLE(header, static_cast<std::uint32_t>(format.bits), 2);
    const char* data = "data";
    header.insert(header.end(), data, data + 4);
    putLE(header, static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes, 0xFFFFFFFFu)), 4);

    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    const std::size_t sampleBytes = static_cast<std::size_t>(format.bits) / 8;
    std::vector<unsigned char> block(kMiB / (2 * 3 * 4) * (2 * 3 * 4)); // whole frames of every format
    std::uint32_t noise = 12345;
    std::uint64_t sample = 0;
    for (std::uint64_t written = 0; written < dataBytes; written += block.size()) {
        for (std::size_t at = 0; at < block.size(); at += sampleBytes) {
            noise = noise * 1664525u + 1013904223u;
            const double t = static_cast<double>(sample++ / 2) / 44100.0;
            // In 16-bit units.
            const double v = 6000 * std::sin(2 * M_PI * 220 * t) + 4000 * std::sin(2 * M_PI * 331 * t) +
                             static_cast<double>(noise >> 24) - 128;
            std::uint32_t raw;
            if (format.tag == 3) {
                const auto f = static_cast<float>(v / 32768);
                std::memcpy(&raw, &f, 4);
            } else {
                raw = static_cast<std::uint32_t>(
                    static_cast<std::int32_t>(v * (1 << (format.bits - 16)) + ((noise >> 8) & 0xFF)));
            }
            for (std::size_t i = 0; i < sampleBytes; ++i)
                block[at + i] = static_cast<unsigned char>(raw >> (8 * i));
        }
        const std::uint64_t n = std::min<std::uint64_t>(block.size(), dataBytes - written);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
    }
}

// Puts the source's bytes back into the in-place copy over its own pages (no truncation, so that the
// copy keeps its place in the cache), so that every round normalizes the same samples.
void restoreCopy(const fs::path& from, const fs::path& to)
{
    std::ifstream in(from, std::ios::binary);
    std::fstream out(to, std::ios::binary | std::ios::in | std::ios::out);
    std::vector<char> buffer(kMiB);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        out.write(buffer.data(), in.gcount());
    if (!out) {
        std::fprintf(stderr, "cannot restore %s\n", to.string().c_str());
        std::exit(1);
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Buffers of more than 128 KiB come straight from the system and go back when freed, so that the
    // memory a pass adds shows in its own measurement and not only in the first pass's.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    std::uint64_t mib = 1024;
    int rounds = 5;
    fs::path dir;
    std::string formatKeys = "16,24,f32";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--mib")
            mib = std::strtoull(argv[i + 1], nullptr, 10);
        else if (option == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--dir")
            dir = argv[i + 1];
        else if (option == "--formats")
            formatKeys = argv[i + 1];
    }
    std::vector<const BenchFormat*> formats;
    for (const BenchFormat& format : kFormats) {
        if (("," + formatKeys + ",").find("," + std::string(format.key) + ",") != std::string::npos)
            formats.push_back(&format);
    }
    if (formats.empty()) {
        std::fprintf(stderr, "no known format in --formats %s (16, 24, f32)\n", formatKeys.c_str());
        return 1;
    }
    if (dir.empty())
        dir = fs::temp_directory_path() / ("quorvel-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const fs::path target = dir / "target.wav";
    const fs::path copy = dir / "copy.wav";
    const fs::path soxOut = dir / "sox.wav";
    const fs::path inPlace = dir / "inplace.wav";
    const bool haveSox = run({"sox", "--version"});

    std::printf("cores: %u\nfiles: %llu MiB of stereo samples each, in %s\nrounds: %d\n",
                std::thread::hardware_concurrency(), static_cast<unsigned long long>(mib), dir.string().c_str(),
                rounds);

    PassControl control; // no progress consumer, never aborted: the engine's checks still run
    control.progress = [](const ProgressReport&) {};

    // Per format: its source, and the mapping a user gets after the scan, for every pass.
    struct Measured {
        const BenchFormat* format;
        fs::path source;
        std::unique_ptr<SampleMapping> mapping;
        double fileMiB = 0;
        long worstResidentKiB = 0;
    };
    std::vector<Measured> measured;
    for (const BenchFormat* format : formats) {
        Measured m{format, dir / (std::string("source-") + format->key + ".wav"), nullptr};
        generateWav(m.source, mib * kMiB, *format);
        m.fileMiB = static_cast<double>(fs::file_size(m.source)) / static_cast<double>(kMiB);
        const ScanResult firstScan = scanPeaks(m.source.string(), control);
        if (!firstScan.ok()) {
            std::fprintf(stderr, "scan failed: %s\n", firstScan.error.c_str());
            return 1;
        }
        const GainDecision gain =
            chooseGain(firstScan.minPeak, firstScan.maxPeak, 100, 0, fullScaleOf(firstScan.format));
        m.mapping = std::make_unique<SampleMapping>(firstScan.format, gain.gain);
        measured.push_back(std::move(m));
    }
    fs::copy_file(measured.front().source, inPlace, fs::copy_options::overwrite_existing);

    auto enginePass = [&](Measured& m, const std::function<bool()>& pass) {
        const long idle = residentKiB();
        ResidentWatch watch(idle);
        bool ok = false;
        const double t = seconds([&] { ok = pass(); });
        m.worstResidentKiB = std::max(m.worstResidentKiB, watch.stop());
        if (!ok) {
            std::fprintf(stderr, "an engine pass failed\n");
            std::exit(1);
        }
        return t;
    };
    auto normalizeInto = [&](Measured& m, bool multi) {
        fs::remove(target);
        NormalizeJob job{m.source.string(), target.string(), multi, nullptr, m.mapping.get()};
        const double t = enginePass(m, [&] { return normalizeFile(job, control).completed(); });
        fs::remove(target);
        return t;
    };

    struct Step {
        std::string name;                // "<format>: <what>"
        std::function<double()> measure; // seconds of the timed part only
    };
    std::vector<Step> steps;
    for (Measured& m : measured) {
        const std::string source = m.source.string();
        const std::string prefix = std::string(m.format->name) + ": ";
        steps.push_back({prefix + "cat", [source] { return timed({"cat", source}); }});
        steps.push_back({prefix + "cp", [&, source] {
                             fs::remove(copy);
                             const double t = timed({"cp", source, copy.string()});
                             fs::remove(copy);
                             return t;
                         }});
        // A target is flushed to disk before it takes its name; the fair reference does the same.
        steps.push_back({prefix + "cp + sync", [&, source] {
                             fs::remove(copy);
                             const double t = seconds([&] {
                                 if (!run({"cp", source, copy.string()}) || !run({"sync", copy.string()})) {
                                     std::fprintf(stderr, "failed: cp + sync\n");
                                     std::exit(1);
                                 }
                             });
                             fs::remove(copy);
                             return t;
                         }});
        steps.push_back({prefix + "engine scan",
                         [&, source] { return enginePass(m, [&] { return scanPeaks(source, control).ok(); }); }});
        steps.push_back({prefix + "engine into target, single buffer", [&] { return normalizeInto(m, false); }});
        steps.push_back({prefix + "engine into target, multi buffer", [&] { return normalizeInto(m, true); }});
        steps.push_back({prefix + "engine in place", [&] {
                             // One in-place copy serves every format: it is refilled before each pass.
                             restoreCopy(m.source, inPlace);
                             NormalizeJob job{inPlace.string(), std::string(), true, nullptr, m.mapping.get()};
                             return enginePass(m, [&] { return normalizeFile(job, control).completed(); });
                         }});
        if (haveSox) {
            steps.push_back({prefix + "sox -n stat", [source] { return timed({"sox", source, "-n", "stat"}); }});
            // Flushed to disk like the engine's target, so that both write the same way.
            steps.push_back({prefix + "sox -D -v 1.5 + sync", [&, source] {
                                 fs::remove(soxOut);
                                 const double t = seconds([&] {
                                     if (!run({"sox", "-D", "-v", "1.5", source, soxOut.string()}) ||
                                         !run({"sync", soxOut.string()})) {
                                         std::fprintf(stderr, "failed: sox + sync\n");
                                         std::exit(1);
                                     }
                                 });
                                 fs::remove(soxOut);
                                 return t;
                             }});
        }
    }
    struct Ratio {
        std::string name;
        std::string engine;    // the step timed against...
        std::string reference; // ...this one: reference seconds / engine seconds
        std::string target;
    };
    std::vector<Ratio> ratioList;
    for (const Measured& m : measured) {
        const std::string prefix = std::string(m.format->name) + ": ";
        const char* const* targets = m.format->targets;
        ratioList.push_back({prefix + "scan / cat", prefix + "engine scan", prefix + "cat", targets[0]});
        ratioList.push_back({prefix + "target single / cp+sync", prefix + "engine into target, single buffer",
                             prefix + "cp + sync", targets[1]});
        ratioList.push_back({prefix + "target multi / cp+sync", prefix + "engine into target, multi buffer",
                             prefix + "cp + sync", targets[2]});
        ratioList.push_back({prefix + "in place / cat", prefix + "engine in place", prefix + "cat", targets[3]});
        if (haveSox) {
            ratioList.push_back(
                {prefix + "scan / sox stat", prefix + "engine scan", prefix + "sox -n stat", targets[4]});
            ratioList.push_back({prefix + "target single / sox -v+sync", prefix + "engine into target, single buffer",
                                 prefix + "sox -D -v 1.5 + sync", targets[5]});
            ratioList.push_back({prefix + "target multi / sox -v+sync", prefix + "engine into target, multi buffer",
                                 prefix + "sox -D -v 1.5 + sync", targets[6]});
        }
    }

    // Warm the page cache with every file.
    for (const Measured& m : measured) {
        if (!run({"cat", m.source.string(), inPlace.string()})) {
            std::fprintf(stderr, "cannot read the generated files\n");
            return 1;
        }
    }

    std::map<std::string, std::vector<double>> ratios;
    std::map<std::string, std::vector<double>> speeds;
    for (int round = 0; round < rounds; ++round) {
        std::map<std::string, double> times;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[(i + static_cast<std::size_t>(round)) % steps.size()];
            times[step.name] = step.measure();
        }
        std::printf("round %d (starts with %s):", round + 1,
                    steps[static_cast<std::size_t>(round) % steps.size()].name.c_str());
        for (const Ratio& ratio : ratioList) {
            const double value = times.at(ratio.reference) / times.at(ratio.engine);
            ratios[ratio.name].push_back(value);
            std::printf("  %s %.2f", ratio.name.c_str(), value);
        }
        for (const auto& [name, t] : times)
            speeds[name].push_back(measured.front().fileMiB / t);
        std::printf("\n");
        std::fflush(stdout);
    }

    std::printf("\nmedian throughput, MiB/s\n");
    for (const auto& [name, values] : speeds)
        std::printf("  %-46s %8.0f\n", name.c_str(), median(values));
    std::printf("\nmedian of per-round ratios (target)\n");
    for (const Ratio& ratio : ratioList)
        std::printf("  %-36s %6.2fx   (%s)\n", ratio.name.c_str(), median(ratios[ratio.name]), ratio.target.c_str());
    if (!haveSox)
        std::printf("  (sox is not installed: its comparisons were skipped)\n");
    std::printf("\nmost resident memory a pass added (target <= 8 MiB):\n");
    for (const Measured& m : measured)
        std::printf("  %-10s %.1f MiB\n", m.format->name, m.worstResidentKiB / 1024.0);

    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
