// The loudness measurement against the machine's read speed and the other meters, in one run on the
// same file: a stereo 24-bit 48 kHz WAV file (one hour by default) of music-like material, written
// to a temporary folder and kept in the page cache. Each round times, in turn:
//   `cat FILE > /dev/null`                       the machine's read limit
//   Quorvel, integrated loudness and range      (every processor)
//   Quorvel, integrated, range and true peak    (every processor)
//   libebur128, integrated, range and true peak (its own threads: one)
//   `ffmpeg -af ebur128=peak=true -f null -`
// and reports the median of each, the ratios (cat / Quorvel for the first, peers / Quorvel for the
// second), the figures each gives, and the memory a measurement adds to the resident set.
//
// Usage: quorvel_loudness_bench [--seconds N] [--rounds N] [--dir FOLDER] [--no-peers]
#include "wav/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

double timed(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long residentKib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

long peakResidentKib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void put16(std::vector<unsigned char>& b, unsigned v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<unsigned char>& b, std::uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Music-like material without a sine per sample: a table of one second of chords and bass, read at
// changing levels per eight-second section, with noise hits on the beat.
void writeFile(const std::string& path, int seconds)
{
    constexpr int kRate = 48000;
    std::vector<double> table(kRate * 2);
    const double notes[] = {220, 261.6, 329.6, 392, 440, 523.3};
    for (int i = 0; i < kRate; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double l = 0, r = 0;
        for (int k = 0; k < 6; ++k)
            for (int h = 1; h <= 5; ++h) {
                const double v = std::sin(2 * M_PI * notes[k] * h * t) / h;
                l += v * (k % 2 ? 0.6 : 1.0);
                r += v * (k % 2 ? 1.0 : 0.6);
            }
        const double bass = 0.8 * std::sin(2 * M_PI * 55 * t);
        table[2 * i] = 0.06 * l + 0.3 * bass;
        table[2 * i + 1] = 0.06 * r + 0.3 * bass;
    }
    std::mt19937 random(1);
    std::uniform_real_distribution<double> uniform(-1, 1);
    const std::uint64_t frames = static_cast<std::uint64_t>(seconds) * kRate;
    std::vector<unsigned char> header;
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    put32(header, static_cast<std::uint32_t>(36 + frames * 6));
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(header, 16);
    put16(header, 1);
    put16(header, 2);
    put32(header, kRate);
    put32(header, kRate * 6);
    put16(header, 6);
    put16(header, 24);
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    put32(header, static_cast<std::uint32_t>(frames * 6));
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    std::vector<unsigned char> block;
    double level = 0.5;
    for (std::uint64_t f = 0; f < frames; ++f) {
        if (f % (8 * kRate) == 0)
            level = 0.15 + 0.8 * (uniform(random) + 1) / 2;
        const double beat = static_cast<double>(f % (kRate / 2)) / kRate;
        const double hit = uniform(random) * std::exp(-40 * beat) * 0.3;
        for (int c = 0; c < 2; ++c) {
            const double v = level * (table[2 * (f % kRate) + c] + hit);
            const auto s = static_cast<std::int32_t>(std::lround(std::clamp(v, -1.0, 1.0) * 8388607));
            block.push_back(s & 0xFF);
            block.push_back((s >> 8) & 0xFF);
            block.push_back((s >> 16) & 0xFF);
        }
        if (block.size() >= (1 << 20)) {
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
}

struct PeerFigures {
    double integrated = 0, range = 0, truePeak = 0;
};

PeerFigures libebur128Measure(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(44);
    ebur128_state* state = ebur128_init(2, 48000, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    std::vector<unsigned char> bytes(6 * 65536);
    std::vector<int> frames(2 * 65536);
    for (;;) {
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const auto got = static_cast<std::size_t>(in.gcount()) / 6;
        if (got == 0)
            break;
        for (std::size_t i = 0; i < 2 * got; ++i) {
            const unsigned char* p = bytes.data() + 3 * i;
            frames[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                  static_cast<std::uint32_t>(p[1]) << 16 |
                                                  static_cast<std::uint32_t>(p[2]) << 24);
        }
        ebur128_add_frames_int(state, frames.data(), got);
    }
    PeerFigures figures;
    ebur128_loudness_global(state, &figures.integrated);
    ebur128_loudness_range(state, &figures.range);
    double left = 0, right = 0;
    ebur128_true_peak(state, 0, &left);
    ebur128_true_peak(state, 1, &right);
    figures.truePeak = 20 * std::log10(std::max(left, right));
    ebur128_destroy(&state);
    return figures;
}

void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = 3600;
    int rounds = 3;
    bool peers = true;
    std::string dir = "/tmp";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (arg == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (arg == "--no-peers")
            peers = false;
    }
    const fs::path folder = fs::path(dir) / ("quorvel-loudness-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "hour.wav").string();
    std::printf("writing %d s of 24-bit stereo 48 kHz to %s\n", seconds, path.c_str());
    writeFile(path, seconds);
    const double megabytes = static_cast<double>(fs::file_size(path)) / (1 << 20);
    run("cat '" + path + "' > /dev/null"); // into the page cache

    std::vector<double> cat, loudness, full, ebu, ffmpeg;
    LoudnessResult lastFull, lastLoudness;
    PeerFigures peer;
    long addedKib = 0;
    for (int r = 0; r < rounds; ++r) {
        cat.push_back(timed([&] { run("cat '" + path + "' > /dev/null"); }));
        LoudnessOptions noPeak;
        noPeak.truePeak = false;
        loudness.push_back(timed([&] { lastLoudness = measureLoudness(path, PassControl{}, noPeak); }));
        resetPeakResident();
        const long before = residentKib();
        full.push_back(timed([&] { lastFull = measureLoudness(path, PassControl{}); }));
        addedKib = std::max(addedKib, peakResidentKib() - before);
        if (peers) {
            ebu.push_back(timed([&] { peer = libebur128Measure(path); }));
            ffmpeg.push_back(timed([&] {
                run("ffmpeg -nostdin -v error -i '" + path + "' -af ebur128=peak=true -f null - 2> /dev/null");
            }));
        }
    }
    std::printf("file: %.0f MiB, %d rounds, medians\n", megabytes, rounds);
    std::printf("cat                          %7.3f s\n", median(cat));
    std::printf("Quorvel I+LRA                %7.3f s  (%.2fx the speed of cat)\n", median(loudness),
                median(cat) / median(loudness));
    std::printf("Quorvel I+LRA+TP             %7.3f s  (%.2fx the speed of cat)\n", median(full),
                median(cat) / median(full));
    if (peers) {
        std::printf("libebur128 I+LRA+TP          %7.3f s  (Quorvel %.1fx faster)\n", median(ebu),
                    median(ebu) / median(full));
        std::printf("ffmpeg ebur128=peak=true     %7.3f s  (Quorvel %.1fx faster)\n", median(ffmpeg),
                    median(ffmpeg) / median(full));
    }
    std::printf("memory added by a measurement: %.1f MiB\n", static_cast<double>(addedKib) / 1024);
    std::printf("Quorvel:    I %.3f LUFS, LRA %.3f LU, TP %.3f dBTP (sample peak %.3f dBFS)\n",
                lastFull.integrated.value_or(NAN), lastFull.range.value_or(NAN), lastFull.truePeak.value_or(NAN),
                lastFull.samplePeak.value_or(NAN));
    if (peers)
        std::printf("libebur128: I %.3f LUFS, LRA %.3f LU, TP %.3f dBTP (4x)\n", peer.integrated, peer.range,
                    peer.truePeak);
    fs::remove_all(folder);
    return 0;
}
