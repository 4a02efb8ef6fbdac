#pragma once
// What the encodings' units share: little-endian loads and stores, the running extremes of a run,
// the rounding rule of integer samples, and the choice between the portable loops and those for
// processors with AVX2.
//
// Speed: the loops keep kLanes independent running values side by side, so that the compiler makes
// vector instructions of them (the units are compiled with full optimisation in every build type).

#include "wav/samples.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define QUORVEL_AVX2_KERNELS 1
#include <immintrin.h>
#define QUORVEL_AVX2 __attribute__((target("avx2")))
#endif

namespace sample_kernels {

// Samples handled by one turn of a vector loop.
constexpr std::size_t kLanes = 32;

// Adding and then subtracting 1.5 * 2^52 rounds a double of size below 2^51 to a whole number, a
// tie going to the even one (the processor's default rounding), with plain vector arithmetic.
constexpr double kRoundingShift = 6755399441055744.0;

template <typename T>
T byteSwapped(T raw)
{
    T swapped = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        swapped = static_cast<T>(swapped | (((raw >> (8 * i)) & 0xFFu) << (8 * (sizeof(T) - 1 - i))));
    return swapped;
}

template <typename T>
T loadLittle(const unsigned char* p)
{
    T raw;
    std::memcpy(&raw, p, sizeof raw);
    if constexpr (std::endian::native == std::endian::big)
        raw = byteSwapped(raw);
    return raw;
}

template <typename T>
void storeLittle(unsigned char* p, T raw)
{
    if constexpr (std::endian::native == std::endian::big)
        raw = byteSwapped(raw);
    std::memcpy(p, &raw, sizeof raw);
}

// The extremes of a run of values read by `load(bytes + i * stride)`: kLanes running minima and
// maxima side by side, joined at the end.
template <typename Value, std::size_t kStride, typename Load>
[[gnu::always_inline]] inline void extremesOf(const unsigned char* bytes, std::size_t count, Load load, Value& minimum,
                                              Value& maximum)
{
    const Value first = load(bytes);
    Value low[kLanes];
    Value high[kLanes];
    std::fill(std::begin(low), std::end(low), first);
    std::fill(std::begin(high), std::end(high), first);
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        const unsigned char* at = bytes + i * kStride;
        for (std::size_t j = 0; j < kLanes; ++j) {
            const Value v = load(at + j * kStride);
            low[j] = v < low[j] ? v : low[j];
            high[j] = v > high[j] ? v : high[j];
        }
    }
    minimum = first;
    maximum = first;
    for (std::size_t j = 0; j < kLanes; ++j) {
        minimum = std::min(minimum, low[j]);
        maximum = std::max(maximum, high[j]);
    }
    for (; i < count; ++i) {
        const Value v = load(bytes + i * kStride);
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
    }
}

// How many of a run of values read by `load(bytes + i * stride)` lie at or beyond `lowest` or
// `highest`: kLanes counters side by side, so that the loop becomes vector instructions. At most
// 2^32 - 1 samples a run.
template <typename Value, std::size_t kStride, typename Load>
[[gnu::always_inline]] inline std::uint64_t countOutside(const unsigned char* bytes, std::size_t count, Load load,
                                                         Value lowest, Value highest)
{
    std::uint32_t lanes[kLanes] = {};
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        const unsigned char* at = bytes + i * kStride;
        for (std::size_t j = 0; j < kLanes; ++j) {
            const Value v = load(at + j * kStride);
            lanes[j] += static_cast<std::uint32_t>((v <= lowest) | (v >= highest));
        }
    }
    std::uint64_t n = 0;
    for (std::size_t j = 0; j < kLanes; ++j)
        n += lanes[j];
    for (; i < count; ++i) {
        const Value v = load(bytes + i * kStride);
        n += static_cast<std::uint64_t>((v <= lowest) | (v >= highest));
    }
    return n;
}

// The integer rule on a stored value: the product with the gain in steps of the valid bits, held
// inside their range, rounded to the nearest step (a tie to the even one), back in stored units.
// The clamps are written as the processor's minimum and maximum instructions read.
struct IntegerRule {
    double stepGain;  // the gain times 2^-padding bits (an exact scaling)
    double fromSteps; // 2^padding bits
    double lowest;    // in steps
    double highest;

    IntegerRule(const SampleFormat& format, double gain)
        : stepGain(gain * std::ldexp(1.0, -format.paddingBits())), fromSteps(std::ldexp(1.0, format.paddingBits())),
          lowest(-std::ldexp(1.0, format.validBits - 1)), highest(std::ldexp(1.0, format.validBits - 1) - 1)
    {
    }
    double apply(double stored) const
    {
        double x = stored * stepGain;
        x = x > lowest ? x : lowest;
        x = x < highest ? x : highest;
        x = (x + kRoundingShift) - kRoundingShift;
        return x * fromSteps;
    }
};

// True when the AVX2 loops are to run: the processor has them and the portable ones were not asked for.
bool useAvx2();

} // namespace sample_kernels
