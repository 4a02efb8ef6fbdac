#pragma once
// The normalization pass: one gain for every sample, chosen so that the larger of the two peaks
// reaches the chosen percentage of the format's full scale; skipped when the amplification lies
// within the tolerance around 100 %. Each sample is replaced by the rule of its format
// (wav/samples.h: a gain table built once per pass for 8- and 16-bit samples, with no arithmetic
// per sample; rounded arithmetic for 24- and 32-bit ones; a plain product for float ones). Output
// goes back into the source's data region, or into a
// target that is the source with its samples mapped: every other byte (the header, a last partial
// sample of the region, the chunks after it) is copied unchanged, at the same offsets. The target is
// written under a temporary name in its folder and renamed over the old target only when it is
// complete and flushed to disk; an abort or a failure removes it and leaves any old target as it
// was.
//
// Two strategies read and write the region, in blocks of 64 KiB rounded down to whole samples
// (65535 bytes for 24-bit samples):
//  - single buffer: each block read, mapped, written (check 0.25 s after each block); then the
//    tail one sample at a time without checks;
//  - multi buffer: each group of 64 blocks (4 MiB) read as 64 blocks, mapped, written as 64 blocks
//    (check 0.5 s after each group); then the remaining whole blocks one at a time without checks;
//    then the tail one sample at a time with a check (0.25 s) after each sample.
// A last partial sample (the odd byte of a 16-bit region) is never mapped: in place it stays, a
// target receives it unchanged.
//
// The caller (the window, the benchmark, the tests) decides the gain (chooseGain), settles the
// target question (checkTarget) and then runs normalizeFile, on any thread.

#include "core/convert.h"
#include "platform/binary_file.h"
#include "wav/pass_progress.h"
#include "wav/peak_scan.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t kGroupBlocks = 64;                        // blocks in a multi-buffer group
constexpr std::size_t kGroupBytes = kGroupBlocks * kBlockBytes; // 4 MiB (16-bit files)
constexpr double kBlockCheckSeconds = 0.25;                     // single-buffer blocks and multi-buffer tail samples
constexpr double kGroupCheckSeconds = 0.5;                      // multi-buffer groups

struct GainDecision {
    enum Kind {
        Normalize,   // run the pass with `gain`
        NotRequired, // the amplification lies within the tolerance: "Normalization is not required"
        Silent,      // both peaks are 0: no gain can reach the target level
        OutOfRange,  // the percentage gives an amplification that is not a finite number
    };
    Kind kind = Normalize;
    double gain = 1;            // output / input
    double amplification = 100; // gain * 100, percent
};

// g+ = |full-scale maximum / max|, g- = |full-scale minimum / min| (for 16-bit 32767 and -32768),
// the smaller of them (a peak of 0 gives no bound on its side), times percent / 100. The tolerance
// test is done in single precision with both bounds excluded: 100 - T < A < 100 + T means "not
// required". A tolerance of 0 never skips.
GainDecision chooseGain(double minPeak, double maxPeak, double percent, float tolerance, const FullScale& scale = {});
// The same decision for a gain chosen elsewhere (a linear factor, output / input, such as a
// loudness target gives): the tolerance test on its amplification, OutOfRange when not finite.
GainDecision decideGain(double gain, float tolerance);

// What writing into a target means before the pass runs.
struct TargetCheck {
    enum Kind {
        SameAsSource, // the target names the source (any spelling): normalize in place
        Fresh,        // missing or empty: replaced without a question
        NonEmpty,     // exists with data: ask "The file already exists, overwrite it?"
        Unusable,     // the path cannot name a file here (a drive letter outside Windows)
        Failed,       // it could not be examined (error says why)
    };
    Kind kind = Fresh;
    FileError error;
};
TargetCheck checkTarget(const std::string& sourcePath, const std::string& targetPath);

