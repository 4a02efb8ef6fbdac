// The sample-level work of the passes: extremes and normalization of runs of samples, per format.
//
// Speed: the loops keep kLanes independent running values side by side, so that the compiler makes
// vector instructions of them (this file is compiled with full optimisation in every build type).
// 24-bit samples do not fit the vector registers' lanes by themselves: on processors with AVX2 they
// are spread into 32-bit lanes by a byte shuffle (chosen at run time; the portable loops give the
// same results everywhere else).
#include "wav/samples.h"

#include "core/convert.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <iterator>

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define QUORVEL_AVX2_KERNELS 1
#include <immintrin.h>
#define QUORVEL_AVX2 __attribute__((target("avx2")))
#endif

void buildGainTable(double gain, GainTable& table)
{
    for (int i = 0; i < 65536; ++i) {
        const double product = (i - 32768) * gain;
        double y;
        if (std::isnan(product))
            y = 0; // 0 times an infinite gain
        else if (product <= -32768)
            y = -32768;
        else if (product >= 32767)
            y = 32767;
        else
            y = nearestWhole(product);
        table[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(y);
    }
}

namespace {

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

std::int32_t load24(const unsigned char* p)
{
    // The three bytes in the top of a word, then shifted down with their sign.
    const std::uint32_t raw = (static_cast<std::uint32_t>(p[0]) << 8) | (static_cast<std::uint32_t>(p[1]) << 16) |
                              (static_cast<std::uint32_t>(p[2]) << 24);
    return static_cast<std::int32_t>(raw) >> 8;
}

void store24(unsigned char* p, std::int32_t value)
{
    const auto raw = static_cast<std::uint32_t>(value);
    p[0] = static_cast<unsigned char>(raw);
    p[1] = static_cast<unsigned char>(raw >> 8);
    p[2] = static_cast<unsigned char>(raw >> 16);
}

// Four 24-bit samples from the three little-endian words that hold them, each in the top three
// bytes of its word (the low byte 0): ordered like the samples themselves, so extremes can be
// taken on them and shifted down at the end.
inline void spreadFour(const unsigned char* p, std::int32_t* top)
{
    const std::uint32_t w0 = loadLittle<std::uint32_t>(p);
    const std::uint32_t w1 = loadLittle<std::uint32_t>(p + 4);
    const std::uint32_t w2 = loadLittle<std::uint32_t>(p + 8);
    top[0] = static_cast<std::int32_t>(w0 << 8);
    top[1] = static_cast<std::int32_t>(((w0 >> 24) << 8) | (w1 << 16));
    top[2] = static_cast<std::int32_t>(((w1 >> 16) << 8) | (w2 << 24));
    top[3] = static_cast<std::int32_t>(w2 & 0xFFFFFF00u);
}

// Float samples that are not finite numbers count as silence (0) for the extremes.
inline float levelOf(float v)
{
    return std::fabs(v) <= FLT_MAX ? v : 0.0f;
}
inline double levelOf(double v)
{
    return std::fabs(v) <= DBL_MAX ? v : 0.0;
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

SpanPeaks extremes8(const unsigned char* bytes, std::size_t count)
{
    // The stored bytes are ordered like the values around 128.
    std::uint8_t minimum, maximum;
    extremesOf<std::uint8_t, 1>(
        bytes, count, [](const unsigned char* p) { return *p; }, minimum, maximum);
    return {minimum - 128.0, maximum - 128.0};
}

SpanPeaks extremes16(const unsigned char* bytes, std::size_t count)
{
    std::int16_t minimum, maximum;
    extremesOf<std::int16_t, 2>(bytes, count, loadSample, minimum, maximum);
    return {static_cast<double>(minimum), static_cast<double>(maximum)};
}

SpanPeaks extremes32(const unsigned char* bytes, std::size_t count)
{
    std::int32_t minimum, maximum;
    extremesOf<std::int32_t, 4>(
        bytes, count, [](const unsigned char* p) { return static_cast<std::int32_t>(loadLittle<std::uint32_t>(p)); },
        minimum, maximum);
    return {static_cast<double>(minimum), static_cast<double>(maximum)};
}

SpanPeaks extremesFloat32(const unsigned char* bytes, std::size_t count)
{
    float minimum, maximum;
    extremesOf<float, 4>(
        bytes, count,
        [](const unsigned char* p) { return levelOf(std::bit_cast<float>(loadLittle<std::uint32_t>(p))); }, minimum,
        maximum);
    return {static_cast<double>(minimum), static_cast<double>(maximum)};
}

SpanPeaks extremesFloat64(const unsigned char* bytes, std::size_t count)
{
    double minimum, maximum;
    extremesOf<double, 8>(
        bytes, count,
        [](const unsigned char* p) { return levelOf(std::bit_cast<double>(loadLittle<std::uint64_t>(p))); }, minimum,
        maximum);
    return {minimum, maximum};
}

// 24-bit: groups of four samples from three words, one running extreme per place in the group; the
// compiler makes vectors of several groups.
[[gnu::always_inline]] inline SpanPeaks extremes24Body(const unsigned char* bytes, std::size_t count)
{
    const std::int32_t first = load24(bytes) * 256; // in the top three bytes, like the spread samples
    std::int32_t low[4] = {first, first, first, first};
    std::int32_t high[4] = {first, first, first, first};
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        std::int32_t top[4];
        spreadFour(bytes + 3 * i, top);
        for (std::size_t k = 0; k < 4; ++k) {
            low[k] = top[k] < low[k] ? top[k] : low[k];
            high[k] = top[k] > high[k] ? top[k] : high[k];
        }
    }
    std::int32_t minimum = std::min({low[0], low[1], low[2], low[3]}) >> 8;
    std::int32_t maximum = std::max({high[0], high[1], high[2], high[3]}) >> 8;
    for (; i < count; ++i) {
        const std::int32_t v = load24(bytes + 3 * i);
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
    }
    return {static_cast<double>(minimum), static_cast<double>(maximum)};
}

SpanPeaks extremes24(const unsigned char* bytes, std::size_t count)
{
    return extremes24Body(bytes, count);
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

// 32-bit samples: a turn of kLanes samples is read, computed, then written.
void mapIntegers32(IntegerRule rule, unsigned char* bytes, std::size_t count)
{
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        unsigned char* at = bytes + 4 * i;
        std::int32_t values[kLanes];
        for (std::size_t j = 0; j < kLanes; ++j)
            values[j] = static_cast<std::int32_t>(loadLittle<std::uint32_t>(at + 4 * j));
        for (std::size_t j = 0; j < kLanes; ++j)
            values[j] = static_cast<std::int32_t>(rule.apply(values[j]));
        for (std::size_t j = 0; j < kLanes; ++j)
            storeLittle(at + 4 * j, static_cast<std::uint32_t>(values[j]));
    }
    for (; i < count; ++i) {
        unsigned char* at = bytes + 4 * i;
        const auto value = static_cast<std::int32_t>(loadLittle<std::uint32_t>(at));
        storeLittle(at, static_cast<std::uint32_t>(static_cast<std::int32_t>(rule.apply(value))));
    }
}

void mapIntegers24(IntegerRule rule, unsigned char* bytes, std::size_t count, std::size_t start = 0)
{
    for (std::size_t i = start; i < count; ++i) {
        unsigned char* at = bytes + 3 * i;
        store24(at, static_cast<std::int32_t>(rule.apply(load24(at))));
    }
}

// Float samples: multiplied in double precision, stored in their own; never clipped.
template <typename Value, typename Raw>
void mapFloats(double gain, unsigned char* bytes, std::size_t count)
{
    constexpr std::size_t kBytes = sizeof(Value);
    auto load = [](const unsigned char* p) { return std::bit_cast<Value>(loadLittle<Raw>(p)); };
    auto store = [](unsigned char* p, Value v) { storeLittle(p, std::bit_cast<Raw>(v)); };
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        unsigned char* at = bytes + i * kBytes;
        Value values[kLanes];
        for (std::size_t j = 0; j < kLanes; ++j)
            values[j] = load(at + j * kBytes);
        for (std::size_t j = 0; j < kLanes; ++j)
            values[j] = static_cast<Value>(static_cast<double>(values[j]) * gain);
        for (std::size_t j = 0; j < kLanes; ++j)
            store(at + j * kBytes, values[j]);
    }
    for (; i < count; ++i) {
        unsigned char* at = bytes + i * kBytes;
        store(at, static_cast<Value>(static_cast<double>(load(at)) * gain));
    }
}

std::atomic<bool> g_portableOnly{false};

#ifdef QUORVEL_AVX2_KERNELS

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have && !g_portableOnly.load(std::memory_order_relaxed);
}

