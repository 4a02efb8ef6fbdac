// The shared running time as the minutes fields show it, read it and step it, and the whole frames
// it holds.
#include "core/movie_length.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

const NumberFormat kPeriod{".", ","};
const NumberFormat kComma{",", "."};

constexpr double kThirteenSeconds = 13.0 / 60; // in minutes

struct LengthTextRow {
    const char* name;
    double minutes;
    NumberFormat format;
    const char* text;
};

TEST(MovieLength, TextShowsWholeMinutesPlainAndOtherwiseAtMostThreeDecimals)
{
    const std::vector<LengthTextRow> rows = {
        {"whole", 100, kPeriod, "100"},
        {"whole with a decimal comma", 100, kComma, "100"},
        {"one minute with a decimal comma", 1, kComma, "1"},
        {"one decimal", 95.5, kPeriod, "95.5"},
        {"one decimal with a decimal comma", 95.5, kComma, "95,5"},
        {"a half with a decimal comma", 100.5, kComma, "100,5"},
        {"a minute and a half", 1.5, kPeriod, "1.5"},
        {"a minute and a half with a decimal comma", 1.5, kComma, "1,5"},
        {"thirteen seconds", 100 + kThirteenSeconds, kPeriod, "100.217"},
        {"rounded to three decimals", 1.23456, kPeriod, "1.235"},
        {"rounded up at the third decimal", 95.12351, kPeriod, "95.124"},
        {"rounds up to a whole with the separator", 99.9999, kPeriod, "100."},
    };
    for (const LengthTextRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(movieLengthText(row.minutes, row.format), row.text);
    }
}

TEST(MovieLength, EveryCalculatorOpensALengthThatIsNoPositiveNumberAsOneMinute)
{
    const struct {
        const char* name;
        double stored;
        double opened;
    } rows[] = {
        {"zero", 0, 1},
        {"negative", -5, 1},
        {"no number", std::numeric_limits<double>::quiet_NaN(), 1},
        {"endless", std::numeric_limits<double>::infinity(), 1},
        {"a length", 95.5, 95.5},
        {"a few seconds", 0.05, 0.05},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(openingMovieLength(row.stored), row.opened);
    }
}

struct FieldLengthRow {
    const char* name;
    const char* text;
    double stored;
    NumberFormat format;
    FieldReader read;
    double length;
};

TEST(MovieLength, FieldStandsForTheStoredLengthOnlyWhileItShowsItsText)
{
    const double thirteen = 100 + kThirteenSeconds;
    const std::vector<FieldLengthRow> rows = {
        {"the stored length's own text", "100.217", thirteen, kPeriod, fieldNumber, thirteen},
        {"the same with a decimal comma", "100,217", thirteen, kComma, fieldNumber, thirteen},
        {"another text is taken as typed", "100.2", thirteen, kPeriod, fieldNumber, 100.2},
        {"the rounded text typed over a whole stored length", "100.217", 100, kPeriod, fieldNumber, 100.217},
        {"an empty field", "", 0, kPeriod, fieldNumber, 0},
        {"a group separator read as a field number", "1,000", thirteen, kPeriod, fieldNumber, 1000},
        {"a group separator read as the leading value", "1,000", thirteen, kPeriod, leadingValue, 1},
        {"the leading value keeps the stored length too", "100.217", thirteen, kPeriod, leadingValue, thirteen},
    };
    for (const FieldLengthRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(fieldLength(row.text, row.stored, row.format, row.read), row.length);
    }
    // The stored length comes back bit for bit, not merely close.
    EXPECT_EQ(fieldLength("100.217", thirteen, kPeriod), thirteen);
}

struct StepLengthRow {
    const char* name;
    const char* mlength;
    double movieLength;
    bool up;
    SpinBound bound;
    double shown; // the number the field is to show
    double movieLengthAfter;
};

TEST(MovieLength, LengthStepsMoveTheExactRunningTime)
{
    const double thirteen = kThirteenSeconds;
    const std::vector<StepLengthRow> rows = {
        {"rounded text steps the exact length", "100.217", 100 + thirteen, true, std::nullopt, 101.217, 101 + thirteen},
        {"down to the bound", "1.217", 1 + thirteen, false, 1.0, 1.217, 1 + thirteen},
        {"typed text steps as it reads", "100.2171", 100.2171, true, std::nullopt, 101.2171, 100.2171},
        {"typed text that is not the stored length", "90", 100 + thirteen, false, 1.0, 89, 100 + thirteen},
        {"at the bound", "1", 1, false, 1.0, 1, 1},
    };
    for (const StepLengthRow& row : rows) {
        SCOPED_TRACE(row.name);
        double length = row.movieLength;
        EXPECT_DOUBLE_EQ(stepLength(row.mlength, length, row.up, row.bound, kPeriod), row.shown);
        EXPECT_DOUBLE_EQ(length, row.movieLengthAfter);
    }
    double length = 100 + thirteen;
    EXPECT_DOUBLE_EQ(stepLength("100,217", length, true, std::nullopt, kComma), 101.217);
    EXPECT_DOUBLE_EQ(length, 101 + thirteen);
}

struct FramesRow {
    const char* name;
    double minutes;
    double frameRate;
    double frames;
};

TEST(MovieLength, WholeFramesSurviveTheTripThroughMinutes)
{
    const std::vector<FramesRow> rows = {
        {"100 minutes of PAL", 100, 25, 150000},
        {"100 minutes of NTSC film", 100, 23.976, 143856},
        {"100 minutes of NTSC TV", 100, 29.97, 179820},
        {"90 minutes of NTSC film are cut, not rounded", 90, 23.976, 129470},
        {"29 PAL frames (the product is 28.999999999999996)", 29.0 / 25 / 60, 25, 29},
        {"1:40:13 of PAL", 100 + kThirteenSeconds, 25, 150325},
        {"a frame and a half", 1.5 / 25 / 60, 25, 1},
        {"no length", 0, 25, 0},
    };
    for (const FramesRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(wholeFrames(row.minutes, row.frameRate), row.frames);
    }
    // Every count up to a few thousand comes back as itself at each rate.
    for (const double rate : {25.0, 23.976, 29.97}) {
        for (int n = 0; n <= 5000; ++n) {
            ASSERT_EQ(wholeFrames(n / rate / 60, rate), n) << n << " frames at " << rate;
        }
    }
}

} // namespace
