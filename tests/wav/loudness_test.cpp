// The loudness measurement on the broadcast test signals (tones, gated sequences, surround, bursts,
// true-peak tones), generated here and written as WAV files at several sample rates and formats;
// the true peak of noise and music-like signals against a plain 32x reference; threads that give
// the figures of one thread; aborts, silence and short files.
#include "wav/loudness.h"

#include "loudness_signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <complex>

namespace {

constexpr double kLoudnessTolerance = 0.05; // LU
constexpr double kRangeTolerance = 0.1;     // LU
constexpr double kPeakTolerance = 0.05;     // dB

const int kRates[] = {44100, 48000, 96000};
const char* const kFormats[] = {"s16", "s24", "f32"};

LoudnessResult measureFile(const TempFolder& folder, const Signal& signal, int rate, const std::string& format,
                           const LoudnessOptions& options = {}, bool extensible = false, std::uint32_t mask = 0)
{
    const std::string path = folder.file("signal.wav");
    writeBytes(path, wavOfSignal(signal, rate, format, extensible, mask));
    return measureLoudness(path, PassControl{}, options);
}

std::vector<TonePiece> repeated(const std::vector<TonePiece>& pattern, int times)
{
    std::vector<TonePiece> pieces;
    for (int i = 0; i < times; ++i)
        pieces.insert(pieces.end(), pattern.begin(), pattern.end());
    return pieces;
}

enum class Figure { Integrated, Momentary, ShortTerm, Range };

struct LoudnessCase {
    const char* name;
    std::vector<TonePiece> pieces;
    std::vector<double> channelOffsetDb; // one per channel
    std::vector<std::pair<Figure, double>> expected;
};

std::vector<LoudnessCase> loudnessCases()
{
    using F = Figure;
    const std::vector<double> stereo{0, 0};
    return {
        {"tone_minus23", {{20, -23.0}}, stereo, {{F::Integrated, -23}, {F::Momentary, -23}, {F::ShortTerm, -23}}},
        {"tone_minus33", {{20, -33.0}}, stereo, {{F::Integrated, -33}, {F::Momentary, -33}, {F::ShortTerm, -33}}},
        {"relative_gate", {{10, -36.0}, {60, -23.0}, {10, -36.0}}, stereo, {{F::Integrated, -23}}},
        {"both_gates",
         {{10, -72.0}, {10, -36.0}, {60, -23.0}, {10, -36.0}, {10, -72.0}},
         stereo,
         {{F::Integrated, -23}}},
        {"three_levels", {{20, -26.0}, {20.1, -20.0}, {20, -26.0}}, stereo, {{F::Integrated, -23}}},
        // L, R, C, Ls, Rs: the surround channels weigh 1.41.
        {"five_channels", {{20, -23.0}}, {-5, -5, -1, -7, -7}, {{F::Integrated, -23}}},
        {"short_term_bursts", repeated({{1.34, -20.0}, {1.66, -30.0}}, 5), stereo, {{F::ShortTerm, -23}}},
        {"momentary_bursts", repeated({{0.18, -20.0}, {0.22, -30.0}}, 25), stereo, {{F::Momentary, -23}}},
        {"range_10", {{20, -20.0}, {20, -30.0}}, stereo, {{F::Range, 10}}},
        {"range_5", {{20, -20.0}, {20, -15.0}}, stereo, {{F::Range, 5}}},
        {"range_20", {{20, -40.0}, {20, -20.0}}, stereo, {{F::Range, 20}}},
        {"range_15", {{20, -50.0}, {20, -35.0}, {20, -20.0}, {20, -35.0}, {20, -50.0}}, stereo, {{F::Range, 15}}},
    };
}

std::optional<double> figureOf(const LoudnessResult& result, Figure figure)
{
    switch (figure) {
    case Figure::Integrated: return result.integrated;
    case Figure::Momentary: return result.momentaryMax;
    case Figure::ShortTerm: return result.shortTermMax;
    case Figure::Range: return result.range;
    }
    return std::nullopt;
}

TEST(Loudness, TestSignalsAtEveryRateAndFormat)
{
    TempFolder folder;
    for (const LoudnessCase& c : loudnessCases()) {
        for (int rate : kRates) {
            for (const char* format : kFormats) {
                SCOPED_TRACE(std::string(c.name) + " " + std::to_string(rate) + " " + format);
                const Signal signal = toneSignal(rate, c.pieces, c.channelOffsetDb);
                LoudnessOptions options;
                options.truePeak = false; // the peaks have tests of their own
                const LoudnessResult result = measureFile(folder, signal, rate, format, options);
                ASSERT_TRUE(result.ok()) << result.error;
                for (const auto& [figure, expected] : c.expected) {
                    const std::optional<double> value = figureOf(result, figure);
                    ASSERT_TRUE(value.has_value());
                    EXPECT_NEAR(*value, expected, figure == Figure::Range ? kRangeTolerance : kLoudnessTolerance);
                }
            }
        }
    }
}

// Short bursts after a silence of growing length: the maximum is found wherever the burst lies.
TEST(Loudness, MaximaOfBurstsAtEveryOffset)
{
    TempFolder folder;
    struct Burst {
        const char* name;
        double step;   // seconds of silence added per file
        double length; // seconds of the -23 dBFS tone
        Figure figure;
    };
    const Burst bursts[] = {{"short_term", 0.15, 3.0, Figure::ShortTerm}, {"momentary", 0.02, 0.4, Figure::Momentary}};
    for (const Burst& burst : bursts) {
        for (int rate : {44100, 48000}) {
            for (int i = 0; i < 20; ++i) {
                SCOPED_TRACE(std::string(burst.name) + " " + std::to_string(rate) + " silence " + std::to_string(i));
                const Signal signal = toneSignal(
                    rate, {{i * burst.step, std::nullopt}, {burst.length, -23.0}, {1, std::nullopt}}, {0, 0});
                LoudnessOptions options;
                options.truePeak = false;
                const LoudnessResult result = measureFile(folder, signal, rate, "s24", options);
                ASSERT_TRUE(result.ok()) << result.error;
                const std::optional<double> value = figureOf(result, burst.figure);
                ASSERT_TRUE(value.has_value());
                EXPECT_NEAR(*value, -23.0, kLoudnessTolerance);
            }
        }
    }
}

TEST(Loudness, TruePeakTones)
{
    struct PeakCase {
        const char* name;
        int divisor;
        double amplitude;
        double phase;
        const char* format;
        double samplePeakDb; // nothing to check when 0
    };
    const double half = 20 * std::log10(0.5);
    const PeakCase cases[] = {
        {"quarter_rate_0", 4, 0.5, 0, "s24", half},
        {"quarter_rate_45", 4, 0.5, 45, "s24", half + 20 * std::log10(std::sqrt(0.5))},
        {"sixth_rate_60", 6, 0.5, 60, "s24", 0},
        {"eighth_rate_67_5", 8, 0.5, 67.5, "s24", 0},
        {"quarter_rate_over_full_scale", 4, 1.41, 45, "f32", 20 * std::log10(1.41 * std::sqrt(0.5))},
        {"quarter_rate_45_16bit", 4, 0.5, 45, "s16", 0},
    };
    TempFolder folder;
    for (const PeakCase& c : cases) {
        for (int rate : kRates) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(rate));
            const LoudnessResult result =
                measureFile(folder, peakTone(rate, c.divisor, c.amplitude, c.phase), rate, c.format);
            ASSERT_TRUE(result.ok()) << result.error;
            ASSERT_TRUE(result.truePeak.has_value());
            EXPECT_NEAR(*result.truePeak, 20 * std::log10(c.amplitude), kPeakTolerance);
            if (c.samplePeakDb != 0) {
                EXPECT_NEAR(*result.samplePeak, c.samplePeakDb, 0.01);
            }
            EXPECT_GE(*result.truePeak, *result.samplePeak);
        }
    }
}

