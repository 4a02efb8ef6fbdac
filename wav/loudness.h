#pragma once
// The loudness measurement: integrated loudness, loudness range, momentary and short-term maxima,
// true peak and sample peak of a WAV file's samples, in every format the reader accepts.
//
// Loudness follows the broadcast meters' definition: each channel goes through the two-stage
// K-weighting (a high shelf of about +4 dB above 1.5 kHz and a high-pass near 38 Hz, both designed
// for the file's own sample rate from their analogue prototypes by the bilinear transform), its
// mean square is weighted by the channel's position (front 1.0, surround 1.41, LFE not counted) and
// the sum becomes -0.691 + 10 log10(sum) LUFS. The mean squares are collected per 10 ms, so every
// window (400 ms momentary, 3 s short-term) is read every 10 ms; the integrated loudness gates the
// 400 ms blocks that start every 100 ms (absolute gate -70 LUFS, then relative gate 10 LU below the
// loudness of what passed), the loudness range gates the 3 s windows that start every second (two
// seconds of overlap; -70 LUFS, then 20 LU) and spans their 10th to 95th percentile.
//
// The true peak is the largest magnitude of the band-limited signal between the samples, found in
// three looks. By Bernstein's inequality a signal band-limited to half the sample rate falls off
// from its peak M by at most M * pi^2 * d^2 / 2 at a distance of d samples, so the point of a grid
// of spacing h nearest the peak holds at least M (1 - pi^2 h^2 / 8): 0.70 dB below it at 4x,
// 0.17 dB at 8x. Every interval between two samples is read at 4x with a short windowed sinc; where
// a 4x point comes within 1.4 dB of the highest peak found so far, the 8x points around it are read
// with a long windowed sinc (128 taps); where one of those comes within 0.26 dB, the 32x points
// around that. The result is the highest 32x point, as a full 32x oversampling would read it (at
// most 0.01 dB under the continuous peak), and never below the sample peak.
//
// Long files are measured in stretches side by side, one per worker thread; each stretch starts its
// filters half a second early, by which time the filters' memory of the true start is below the
// precision of a double, so the figures do not depend on the number of threads.

#include "wav/pass_progress.h"
#include "wav/wav_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr double kAbsoluteGateLufs = -70.0;
constexpr double kRelativeGateLu = -10.0;
constexpr double kRangeRelativeGateLu = -20.0;
constexpr double kLoudnessCheckSeconds = 0.5; // least time between two progress reports

// One biquad section: y = b0 x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2].
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};
struct KWeighting {
    Biquad shelf;
    Biquad highPass;
};
// The K-weighting sections for a sample rate (Hz).
KWeighting kWeightingFor(double sampleRate);

// The weight of each channel: from the speaker positions of an extensible header's channel mask,
// else the usual order for 1 to 6 channels (L R C LFE Ls Rs for six, L R C Ls Rs for five, L R Ls Rs
// for four); channels beyond the mask or the usual order weigh 1.
std::vector<double> channelWeights(int channels, std::uint32_t channelMask);

// Loudness of a weighted mean square, -0.691 + 10 log10(power).
double loudnessOfPower(double power);

// What several files pool for one figure (album mode): the weighted mean squares of each 400 ms
// gating block (every 100 ms) and of each 3 s window of the range (every second).
struct LoudnessBlocks {
    std::vector<double> gatingBlocks;
    std::vector<double> shortTermBlocks;
};

// Integrated loudness of the gating blocks; nothing when no block passes the absolute gate.
std::optional<double> integratedLoudness(const std::vector<double>& gatingBlocks);
// Loudness range of the 3 s windows; nothing when none passes the absolute gate.
std::optional<double> loudnessRange(const std::vector<double>& shortTermBlocks);

struct LoudnessOptions {
    bool truePeak = true; // the true peak takes most of the time; without it, the figure is empty
    unsigned threads = 0; // 0: one per processor; 1: one stretch on one thread
    // Least length of a stretch in seconds (more stretches than threads balance the load); 0 is the
    // default of 30 s. Tests make it short to cut small files.
    double stretchSeconds = 0;
};

