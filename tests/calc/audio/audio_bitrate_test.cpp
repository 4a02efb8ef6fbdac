#include "calc/audio/audio_bitrate.h"
#include "calc/avi_overhead/overheads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace audio;

namespace {

constexpr double kDefaultInterleave = 0.5859375; // one chunk per PAL frame, KB/s

const NumberFormat kPeriod{".", ","};
const NumberFormat kComma{",", "."};

struct RateRow {
    const char* name;
    AudioFields fields;
    double interleave;
    NumberFormat format;
    std::optional<double> rate;
    const char* result;
    const char* qual;
};

TEST(AudioBitrate, RateResultAndSuggestionFollowTheFieldsAndTheOverhead)
{
    const std::vector<RateRow> rows = {
        {"defaults", {"100", "550", "700"}, kDefaultInterleave, kPeriod, 204.9152, "205", "192kbps (Excellent)"},
        {"interleaving off", {"100", "550", "700"}, 0, kPeriod, 209.7152, "210", "192kbps (Excellent)"},
        {"target 650", {"100", "550", "650"}, kDefaultInterleave, kPeriod, 135.0101333333, "135", "128kbps (Good)"},
        {"target 553 leaves less than the overhead",
         {"100", "550", "553"},
         kDefaultInterleave,
         kPeriod,
         -0.605696,
         "",
         ""},
        {"target equal to source", {"100", "550", "550"}, 0, kPeriod, 0, "", ""},
        {"decimal comma",
         {"95,5", "550,5", "700"},
         kDefaultInterleave,
         kComma,
         (700 * 1024.0 - 550.5 * 1024 - kDefaultInterleave * 95.5 * 60) * 8.192 / (95.5 * 60),
         "214",
         "192kbps (Excellent)"},
        {"empty source counts 0",
         {"100", "", "700"},
         0,
         kPeriod,
         700 * 1024 * 8.192 / 6000,
         "979",
         "320kbps (Maximum)"},
    };
    for (const RateRow& row : rows) {
        SCOPED_TRACE(row.name);
        const AudioOutcome out = computeAudioBitrate(row.fields, row.interleave, row.format);
        ASSERT_TRUE(out.rate.has_value());
        EXPECT_NEAR(*out.rate, *row.rate, 1e-9);
        EXPECT_EQ(out.Result, row.result);
        EXPECT_EQ(out.Qual, row.qual);
    }
}

TEST(AudioBitrate, DefaultRateIsEvaluatedInTheWrittenOrder)
{
    // (716800 - 563200 - 3515.625) × 8.192 / 6000, exactly as the window computes it.
    const double expected = (700.0 * 1024 - 550.0 * 1024 - kDefaultInterleave * 100 * 60) * 8.192 / (100.0 * 60);
    EXPECT_EQ(audioRateFor(100, 550, 700, kDefaultInterleave), expected);
    EXPECT_NEAR(expected, 204.9152, 1e-12);
}

struct SuggestRow {
    const char* name;
    double rate;
    const char* qual;
};

TEST(AudioBitrate, SuggestionIsTheLargestStepAtOrBelowTheRate)
{
    const std::vector<SuggestRow> rows = {
        {"negative", -0.6, ""},
        {"zero", 0, ""},
        {"no number", std::numeric_limits<double>::quiet_NaN(), ""},
        {"0.3", 0.3, "Inadequate Space"},
        {"just below 32", 31.999, "Inadequate Space"},
        {"exactly 32", 32, "32kbps (Pathetic)"},
        {"just below 40", 39.99, "32kbps (Pathetic)"},
        {"exactly 40", 40, "40kbps (Pathetic)"},
        {"exactly 48", 48, "48kbps (Pathetic)"},
        {"exactly 56", 56, "56kbps (Very Poor)"},
        {"just below 64", 63.9, "56kbps (Very Poor)"},
        {"exactly 64", 64, "64kbps (Very Poor)"},
        {"80 has no step of its own", 80, "64kbps (Very Poor)"},
        {"95.9", 95.9, "64kbps (Very Poor)"},
        {"exactly 96", 96, "96kbps (Poor)"},
        {"exactly 112", 112, "112kbps (Medium)"},
        {"127.6 is not rounded up", 127.6, "112kbps (Medium)"},
        {"exactly 128", 128, "128kbps (Good)"},
        {"just below 160", 159.99, "128kbps (Good)"},
        {"exactly 160", 160, "160kbps (Very Good)"},
        {"exactly 192", 192, "192kbps (Excellent)"},
        {"exactly 224", 224, "224kbps (Excellent)"},
        {"just below 256", 255.99, "224kbps (Excellent)"},
        {"exactly 256", 256, "256kbps (Excellent)"},
        {"just below 320", 319.99, "256kbps (Excellent)"},
        {"exactly 320", 320, "320kbps (Maximum)"},
        {"far above 320", 5000, "320kbps (Maximum)"},
    };
    for (const SuggestRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(suggestedBitrateText(row.rate), row.qual);
    }
}

struct ResultRow {
    const char* name;
    std::optional<double> rate;
    NumberFormat format;
    const char* result;
};

TEST(AudioBitrate, ResultIsAWholeNumberRoundedHalfAwayFromZero)
{
    const std::vector<ResultRow> rows = {
        {"127.6 rounds up", 127.6, kPeriod, "128"},
        {"0.3 shows nothing", 0.3, kPeriod, ""},
        {"one half rounds up", 0.5, kPeriod, "1"},
        {"204.5 rounds away from zero", 204.5, kPeriod, "205"},
        {"205.5 rounds away from zero, not to even", 205.5, kPeriod, "206"},
        {"no group separators", 1234567.4, kPeriod, "1234567"},
        {"no group separators with a comma", 1234567.4, kComma, "1234567"},
        {"zero", 0.0, kPeriod, ""},
        {"negative", -12.0, kPeriod, ""},
        {"no rate", std::nullopt, kPeriod, ""},
    };
    for (const ResultRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(resultText(row.rate, row.format), row.result);
    }
}

struct TidyRow {
    const char* name;
    AudioFields fields;
    NumberFormat format;
    AudioFields tidied;
    double movieLength;
    double videoSize;
    double targetSize;
};

TEST(AudioBitrate, FieldsAreRepairedAndSignFixedBeforeTheyAreStored)
{
    const std::vector<TidyRow> rows = {
        {"letters become 0", {"100", "kg", "700"}, kPeriod, {"100", "0", "700"}, 100, 0, 700},
        {"negative target", {"100", "550", "-700"}, kPeriod, {"100", "550", "700"}, 100, 550, 700},
        {"number with letters", {"12kg", "-3x", "700"}, kPeriod, {"12", "3", "700"}, 12, 3, 700},
        {"empty fields stay empty and count 0", {"", "", ""}, kPeriod, {"", "", ""}, 0, 0, 0},
        {"decimal comma kept", {"95,5", "550,25", "700"}, kComma, {"95,5", "550,25", "700"}, 95.5, 550.25, 700},
        {"a period in a comma locale", {"100", "1.5x", "-700,5"}, kComma, {"100", "1,5", "700,5"}, 100, 1.5, 700.5},
    };
    for (const TidyRow& row : rows) {
        SCOPED_TRACE(row.name);
        const AudioOutcome out = computeAudioBitrate(row.fields, kDefaultInterleave, row.format);
        EXPECT_EQ(out.fields.MLength, row.tidied.MLength);
        EXPECT_EQ(out.fields.Source, row.tidied.Source);
        EXPECT_EQ(out.fields.Target, row.tidied.Target);
        EXPECT_EQ(out.MovieLength, row.movieLength);
        EXPECT_EQ(out.VideoSize, row.videoSize);
        EXPECT_EQ(out.TargetSize, row.targetSize);
    }
}

TEST(AudioBitrate, StoredLengthIsKeptWhileTheFieldShowsIt)
{
    const double thirteen = 100 + 13.0 / 60; // 1:40:13, shown as 100.217
    struct Row {
        const char* name;
        const char* mLength;
        double stored;
        double movieLength;
    };
    const std::vector<Row> rows = {
        {"the stored length's own text", "100.217", thirteen, thirteen},
        {"another text", "100.2", thirteen, 100.2},
        {"the rounded value typed over a whole stored length", "100.217", 100, 100.217},
        {"an empty field", "", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const AudioOutcome out = computeAudioBitrate({row.mLength, "550", "700"}, 0, kPeriod, row.stored);
        EXPECT_DOUBLE_EQ(out.MovieLength, row.movieLength);
    }
    const AudioOutcome comma = computeAudioBitrate({"100,217", "550", "700"}, 0, kComma, thirteen);
    EXPECT_DOUBLE_EQ(comma.MovieLength, thirteen);
    EXPECT_DOUBLE_EQ(*comma.rate, 150 * 1024 * 8.192 / (thirteen * 60));
}

TEST(AudioBitrate, NoRateIsShownWhileTheMovieLengthIsZeroOrOutOfRange)
{
    const std::vector<std::pair<const char*, AudioFields>> rows = {
        {"empty length", {"", "550", "700"}},
        {"length 0", {"0", "550", "700"}},
        {"length of letters", {"min", "550", "700"}},
        {"target beyond a double's range after conversion", {"100", "550", "1E308"}},
        {"both sizes beyond a double's range", {"100", "1E308", "1E308"}},
    };
    for (const auto& [name, fields] : rows) {
        SCOPED_TRACE(name);
        const AudioOutcome out = computeAudioBitrate(fields, kDefaultInterleave, kPeriod);
        EXPECT_FALSE(out.rate.has_value());
        EXPECT_EQ(out.Result, "");
        EXPECT_EQ(out.Qual, "");
    }
}

struct TextRow {
    const char* name;
    std::string text;
    NumberFormat format;
    std::string expected;
};

TEST(AudioBitrate, EmptyOrZeroMovieLengthFallsBackToOne)
{
    const std::vector<TextRow> rows = {
        {"empty", "", kPeriod, "1"},
        {"zero", "0", kPeriod, "1"},
        {"zero with decimals", "0.00", kPeriod, "1"},
        {"letters", "abc", kPeriod, "1"},
        {"pasted number with letters", "12min", kPeriod, "12"},
        {"pasted negative", "-95.5", kPeriod, "95.5"},
        {"a length is kept", "95.5", kPeriod, "95.5"},
        {"a length with a comma is kept", "95,5", kComma, "95,5"},
        {"a small length is kept", "0.5", kPeriod, "0.5"},
    };
    for (const TextRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fillEmptyLengthText(row.text, row.format), row.expected);
    }
    EXPECT_EQ(fillEmptySize(""), "1");
    EXPECT_EQ(fillEmptySize("0"), "0");
    EXPECT_EQ(fillEmptySize("550"), "550");
}

// The indicator rule is the overhead window's own, shared by both openers.
TEST(AudioBitrate, IndicatorLooksAtTheSumOfBothOverheads)
{
    EXPECT_EQ(indicatorText(0.5859375, 0.5859375), "ON");
    EXPECT_EQ(indicatorText(0.5859375, 0), "ON");
    EXPECT_EQ(indicatorText(0, 0.05859375), "ON");
    EXPECT_EQ(indicatorText(0, 0), "OFF");
    EXPECT_EQ(indicatorText(-1, 0.5), "OFF");
}

TEST(AudioBitrate, SpinBoundIsTheOtherFieldsNearestWholeNumber)
{
    struct Row {
        const char* name;
        std::string text;
        NumberFormat format;
        SpinBound bound;
    };
    const std::vector<Row> rows = {
        {"whole", "700", kPeriod, 700.0},
        {"a tie goes to even", "700.5", kPeriod, 700.0},
        {"above a half rounds up", "699.6", kPeriod, 700.0},
        {"decimal comma", "699,6", kComma, 700.0},
        {"negative is read as the recompute tidies it", "-700", kPeriod, 700.0},
        {"letters read as 0", "kg", kPeriod, 0.0},
        {"beyond 16 bits is kept", "40000", kPeriod, 40000.0},
        {"empty has no bound", "", kPeriod, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sizeBound(row.text, row.format), row.bound);
    }
}

} // namespace
