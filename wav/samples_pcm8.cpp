// 8-bit PCM: unsigned bytes around the middle value 128, mapped through a 256-entry table.
#include "wav/sample_codec.h"
#include "wav/sample_kernels.h"
#include "wav/wav_reader.h"

using namespace sample_kernels;

namespace {

SpanPeaks extremes8(const unsigned char* bytes, std::size_t count)
{
    // The stored bytes are ordered like the values around 128.
    std::uint8_t minimum, maximum;
    extremesOf<std::uint8_t, 1>(
        bytes, count, [](const unsigned char* p) { return *p; }, minimum, maximum);
    return {minimum - 128.0, maximum - 128.0};
}

void prepare8(SampleMapping::State& state)
{
    // Counted from 128, held within -128..127 (in valid-bit steps), back around 128.
    const IntegerRule rule(state.format, state.gain);
    for (int b = 0; b < 256; ++b)
        state.table8[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(rule.apply(b - 128) + 128);
}

void map8(const SampleMapping::State& state, unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = state.table8[bytes[i]];
}

std::uint64_t count8(const SampleFormat& format, const unsigned char* bytes, std::size_t count)
{
    const FullScale scale = integerFullScale(format);
    return countOutside<int, 1>(
        bytes, count, [](const unsigned char* p) { return static_cast<int>(*p) - 128; },
        static_cast<int>(scale.minimum), static_cast<int>(scale.maximum));
}

} // namespace

const SampleCodec kPcm8Codec{
    .code = kFormatPcm,
    .bits = 8,
    .encoding = SampleEncoding::Unsigned,
    .depthText = integerDepthText,
    .fullScale = integerFullScale,
    .unitScale = integerUnitScale,
    .extremes = extremes8,
    .countAtFullScale = count8,
    .prepare = prepare8,
    .map = map8,
};