QUORVEL_AVX2 SpanPeaks extremes24Avx2(const unsigned char* bytes, std::size_t count)
{
    return extremes24Body(bytes, count);
}

// The integer rule on four values at once, the same operations in the same order as IntegerRule,
// and the byte shuffles between 24-bit samples and 32-bit lanes.
struct Kernel24Avx2 {
    __m256d gain, lowest, highest, shift, fromSteps;
    __m256i spread, pack;
};

QUORVEL_AVX2 inline __m128i applyFour(const Kernel24Avx2& k, __m128i values)
{
    __m256d x = _mm256_mul_pd(_mm256_cvtepi32_pd(values), k.gain);
    x = _mm256_min_pd(_mm256_max_pd(x, k.lowest), k.highest);
    x = _mm256_sub_pd(_mm256_add_pd(x, k.shift), k.shift);
    return _mm256_cvttpd_epi32(_mm256_mul_pd(x, k.fromSteps));
}

// Eight samples: two 16-byte loads (twelve bytes used of each) shuffled into the top three bytes of
// eight 32-bit lanes, computed as eight doubles, packed back and stored as four pieces of the exact
// width, so that no store reaches into bytes a later load reads. Reads four bytes past its 24.
QUORVEL_AVX2 inline void mapEight24(const Kernel24Avx2& k, unsigned char* at)
{
    const __m256i in =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 12)), 1);
    const __m256i values = _mm256_srai_epi32(_mm256_shuffle_epi8(in, k.spread), 8);
    const __m256i out = _mm256_shuffle_epi8(_mm256_set_m128i(applyFour(k, _mm256_extracti128_si256(values, 1)),
                                                             applyFour(k, _mm256_castsi256_si128(values))),
                                            k.pack);
    const __m128i low = _mm256_castsi256_si128(out);
    const __m128i high = _mm256_extracti128_si256(out, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), low);
    storeLittle(at + 8, static_cast<std::uint32_t>(_mm_extract_epi32(low, 2)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at + 12), high);
    storeLittle(at + 20, static_cast<std::uint32_t>(_mm_extract_epi32(high, 2)));
}

