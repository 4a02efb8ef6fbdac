#pragma once
// The peak scan: reads every sample of a WAV file's data region and finds its most negative and
// most positive value. The samples are never compared as they are read: each one marks its value
// in a 65536-entry presence table, and the extremes are taken from the table at the end.
//
// Blocks of 65536 bytes are marked in file order, with a progress check (threshold 0.5 s) after each;
// they are fetched up to four to a read, which saves system calls and changes nothing else. The bytes
// after the last complete block are read two at a time without checks, and an odd last byte is not
// read. An abort at a check skips the rest, and the peaks are those of the blocks marked.

#include "wav/pass_progress.h"
#include "wav/wav_reader.h"

#include <array>
#include <bit>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <string>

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

// Four little-endian 16-bit samples at p in one word, sample j in bits 16j to 16j + 15: one load
// instead of four.
inline std::uint64_t loadFourSamples(const unsigned char* p)
{
    std::uint64_t raw;
    std::memcpy(&raw, p, 8);
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t swapped = 0;
        for (int i = 0; i < 8; ++i)
            swapped |= ((raw >> (8 * i)) & 0xFFu) << (8 * (7 - i));
        raw = swapped;
    }
    return raw;
}

// Sample j (0 to 3) of a word from loadFourSamples.
inline std::int16_t sampleOf(std::uint64_t four, int j)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(four >> (16 * j)));
}

constexpr std::size_t kBlockBytes = 65536;                 // one block of the passes
constexpr std::size_t kBlockSamples = kBlockBytes / 2;     // 16-bit samples in a block
constexpr double kScanCheckSeconds = 0.5;                  // least time between two progress reports
constexpr std::size_t kScanReadBlocks = 4;                 // blocks fetched by one read of the scan

// One entry per 16-bit value v, at index v + 32768: 1 when a sample of that value was read.
class PresenceTable {
public:
    void clear() { m_marked.fill(0); }
    // Marks the values of `samples` little-endian 16-bit samples. The table is indexed from its
    // middle by the signed value itself: one load and one store per sample, no branch.
    void mark(const unsigned char* bytes, std::size_t samples)
    {
        unsigned char* center = m_marked.data() + 32768;
        for (std::size_t i = 0; i < samples; ++i)
            center[loadSample(bytes + 2 * i)] = 1;
    }
    // The same for one whole block: a fixed count, and eight samples a turn taken from two
    // eight-byte loads. A two-byte load per sample, each right after a store into the table, runs at
    // about half the speed: the processor holds loads back behind stores it cannot yet tell apart.
    void markBlock(const unsigned char* block)
    {
        unsigned char* center = m_marked.data() + 32768;
        for (std::size_t i = 0; i < kBlockBytes; i += 16) {
            const std::uint64_t first = loadFourSamples(block + i);
            const std::uint64_t second = loadFourSamples(block + i + 8);
            for (int j = 0; j < 4; ++j)
                center[sampleOf(first, j)] = 1;
            for (int j = 0; j < 4; ++j)
                center[sampleOf(second, j)] = 1;
        }
    }
    // The extremes of the marked values; both start at 0, so a file without negative samples has a
    // minimum of 0, and a silent one 0 and 0.
    void peaks(short& minimum, short& maximum) const;

private:
    std::array<unsigned char, 65536> m_marked{};
};

struct ScanResult {
    std::string error;    // the message when the scan could not run or failed; empty otherwise
    bool aborted = false; // ended at a check by the abort flag
    short minPeak = 0;    // -32768 to 0
    short maxPeak = 0;    // 0 to 32767
    std::uint64_t bytesRead = 0;
    float throughput = 0; // MB/s of the bytes read
    bool ok() const { return error.empty(); }
};

// Scans the file at path (opened read-only, located by the rules of a pass, closed at the end).
ScanResult scanPeaks(const std::string& path, const PassControl& control);
// The same on an already located source (the benchmark and tests may use a MemorySource).
ScanResult scanPeaks(ByteSource& source, const DataChunk& data, const PassControl& control);
