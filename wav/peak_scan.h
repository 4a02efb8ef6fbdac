#pragma once
// The peak scan: reads every sample of a WAV file's data region and finds its most negative and
// most positive value, in the file's own sample format, and collects on the way the picture of the
// whole track (the extremes of each of up to 4096 equal stretches). The extremes come from
// comparisons that run as vector instructions over each block (wav/samples.h).
//
// Blocks (65536 bytes, rounded down to whole samples) are scanned in file order, with a progress
// check (threshold 0.5 s) after each; they are fetched up to four to a read, which saves system
// calls and changes nothing else. The whole samples after the last complete block are read in one
// piece without checks; a last partial sample (the odd byte of a 16-bit region) is not read. An
// abort at a check skips the rest, and the peaks are those of the blocks scanned.

#include "wav/pass_progress.h"
#include "wav/samples.h"
#include "wav/wav_reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr double kScanCheckSeconds = 0.5;      // least time between two progress reports
constexpr std::size_t kScanReadBlocks = 4;     // blocks fetched by one read of the scan
constexpr std::size_t kOverviewColumns = 4096; // stretches of the track picture, at most

// One stretch of the track picture: the most negative and most positive of its samples (every
// channel together) as fractions of full scale: integer values divided by 2^(container bits - 1)
// (16-bit -32768 gives -1, 32767 gives 0.99997), float samples as they are (beyond 1 when they go
// past full scale).
struct OverviewColumn {
    float low = 0;
    float high = 0;
    bool operator==(const OverviewColumn&) const = default;
};

struct ScanResult {
    std::string error;    // the message when the scan could not run or failed; empty otherwise
    bool aborted = false; // ended at a check by the abort flag
    // As the file stores them (whole numbers for integer formats, 8-bit counted from 128): the
    // minimum from the format's lowest value to 0, the maximum from 0 up.
    double minPeak = 0;
    double maxPeak = 0;
    std::uint64_t bytesRead = 0;
    // Samples at or past full scale (a float sample of magnitude 1 or more): a clipped source.
    std::uint64_t fullScaleSamples = 0;
    DataChunk data;       // the region scanned
    float throughput = 0; // MB/s of the bytes read
    SampleFormat format;  // of the samples scanned
    // The track picture in file order: one column per stretch of the region (fewer when the region
    // has fewer samples); the stretches after an abort stay 0.
    std::vector<OverviewColumn> overview;
    bool ok() const { return error.empty(); }
};

// Scans the file at path (opened read-only, located by the rules of a pass, closed at the end).
ScanResult scanPeaks(const std::string& path, const PassControl& control);
// The same on an already located source of samples in `format` (the benchmark and tests may use a
// MemorySource).
ScanResult scanPeaks(ByteSource& source, const DataChunk& data, const PassControl& control,
                     const SampleFormat& format = kSixteenBit);

// The track picture for a width in pixels: each pixel column takes the extremes of the stretches
// that fall on it (at least one, so that a picture wider than its stretches repeats them).
std::vector<OverviewColumn> overviewForWidth(const std::vector<OverviewColumn>& columns, int width);

// The larger peak against its end of full scale in decibels (0 at full scale, negative below it),
// or nothing for a silent file.
std::optional<double> peakDecibels(double minPeak, double maxPeak, const SampleFormat& format);

// A number with `decimals` decimals in the user's format (trailing zeros dropped unless
// `keepZeros`), or in scientific notation ("1.401298e-45", "-1e+300") where those decimals cannot
// show it: a value that is not 0 but rounds to 0, or one of kPlainNumberLimit or more.
constexpr double kPlainNumberLimit = 1e15;
std::string readableNumber(double value, int decimals, const NumberFormat& numbers, bool keepZeros = false);
// The same always in fixed notation (a level in decibels, where a tiny value means 0).
std::string fixedNumber(double value, int decimals, const NumberFormat& numbers, bool keepZeros = false);

// The texts of the peak labels: whole numbers for integer formats, up to six decimals (or the
// scientific form) for float ones; the decibels with one decimal and " dBFS" ("-0.4 dBFS", above
// full scale "+3.5 dBFS"), empty for a silent file.
std::string peakText(double peak, const SampleFormat& format, const NumberFormat& numbers);
std::string decibelText(double minPeak, double maxPeak, const SampleFormat& format, const NumberFormat& numbers);
