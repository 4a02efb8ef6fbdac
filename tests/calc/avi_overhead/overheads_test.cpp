#include "calc/avi_overhead/overheads.h"

#include "core/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const NumberFormat kPeriod{".", ","};
const NumberFormat kComma{",", "."};

TEST(Overheads, FrameOverheadFollowsEachSystemsFrameRate)
{
    EXPECT_DOUBLE_EQ(videoFrameOverhead(0), 0.5859375);
    EXPECT_DOUBLE_EQ(videoFrameOverhead(1), 0.5619375);
    EXPECT_DOUBLE_EQ(videoFrameOverhead(2), 0.702421875);
    EXPECT_DOUBLE_EQ(videoFrameOverhead(9), 0.5859375);
}

struct OverheadRow {
    const char* name;
    OverheadControls controls;
    short tvSystem;
    bool testBox;
    double video;
    double interleave;
    short mode; // InterlMode afterwards (starts at 2)
    short tvSystemAfter;
};

TEST(Overheads, ComputeOverheadsFromTheControls)
{
    const std::vector<OverheadRow> rows = {
        {"defaults: PAL, one frame", {true, true, 2, 400, 1, 1, 1}, 0, true, 0.5859375, 0.5859375, 2, 0},
        {"400 ms", {true, true, 1, 400, 1, 1, 1}, 2, true, 0.702421875, 0.05859375, 1, 2},
        {"40 ms equals one PAL frame", {false, true, 1, 40, 1, 1, 1}, 0, true, 0, 0.5859375, 1, 0},
        {"two PAL frames", {true, true, 2, 400, 2, 1, 1}, 0, true, 0.5859375, 0.29296875, 2, 0},
        {"one NTSC film frame", {true, true, 3, 400, 1, 1, 1}, 1, true, 0.5619375, 0.5619375, 3, 1},
        {"rate read before the option switches the system",
         {true, true, 4, 400, 1, 1, 1},
         0,
         true,
         0.5859375,
         0.702421875,
         4,
         2},
        {"both boxes cleared", {false, false, 3, 400, 1, 1, 1}, 0, true, 0, 0, 2, 0},
        {"option click skips the interleave box", {false, false, 3, 400, 1, 1, 1}, 0, false, 0, 0.5619375, 3, 1},
        {"no option chosen", {true, true, 0, 400, 1, 1, 1}, 0, true, 0.5859375, 0, 2, 0},
        {"hand-edited system", {true, false, 2, 400, 1, 1, 1}, 9, true, 0.5859375, 0, 2, 9},
    };
    for (const OverheadRow& row : rows) {
        SCOPED_TRACE(row.name);
        Settings s;
        resetSettings(s);
        s.TvSystem = row.tvSystem;
        computeOverheads(s, row.controls, row.testBox);
        EXPECT_DOUBLE_EQ(s.VideoOverhead, row.video);
        EXPECT_DOUBLE_EQ(s.InterleaveOverhead, row.interleave);
        EXPECT_EQ(s.InterlMode, row.mode);
        EXPECT_EQ(s.TvSystem, row.tvSystemAfter);
    }
}

struct CleanRow {
    const char* text;
    const char* time;
    const char* frames;
};

TEST(Overheads, OkCleanUpHoldsPeriodsToTheirBoundsAsWholeNumbers)
{
    const std::vector<CleanRow> rows = {
        {"10", "40", "10"},           {"400", "400", "400"},     {"", "40", "1"},
        {"abc", "40", "1"},           {"2.7", "40", "2"},        {"0", "40", "1"},
        {"0.29", "40", "1"},          {"123.9", "123", "123"},   {"500000", "400000", "10000"},
        {"20000", "20000", "10000"},  {"-3", "40", "1"},         {"3x", "40", "3"},
        {"1E400", "400000", "10000"}, {"1,000", "1000", "1000"},
    };
    for (const CleanRow& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(cleanInterlTime(row.text, kPeriod), row.time);
        EXPECT_EQ(cleanInterlFrames(row.text, kPeriod), row.frames);
    }
    EXPECT_EQ(cleanInterlTime("123,9", kComma), "123");
    EXPECT_EQ(cleanInterlFrames("2,7", kComma), "2");
}

TEST(Overheads, OpeningOptionFollowsTheVideoSystem)
{
    EXPECT_EQ(openingInterlMode(2, 0), 2);
    EXPECT_EQ(openingInterlMode(2, 2), 4);
    EXPECT_EQ(openingInterlMode(4, 1), 3);
    EXPECT_EQ(openingInterlMode(1, 2), 1);
    EXPECT_EQ(openingInterlMode(0, 0), 1);
    EXPECT_EQ(openingInterlMode(7, 1), 3);
    EXPECT_EQ(openingInterlMode(3, 9), 2);
    EXPECT_EQ(tvSystemOfMode(4), 2);
}

TEST(Overheads, IndicatorShowsOffOnlyWithoutAnyOverhead)
{
    EXPECT_EQ(indicatorText(0, 0), "OFF");
    EXPECT_EQ(indicatorText(0.5859375, 0), "ON");
    EXPECT_EQ(indicatorText(0, 0.05859375), "ON");
    EXPECT_EQ(indicatorText(-1, 0.5), "OFF");
}

} // namespace
