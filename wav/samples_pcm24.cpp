// 24-bit PCM: signed little-endian samples of three bytes, computed one by one in double precision
// (a table would take 64 MiB). They fit no vector lane by themselves: on processors with AVX2 they
// are spread into 32-bit lanes by a byte shuffle, with exactly the results of the portable loops.
#include "wav/sample_codec.h"
#include "wav/sample_kernels.h"
#include "wav/wav_reader.h"

using namespace sample_kernels;

namespace {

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

// Groups of four samples from three words, one running extreme per place in the group; the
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

void mapPortable(IntegerRule rule, unsigned char* bytes, std::size_t count, std::size_t start = 0)
{
    for (std::size_t i = start; i < count; ++i) {
        unsigned char* at = bytes + 3 * i;
        store24(at, static_cast<std::int32_t>(rule.apply(load24(at))));
    }
}

#ifdef QUORVEL_AVX2_KERNELS

QUORVEL_AVX2 SpanPeaks extremesAvx2(const unsigned char* bytes, std::size_t count)
{
    return extremes24Body(bytes, count);
}

// The integer rule on four values at once, the same operations in the same order as IntegerRule,
// and the byte shuffles between 24-bit samples and 32-bit lanes.
struct KernelAvx2 {
    __m256d gain, lowest, highest, shift, fromSteps;
    __m256i spread, pack;
};

QUORVEL_AVX2 inline __m128i applyFour(const KernelAvx2& k, __m128i values)
{
    __m256d x = _mm256_mul_pd(_mm256_cvtepi32_pd(values), k.gain);
    x = _mm256_min_pd(_mm256_max_pd(x, k.lowest), k.highest);
    x = _mm256_sub_pd(_mm256_add_pd(x, k.shift), k.shift);
    return _mm256_cvttpd_epi32(_mm256_mul_pd(x, k.fromSteps));
}

// Eight samples: two 16-byte loads (twelve bytes used of each) shuffled into the top three bytes of
// eight 32-bit lanes, computed as eight doubles, packed back and stored as four pieces of the exact
// width, so that no store reaches into bytes a later load reads. Reads four bytes past its 24.
QUORVEL_AVX2 inline void mapEight(const KernelAvx2& k, unsigned char* at)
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
QUORVEL_AVX2 void mapAvx2(IntegerRule rule, unsigned char* bytes, std::size_t count)
{
    const KernelAvx2 k{_mm256_set1_pd(rule.stepGain),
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
        mapEight(k, bytes + 3 * i);
        mapEight(k, bytes + 3 * i + 24);
    }
    mapPortable(rule, bytes, count, i);
}

#endif

SpanPeaks extremes24(const unsigned char* bytes, std::size_t count)
{
#ifdef QUORVEL_AVX2_KERNELS
    if (useAvx2())
        return extremesAvx2(bytes, count);
#endif
    return extremes24Body(bytes, count);
}

void map24(const SampleMapping::State& state, unsigned char* bytes, std::size_t count)
{
    const IntegerRule rule(state.format, state.gain);
#ifdef QUORVEL_AVX2_KERNELS
    if (useAvx2())
        return mapAvx2(rule, bytes, count);
#endif
    mapPortable(rule, bytes, count);
}

std::uint64_t count24(const SampleFormat& format, const unsigned char* bytes, std::size_t count)
{
    const FullScale scale = integerFullScale(format);
    return countOutside<std::int32_t, 3>(bytes, count, load24, static_cast<std::int32_t>(scale.minimum),
                                         static_cast<std::int32_t>(scale.maximum));
}

} // namespace

const SampleCodec kPcm24Codec{
    .code = kFormatPcm,
    .bits = 24,
    .encoding = SampleEncoding::Signed,
    .depthText = integerDepthText,
    .fullScale = integerFullScale,
    .unitScale = integerUnitScale,
    .extremes = extremes24,
    .countAtFullScale = count24,
    .prepare = nullptr,
    .map = map24,
};
