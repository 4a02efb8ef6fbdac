// 32-bit PCM: signed little-endian samples computed in double precision, a turn of kLanes samples
// read, computed, then written.
#include "wav/sample_codec.h"
#include "wav/sample_kernels.h"
#include "wav/wav_reader.h"

using namespace sample_kernels;

namespace {

SpanPeaks extremes32(const unsigned char* bytes, std::size_t count)
{
    std::int32_t minimum, maximum;
    extremesOf<std::int32_t, 4>(
        bytes, count, [](const unsigned char* p) { return static_cast<std::int32_t>(loadLittle<std::uint32_t>(p)); },
        minimum, maximum);
    return {static_cast<double>(minimum), static_cast<double>(maximum)};
}

[[gnu::always_inline]] inline void mapBody(IntegerRule rule, unsigned char* bytes, std::size_t count)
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

#ifdef QUORVEL_AVX2_KERNELS
QUORVEL_AVX2 void mapAvx2(IntegerRule rule, unsigned char* bytes, std::size_t count)
{
    mapBody(rule, bytes, count);
}
#endif

void map32(const SampleMapping::State& state, unsigned char* bytes, std::size_t count)
{
    const IntegerRule rule(state.format, state.gain);
#ifdef QUORVEL_AVX2_KERNELS
    if (useAvx2())
        return mapAvx2(rule, bytes, count);
#endif
    mapBody(rule, bytes, count);
}

std::uint64_t count32(const SampleFormat& format, const unsigned char* bytes, std::size_t count)
{
    const FullScale scale = integerFullScale(format);
    return countOutside<std::int32_t, 4>(
        bytes, count, [](const unsigned char* p) { return static_cast<std::int32_t>(loadLittle<std::uint32_t>(p)); },
        static_cast<std::int32_t>(scale.minimum), static_cast<std::int32_t>(scale.maximum));
}

} // namespace

const SampleCodec kPcm32Codec{
    .code = kFormatPcm,
    .bits = 32,
    .encoding = SampleEncoding::Signed,
    .depthText = integerDepthText,
    .fullScale = integerFullScale,
    .unitScale = integerUnitScale,
    .extremes = extremes32,
    .countAtFullScale = count32,
    .prepare = nullptr,
    .map = map32,
};
