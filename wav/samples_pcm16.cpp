// 16-bit PCM: signed little-endian samples, mapped through a 65536-entry gain table.
#include "wav/sample_codec.h"
#include "wav/sample_kernels.h"
#include "wav/wav_reader.h"

#include "core/convert.h"

using namespace sample_kernels;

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

SpanPeaks extremes16(const unsigned char* bytes, std::size_t count)
{
    std::int16_t minimum, maximum;
    extremesOf<std::int16_t, 2>(bytes, count, loadSample, minimum, maximum);
    return {static_cast<double>(minimum), static_cast<double>(maximum)};
}

void prepare16(SampleMapping::State& state)
{
    if (state.table16)
        return; // the caller's table
    state.ownTable16 = std::make_unique<GainTable>();
    if (state.format.validBits == 16) {
        buildGainTable(state.gain, *state.ownTable16);
    } else {
        const IntegerRule rule(state.format, state.gain);
        for (int v = -32768; v <= 32767; ++v)
            (*state.ownTable16)[static_cast<std::size_t>(v + 32768)] = static_cast<std::int16_t>(rule.apply(v));
    }
    state.table16 = state.ownTable16.get();
}

void map16(const SampleMapping::State& state, unsigned char* bytes, std::size_t count)
{
    if (count == kBlockSamples)
        mapBlock(*state.table16, bytes);
    else
        mapSamples(*state.table16, bytes, count);
}

std::uint64_t count16(const SampleFormat& format, const unsigned char* bytes, std::size_t count)
{
    const FullScale scale = integerFullScale(format);
    return countOutside<std::int16_t, 2>(bytes, count, loadSample, static_cast<std::int16_t>(scale.minimum),
                                         static_cast<std::int16_t>(scale.maximum));
}

} // namespace

const SampleCodec kPcm16Codec{
    .code = kFormatPcm,
    .bits = 16,
    .encoding = SampleEncoding::Signed,
    .depthText = integerDepthText,
    .fullScale = integerFullScale,
    .unitScale = integerUnitScale,
    .extremes = extremes16,
    .countAtFullScale = count16,
    .prepare = prepare16,
    .map = map16,
};
