#include "calc/quick/time_frames.h"
#include "core/tv_systems.h"

#include "quick_printers.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace quick;

namespace {

const NumberFormat kPeriod{".", ","};
const NumberFormat kComma{",", "."};

constexpr double kPal = 25;
constexpr double kFilm = 23.976;
constexpr double kNtsc = 29.97;

// The window's texts with the default length of 100 minutes at PAL.
const QuickTimeFields kOpened{"1", "40", "00.00", "100", "150000"};

QuickTimeState stateOf(QuickTimeFields fields, double movieLength = 100, double rate = kPal)
{
    return QuickTimeState{std::move(fields), movieLength, rate};
}

TEST(TimeFrames, OpeningShowsTheStoredLengthInAllThreeForms)
{
    struct Row {
        const char* name;
        double movieLength;
        int tvSystem;
        QuickTimeFields expected;
        double rate;
        double finalLength;
    };
    const std::vector<Row> rows = {
        {"defaults at PAL", 100, 0, kOpened, kPal, 100},
        {"NTSC 29.97 chosen at opening", 100, 2, {"1", "40", "00.00", "100", "179820"}, kNtsc, 179820 / kNtsc / 60},
        // The time follows the whole frames: 129470 frames are 5399.98 seconds.
        {"90 minutes at 23.976", 90, 1, {"1", "29", "59.98", "90", "129470"}, kFilm, 129470 / kFilm / 60},
        // Min opens empty; the time fields keep their design texts; the system choice writes 0 frames.
        {"a stored length of 0", 0, 0, {"1", "40", "00.00", "", "0"}, kPal, 0},
        {"a system code no button has falls back to PAL", 100, 7, kOpened, kPal, 100},
        // A length of whole frames (stored by the splitting calculator) keeps its count, although
        // 29 / 25 / 60 minutes times 60 times 25 is 28.999999999999996.
        {"29 PAL frames", 29.0 / kPal / 60, 0, {"0", "0", "01.16", "0.019", "29"}, kPal, 29.0 / kPal / 60},
        {"14434 NTSC TV frames",
         14434 / kNtsc / 60,
         2,
         {"0", "8", "01.61", "8.027", "14434"},
         kNtsc,
         14434 / kNtsc / 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QuickTimeState state = stateOf({"1", "40", "00.00", "100", "150000"}, row.movieLength, 0);
        openTime(state, row.tvSystem, kPeriod);
        systemChosen(state, knownTvSystem(row.tvSystem), kPeriod);
        EXPECT_EQ(state.fields, row.expected);
        EXPECT_EQ(state.frameRate, row.rate);
        EXPECT_DOUBLE_EQ(state.MovieLength, row.finalLength);
    }
}

TEST(TimeFrames, ChoosingASystemRewritesOnlyTheFrames)
{
    struct Row {
        const char* name;
        int tvSystem;
        const char* frames;
        double rate;
    };
    const std::vector<Row> rows = {
        {"PAL", 0, "150000", kPal}, {"NTSC 23.976", 1, "143856", kFilm}, {"NTSC 29.97", 2, "179820", kNtsc}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QuickTimeState state = stateOf(kOpened);
        systemChosen(state, row.tvSystem, kPeriod);
        EXPECT_EQ(state.fields, (QuickTimeFields{"1", "40", "00.00", "100", row.frames}));
        EXPECT_EQ(state.frameRate, row.rate);
        // The shared length becomes the length of the whole frames.
        EXPECT_DOUBLE_EQ(state.MovieLength, fieldNumber(row.frames, kPeriod) / row.rate / 60);
    }
}

struct EditRow {
    const char* name;
    QuickTimeFields before;
    double rate;
    QuickTimeField field;
    NumberFormat format;
    QuickTimeFields after;
    double movieLength;
};

TEST(TimeFrames, KeyReleaseCleansTheFieldAndRecomputesTheOthers)
{
    const std::vector<EditRow> rows = {
        {"90 minutes at 23.976 keep Min at 90",
         {"1", "40", "00.00", "90", "150000"},
         kFilm,
         QuickTimeField::Min,
         kPeriod,
         {"1", "30", "00.00", "90", "129470"},
         129470 / kFilm / 60},
        {"12345 minutes lose the last digit into a decimal",
         {"1", "40", "00.00", "12345", "150000"},
         kPal,
         QuickTimeField::Min,
         kPeriod,
         {"20", "34", "30.00", "1234.5", "1851750"},
         1234.5},
        {"a minutes text left as a lone separator reads as 0",
         {"1", "40", "00.00", "0.000001", "150000"},
         kPal,
         QuickTimeField::Min,
         kPeriod,
         {"0", "0", "00.00", ".", "0"},
         0},
        {"a lone minus sign in Min becomes 0",
         {"1", "40", "00.00", "-", "150000"},
         kPal,
         QuickTimeField::Min,
         kPeriod,
         {"0", "0", "00.00", "0", "0"},
         0},
        {"a negative pasted into Min turns positive",
         {"1", "40", "00.00", "-90", "150000"},
         kPal,
         QuickTimeField::Min,
         kPeriod,
         {"1", "30", "00.00", "90", "135000"},
         90},
        {"minutes with a decimal comma",
         {"1", "40", "00,00", "90,5", "150000"},
         kPal,
         QuickTimeField::Min,
         kComma,
         {"1", "30", "30,00", "90,5", "135750"},
         90.5},
        {"an emptied Min runs no chain",
         {"1", "40", "00.00", "", "150000"},
         kPal,
         QuickTimeField::Min,
         kPeriod,
         {"1", "40", "00.00", "", "150000"},
         100},

        {"3000001 frames are shrunk to 300000",
         {"1", "40", "00.00", "100", "3000001"},
         kPal,
         QuickTimeField::Frames,
         kPeriod,
         {"3", "20", "00.00", "200", "300000"},
         200},
        {"1 frame at 29.97 is 00.03 seconds",
         {"1", "40", "00.00", "100", "1"},
         kNtsc,
         QuickTimeField::Frames,
         kPeriod,
         {"0", "0", "00.03", "0.001", "1"},
         0.03 / 60},
        {"a remainder that rounds up to a whole minute shows 60.00",
         {"1", "40", "00.00", "100", "12947"},
         kFilm,
         QuickTimeField::Frames,
         kPeriod,
         {"0", "8", "60.00", "9", "12947"},
         9},
        {"a negative pasted into Frames turns positive",
         {"1", "40", "00.00", "100", "-1500"},
         kPal,
         QuickTimeField::Frames,
         kPeriod,
         {"0", "1", "00.00", "1", "1500"},
         1},
        {"frames that are not a number keep their whole leading part",
         {"1", "40", "00.00", "100", "-1500.9x"},
         kPal,
         QuickTimeField::Frames,
         kPeriod,
         {"0", "1", "00.00", "1", "1500"},
         1},
        // 1E400 is held at the largest double and shrunk below the limit: 1797693 frames at 25.
        {"a pasted 1E400 in Frames never fails",
         {"1", "40", "00.00", "100", "1E400"},
         kPal,
         QuickTimeField::Frames,
         kPeriod,
         {"19", "58", "27.72", "1198.462", "1797693"},
         1198.462},

        {"hours typed as 1234 become 123",
         {"1234", "40", "00.00", "100", "150000"},
         kPal,
         QuickTimeField::Time1,
         kPeriod,
         {"123", "40", "00.00", "7420", "11130000"},
         7420},
        {"a negative pasted into Time1 turns positive",
         {"-2", "40", "00.00", "100", "150000"},
         kPal,
         QuickTimeField::Time1,
         kPeriod,
         {"2", "40", "00.00", "160", "240000"},
         160},
        {"minutes are made absolute and whole",
         {"1", "-2.5", "00.00", "100", "150000"},
         kPal,
         QuickTimeField::Time2,
         kPeriod,
         {"1", "3", "00.00", "63", "94500"},
         63},
        // Carries wait for the focus to leave: 75 seconds count at once but stay as typed.
        {"seconds 75 are counted at once",
         {"1", "40", "75", "100", "150000"},
         kPal,
         QuickTimeField::Time3,
         kPeriod,
         {"1", "40", "75", "101.25", "151875"},
         101.25},
        {"seconds typed as 12 and a point stay for more typing",
         {"1", "40", "12.", "100", "150000"},
         kPal,
         QuickTimeField::Time3,
         kPeriod,
         {"1", "40", "12.", "100.2", "150300"},
         100.2},
        {"seconds over 99.999 lose a digit",
         {"1", "40", "150", "100", "150000"},
         kPal,
         QuickTimeField::Time3,
         kPeriod,
         {"1", "40", "15", "100.25", "150375"},
         100.25},
        {"a negative pasted into Time3 turns positive",
         {"1", "40", "-30", "100", "150000"},
         kPal,
         QuickTimeField::Time3,
         kPeriod,
         {"1", "40", "30", "100.5", "150750"},
         100.5},
        {"a total of 0 stays 0",
         {"0", "0", "0", "100", "150000"},
         kPal,
         QuickTimeField::Time3,
         kPeriod,
         {"0", "0", "0", "0", "0"},
         0},
        {"an emptied Time1 runs no chain",
         {"", "40", "00.00", "100", "150000"},
         kPal,
         QuickTimeField::Time1,
         kPeriod,
         {"", "40", "00.00", "100", "150000"},
         100},
    };
    for (const EditRow& row : rows) {
        SCOPED_TRACE(row.name);
        QuickTimeState state = stateOf(row.before, 100, row.rate);
        applyTimeKeyRelease(state, row.field, row.format);
        EXPECT_EQ(state.fields, row.after);
        EXPECT_NEAR(state.MovieLength, row.movieLength, 1e-9);
    }
}

TEST(TimeFrames, KeyPressCleansOnlyItsOwnFieldAndComputesNothing)
{
    struct Row {
        const char* name;
        QuickTimeField field;
        const char* before;
        const char* after;
    };
    const std::vector<Row> rows = {
        {"hours over the limit", QuickTimeField::Time1, "1234", "123"},
        {"hours not a number", QuickTimeField::Time1, "7x", "7"},
        {"negative minutes made absolute and whole", QuickTimeField::Time2, "-7.5", "8"},
        {"seconds over the limit", QuickTimeField::Time3, "150", "15"},
        {"seconds with a point are kept", QuickTimeField::Time3, "5.", "5."},
        {"minutes over the limit", QuickTimeField::Min, "12345", "1234.5"},
        {"minutes keep at most five decimals", QuickTimeField::Min, "1.1234567", "1.12346"},
        {"frames over the limit", QuickTimeField::Frames, "3000001", "300000"},
        {"frames within the limit are unchanged", QuickTimeField::Frames, "12", "12"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QuickTimeState state = stateOf(kOpened);
        QuickTimeFields expected = kOpened;
        auto slot = [&](QuickTimeFields& f) -> std::string& {
            switch (row.field) {
            case QuickTimeField::Time1: return f.Time1;
            case QuickTimeField::Time2: return f.Time2;
            case QuickTimeField::Time3: return f.Time3;
            case QuickTimeField::Min: return f.Min;
            case QuickTimeField::Frames: break;
            }
            return f.Frames;
        };
        slot(state.fields) = row.before;
        slot(expected) = row.after;
        applyTimeKeyPress(state, row.field, kPeriod);
        EXPECT_EQ(state.fields, expected);
        EXPECT_EQ(state.MovieLength, 100);
    }
}

TEST(TimeFrames, LosingTheFocusCompletesAndCarriesWithoutRecomputing)
{
    const std::vector<EditRow> rows = {
        {"seconds 75 carry one minute",
         {"1", "40", "75", "101.25", "151875"},
         kPal,
         QuickTimeField::Time3,
         kPeriod,
         {"1", "41", "15.00", "101.25", "151875"},
         100},
        {"seconds 60 are not carried",
         {"1", "40", "60", "101", "151500"},
         kPal,
         QuickTimeField::Time3,
         kPeriod,
         {"1", "40", "60.00", "101", "151500"},
         100},
        {"the fraction of carried seconds is lost",
         {"1", "40", "75.5", "100", "150000"},
         kPal,
         QuickTimeField::Time3,
         kPeriod,
         {"1", "41", "16.00", "100", "150000"},
         100},
        {"seconds carried into minutes carry into hours",
         {"1", "99", "99.999", "100", "150000"},
         kPal,
         QuickTimeField::Time3,
         kPeriod,
         {"2", "40", "40.00", "100", "150000"},
         100},
        {"seconds ending in the point get their form",
         {"1", "40", "5.", "100", "150000"},
         kPal,
         QuickTimeField::Time3,
         kPeriod,
         {"1", "40", "05.00", "100", "150000"},
         100},
        {"seconds ending in the decimal comma get their form",
         {"1", "40", "5,", "100", "150000"},
         kPal,
         QuickTimeField::Time3,
         kComma,
         {"1", "40", "05,00", "100", "150000"},
         100},
        {"seconds pasted as a negative non-number",
         {"1", "40", "-3x", "100", "150000"},
         kPal,
         QuickTimeField::Time3,
         kPeriod,
         {"1", "40", "03.00", "100", "150000"},
         100},
        {"minutes 75 with hours 1 carry one hour",
         {"1", "75", "00.00", "135", "202500"},
         kPal,
         QuickTimeField::Time2,
         kPeriod,
         {"2", "15", "0", "135", "202500"},
         100},
        {"an emptied Time1 shows 0",
         {"", "40", "00.00", "100", "150000"},
         kPal,
         QuickTimeField::Time1,
         kPeriod,
         {"0", "40", "0", "100", "150000"},
         100},
        {"an emptied Min ends empty",
         {"1", "40", "00.00", "", "150000"},
         kPal,
         QuickTimeField::Min,
         kPeriod,
         {"1", "40", "0", "", "150000"},
         100},
        {"a Min of 0 ends empty",
         {"1", "40", "00.00", "0", "150000"},
         kPal,
         QuickTimeField::Min,
         kPeriod,
         {"1", "40", "0", "", "150000"},
         100},
        {"minutes keep at most three decimals",
         {"1", "40", "00.00", "90.12345", "150000"},
         kPal,
         QuickTimeField::Min,
         kPeriod,
         {"1", "40", "0", "90.123", "150000"},
         100},
        {"minutes pasted as a negative turn positive",
         {"1", "40", "00.00", "-5", "150000"},
         kPal,
         QuickTimeField::Min,
         kPeriod,
         {"1", "40", "0", "5", "150000"},
         100},
        {"an emptied Frames shows 0",
         {"1", "40", "00.00", "100", ""},
         kPal,
         QuickTimeField::Frames,
         kPeriod,
         {"1", "40", "0", "100", "0"},
         100},
        {"frames pasted as text keep their whole leading part",
         {"1", "40", "00.00", "100", "12.7abc"},
         kPal,
         QuickTimeField::Frames,
         kPeriod,
         {"1", "40", "0", "100", "12"},
         100},
    };
    for (const EditRow& row : rows) {
        SCOPED_TRACE(row.name);
        QuickTimeState state = stateOf(row.before, 100, row.rate);
        QuickSizeFields sizes{"1", "1", "1", "1"};
        applyTimeLostFocus(state, sizes, row.field, row.format);
        EXPECT_EQ(state.fields, row.after);
        EXPECT_EQ(state.MovieLength, row.movieLength);
        EXPECT_EQ(sizes, (QuickSizeFields{"1", "1", "1", "1"}));
    }
}

TEST(TimeFrames, CompletionLeavesTheExemptFieldAlone)
{
    struct Row {
        const char* name;
        QuickTimeFields before;
        int exempt;
        QuickTimeFields after;
    };
    const std::vector<Row> rows = {
        {"every empty field shows 0", {"", "", "", "", ""}, 0, {"0", "0", "0", "0", "0"}},
        {"whole numbers are made whole and seconds plain",
         {"2.7", "5.2", "05.50", "1", "1"},
         0,
         {"2", "5", "5.5", "1", "1"}},
        {"Time1 exempt", {"", "", "", "", ""}, 2, {"", "0", "0", "0", "0"}},
        // The seconds still carry into the exempt minutes field.
        {"Time2 exempt", {"1", "", "75", "", ""}, 3, {"1", "1", "15", "0", "0"}},
        {"Time2 exempt keeps its minutes uncarried", {"1", "75", "", "", ""}, 3, {"1", "75", "0", "0", "0"}},
        {"Time3 exempt is not carried", {"1", "40", "75", "", ""}, 4, {"1", "40", "75", "0", "0"}},
        {"Time3 exempt stays empty", {"1", "40", "", "", ""}, 4, {"1", "40", "", "0", "0"}},
        {"Min exempt", {"1", "40", "0", "", ""}, 5, {"1", "40", "0", "", "0"}},
        {"Frames exempt", {"1", "40", "0", "", ""}, 6, {"1", "40", "0", "0", ""}},
        {"exactly 60 minutes stay", {"1", "60", "0", "1", "1"}, 0, {"1", "60", "0", "1", "1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QuickTimeFields fields = row.before;
        QuickSizeFields sizes{"1", "2", "3", "4"};
        completeFields(fields, sizes, row.exempt, kPeriod);
        EXPECT_EQ(fields, row.after);
        EXPECT_EQ(sizes, (QuickSizeFields{"1", "2", "3", "4"}));
    }
    QuickTimeFields fields = kOpened;
    QuickSizeFields sizes{"1", "", "3", "4"};
    completeFields(fields, sizes, 0, kPeriod);
    EXPECT_EQ(sizes, (QuickSizeFields{"0", "0", "0", "0"}));
}

TEST(TimeFrames, MousePressCompletesThenRunsTheKeyReleaseSteps)
{
    // An empty Frames stays empty and nothing is recomputed.
    QuickTimeState emptyFrames = stateOf({"1", "40", "00.00", "100", ""});
    QuickSizeFields sizes{"1", "1", "1", "1"};
    applyTimeMouseDown(emptyFrames, sizes, QuickTimeField::Frames, kPeriod);
    EXPECT_EQ(emptyFrames.fields, (QuickTimeFields{"1", "40", "0", "100", ""}));
    EXPECT_EQ(emptyFrames.MovieLength, 100);

    // The emptied minutes get their 0 before the seconds' chain counts the time.
    QuickTimeState seconds = stateOf({"1", "", "30", "100", "150000"});
    applyTimeMouseDown(seconds, sizes, QuickTimeField::Time3, kPeriod);
    EXPECT_EQ(seconds.fields, (QuickTimeFields{"1", "0", "30", "60.5", "90750"}));
    EXPECT_EQ(seconds.MovieLength, 60.5);
}

TEST(TimeFrames, MouseReleaseOnlyLimitsTheField)
{
    struct Row {
        const char* name;
        QuickTimeField field;
        QuickTimeFields before;
        QuickTimeFields after;
    };
    const std::vector<Row> rows = {
        {"hours are left alone",
         QuickTimeField::Time1,
         {"1234", "40", "00.00", "100", "150000"},
         {"1234", "40", "00.00", "100", "150000"}},
        {"seconds", QuickTimeField::Time3, {"1", "40", "150", "100", "150000"}, {"1", "40", "15", "100", "150000"}},
        {"minutes",
         QuickTimeField::Min,
         {"1", "40", "00.00", "12345", "150000"},
         {"1", "40", "00.00", "1234.5", "150000"}},
        {"frames",
         QuickTimeField::Frames,
         {"1", "40", "00.00", "100", "3000001"},
         {"1", "40", "00.00", "100", "300000"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QuickTimeState state = stateOf(row.before);
        applyTimeMouseUp(state, row.field, kPeriod);
        EXPECT_EQ(state.fields, row.after);
        EXPECT_EQ(state.MovieLength, 100);
    }
}

TEST(TimeFrames, NoFrameRateMeansNoDivision)
{
    QuickTimeState state = stateOf(kOpened, 100, 0);
    framesFromLength(state, 0, kPeriod);
    timeFromFrames(state, 0, kPeriod);
    applyTimeKeyRelease(state, QuickTimeField::Frames, kPeriod);
    EXPECT_EQ(state.fields, kOpened);
    EXPECT_EQ(state.MovieLength, 100);
}

TEST(TimeFrames, DecimalTrimKeepsAtMostFiveDecimals)
{
    struct Row {
        const char* name;
        const char* text;
        NumberFormat format;
        const char* trimmed;
    };
    const std::vector<Row> rows = {
        {"seven decimals", "1.1234567", kPeriod, "1.12346"},
        {"no zero before the point", "0.1234567", kPeriod, ".12346"},
        {"a millionth becomes a lone separator", "0.000001", kPeriod, "."},
        {"five decimals stay", "1.12345", kPeriod, "1.12345"},
        {"zero stays", "0", kPeriod, "0"},
        {"whole stays", "100", kPeriod, "100"},
        {"decimal comma", "1,1234567", kComma, "1,12346"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decimalTrim(row.text, row.format), row.trimmed);
    }
    EXPECT_EQ(fieldNumber(".", kPeriod), 0);
}

TEST(TimeFrames, SizeFieldEventsCompleteTheWholeWindow)
{
    QuickTimeFields time{"1", "", "75", "100", "150000"};
    QuickSizeFields sizes{"", "1048576", "1024", "1"};
    EXPECT_EQ(applySizeMouseDown(sizes, time, SizeUnit::B, kPeriod), 0);
    EXPECT_EQ(time, (QuickTimeFields{"1", "1", "15", "100", "150000"}));
    EXPECT_EQ(sizes, (QuickSizeFields{"0", "", "", ""}));

    // Leaving a size field: any empty size makes all four 0.
    EXPECT_EQ(applySizeLostFocus(sizes, time, SizeUnit::B, 7, kPeriod), 7);
    EXPECT_EQ(sizes, (QuickSizeFields{"0", "0", "0", "0"}));

    // Text pasted without a key is converted when the focus leaves.
    QuickSizeFields pasted{"1073741824", "1048576", "2048 MB", "1"};
    EXPECT_EQ(applySizeLostFocus(pasted, time, SizeUnit::MB, 1024, kPeriod), 2048);
    EXPECT_EQ(pasted, (QuickSizeFields{"2147483648", "2097152", "2048", "2"}));
}

} // namespace
