// Frame rates snap to the nominal rate they are within 0.01 % of, and read as users write them.
#include "media/media_info.h"

#include <gtest/gtest.h>

namespace {

using media::Rational;

TEST(FrameRate, SnapsToTheNominalRateWithinATenThousandth)
{
    struct Row {
        const char* name;
        Rational measured;
        Rational snapped;
        const char* text;
    };
    const Row rows[] = {
        {"ntsc_film_from_millisecond_base", {2997, 125}, {24000, 1001}, "23.976"},
        {"ntsc_film_exact", {24000, 1001}, {24000, 1001}, "23.976"},
        {"pal_nearly", {249998, 10000}, {25, 1}, "25"},
        {"pal_double_fraction", {50, 2}, {25, 1}, "25"},
        {"ntsc_video", {2997, 100}, {30000, 1001}, "29.97"},
        {"ntsc_field_rate", {5994, 100}, {60000, 1001}, "59.94"},
        {"film", {24, 1}, {24, 1}, "24"},
        {"half_pal", {25, 2}, {25, 2}, "12.5"},
        // 0.02 % off 25: no nominal rate, the measured fraction stays (reduced).
        {"off_by_two_ten_thousandths", {249950, 10000}, {4999, 200}, "24.995"},
        {"odd_rate", {17, 1}, {17, 1}, "17"},
        {"unknown", {0, 1}, {0, 1}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Rational snapped = media::snapFrameRate(row.measured);
        EXPECT_EQ(snapped.num, row.snapped.num);
        EXPECT_EQ(snapped.den, row.snapped.den);
        EXPECT_EQ(media::frameRateText(snapped), row.text);
    }
}

TEST(RunningTime, ReadsAsHoursMinutesSeconds)
{
    struct Row {
        double seconds;
        const char* text;
    };
    const Row rows[] = {{7092.9, "1:58:12"}, {245.5, "4:05"}, {3600, "1:00:00"},
                        {59.999, "0:59"},    {0, "0:00"},     {-3, "0:00"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(media::durationText(row.seconds), row.text);
    }
}

} // namespace
