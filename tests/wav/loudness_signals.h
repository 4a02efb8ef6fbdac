#pragma once
// Test signals for the loudness measurement, generated from their description: tones at levels
// and durations, silence, noise, a music-like mix; written as WAV files of the formats under test;
// and a 32x oversampled true-peak reference computed here, apart from the engine's search.

#include "wav_test_files.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

// Channels of samples as fractions of full scale.
using Signal = std::vector<std::vector<double>>;

// One piece of a tone: its length and its peak level in dBFS (nothing: silence).
struct TonePiece {
    double seconds;
    std::optional<double> dbfs;
};

// A 1 kHz sine (in phase on every channel, the phase running on through the pieces), each channel's
// level offset by `channelOffsetDb` of its own.
inline Signal toneSignal(int rate, const std::vector<TonePiece>& pieces, const std::vector<double>& channelOffsetDb,
                         double frequency = 1000)
{
    Signal signal(channelOffsetDb.size());
    double total = 0;
    for (const TonePiece& piece : pieces)
        total += piece.seconds;
    for (auto& channel : signal)
        channel.reserve(static_cast<std::size_t>(total * rate) + pieces.size());
    std::size_t n = 0;
    for (const TonePiece& piece : pieces) {
        const auto count = static_cast<std::size_t>(std::llround(piece.seconds * rate));
        std::vector<double> amplitudes;
        for (double offset : channelOffsetDb)
            amplitudes.push_back(piece.dbfs ? std::pow(10.0, (*piece.dbfs + offset) / 20) : 0.0);
        for (std::size_t i = 0; i < count; ++i, ++n) {
            const double wave = std::sin(2 * std::numbers::pi * frequency * static_cast<double>(n) / rate);
            for (std::size_t c = 0; c < signal.size(); ++c)
                signal[c].push_back(amplitudes[c] * wave);
        }
    }
    return signal;
}

// A sine of `amplitude` at rate / divisor with a starting phase in degrees, faded in and out
// linearly over 10 ms, on two channels.
inline Signal peakTone(int rate, int divisor, double amplitude, double phaseDegrees, double seconds = 0.5)
{
    const auto count = static_cast<std::size_t>(seconds * rate);
    const auto fade = static_cast<std::size_t>(0.01 * rate);
    Signal signal(2, std::vector<double>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const double envelope =
            std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(count - 1 - i) / fade});
        const double v =
            amplitude * envelope *
            std::sin(2 * std::numbers::pi * static_cast<double>(i) / divisor + phaseDegrees * std::numbers::pi / 180);
        signal[0][i] = v;
        signal[1][i] = v;
    }
    return signal;
}

// Low-passed Gaussian noise (a windowed-sinc FIR at `cutoff` of the sample rate) scaled to an RMS
// level, each channel its own.
inline Signal noiseSignal(int rate, int channels, double seconds, double rmsDbfs, unsigned seed, double cutoff = 0.45)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0, 1);
    const auto count = static_cast<std::size_t>(seconds * rate);
    constexpr int kHalf = 48;
    std::vector<double> taps(2 * kHalf + 1);
    double tapSum = 0;
    for (int j = -kHalf; j <= kHalf; ++j) {
        const double t = 2 * cutoff * j;
        const double sinc = j == 0 ? 1 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
        const double w =
            0.42 + 0.5 * std::cos(std::numbers::pi * j / kHalf) + 0.08 * std::cos(2 * std::numbers::pi * j / kHalf);
        taps[static_cast<std::size_t>(j + kHalf)] = sinc * w;
        tapSum += sinc * w;
    }
    Signal signal(static_cast<std::size_t>(channels));
    for (auto& channel : signal) {
        std::vector<double> white(count + taps.size());
        for (double& v : white)
            v = gauss(random);
        channel.resize(count);
        double power = 0;
        for (std::size_t i = 0; i < count; ++i) {
            double v = 0;
            for (std::size_t j = 0; j < taps.size(); ++j)
                v += taps[j] * white[i + j];
            channel[i] = v / tapSum;
            power += channel[i] * channel[i];
        }
        const double scale = std::pow(10.0, rmsDbfs / 20) / std::sqrt(power / static_cast<double>(count));
        for (double& v : channel)
            v *= scale;
    }
    return signal;
}

// Something like music: chords of decaying partials, a bass line, percussive noise bursts and slow
// changes of level between sections, different on the two channels.
inline Signal musicLikeSignal(int rate, double seconds, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    const auto count = static_cast<std::size_t>(seconds * rate);
    Signal signal(2, std::vector<double>(count));
    const double notes[] = {220, 246.9, 261.6, 293.7, 329.6, 349.2, 392, 440};
    const double beat = 0.5;
    double section = 0.3;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        if (i % static_cast<std::size_t>(8 * rate) == 0)
            section = 0.1 + 0.5 * uniform(random);
        const double inBeat = std::fmod(t, beat);
        const int step = static_cast<int>(t / beat);
        double left = 0, right = 0;
        for (int k = 0; k < 3; ++k) {
            const double f = notes[(step * 3 + k * 2) % 8] * (k == 2 ? 2 : 1);
            for (int h = 1; h <= 6; ++h) {
                const double v = std::sin(2 * std::numbers::pi * f * h * t) / h * std::exp(-3 * inBeat * h);
                left += v * (k == 0 ? 1.0 : 0.6);
                right += v * (k == 2 ? 1.0 : 0.6);
            }
        }
        const double bass = std::sin(2 * std::numbers::pi * notes[step % 4] / 4 * t) * 0.8;
        const double hit = (uniform(random) * 2 - 1) * std::exp(-40 * inBeat) * 0.7;
        signal[0][i] = section * (0.25 * left + bass * 0.3 + hit);
        signal[1][i] = section * (0.25 * right + bass * 0.3 + hit * 0.8);
    }
    return signal;
}