// Against the plain reference on signals with peaks between the samples everywhere.
TEST(Loudness, TruePeakMatchesThirtyTwoTimesReference)
{
    struct SignalCase {
        const char* name;
        Signal signal;
        int rate;
        const char* format;
    };
    const SignalCase cases[] = {
        {"noise_48k", noiseSignal(48000, 2, 0.5, -12, 1), 48000, "f32"},
        {"noise_44k_s16", noiseSignal(44100, 2, 0.5, -10, 2), 44100, "s16"},
        {"bright_noise_96k", noiseSignal(96000, 1, 0.3, -14, 3, 0.48), 96000, "s24"},
        {"music_like_44k", musicLikeSignal(44100, 0.6, 4), 44100, "s24"},
        {"music_like_48k", musicLikeSignal(48000, 0.6, 5), 48000, "f32"},
    };
    TempFolder folder;
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LoudnessResult result = measureFile(folder, c.signal, c.rate, c.format);
        ASSERT_TRUE(result.ok()) << result.error;
        ASSERT_TRUE(result.truePeak.has_value());
        const double reference = referenceTruePeakDb(quantized(c.signal, c.format));
        EXPECT_NEAR(*result.truePeak, reference, kPeakTolerance);
        EXPECT_GE(*result.truePeak, *result.samplePeak);
    }
}