// Sixteen samples a turn (two independent groups of eight, so that their work overlaps); the last
// samples, for which a turn would read past the run, go through the portable loop.
QUORVEL_AVX2 void mapIntegers24Avx2(IntegerRule rule, unsigned char* bytes, std::size_t count)
{
    const Kernel24Avx2 k{_mm256_set1_pd(rule.stepGain),
                         _mm256_set1_pd(rule.lowest),
                         _mm256_set1_pd(rule.highest),
                         _mm256_set1_pd(kRoundingShift),
                         _mm256_set1_pd(rule.fromSteps),
                         _mm256_setr_epi8(-128, 0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, //
                                          -128, 0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11),
                         _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128, //
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128)};
    std::size_t i = 0;
    for (; i + 18 <= count; i += 16) {
        mapEight24(k, bytes + 3 * i);
        mapEight24(k, bytes + 3 * i + 24);
    }
    mapIntegers24(rule, bytes, count, i);
}

QUORVEL_AVX2 void mapIntegers32Avx2(IntegerRule rule, unsigned char* bytes, std::size_t count)
{
    mapIntegers32(rule, bytes, count);
}

#endif

double finiteGain(double gain)
{
    if (std::isnan(gain))
        return 0;
    return std::clamp(gain, -DBL_MAX, DBL_MAX);
}

} // namespace

