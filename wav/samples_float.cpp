// IEEE float samples of 32 and 64 bits: full scale -1 to 1, multiplied in double precision and
// stored in their own precision, never clipped. Not-a-number and the infinities carry no level and
// count as silence for the extremes.
#include "wav/sample_codec.h"
#include "wav/sample_kernels.h"
#include "wav/wav_reader.h"

#include <cfloat>

using namespace sample_kernels;

namespace {

inline float levelOf(float v)
{
    return std::fabs(v) <= FLT_MAX ? v : 0.0f;
}
inline double levelOf(double v)
{
    return std::fabs(v) <= DBL_MAX ? v : 0.0;
}

template <typename Value, typename Raw>
SpanPeaks extremesFloat(const unsigned char* bytes, std::size_t count)
{
    Value minimum, maximum;
    extremesOf<Value, sizeof(Value)>(
        bytes, count, [](const unsigned char* p) { return levelOf(std::bit_cast<Value>(loadLittle<Raw>(p))); }, minimum,
        maximum);
    return {static_cast<double>(minimum), static_cast<double>(maximum)};
}

template <typename Value, typename Raw>
void mapFloat(const SampleMapping::State& state, unsigned char* bytes, std::size_t count)
{
    constexpr std::size_t kBytes = sizeof(Value);
    const double gain = state.gain;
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

template <typename Value, typename Raw>
std::uint64_t countFloat(const SampleFormat&, const unsigned char* bytes, std::size_t count)
{
    return countOutside<Value, sizeof(Value)>(
        bytes, count, [](const unsigned char* p) { return levelOf(std::bit_cast<Value>(loadLittle<Raw>(p))); },
        Value(-1), Value(1));
}

} // namespace

const SampleCodec kFloat32Codec{
    .code = kFormatFloat,
    .bits = 32,
    .encoding = SampleEncoding::Float,
    .depthText = floatDepthText,
    .fullScale = floatFullScale,
    .unitScale = floatUnitScale,
    .extremes = extremesFloat<float, std::uint32_t>,
    .countAtFullScale = countFloat<float, std::uint32_t>,
    .prepare = nullptr,
    .map = mapFloat<float, std::uint32_t>,
};
const SampleCodec kFloat64Codec{
    .code = kFormatFloat,
    .bits = 64,
    .encoding = SampleEncoding::Float,
    .depthText = floatDepthText,
    .fullScale = floatFullScale,
    .unitScale = floatUnitScale,
    .extremes = extremesFloat<double, std::uint64_t>,
    .countAtFullScale = countFloat<double, std::uint64_t>,
    .prepare = nullptr,
    .map = mapFloat<double, std::uint64_t>,
};