// Every format the reader accepts gives the same loudness for the same tone.
TEST(Loudness, EveryFormatAndTheChannelMask)
{
    struct FormatRow {
        const char* name;
        const char* format;
        bool extensible;
        std::uint32_t mask;
        int channels;
        double expected;
    };
    const FormatRow rows[] = {
        {"u8", "s8", false, 0, 2, -23.0},
        {"s32", "s32", false, 0, 2, -23.0},
        {"f64", "f64", false, 0, 2, -23.0},
        {"s24_extensible", "s24", true, 0x3, 2, -23.0},
        // Six channels at equal level with the LFE fourth: LFE does not count, surround 1.41 each.
        {"six_with_lfe_mask", "s24", true, 0x3F, 6, -23.0 + 10 * std::log10((3 + 2 * 1.41) / 2)},
        {"six_without_mask", "s24", false, 0, 6, -23.0 + 10 * std::log10((3 + 2 * 1.41) / 2)},
        // Mask of front left, right and LFE only: the third channel is the LFE.
        {"lfe_third", "s24", true, 0xB, 3, -23.0},
    };
    TempFolder folder;
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Signal signal =
            toneSignal(48000, {{10, -23.0}}, std::vector<double>(static_cast<std::size_t>(row.channels), 0.0));
        LoudnessOptions options;
        options.truePeak = false;
        const LoudnessResult result = measureFile(folder, signal, 48000, row.format, options, row.extensible, row.mask);
        ASSERT_TRUE(result.ok()) << result.error;
        ASSERT_TRUE(result.integrated.has_value());
        EXPECT_NEAR(*result.integrated, row.expected, kLoudnessTolerance);
    }
}

TEST(Loudness, SilentAndShortFilesHaveNoNumbers)
{
    struct Row {
        const char* name;
        std::vector<TonePiece> pieces;
        LoudnessAbsence absence;
        const char* word;
        bool peaks;
    };
    const Row rows[] = {
        {"silent", {{5, std::nullopt}}, LoudnessAbsence::Silent, "silent", false},
        {"below_absolute_gate", {{5, -80.0}}, LoudnessAbsence::Silent, "silent", true},
        {"shorter_than_a_window", {{0.3, -20.0}}, LoudnessAbsence::TooShort, "too short", true},
        {"empty", {}, LoudnessAbsence::TooShort, "too short", false},
    };
    TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Signal signal = toneSignal(48000, row.pieces, {0, 0});
        const LoudnessResult result = measureFile(folder, signal, 48000, "f32");
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_FALSE(result.integrated.has_value());
        EXPECT_FALSE(result.range.has_value());
        EXPECT_EQ(result.loudnessAbsence(), row.absence);
        EXPECT_EQ(loudnessFigureText(result.integrated, "LUFS", result.loudnessAbsence()), row.word);
        EXPECT_EQ(result.truePeak.has_value(), row.peaks);
        EXPECT_EQ(result.samplePeak.has_value(), row.peaks);
    }
}

TEST(Loudness, FigureTexts)
{
    struct Row {
        std::optional<double> value;
        const char* unit;
        const char* decimal;
        const char* minus;
        const char* expected;
    };
    const Row rows[] = {
        {-23.04, "LUFS", ".", "-", "-23.0 LUFS"},
        {10.0, "LU", ".", "-", "10.0 LU"},
        {-1.25, "dBTP", ",", "\u2212", "\u22121,2 dBTP"},
        {-0.04, "dBTP", ".", "-", "0.0 dBTP"},
        {2.98, "dBTP", ".", "-", "3.0 dBTP"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(loudnessFigureText(row.value, row.unit, LoudnessAbsence::None, row.decimal, row.minus), row.expected);
    }
}

// Stretches measured side by side give the figures of one stretch on one thread.
TEST(Loudness, ThreadsGiveTheFiguresOfOneThread)
{
    struct Row {
        const char* name;
        Signal signal;
        int rate;
    };
    const Row rows[] = {
        {"music_like", musicLikeSignal(48000, 40, 7), 48000},
        {"noise_and_tone", noiseSignal(44100, 2, 25, -20, 8), 44100},
    };
    TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoudnessOptions one;
        one.threads = 1;
        const LoudnessResult single = measureFile(folder, row.signal, row.rate, "s24", one);
        for (unsigned threads : {2u, 5u, 8u}) {
            SCOPED_TRACE(threads);
            LoudnessOptions many;
            many.threads = threads;
            many.stretchSeconds = 1.7; // many stretches, each cut in the middle of the signal
            const LoudnessResult split = measureFile(folder, row.signal, row.rate, "s24", many);
            ASSERT_TRUE(single.ok() && split.ok());
            EXPECT_NEAR(*split.integrated, *single.integrated, 1e-9);
            EXPECT_NEAR(*split.range, *single.range, 1e-9);
            EXPECT_NEAR(*split.momentaryMax, *single.momentaryMax, 1e-9);
            EXPECT_NEAR(*split.shortTermMax, *single.shortTermMax, 1e-9);
            EXPECT_EQ(*split.truePeak, *single.truePeak);
            EXPECT_EQ(*split.samplePeak, *single.samplePeak);
            ASSERT_EQ(split.blocks.gatingBlocks.size(), single.blocks.gatingBlocks.size());
        }
    }
}

