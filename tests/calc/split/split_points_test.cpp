#include "calc/split/split_points.h"
#include "core/tv_systems.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace split;

namespace {

const NumberFormat kPeriod{".", ","};
const NumberFormat kComma{",", "."};

using Cells = std::array<std::string, 8>;
// The design-time text of the range cells, so that a test sees which cells a computation touched.
const Cells kUntouched{"Text1", "Text1", "Text1", "Text1", "Text1", "Text1", "Text1", "Text1"};

struct Inputs {
    short tvSystem = 0;
    double movieLength = 100;
    bool threeParts = false;
    std::string AVIsize = "1300";
    std::string Size1 = "700";
    std::string Size2 = "600";
    std::string KeyFs = "10";
};

struct Fixture {
    Settings settings;
    SplitState state;

    explicit Fixture(const Inputs& in)
    {
        resetSettings(settings);
        settings.MovieLength = in.movieLength;
        settings.TvSystem = in.tvSystem;
        state.frameRate = tvSystemFrameRate(in.tvSystem);
        state.threeParts = in.threeParts;
        state.fields.AVIsize = in.AVIsize;
        state.fields.Size1 = in.Size1;
        state.fields.Size2 = in.Size2;
        state.fields.KeyFs = in.KeyFs;
        state.fields.SetF = kUntouched;
    }
};

struct SplitRow {
    const char* name;
    Inputs in;
    NumberFormat format;
    const char* Frames;
    const char* Time1;
    const char* Time2;
    const char* Time3;
    const char* KeyFs;
    const char* KeyFr;
    const char* lastSize; // Size2 for two parts, Size3 for three
    Cells SetF;
};

TEST(SplitPoints, RangesOfEachPartFollowTheSizesTheSystemAndTheKeyFrameStep)
{
    const std::vector<SplitRow> rows = {
        {"PAL 100 min, two parts 1300/700",
         {},
         kPeriod,
         "150000",
         "1",
         "40",
         "00.00",
         "10",
         "600",
         "600",
         {"80750", "150000", "0", "80749", "Text1", "Text1", "Text1", "Text1"}},
        {"PAL 100 min, three parts 1300/700/600",
         {.threeParts = true},
         kPeriod,
         "150000",
         "1",
         "40",
         "00.00",
         "10",
         "600",
         "0",
         {"80750", "150000", "0", "80749", "149750", "150000", "0", "149749"}},
        {"three parts 1300/500/500 leave 300 MB for the last",
         {.threeParts = true, .Size1 = "500", .Size2 = "500"},
         kPeriod,
         "150000",
         "1",
         "40",
         "00.00",
         "10",
         "600",
         "300",
         {"57500", "150000", "0", "57499", "115000", "150000", "0", "114999"}},
        {"NTSC 29.97, two parts",
         {.tvSystem = 2},
         kPeriod,
         "179820",
         "1",
         "40",
         "00.00",
         "10",
         "599",
         "600",
         {"96600", "179820", "0", "96599", "Text1", "Text1", "Text1", "Text1"}},
        {"NTSC 23.976, two parts",
         {.tvSystem = 1},
         kPeriod,
         "143856",
         "1",
         "40",
         "00.00",
         "10",
         "599",
         "600",
         {"77280", "143856", "0", "77279", "Text1", "Text1", "Text1", "Text1"}},
        {"first part shorter than one step leaves the end of part 2 empty",
         {.movieLength = 1, .AVIsize = "10", .Size1 = "1"},
         kPeriod,
         "1500",
         "0",
         "1",
         "00.00",
         "10",
         "6",
         "9",
         {"0", "1500", "0", "", "Text1", "Text1", "Text1", "Text1"}},
        {"three parts larger than the AVI empty the last size and every range",
         {.threeParts = true, .Size2 = "700"},
         kPeriod,
         "150000",
         "1",
         "40",
         "00.00",
         "10",
         "600",
         "",
         {"", "", "", "", "", "", "", ""}},
        {"two parts with part 1 larger than the AVI",
         {.Size1 = "2000"},
         kPeriod,
         "150000",
         "1",
         "40",
         "00.00",
         "10",
         "600",
         "",
         {"", "", "", "", "Text1", "Text1", "Text1", "Text1"}},
        {"key frame interval 0 shows 1 and steps by the rounded rate",
         {.tvSystem = 1, .KeyFs = "0"},
         kPeriod,
         "143856",
         "1",
         "40",
         "00.00",
         "1",
         "5994",
         "600",
         {"77448", "143856", "0", "77447", "Text1", "Text1", "Text1", "Text1"}},
        {"decimal comma",
         {.AVIsize = "1300,5", .Size1 = "700,25"},
         kComma,
         "150000",
         "1",
         "40",
         "00,00",
         "10",
         "600",
         "600,25",
         {"80750", "150000", "0", "80749", "Text1", "Text1", "Text1", "Text1"}},
        {"decimal comma, three parts",
         {.threeParts = true, .AVIsize = "1300,5", .Size1 = "700,25", .Size2 = "0,5"},
         kComma,
         "150000",
         "1",
         "40",
         "00,00",
         "10",
         "600",
         "599,75",
         {"80750", "150000", "0", "80749", "80750", "150000", "0", "80749"}},
    };
    for (const SplitRow& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture fx(row.in);
        recompute(fx.state, fx.settings, row.format);
        const SplitFields& f = fx.state.fields;
        EXPECT_EQ(f.Frames, row.Frames);
        EXPECT_EQ(f.Time1, row.Time1);
        EXPECT_EQ(f.Time2, row.Time2);
        EXPECT_EQ(f.Time3, row.Time3);
        EXPECT_EQ(f.KeyFs, row.KeyFs);
        EXPECT_EQ(f.KeyFr, row.KeyFr);
        EXPECT_EQ(row.in.threeParts ? f.Size3 : f.Size2, row.lastSize);
        EXPECT_EQ(f.SetF, row.SetF);
    }
}

TEST(SplitPoints, ThreePartsLeaveTheTypedSecondSizeAlone)
{
    Fixture fx({.threeParts = true});
    computeThreeParts(fx.state, fx.settings, kPeriod);
    EXPECT_EQ(fx.state.fields.Size2, "600");
    // Two parts compute Size2 and never touch Size3.
    Fixture two({});
    two.state.fields.Size3 = "keep";
    computeTwoParts(two.state, two.settings, kPeriod);
    EXPECT_EQ(two.state.fields.Size3, "keep");
}

TEST(SplitPoints, NoDivisionByZeroShowsEmptyRanges)
{
    struct Row {
        const char* name;
        Inputs in;
        const char* KeyFr;
        const char* lastSize;
    };
    const std::vector<Row> rows = {
        {"AVI size 0, two parts", {.AVIsize = "0", .Size1 = "0"}, "600", "0"},
        {"AVI size 0, three parts", {.threeParts = true, .AVIsize = "0", .Size1 = "0", .Size2 = "0"}, "600", "0"},
        {"interval shorter than a frame, two parts", {.KeyFs = "0.01"}, "", "600"},
        {"interval shorter than a frame, three parts", {.threeParts = true, .KeyFs = "0.01"}, "", "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture fx(row.in);
        recompute(fx.state, fx.settings, kPeriod);
        const SplitFields& f = fx.state.fields;
        EXPECT_EQ(f.KeyFr, row.KeyFr);
        EXPECT_EQ(row.in.threeParts ? f.Size3 : f.Size2, row.lastSize);
        const int cells = row.in.threeParts ? 8 : 4;
        for (int i = 0; i < cells; ++i)
            EXPECT_EQ(f.SetF[static_cast<std::size_t>(i)], "") << "SetF(" << i << ")";
    }
}

TEST(SplitPoints, FrameCountsTurnedIntoMinutesAndBackKeepEveryFrame)
{
    struct Row {
        const char* name;
        short tvSystem;
        double frames;
    };
    const std::vector<Row> rows = {
        {"29 PAL frames (the product is 28.999999999999996)", 0, 29},
        {"116 PAL frames", 0, 116},
        {"210739 NTSC film frames, which lost a frame on each of 498 recomputations", 1, 210739},
        {"14434 NTSC TV frames", 2, 14434},
        {"the largest typed count", 0, kFramesLimit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture fx({.tvSystem = row.tvSystem});
        fx.settings.MovieLength = row.frames / fx.state.frameRate / 60;
        for (int i = 0; i < 5; ++i)
            recompute(fx.state, fx.settings, kPeriod);
        EXPECT_EQ(fx.state.fields.Frames, plainText(row.frames));
        EXPECT_EQ(wholeFrames(fx.settings.MovieLength, fx.state.frameRate), row.frames);
    }
}

TEST(SplitPoints, FramesAreCutNotRoundedAndTheRunningTimeIsShownFromThem)
{
    struct Row {
        const char* name;
        short tvSystem;
        double movieLength;
        const char* Frames;
        const char* Time1;
        const char* Time2;
        const char* Time3;
        double framesShown; // the frames the shared length holds afterwards
    };
    const std::vector<Row> rows = {
        {"a whole number of frames", 0, 100.03, "150045", "1", "40", "01.80", 150045},
        // 150059.85 frames: the shared length follows the cut count.
        {"frames are cut, not rounded", 0, 100.0399, "150059", "1", "40", "02.36", 150059},
        // 12947 frames at 23.976 fps are 539.9983 seconds: 9 minutes, not 8 minutes and "60.00".
        {"just below a minute shows the next minute", 1, 12947 / 23.976 / 60, "12947", "0", "9", "00.00", 12947},
        // 10^17 minutes (typed as 1E17 in another calculator): 6 × 10^18 seconds, 1666666666666666
        // hours and 2400 seconds. The hours show rounded to 15 digits, which must not push the rest
        // below 0.
        {"an absurdly long movie keeps minutes and seconds in range", 0, 1e17, "1.5E+20", "1.66666666666667E+15", "40",
         "00.00", 1.5e20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture fx({.tvSystem = row.tvSystem, .movieLength = row.movieLength});
        computeFramesAndDuration(fx.state, fx.settings, kPeriod);
        EXPECT_EQ(fx.state.fields.Frames, row.Frames);
        EXPECT_EQ(fx.state.fields.Time1, row.Time1);
        EXPECT_EQ(fx.state.fields.Time2, row.Time2);
        EXPECT_EQ(fx.state.fields.Time3, row.Time3);
        EXPECT_DOUBLE_EQ(fx.settings.MovieLength, row.framesShown / fx.state.frameRate / 60);
    }
}

TEST(SplitPoints, KeyFrameCountOfAVeryLongMovieIsNotCutTo32Bits)
{
    // 10^9 minutes of PAL (a length another calculator may store): 1.5 × 10^12 frames, 6 × 10^9 key
    // frames of 250 frames.
    Fixture fx({.movieLength = 1e9});
    recompute(fx.state, fx.settings, kPeriod);
    EXPECT_EQ(fx.state.fields.Frames, "1500000000000");
    EXPECT_EQ(fx.state.fields.KeyFr, "6000000000");
    EXPECT_EQ(fx.state.fields.SetF[0], "807692307500");
    // The quotient is cut toward zero.
    Fixture odd({.KeyFs = "3"});
    odd.settings.MovieLength = 149.0 / 25 / 60;
    recompute(odd.state, odd.settings, kPeriod);
    EXPECT_EQ(odd.state.fields.KeyFr, "1"); // 149 / 75
}

TEST(SplitPoints, RoundedRatesAreWholeFramesPerSecond)
{
    EXPECT_EQ(splitRoundedRate(tvSystemFrameRate(0)), 25);
    EXPECT_EQ(splitRoundedRate(tvSystemFrameRate(1)), 24);
    EXPECT_EQ(splitRoundedRate(tvSystemFrameRate(2)), 30);
}

struct FillRow {
    const char* name;
    int exempt;
    bool threeParts;
    SplitFields before;
    SplitFields after;
};

SplitFields sizes(std::string avi, std::string frames, std::string s1, std::string s2, std::string keyFs)
{
    SplitFields f;
    f.AVIsize = std::move(avi);
    f.Frames = std::move(frames);
    f.Size1 = std::move(s1);
    f.Size2 = std::move(s2);
    f.KeyFs = std::move(keyFs);
    return f;
}

TEST(SplitPoints, FillEmptyFieldsRefillsAndPullsInAllButTheEditedField)
{
    const std::vector<FillRow> rows = {
        {"all empty, two parts", 0, false, sizes("", "", "", "", ""), sizes("1", "1", "1", "", "1")},
        {"all empty, three parts", 0, true, sizes("", "", "", "", ""), sizes("1", "1", "1", "0", "1")},
        {"edited AVI size stays empty, part 1 pulled to its leading value 0", 1, false, sizes("", "", "700", "", ""),
         sizes("", "1", "0", "", "1")},
        {"edited frames stay empty", 2, false, sizes("1300", "", "700", "600", "10"),
         sizes("1300", "", "700", "600", "10")},
        {"edited part 1 keeps a size above the AVI", 3, false, sizes("1300", "1", "2000", "", "10"),
         sizes("1300", "1", "2000", "", "10")},
        {"another field pulls part 1 in to the AVI size", 1, false, sizes("1300", "1", "2000", "", "10"),
         sizes("1300", "1", "1300", "", "10")},
        {"part 2 pulled in to what part 1 leaves", 0, true, sizes("1300", "1", "700", "800", "10"),
         sizes("1300", "1", "700", "600", "10")},
        {"edited part 2 keeps its size", 4, true, sizes("1300", "1", "700", "800", "10"),
         sizes("1300", "1", "700", "800", "10")},
        {"part 2 is left alone for two parts", 0, false, sizes("1300", "1", "700", "800", "10"),
         sizes("1300", "1", "700", "800", "10")},
        {"edited key frame interval stays empty", 5, false, sizes("1300", "1", "700", "", ""),
         sizes("1300", "1", "700", "", "")},
        {"pasted non-number in the AVI size reads as its start", 5, false, sizes("12abc", "1", "700", "", "10"),
         sizes("12abc", "1", "12", "", "10")},
        {"part 1 typed above the AVI pulls part 2 to 0, never below", 3, true, sizes("1300", "1", "2000", "600", "10"),
         sizes("1300", "1", "2000", "0", "10")},
        {"a negative AVI size pulls part 1 to 0, never below", 1, false, sizes("-5", "1", "700", "", "10"),
         sizes("-5", "1", "0", "", "10")},
    };
    for (const FillRow& row : rows) {
        SCOPED_TRACE(row.name);
        SplitState state;
        state.threeParts = row.threeParts;
        state.fields = row.before;
        fillEmptyFields(state, row.exempt, kPeriod);
        EXPECT_EQ(state.fields.AVIsize, row.after.AVIsize);
        EXPECT_EQ(state.fields.Frames, row.after.Frames);
        EXPECT_EQ(state.fields.Size1, row.after.Size1);
        EXPECT_EQ(state.fields.Size2, row.after.Size2);
        EXPECT_EQ(state.fields.KeyFs, row.after.KeyFs);
    }
}

TEST(SplitPoints, PartSizeTypedAboveTheAviIsStoredAndPulledInOnlyByAnotherField)
{
    Fixture fx({});
    recompute(fx.state, fx.settings, kPeriod);
    fx.state.fields.Size1 = "2000";
    sizeRule(fx.state, fx.settings, kSize1Code, kPeriod);
    EXPECT_EQ(fx.state.fields.Size1, "2000");
    EXPECT_EQ(fx.settings.SplitSize1, 2000);
    EXPECT_EQ(fx.state.fields.Size2, "");
    EXPECT_EQ(fx.state.fields.SetF[0], "");
    EXPECT_EQ(fx.state.fields.SetF[3], "");

    sizeRule(fx.state, fx.settings, kAVIsizeCode, kPeriod);
    EXPECT_EQ(fx.state.fields.Size1, "1300");
    EXPECT_EQ(fx.settings.SplitSize1, 2000); // the pull-in is not stored
    EXPECT_EQ(fx.state.fields.Size2, "0");
    EXPECT_EQ(fx.state.fields.SetF[0], "150000");
}

TEST(SplitPoints, SizeRuleRepairsStoresAndRecomputesOnlyAPositiveSize)
{
    struct Row {
        const char* name;
        int code;
        const char* typed;
        const char* shown;
        double stored; // the Settings field of the code
        const char* SetF0;
    };
    const std::vector<Row> rows = {
        {"AVI size repaired from a pasted text", kAVIsizeCode, "1400MB", "1400", 1400, "75000"},
        {"negative part 1 sign-fixed", kSize1Code, "-650", "650", 650, "75000"},
        {"part 2 of three parts", kSize2Code, "100", "100", 100, "80750"},
        {"a size of 0 is stored without a recomputation", kSize1Code, "0", "0", 0, "Text1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture fx({.threeParts = row.code == kSize2Code});
        if (row.code == kAVIsizeCode)
            fx.state.fields.Size1 = "700";
        std::string& field = row.code == kAVIsizeCode ? fx.state.fields.AVIsize
                             : row.code == kSize1Code ? fx.state.fields.Size1
                                                      : fx.state.fields.Size2;
        field = row.typed;
        sizeRule(fx.state, fx.settings, row.code, kPeriod);
        EXPECT_EQ(field, row.shown);
        const double stored = row.code == kAVIsizeCode ? fx.settings.SplitAviSize
                              : row.code == kSize1Code ? fx.settings.SplitSize1
                                                       : fx.settings.SplitSize2;
        EXPECT_EQ(stored, row.stored);
        EXPECT_EQ(fx.state.fields.SetF[0], row.SetF0);
    }
    // An emptied field neither stores nor recomputes.
    Fixture fx({});
    fx.state.fields.Size1 = "";
    sizeRule(fx.state, fx.settings, kSize1Code, kPeriod);
    EXPECT_EQ(fx.state.fields.Size1, "");
    EXPECT_EQ(fx.settings.SplitSize1, 700);
    EXPECT_EQ(fx.state.fields.SetF[0], "Text1");
}

TEST(SplitPoints, FrameRuleLimitsTheTypedCountAndDerivesTheMovieLength)
{
    struct Row {
        const char* name;
        const char* typed;
        const char* Frames;
        double movieLength;
    };
    const std::vector<Row> rows = {
        {"29 PAL frames stay 29", "29", "29", 29.0 / 25 / 60},
        {"exponent form shrunk below the limit", "1e9", "10000000", 1e7 / 25 / 60},
        {"the limit itself stays", "99999999", "99999999", 99999999.0 / 25 / 60},
        {"one digit too many", "123456789", "12345678", 12345678.0 / 25 / 60},
        {"a fraction is cut", "150000.7", "150000", 100},
        {"negative sign-fixed", "-1500", "1500", 1},
        {"pasted text repaired", "1500frames", "1500", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture fx({});
        fx.state.fields.Frames = row.typed;
        frameRule(fx.state, fx.settings, kPeriod);
        EXPECT_EQ(fx.state.fields.Frames, row.Frames);
        EXPECT_DOUBLE_EQ(fx.settings.MovieLength, row.movieLength);
        EXPECT_NE(fx.state.fields.SetF[1], "Text1"); // recomputed
    }
    // 0 frames: neither stored nor recomputed.
    Fixture zero({});
    zero.state.fields.Frames = "0";
    frameRule(zero.state, zero.settings, kPeriod);
    EXPECT_EQ(zero.state.fields.Frames, "0");
    EXPECT_EQ(zero.settings.MovieLength, 100);
    EXPECT_EQ(zero.state.fields.SetF[1], "Text1");
}

TEST(SplitPoints, FramePreRuleStoresAPositiveCountWithoutRecomputing)
{
    Fixture fx({});
    fx.state.fields.Frames = "1e9";
    framePreRule(fx.state, fx.settings, kPeriod);
    EXPECT_EQ(fx.state.fields.Frames, "10000000");
    EXPECT_DOUBLE_EQ(fx.settings.MovieLength, 1e7 / 25 / 60);
    EXPECT_EQ(fx.state.fields.KeyFr, "");

    // A count of 0 (or a text that reads as 0) would hand the other calculators a zero length.
    fx.state.fields.Frames = "x";
    framePreRule(fx.state, fx.settings, kPeriod);
    EXPECT_EQ(fx.state.fields.Frames, "0");
    EXPECT_DOUBLE_EQ(fx.settings.MovieLength, 1e7 / 25 / 60);
    fx.state.fields.Frames = "";
    framePreRule(fx.state, fx.settings, kPeriod);
    EXPECT_EQ(fx.state.fields.Frames, "");
}

TEST(SplitPoints, KeyFrameRulesCutTheIntervalBelow100AndStoreIt)
{
    struct Row {
        const char* name;
        const char* typed;
        const char* shown;
        short stored;
        bool recomputed;
    };
    const std::vector<Row> rows = {
        {"999 becomes 99", "999", "99", 99, true},    {"101 becomes 10", "101", "10", 10, true},
        {"100 stays", "100", "100", 100, true},       {"a fraction is cut", "12.7", "12", 12, true},
        {"pasted text repaired", "5s", "5", 5, true}, {"0 is stored without a recomputation", "0", "0", 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture fx({});
        fx.state.fields.KeyFs = row.typed;
        keyFrameRule(fx.state, fx.settings, kPeriod);
        EXPECT_EQ(fx.state.fields.KeyFs, row.shown);
        EXPECT_EQ(fx.settings.KeyframeInterval, row.stored);
        EXPECT_EQ(fx.state.fields.KeyFr.empty(), !row.recomputed);
    }
    // After 0 the next computation shows 1 while the stored interval keeps 0.
    Fixture fx({.KeyFs = "0"});
    fx.settings.KeyframeInterval = 0;
    fx.state.fields.Size1 = "650";
    sizeRule(fx.state, fx.settings, kSize1Code, kPeriod);
    EXPECT_EQ(fx.state.fields.KeyFs, "1");
    EXPECT_EQ(fx.settings.KeyframeInterval, 0);
    EXPECT_EQ(fx.state.fields.KeyFr, "6000");
}

TEST(SplitPoints, KeyFramePreRuleActsOnNumbersOnly)
{
    Fixture fx({.KeyFs = "999"});
    keyFramePreRule(fx.state, fx.settings, kPeriod);
    EXPECT_EQ(fx.state.fields.KeyFs, "99");
    EXPECT_EQ(fx.settings.KeyframeInterval, 99);
    EXPECT_EQ(fx.state.fields.KeyFr, "");

    Fixture text({.KeyFs = "9x"});
    keyFramePreRule(text.state, text.settings, kPeriod);
    EXPECT_EQ(text.state.fields.KeyFs, "9x");
    EXPECT_EQ(text.settings.KeyframeInterval, 10);

    EXPECT_EQ(overHundredStep("1000", kPeriod), "100");
    EXPECT_EQ(overHundredStep("1e9", kPeriod), "10000000");
    EXPECT_EQ(overHundredStep("", kPeriod), "");
}

TEST(SplitPoints, OptionClicksStoreTheChoiceAndRecompute)
{
    Fixture fx({});
    segsClick(fx.state, fx.settings, false, kPeriod);
    EXPECT_EQ(fx.state.fields.Size2, "600");
    segsClick(fx.state, fx.settings, true, kPeriod);
    EXPECT_EQ(fx.settings.SplitSegments, 1);
    EXPECT_EQ(fx.state.fields.Size2, "600");
    EXPECT_EQ(fx.state.fields.Size3, "0");
    EXPECT_EQ(fx.state.fields.SetF[4], "149750");
    EXPECT_EQ(fx.settings.SplitSize2, 700); // the computed two-part size was never stored

    systemClick(fx.state, fx.settings, 2, kPeriod);
    EXPECT_EQ(fx.settings.TvSystem, 2);
    EXPECT_EQ(fx.state.frameRate, 29.97);
    EXPECT_EQ(fx.state.fields.Frames, "179820");
    EXPECT_EQ(fx.state.fields.KeyFr, "599");
    EXPECT_EQ(fx.state.fields.SetF, (Cells{"96600", "179820", "0", "96599", "179400", "179820", "0", "179399"}));

    systemClick(fx.state, fx.settings, 9, kPeriod);
    EXPECT_EQ(fx.settings.TvSystem, 0);
    EXPECT_EQ(fx.state.fields.Frames, "150000");
}

TEST(SplitPoints, OpeningTakesSettingsAndNeedsALengthASystemAndANumberOfParts)
{
    EXPECT_FALSE(splitOpeningThreeParts(0));
    EXPECT_TRUE(splitOpeningThreeParts(1));
    EXPECT_FALSE(splitOpeningThreeParts(2));
    EXPECT_FALSE(splitOpeningThreeParts(-1));

    Settings settings;
    resetSettings(settings);
    settings.TvSystem = 2;
    SplitState state;
    state.frameRate = tvSystemFrameRate(settings.TvSystem);
    loadSplitFields(state, settings, kComma);
    EXPECT_EQ(state.fields.AVIsize, "1300");
    EXPECT_EQ(state.fields.Size1, "700");
    EXPECT_EQ(state.fields.Size2, "700");
    EXPECT_EQ(state.fields.Frames, "179820");
    EXPECT_EQ(state.fields.KeyFs, "10");
    EXPECT_DOUBLE_EQ(settings.MovieLength, 100);

    state.fields.Size2 = "-3";
    state.fields.Size3 = "-0,5";
    emptyNegativeSizes(state, kComma);
    EXPECT_EQ(state.fields.Size2, "");
    EXPECT_EQ(state.fields.Size3, "");
    state.fields.Size2 = "0";
    emptyNegativeSizes(state, kComma);
    EXPECT_EQ(state.fields.Size2, "0");
}

} // namespace
