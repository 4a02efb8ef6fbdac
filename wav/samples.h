#pragma once
// The sample-level work of the passes for every accepted format: reading and writing one sample,
// the extremes of a run of samples, and replacing a run of samples by their normalized values. Each
// encoding has its own unit behind one table (wav/sample_codec.h).
//
// 16-bit samples go through a 65536-entry gain table (one lookup per sample, no arithmetic), 8-bit
// ones through a 256-entry table. 24- and 32-bit samples are computed one by one in double
// precision (a table for them would take 64 MiB or more): the product with the gain is held inside
// the range of the valid bits and rounded to the nearest whole number, a tie to the even one, the
// same rule by which the tables are filled. Float samples are multiplied in double precision and
// stored back in their own precision, without clipping.
//
// The loops work on turns of a fixed number of samples, so that the compiler turns them into vector
// instructions (samples.cpp is compiled with full optimisation in every build type); the last
// samples of a run that is not a multiple of a turn go one by one through the same rule. 24-bit
// samples, which fit no vector lane by themselves, have loops for processors with AVX2, chosen when
// the program runs; they give exactly the results of the portable loops.

#include "wav/wav_reader.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

constexpr std::size_t kBlockBytes = 65536;             // one block of the passes (16-bit files)
constexpr std::size_t kBlockSamples = kBlockBytes / 2; // 16-bit samples in a block

// The block of a pass for a format: 65536 bytes rounded down to whole samples (65535 for 24-bit
// samples), so that no sample lies across two blocks.
constexpr std::size_t blockBytesFor(const SampleFormat& format)
{
    return kBlockBytes / static_cast<std::size_t>(format.containerBytes) *
           static_cast<std::size_t>(format.containerBytes);
}

// A little-endian 16-bit sample at p.
inline std::int16_t loadSample(const unsigned char* p)
{
    std::uint16_t raw;
    std::memcpy(&raw, p, 2);
    if constexpr (std::endian::native == std::endian::big)
        raw = static_cast<std::uint16_t>((raw >> 8) | (raw << 8));
    return static_cast<std::int16_t>(raw);
}

inline void storeSample(unsigned char* p, std::int16_t value)
{
    auto raw = static_cast<std::uint16_t>(value);
    if constexpr (std::endian::native == std::endian::big)
        raw = static_cast<std::uint16_t>((raw >> 8) | (raw << 8));
    std::memcpy(p, &raw, 2);
}

// Output value for each 16-bit input value v at index v + 32768: v * gain rounded to the nearest
// whole number (ties to even), held within -32768..32767.
using GainTable = std::array<std::int16_t, 65536>;
void buildGainTable(double gain, GainTable& table);

// Replaces `samples` little-endian 16-bit samples in place by their table entries.
inline void mapSamples(const GainTable& table, unsigned char* bytes, std::size_t samples)
{
    const std::int16_t* center = table.data() + 32768; // indexed by the signed value itself
    for (std::size_t i = 0; i < samples; ++i)
        storeSample(bytes + 2 * i, center[loadSample(bytes + 2 * i)]);
}

// The same for one whole block, sixteen samples a turn: all sixteen are read and looked up before
// any is stored. Storing each sample right after reading it runs at about half the speed: the
// processor holds the next two-byte load back behind the store it cannot yet tell apart from it.
inline void mapBlock(const GainTable& table, unsigned char* block)
{
    constexpr std::size_t kTurn = 16;
    const std::int16_t* center = table.data() + 32768;
    for (std::size_t i = 0; i < kBlockSamples; i += kTurn) {
        unsigned char* at = block + 2 * i;
        std::int16_t mapped[kTurn];
        for (std::size_t j = 0; j < kTurn; ++j)
            mapped[j] = center[loadSample(at + 2 * j)];
        for (std::size_t j = 0; j < kTurn; ++j)
            storeSample(at + 2 * j, mapped[j]);
    }
}

// The most negative and most positive sample value of a run, as the file stores them (8-bit
// samples counted from their middle value 128, so from -128 to 127). Float samples that are not
// finite numbers (infinities, not-a-number) carry no level and count as silence, 0.
struct SpanPeaks {
    double minimum = 0;
    double maximum = 0;
};
// The extremes of `count` whole samples (0 and 0 for none).
SpanPeaks peaksOfSamples(const SampleFormat& format, const unsigned char* bytes, std::size_t count);

// How many of `count` whole samples lie at or past full scale (a float sample of magnitude 1 or
// more; not-a-number and the infinities count as silence).
std::uint64_t countAtFullScale(const SampleFormat& format, const unsigned char* bytes, std::size_t count);

// Which loops do the work: the best the processor offers, or the portable ones everywhere (both give
// the same results; tests compare them on processors that have the faster ones).
enum class SampleKernels { Best, Portable };
void useSampleKernels(SampleKernels kernels);

struct SampleCodec;

// How every sample of one format becomes its normalized value, by the row of its encoding in the
// table of wav/sample_codec.h.
class SampleMapping {
public:
    // The gain applied to samples of the format. A gain that is not finite is held at the largest
    // finite one of its sign (an infinite gain leaves 0 at 0 and drives everything else to the end
    // of the range); not a number counts as 0.
    SampleMapping(const SampleFormat& format, double gain);
    // Plain 16-bit samples through the caller's table, which must outlive the mapping.
    explicit SampleMapping(const GainTable& table);

    const SampleFormat& format() const { return m_state.format; }
    // Replaces `count` whole samples in place.
    void map(unsigned char* bytes, std::size_t count) const;

    // What an encoding's loops read: built once per pass.
    struct State {
        SampleFormat format;
        double gain = 1;
        const GainTable* table16 = nullptr;     // 16-bit containers
        std::unique_ptr<GainTable> ownTable16;  // when built here
        std::array<std::uint8_t, 256> table8{}; // 8-bit containers, by stored byte
    };

private:
    State m_state;
    const SampleCodec* m_codec;
};