TEST(Loudness, AbortLeavesNoFigures)
{
    TempFolder folder;
    const std::string path = folder.file("long.wav");
    writeBytes(path, wavOfSignal(noiseSignal(48000, 2, 20, -20, 9), 48000, "s24"));
    AbortFlag abort{-1};
    int reports = 0;
    double now = 0;
    PassControl control;
    control.abort = &abort;
    control.progress = [&](const ProgressReport& report) {
        ++reports;
        EXPECT_GT(report.percent, -1);
    };
    control.clock = [&] { return now += 1.0; }; // every check passes its threshold
    LoudnessOptions options;
    options.threads = 2;
    options.stretchSeconds = 1;
    const LoudnessResult result = measureLoudness(path, control, options);
    EXPECT_TRUE(result.aborted);
    EXPECT_FALSE(result.integrated.has_value());
    EXPECT_FALSE(result.truePeak.has_value());
    EXPECT_EQ(abort.load(), 0);
    EXPECT_GE(reports, 1);
}

TEST(Loudness, AlbumPoolsTheBlocks)
{
    TempFolder folder;
    // Two tones of equal length at -20 and -26: pooled, the blocks average to their mean power.
    std::vector<LoudnessResult> files;
    for (double level : {-20.0, -26.0}) {
        const std::string path = folder.file("track" + std::to_string(files.size()) + ".wav");
        writeBytes(path, wavOfSignal(toneSignal(48000, {{20, level}}, {0, 0}), 48000, "s24"));
        files.push_back(measureLoudness(path, PassControl{}));
        ASSERT_TRUE(files.back().ok());
    }
    const LoudnessResult album = albumLoudness(files);
    const double expected = 10 * std::log10((std::pow(10.0, -2.0) + std::pow(10.0, -2.6)) / 2);
    ASSERT_TRUE(album.integrated.has_value());
    EXPECT_NEAR(*album.integrated, expected, kLoudnessTolerance);
    ASSERT_TRUE(album.range.has_value());
    EXPECT_NEAR(*album.range, 6.0, kRangeTolerance);
    EXPECT_EQ(*album.truePeak, std::max(*files[0].truePeak, *files[1].truePeak));
}

TEST(Loudness, KWeightingIsTheSameCurveAtEveryRate)
{
    auto responseDb = [](double rate, double f) {
        const KWeighting k = kWeightingFor(rate);
        auto gainAt = [&](const Biquad& b) {
            const double w = 2 * std::numbers::pi * f / rate;
            const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2 * w);
            return std::abs((b.b0 + b.b1 * z1 + b.b2 * z2) / (1.0 + b.a1 * z1 + b.a2 * z2));
        };
        return 20 * std::log10(gainAt(k.shelf) * gainAt(k.highPass));
    };
    // The stages at 48 kHz: +0.69 dB at 1 kHz (what the -0.691 offset takes back), the shelf's +4 dB
    // high up, the high-pass's cut low down.
    EXPECT_NEAR(responseDb(48000, 1000), 0.691, 0.01);
    EXPECT_NEAR(responseDb(48000, 16000), 4.0, 0.1);
    EXPECT_LT(responseDb(48000, 20), -5.0);
    // Designed for each rate from the same prototypes, the curve stays where it is (the bilinear
    // transform bends it a little far from its corner frequencies).
    for (double rate : {44100.0, 88200.0, 96000.0, 192000.0}) {
        for (double f : {30.0, 100.0, 1000.0, 2000.0, 5000.0}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, at " + std::to_string(f));
            EXPECT_NEAR(responseDb(rate, f), responseDb(48000, f), kLoudnessTolerance);
        }
    }
}

} // namespace
