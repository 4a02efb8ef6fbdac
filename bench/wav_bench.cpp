// Throughput of the WAV engine against what the machine does with the same bytes.
//
// Generates a 16-bit stereo WAV (1 GiB of samples by default) in a temporary folder, keeps it in the
// page cache, and runs interleaved rounds of: `cat FILE > /dev/null` (the machine's read limit),
// `cp FILE OUT` (its write limit for a new file), `sox FILE -n stat` and `sox -D -v 1.5 FILE OUT`
// when sox is installed, and the engine's scan, normalization into a new target with each buffer
// strategy, and normalization in place. Each figure is reported as the median over the rounds of
// its per-round ratio to `cat` (reads) or `cp` (writes into a target), together with the memory a
// pass adds to the resident set.
//
// Usage: quorvel_wav_bench [--mib N] [--rounds N] [--dir FOLDER]
#include "wav/normalize.h"
#include "wav/peak_scan.h"

#include <algorithm>
#include <atomic>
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
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

double seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int run(const std::string& command)
{
    return std::system(command.c_str());
}

std::string quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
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

// A stereo 44.1 kHz file of a quiet chord with a little noise, so that normalization has work to do.
void generateWav(const fs::path& path, std::uint64_t dataBytes)
{
    std::vector<unsigned char> header;
    const char* riff = "RIFF";
    header.insert(header.end(), riff, riff + 4);
    putLE(header, static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes + 36, 0xFFFFFFFFu)), 4);
    const char* wavefmt = "WAVEfmt ";
    header.insert(header.end(), wavefmt, wavefmt + 8);
    putLE(header, 16, 4);
    putLE(header, 1, 2);
    putLE(header, 2, 2);
    putLE(header, 44100, 4);
    putLE(header, 44100 * 4, 4);
    putLE(header, 4, 2);
    putLE(header, 16, 2);
    const char* data = "data";
    header.insert(header.end(), data, data + 4);
    putLE(header, static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes, 0xFFFFFFFFu)), 4);

    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    std::vector<std::int16_t> block(kMiB / 2);
    std::uint32_t noise = 12345;
    std::uint64_t sample = 0;
    for (std::uint64_t written = 0; written < dataBytes; written += kMiB) {
        for (auto& s : block) {
            noise = noise * 1664525u + 1013904223u;
            const double t = static_cast<double>(sample++ / 2) / 44100.0;
            const double v = 6000 * std::sin(2 * M_PI * 220 * t) + 4000 * std::sin(2 * M_PI * 331 * t) +
                             static_cast<double>(noise >> 24) - 128;
            s = static_cast<std::int16_t>(v);
        }
        const std::uint64_t n = std::min<std::uint64_t>(kMiB, dataBytes - written);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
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
    std::uint64_t mib = 1024;
    int rounds = 5;
    fs::path dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--mib")
            mib = std::strtoull(argv[i + 1], nullptr, 10);
        else if (option == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--dir")
            dir = argv[i + 1];
    }
    if (dir.empty())
        dir = fs::temp_directory_path() / ("quorvel-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const fs::path source = dir / "source.wav";
    const fs::path inPlace = dir / "inplace.wav";
    const fs::path target = dir / "target.wav";
    const fs::path copy = dir / "copy.wav";
    const fs::path soxOut = dir / "sox.wav";

    std::printf("cores: %u\nfile: %llu MiB of 16-bit stereo samples in %s\nrounds: %d\n",
                std::thread::hardware_concurrency(), static_cast<unsigned long long>(mib), dir.string().c_str(),
                rounds);
    generateWav(source, mib * kMiB);
    fs::copy_file(source, inPlace, fs::copy_options::overwrite_existing);
    const double fileMiB = static_cast<double>(fs::file_size(source)) / static_cast<double>(kMiB);
    const bool haveSox = run("command -v sox > /dev/null 2>&1") == 0;
    // Warm the page cache with both files.
    run("cat " + quoted(source) + " " + quoted(inPlace) + " > /dev/null");

    PassControl control; // no progress consumer, never aborted: the engine's checks still run
    control.progress = [](const ProgressReport&) {};
    const ScanResult firstScan = ScanPeaks(source.string(), control);
    if (!firstScan.ok()) {
        std::fprintf(stderr, "scan failed: %s\n", firstScan.error.c_str());
        return 1;
    }
    const GainDecision gain = ChooseGain(firstScan.minPeak, firstScan.maxPeak, 100, 0);
    GainTable table;
    BuildGainTable(gain.gain, table);
    GainTable inPlaceTable;
    BuildGainTable(1.5, inPlaceTable);

    std::map<std::string, std::vector<double>> ratios;
    std::map<std::string, std::vector<double>> speeds;
    long worstResidentKiB = 0;
    auto enginePass = [&](const std::function<bool()>& pass) {
        const long idle = residentKiB();
        ResidentWatch watch(idle);
        bool ok = false;
        const double t = seconds([&] { ok = pass(); });
        worstResidentKiB = std::max(worstResidentKiB, watch.stop());
        if (!ok) {
            std::fprintf(stderr, "an engine pass failed\n");
            std::exit(1);
        }
        return t;
    };

    for (int round = 0; round < rounds; ++round) {
        const double cat = seconds([&] { run("cat " + quoted(source) + " > /dev/null"); });
        fs::remove(copy);
        const double cp = seconds([&] { run("cp " + quoted(source) + " " + quoted(copy)); });
        fs::remove(copy);
        const double scan = enginePass([&] { return ScanPeaks(source.string(), control).ok(); });
        auto normalizeInto = [&](bool multi) {
            fs::remove(target);
            NormalizeJob job{source.string(), target.string(), multi, &table};
            const double t = enginePass([&] { return NormalizeFile(job, control).completed(); });
            fs::remove(target);
            return t;
        };
        const double single = normalizeInto(false);
        const double multi = normalizeInto(true);
        const double place = enginePass([&] {
            NormalizeJob job{inPlace.string(), std::string(), true, &inPlaceTable};
            return NormalizeFile(job, control).completed();
        });
        speeds["cat"].push_back(fileMiB / cat);
        speeds["cp"].push_back(fileMiB / cp);
        speeds["engine scan"].push_back(fileMiB / scan);
        speeds["engine into target, single buffer"].push_back(fileMiB / single);
        speeds["engine into target, multi buffer"].push_back(fileMiB / multi);
        speeds["engine in place"].push_back(fileMiB / place);
        ratios["scan / cat"].push_back(cat / scan);
        ratios["target single / cp"].push_back(cp / single);
        ratios["target multi / cp"].push_back(cp / multi);
        ratios["in place / cat"].push_back(cat / place);
        if (haveSox) {
            const double soxStat =
                seconds([&] { run("sox " + quoted(source) + " -n stat > /dev/null 2>&1"); });
            fs::remove(soxOut);
            const double soxGain = seconds(
                [&] { run("sox -D -v 1.5 " + quoted(source) + " " + quoted(soxOut) + " > /dev/null 2>&1"); });
            fs::remove(soxOut);
            speeds["sox -n stat"].push_back(fileMiB / soxStat);
            speeds["sox -D -v 1.5"].push_back(fileMiB / soxGain);
            ratios["scan / sox stat"].push_back(soxStat / scan);
            ratios["target single / sox -v"].push_back(soxGain / single);
            ratios["target multi / sox -v"].push_back(soxGain / multi);
        }
        std::printf("round %d done\n", round + 1);
        std::fflush(stdout);
    }

    std::printf("\nmedian throughput, MiB/s\n");
    for (const auto& [name, values] : speeds)
        std::printf("  %-36s %8.0f\n", name.c_str(), median(values));
    std::printf("\nmedian of per-round ratios (target)\n");
    const std::map<std::string, std::string> targets = {
        {"scan / cat", ">= 0.30"},          {"scan / sox stat", ">= 8"},
        {"target single / cp", ">= 0.6"},   {"target multi / cp", ">= 0.6"},
        {"target single / sox -v", ">= 2.5"}, {"target multi / sox -v", ">= 2.5"},
        {"in place / cat", ">= 0.2"},
    };
    for (const auto& [name, values] : ratios)
        std::printf("  %-26s %6.2fx   (%s)\n", name.c_str(), median(values), targets.at(name).c_str());
    if (!haveSox)
        std::printf("  (sox is not installed: its comparisons were skipped)\n");
    std::printf("\nmost resident memory a pass added: %.1f MiB (target <= 8)\n", worstResidentKiB / 1024.0);

    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
