#include "calc/resolution/resolution.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace resolution;

namespace {

const NumberFormat kPeriod{".", ","};
const NumberFormat kComma{",", "."};

float standardAspect(int index)
{
    return kStandardAspects[static_cast<std::size_t>(index)].value;
}

TEST(ResolutionSnap, ValuesOffTheIncrementMoveToTheNearestMultipleWithTiesToEven)
{
    const struct {
        const char* name;
        int value;
        int increment;
        PixelRange range;
        int expected;
    } rows[] = {
        {"720 on 32 is 22.5 steps and goes down to 704", 720, 32, kWidthRange, 704},
        {"336 on 32 is 10.5 steps and goes down to 320", 336, 32, kHeightRange, 320},
        {"592 on 32 is 18.5 steps and goes down to 576", 592, 32, kWidthRange, 576},
        {"a user move ending at 321 on 16 lands on 320", 321, 16, kWidthRange, 320},
        {"344 on 16 is 21.5 steps and goes up to 352", 344, 16, kWidthRange, 352},
        {"a multiple stays", 592, 16, kWidthRange, 592},
        {"just below a multiple goes up", 335, 8, kHeightRange, 336},
        {"the smallest step", 331, 2, kWidthRange, 332},
        {"held inside the range", 150, 32, kHeightRange, 160},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(snapToIncrement(row.value, row.increment, row.range), row.expected);
    }
}

TEST(ResolutionSnap, ValuesOutsideASliderRangeLandAtTheNearestEnd)
{
    EXPECT_EQ(holdInRange(1000, kWidthRange), 720);
    EXPECT_EQ(holdInRange(0, kWidthRange), 320);
    EXPECT_EQ(holdInRange(-5, kHeightRange), 160);
    EXPECT_EQ(holdInRange(1e300, kHeightRange), 576);
    EXPECT_EQ(holdInRange(400, kHeightRange), 400);
}

TEST(ResolutionFollow, HeightFollowsTheWidthOnTheIncrement)
{
    const struct {
        const char* name;
        int width;
        float target;
        int increment;
        int expected;
    } rows[] = {
        {"defaults: 592 at 16:9 is 20.81 steps", 592, standardAspect(3), 16, 336},
        {"720 at 16:9", 720, standardAspect(3), 16, 400},
        {"704 at 16:9 on 32", 704, standardAspect(3), 32, 384},
        {"576 at 16:9 on 32", 576, standardAspect(3), 32, 320},
        {"640 at 4:3", 640, standardAspect(1), 16, 480},
        {"2.35 at 592", 592, standardAspect(5), 16, 256},
        {"1:1 at 592 would be 592 and stays at the maximum", 592, standardAspect(0), 16, 576},
        {"2.35 at 320 would be 144 and stays at the minimum", 320, standardAspect(5), 16, 160},
        {"99.999 at 320 rounds to 0 steps and stays at the minimum", 320, 99.999f, 16, 160},
        {"1:1 at 328 is 20.5 steps and goes down to 320", 328, standardAspect(0), 16, 320},
        {"1:1 at 344 is 21.5 steps and goes up to 352", 344, standardAspect(0), 16, 352},
        {"a tiny ratio stays at the maximum", 720, 0.001f, 2, 576},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(heightFromWidth(row.width, row.target, row.increment), std::optional<int>(row.expected));
    }
}

TEST(ResolutionFollow, WidthFollowsTheHeightOnTheIncrement)
{
    const struct {
        const char* name;
        int height;
        float target;
        int increment;
        int expected;
    } rows[] = {
        {"336 at 16:9 is 37.3 steps", 336, standardAspect(3), 16, 592},
        {"400 at 16:9 is 44.45 steps: the pair does not return to 720", 400, standardAspect(3), 16, 704},
        {"480 at 4:3", 480, standardAspect(1), 16, 640},
        {"2.35 in single precision times 160 is just below 23.5 steps", 160, standardAspect(5), 16, 368},
        {"576 at 2.35 would be 1360 and stays at the maximum", 576, standardAspect(5), 16, 720},
        {"1:1 at 160 would be 160 and stays at the minimum", 160, standardAspect(0), 16, 320},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(widthFromHeight(row.height, row.target, row.increment), std::optional<int>(row.expected));
    }
}

TEST(ResolutionFollow, WithoutARatioNeitherSliderFollows)
{
    EXPECT_EQ(heightFromWidth(592, 0.0f, 16), std::nullopt);
    EXPECT_EQ(widthFromHeight(336, 0.0f, 16), std::nullopt);
}

TEST(ResolutionStats, FiguresOfTheChosenSize)
{
    const struct {
        const char* name;
        int width;
        int height;
        float target;
        const NumberFormat& format;
        ResolutionStats expected;
    } rows[] = {
        // The error comes from the displayed 1.762; from the unrounded 1.76190 it would be -0.91.
        {"the worked example on defaults", 592, 336, standardAspect(3), kPeriod, {"198912", "777", "1.762", "-0.9%"}},
        {"the worked example with a decimal comma",
         592,
         336,
         standardAspect(3),
         kComma,
         {"198912", "777", "1,762", "-0,9%"}},
        {"720 x 400 at 16:9", 720, 400, standardAspect(3), kPeriod, {"288000", "1125", "1.8", "1.24%"}},
        {"704 x 384 at 16:9", 704, 384, standardAspect(3), kPeriod, {"270336", "1056", "1.833", "3.09%"}},
        {"1:1 at 592 x 576", 592, 576, standardAspect(0), kPeriod, {"340992", "1332", "1.028", "2.8%"}},
        {"an exact ratio has no error", 320, 320, standardAspect(0), kPeriod, {"102400", "400", "1", "0%"}},
        {"4:3 against its single-precision value",
         640,
         480,
         standardAspect(1),
         kPeriod,
         {"307200", "1200", "1.333", "0.23%"}},
        {"macroblocks round up in each dimension", 330, 170, 0.0f, kPeriod, {"56100", "231", "1.941", "N/A"}},
        {"no ratio: the ratio still shows, the error does not",
         600,
         350,
         0.0f,
         kPeriod,
         {"210000", "836", "1.714", "N/A"}},
        {"the largest frame", 720, 576, 0.0f, kPeriod, {"414720", "1620", "1.25", "N/A"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ResolutionStats stats = updateStats(row.width, row.height, row.target, row.format);
        EXPECT_EQ(stats.pixels, row.expected.pixels);
        EXPECT_EQ(stats.macroblocks, row.expected.macroblocks);
        EXPECT_EQ(stats.ratio, row.expected.ratio);
        EXPECT_EQ(stats.error, row.expected.error);
    }
}

TEST(ResolutionCustomAspect, TheCustomRatioTextIsRepaired)
{
    const struct {
        const char* name;
        const char* text;
        const NumberFormat& format;
        const char* expected;
    } rows[] = {
        {"150 becomes the largest ratio", "150", kPeriod, "99.999"},
        {"exactly 100 becomes the largest ratio", "100", kPeriod, "99.999"},
        {"the largest ratio stays", "99.999", kPeriod, "99.999"},
        {"an emptied field shows 0", "", kPeriod, "0"},
        {"a text without a number shows 0", "abc", kPeriod, "0"},
        {"a lone minus shows 0", "-", kPeriod, "0"},
        {"a negative ratio loses its sign", "-2.35", kPeriod, "2.35"},
        {"a large negative ratio ends at the largest", "-150", kPeriod, "99.999"},
        {"trailing junk is dropped", "2.3x", kPeriod, "2.3"},
        {"an exponent is a number", "1e3", kPeriod, "99.999"},
        {"a ratio being typed keeps its point", "2.", kPeriod, "2."},
        {"a good ratio is untouched", "2.35", kPeriod, "2.35"},
        {"a decimal comma is untouched", "2,35", kComma, "2,35"},
        {"a negative with a decimal comma", "-1,5", kComma, "1,5"},
        {"the largest ratio in the comma format", "150", kComma, "99,999"},
        {"a period is a decimal point in the comma format too", "99.999", kComma, "99.999"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cleanCustomAspect(row.text, row.format), row.expected);
    }
}

TEST(ResolutionCustomAspect, TheRatioIsHeldInSinglePrecision)
{
    EXPECT_EQ(customAspectValue("2.35", kPeriod), 2.35f);
    EXPECT_EQ(customAspectValue("2,35", kComma), 2.35f);
    EXPECT_EQ(customAspectValue("0", kPeriod), 0.0f);
    EXPECT_EQ(aspectText(1.778f, kPeriod), "1.778");
    EXPECT_EQ(aspectText(2.35f, kPeriod), "2.35");
    EXPECT_EQ(aspectText(99.999f, kPeriod), "99.999");
    EXPECT_EQ(aspectText(1.778f, kComma), "1,778");
}

TEST(ResolutionAspectChoice, StandardRatiosAndFallbacksForAHandEditedFile)
{
    EXPECT_EQ(standardAspectValue(3, 0.0f), 1.778f);
    EXPECT_EQ(standardAspectValue(0, 0.0f), 1.0f);
    EXPECT_EQ(standardAspectValue(6, 1.5f), 1.5f);
    EXPECT_EQ(standardAspectValue(-1, 1.5f), 1.5f);

    const struct {
        const char* name;
        short value;
        short mode;
        short index;
    } rows[] = {
        {"in range", 2, 2, 2},
        {"zero", 0, 0, 0},
        {"negative", -1, kDefaultAspectMode, kDefaultStdAspect},
        {"just past the end", 3, kDefaultAspectMode, 3},
        {"past the list", 6, kDefaultAspectMode, kDefaultStdAspect},
        {"last list item", 5, kDefaultAspectMode, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(validAspectMode(row.value), row.mode);
        EXPECT_EQ(validStdAspect(row.value), row.index);
    }
}

} // namespace