// Why a figure is missing.
enum class LoudnessAbsence {
    None,
    TooShort, // the samples do not fill one window
    Silent,   // no window passes the absolute gate (or, for the peaks, every sample is 0)
};

struct LoudnessResult {
    std::string error;                  // the message when the measurement could not run or failed; empty otherwise
    bool aborted = false;               // ended by the abort flag: no figures
    std::optional<double> integrated;   // LUFS
    std::optional<double> range;        // LU
    std::optional<double> momentaryMax; // LUFS
    std::optional<double> shortTermMax; // LUFS
    std::optional<double> truePeak;     // dBTP
    std::optional<double> samplePeak;   // dBFS, the largest magnitude against 2^(bits - 1) or 1.0
    SampleFormat format;                // of the samples measured
    LoudnessBlocks blocks;
    std::uint64_t frames = 0;
    double sampleRate = 0;
    std::uint64_t bytesRead = 0;
    double seconds = 0;
    bool ok() const { return error.empty() && !aborted; }
    // Why a figure of the loudness (integrated, range, maxima) is missing.
    LoudnessAbsence loudnessAbsence() const;
};

// Measures the file at path (opened read-only, located by the rules of a pass, closed at the end).
LoudnessResult measureLoudness(const std::string& path, const PassControl& control,
                               const LoudnessOptions& options = {});
// The same on an already located source (tests and the benchmark may pass a MemorySource). The
// source is read from several threads at once.
LoudnessResult measureLoudness(ByteSource& source, const WavFormat& format, const DataChunk& data,
                               const PassControl& control, const LoudnessOptions& options = {});

// The figures of several files taken as one programme: integrated loudness and range from the
// pooled blocks, the highest of the peaks and maxima.
LoudnessResult albumLoudness(const std::vector<LoudnessResult>& files);

// Texts of a figure: one decimal and the unit ("-23.0 LUFS", "10.0 LU", "-1.2 dBTP"), with the
// decimal separator of `decimal`; a missing figure gives the plain word of its absence ("silent",
// "too short"). `minus` is the sign written before negative values.
std::string loudnessFigureText(std::optional<double> value, const std::string& unit, LoudnessAbsence absence,
                               const std::string& decimal = ".", const std::string& minus = "-");

// Normalizing to a loudness: one linear gain, target - integrated, as long as the true peak it gives
// stays at or under the ceiling. Never anything dynamic: when the gain would pass the ceiling, the
// caller is told the gain, the true peak it would give and the highest loudness reachable under the
// ceiling, and may choose that loudness as its target.
struct LoudnessGain {
    enum Kind {
        Normalize,    // run the pass with `gain`
        AboveCeiling, // the gain would put the true peak above the ceiling
        NoLoudness,   // silent or too short: no integrated loudness to start from
    };
    Kind kind = NoLoudness;
    double gainDb = 0;
    double gain = 1;                        // linear, output / input
    std::optional<double> truePeakAfter;    // dBTP with the gain
    std::optional<double> highestReachable; // LUFS under the ceiling
};
LoudnessGain planLoudnessGain(std::optional<double> integrated, std::optional<double> truePeak, double targetLufs,
                              double ceilingDbtp);
// The highest reachable loudness as messages show it: rounded down to one decimal, so that taken as
// a target it is reachable.
double shownReachable(double highest);
// The message for AboveCeiling and NoLoudness: "Cannot reach -14.0 LUFS: it takes a gain of +6.3 dB,
// which would put the true peak at +0.5 dBTP, above the ceiling of -1.0 dBTP. The highest loudness
// reachable under the ceiling is -15.5 LUFS."
std::string loudnessGainMessage(const LoudnessGain& plan, double targetLufs, double ceilingDbtp,
                                const std::string& decimal = ".", const std::string& minus = "-");