void useSampleKernels(SampleKernels kernels)
{
    g_portableOnly = kernels == SampleKernels::Portable;
}

SpanPeaks peaksOfSamples(const SampleFormat& format, const unsigned char* bytes, std::size_t count)
{
    if (count == 0)
        return {};
    if (format.encoding == SampleEncoding::Float)
        return format.containerBytes == 8 ? extremesFloat64(bytes, count) : extremesFloat32(bytes, count);
    switch (format.containerBytes) {
    case 1: return extremes8(bytes, count);
    case 2: return extremes16(bytes, count);
    case 3:
#ifdef QUORVEL_AVX2_KERNELS
        if (haveAvx2())
            return extremes24Avx2(bytes, count);
#endif
        return extremes24(bytes, count);
    default: return extremes32(bytes, count);
    }
}

std::uint64_t countAtFullScale(const SampleFormat& format, const unsigned char* bytes, std::size_t count)
{
    const FullScale scale = fullScaleOf(format);
    std::uint64_t at = 0;
    const auto size = static_cast<std::size_t>(format.containerBytes);
    for (std::size_t i = 0; i < count; ++i) {
        const SpanPeaks one = peaksOfSamples(format, bytes + i * size, 1);
        if (one.minimum <= scale.minimum || one.maximum >= scale.maximum)
            ++at;
    }
    return at;
}

SampleMapping::SampleMapping(const SampleFormat& format, double gain) : m_format(format), m_gain(finiteGain(gain))
{
    if (format.encoding == SampleEncoding::Float)
        return;
    if (format.containerBytes == 2) {
        m_ownTable16 = std::make_unique<GainTable>();
        if (format.validBits == 16) {
            buildGainTable(gain, *m_ownTable16);
        } else {
            const IntegerRule rule(format, m_gain);
            for (int v = -32768; v <= 32767; ++v)
                (*m_ownTable16)[static_cast<std::size_t>(v + 32768)] = static_cast<std::int16_t>(rule.apply(v));
        }
        m_table16 = m_ownTable16.get();
    } else if (format.containerBytes == 1) {
        // Counted from the middle value 128, held within -128..127 (in valid-bit steps), back around 128.
        const IntegerRule rule(format, m_gain);
        for (int b = 0; b < 256; ++b)
            m_table8[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(rule.apply(b - 128) + 128);
    }
}

SampleMapping::SampleMapping(const GainTable& table) : m_format(kSixteenBit), m_table16(&table)
{
}

void SampleMapping::map(unsigned char* bytes, std::size_t count) const
{
    if (m_format.encoding == SampleEncoding::Float) {
        if (m_format.containerBytes == 8)
            mapFloats<double, std::uint64_t>(m_gain, bytes, count);
        else
            mapFloats<float, std::uint32_t>(m_gain, bytes, count);
        return;
    }
    const IntegerRule rule(m_format, m_gain);
    switch (m_format.containerBytes) {
    case 1:
        for (std::size_t i = 0; i < count; ++i)
            bytes[i] = m_table8[bytes[i]];
        return;
    case 2:
        if (count == kBlockSamples)
            mapBlock(*m_table16, bytes);
        else
            mapSamples(*m_table16, bytes, count);
        return;
    case 3:
#ifdef QUORVEL_AVX2_KERNELS
        if (haveAvx2())
            return mapIntegers24Avx2(rule, bytes, count);
#endif
        return mapIntegers24(rule, bytes, count);
    default:
#ifdef QUORVEL_AVX2_KERNELS
        if (haveAvx2())
            return mapIntegers32Avx2(rule, bytes, count);
#endif
        return mapIntegers32(rule, bytes, count);
    }
}
