// The table of handled sample encodings and what goes through it: the choice of a row, the
// columns integer and float rows share, and the work of a run of samples.
#include "wav/sample_codec.h"
#include "wav/sample_kernels.h"
#include "wav/wav_reader.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

namespace {

const SampleCodec* const kSampleCodecs[] = {&kPcm8Codec,  &kPcm16Codec,   &kPcm24Codec,
                                            &kPcm32Codec, &kFloat32Codec, &kFloat64Codec};

std::atomic<bool> g_portableOnly{false};

double finiteGain(double gain)
{
    if (std::isnan(gain))
        return 0;
    return std::clamp(gain, -DBL_MAX, DBL_MAX);
}

} // namespace

bool sample_kernels::useAvx2()
{
#ifdef QUORVEL_AVX2_KERNELS
    static const bool have = __builtin_cpu_supports("avx2");
    return have && !g_portableOnly.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void useSampleKernels(SampleKernels kernels)
{
    g_portableOnly = kernels == SampleKernels::Portable;
}

const SampleCodec* sampleCodecFor(std::uint16_t code, int bits)
{
    for (const SampleCodec* codec : kSampleCodecs) {
        if (codec->code == code && codec->bits == bits)
            return codec;
    }
    return nullptr;
}

const SampleCodec& sampleCodecOf(const SampleFormat& format)
{
    const std::uint16_t code = format.encoding == SampleEncoding::Float ? kFormatFloat : kFormatPcm;
    const SampleCodec* codec = sampleCodecFor(code, format.containerBits());
    return codec ? *codec : kPcm16Codec;
}

std::string integerDepthText(const SampleFormat& format)
{
    return std::to_string(format.validBits) + "bit";
}

std::string floatDepthText(const SampleFormat& format)
{
    return std::to_string(format.containerBits()) + "bit float";
}

FullScale integerFullScale(const SampleFormat& format)
{
    // The valid bits are the high ones, so the padding scales both ends alike.
    const double padding = std::ldexp(1.0, format.paddingBits());
    const double half = std::ldexp(1.0, format.validBits - 1);
    return {-half * padding, (half - 1) * padding};
}

FullScale floatFullScale(const SampleFormat&)
{
    return {-1.0, 1.0};
}

double integerUnitScale(const SampleFormat& format)
{
    return std::ldexp(1.0, 1 - format.containerBits());
}

double floatUnitScale(const SampleFormat&)
{
    return 1.0;
}

FullScale fullScaleOf(const SampleFormat& format)
{
    return sampleCodecOf(format).fullScale(format);
}

std::string depthText(const SampleFormat& format)
{
    return sampleCodecOf(format).depthText(format);
}

SpanPeaks peaksOfSamples(const SampleFormat& format, const unsigned char* bytes, std::size_t count)
{
    if (count == 0)
        return {};
    return sampleCodecOf(format).extremes(bytes, count);
}

std::uint64_t countAtFullScale(const SampleFormat& format, const unsigned char* bytes, std::size_t count)
{
    return count == 0 ? 0 : sampleCodecOf(format).countAtFullScale(format, bytes, count);
}

SampleMapping::SampleMapping(const SampleFormat& format, double gain) : m_codec(&sampleCodecOf(format))
{
    m_state.format = format;
    m_state.gain = finiteGain(gain);
    if (m_codec->prepare)
        m_codec->prepare(m_state);
}

SampleMapping::SampleMapping(const GainTable& table) : m_codec(&kPcm16Codec)
{
    m_state.format = kSixteenBit;
    m_state.table16 = &table;
}

void SampleMapping::map(unsigned char* bytes, std::size_t count) const
{
    m_codec->map(m_state, bytes, count);
}