// A WAV file of the signal: "s16", "s24", "s32", "u8" (integers rounded to the nearest step and
// held in range), "f32", "f64"; `extensible` writes the extensible header with `mask`.
inline Bytes wavOfSignal(const Signal& signal, int rate, const std::string& format, bool extensible = false,
                         std::uint32_t mask = 0)
{
    const bool isFloat = format[0] == 'f';
    const int bits = std::stoi(format.substr(1));
    const int bytes = bits / 8;
    const auto channels = static_cast<std::int16_t>(signal.size());
    const std::size_t frames = signal.empty() ? 0 : signal[0].size();
    Bytes region(frames * signal.size() * static_cast<std::size_t>(bytes));
    const double scale = std::ldexp(1.0, bits - 1);
    unsigned char* out = region.data();
    for (std::size_t i = 0; i < frames; ++i) {
        for (const auto& channel : signal) {
            const double v = channel[i];
            if (isFloat && bits == 32) {
                const float f = static_cast<float>(v);
                std::memcpy(out, &f, 4);
            } else if (isFloat) {
                std::memcpy(out, &v, 8);
            } else {
                const double stored = std::min(scale - 1, std::max(-scale, std::nearbyint(v * scale)));
                auto raw = static_cast<std::uint64_t>(static_cast<std::int64_t>(stored) + (bits == 8 ? 128 : 0));
                for (int b = 0; b < bytes; ++b)
                    out[b] = static_cast<unsigned char>((raw >> (8 * b)) & 0xFF);
            }
            out += bytes;
        }
    }
    WavSpec spec;
    spec.channels = channels;
    spec.rate = rate;
    spec.bits = static_cast<std::int16_t>(bits);
    spec.region = std::move(region);
    if (extensible) {
        Bytes body = formatBody(channels, rate, static_cast<std::int16_t>(bits), 65534);
        put16(body, 22);
        put16(body, static_cast<std::uint16_t>(bits));
        put32(body, mask);
        put16(body, isFloat ? 3 : 1);
        const Bytes tail{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        body.insert(body.end(), tail.begin(), tail.end());
        spec.format = body;
    } else if (isFloat) {
        spec.format = formatBody(channels, rate, static_cast<std::int16_t>(bits), 3);
    }
    return buildWav(spec);
}

// The samples as the file holds them (after rounding to its format), for references.
inline Signal quantized(const Signal& signal, const std::string& format)
{
    if (format[0] == 'f' && format == "f64")
        return signal;
    Signal out = signal;
    for (auto& channel : out)
        for (double& v : channel) {
            if (format == "f32") {
                v = static_cast<float>(v);
                continue;
            }
            const double scale = std::ldexp(1.0, std::stoi(format.substr(1)) - 1);
            v = std::min(scale - 1, std::max(-scale, std::nearbyint(v * scale))) / scale;
        }
    return out;
}

// The true peak as a plain 32x oversampling reads it: every interval between two samples at 32
// points of a long windowed sinc (128 taps, Blackman-Harris window), the samples included; in dB.
inline double referenceTruePeakDb(const Signal& signal)
{
    constexpr int kPhases = 32;
    constexpr int kHalf = 64;
    std::vector<std::vector<double>> taps(kPhases, std::vector<double>(2 * kHalf));
    for (int k = 0; k < kPhases; ++k) {
        double sum = 0;
        for (int j = 0; j < 2 * kHalf; ++j) {
            const double t = static_cast<double>(k) / kPhases - (j - kHalf + 1);
            const double sinc = t == 0 ? 1 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
            const double x = (t + kHalf) / (2.0 * kHalf); // 0..1 across the window
            const double w = 0.35875 - 0.48829 * std::cos(2 * std::numbers::pi * x) +
                             0.14128 * std::cos(4 * std::numbers::pi * x) -
                             0.01168 * std::cos(6 * std::numbers::pi * x);
            taps[k][j] = sinc * w;
            sum += taps[k][j];
        }
        for (double& v : taps[k])
            v /= sum;
    }
    double peak = 0;
    for (const auto& channel : signal) {
        const auto n = static_cast<std::int64_t>(channel.size());
        auto at = [&](std::int64_t i) { return i < 0 || i >= n ? 0.0 : channel[static_cast<std::size_t>(i)]; };
        for (std::int64_t p = 0; p < n; ++p) {
            peak = std::max(peak, std::abs(channel[static_cast<std::size_t>(p)]));
            for (int k = 1; k < kPhases; ++k) {
                double v = 0;
                for (int j = 0; j < 2 * kHalf; ++j)
                    v += taps[k][j] * at(p + j - kHalf + 1);
                peak = std::max(peak, std::abs(v));
            }
        }
    }
    return 20 * std::log10(peak);
}