struct NormalizeJob {
    std::string sourcePath;
    std::string targetPath;                 // empty: in place
    bool multiBuffer = true;                // the 4 MiB group strategy
    const GainTable* table = nullptr;       // plain 16-bit files only, when no mapping is given
    const SampleMapping* mapping = nullptr; // the rule for the format the file was scanned in
};

struct NormalizeResult {
    // The message when the pass failed; empty otherwise. In place, once writing had begun, it says
    // up to which time in the track the file is now normalized.
    std::string error;
    bool aborted = false; // ended at a check by the abort flag
    // In place, bytes of the source were rewritten: a scan made before no longer describes it.
    bool sourceChanged = false;
    // Lines for the statistics (a leftover removed, a source replaced during the pass), CR LF each.
    std::string notes;
    std::uint64_t fileLength = 0;
    float throughput = 0; // MB/s of the whole source file length, on completion
    bool completed() const { return error.empty() && !aborted; }
};

// Opens the source (read-only when writing to a target, else for reading and writing), locates its
// data, checks that it still holds the samples the mapping is for (a file whose format changed is
// never rewritten by another format's rule), and writes the mapped region in place or into a new
// target (see above). A pass in place that completes checks that the source's path still names the
// file it wrote, and reports a file deleted or replaced meanwhile as a failure.
NormalizeResult normalizeFile(const NormalizeJob& job, const PassControl& control);

// The name a target is written under until it is complete ("out.wav" gives
// "out.wav.quorvel-partial.tmp"). The pass holds that file while it writes it; one that no pass holds
// is the leftover of a pass that was killed, and the next pass to the target removes it (and says
// so in its notes).
inline constexpr const char* kTemporarySuffix = ".quorvel-partial.tmp";
std::string temporaryTargetPath(const std::string& targetPath);

// What the statistics tell beside the figures.
struct PassStatistics {
    float scanThroughput = 0;
    float normalizeThroughput = 0;
    double amplification = 100; // percent
    bool multiBuffer = true;
    std::uint64_t fullScaleSamples = 0; // samples of the source already at (or past) full scale
    std::string notes;                  // lines the pass itself reported (NormalizeResult::notes)
};

// The statistics message: numbers rounded to two decimals (ties to even) in the user's format,
// lines joined by CR LF. The amplification also in decibels; a warning line for a gain above
// kLoudGainDecibels and for a source with samples at full scale.
std::string statisticsText(const PassStatistics& statistics, const NumberFormat& format);
std::string statisticsText(float scanThroughput, float normalizeThroughput, double amplification, bool multiBuffer,
                           const NumberFormat& format);
constexpr double kLoudGainDecibels = 40; // above this the noise of the recording comes up with it

// A gain as a change of level: "+6.02 dB", "-40.00 dB", "inverted, -6.02 dB", "silenced".
std::string gainDecibelsText(double gain, int decimals, const NumberFormat& format);

// The texts of the pass's questions and notices. `fileName` is the name the user knows.
// The abort question says what becomes of the output: in place it is left partly normalized;
// into a target nothing is written and the old target stays.
std::string abortQuestionText(bool inPlace, const std::string& fileName);
std::string overwriteQuestionText(const std::string& fileName);
// "Normalization is not required", and when a target was chosen, that nothing was written to it.
std::string notRequiredText(const std::string& targetName);
// The question before a pass in place that lowers the level or inverts the waveform; empty when
// the gain does neither.
std::string destructiveQuestionText(double gain, const std::string& fileName, const NumberFormat& format);
inline constexpr const char* kNotRequiredText = "Normalization is not required";
inline constexpr const char* kSilentText =
    "The file is silent (both peaks are 0), so no amplification can bring it to the chosen level.";
inline constexpr const char* kNoDataText =
    "The header gives no data (its data size is 0), so there is nothing to normalize, though bytes follow it.";
inline constexpr const char* kOutOfRangeText = "The percentage gives an amplification out of range.";
