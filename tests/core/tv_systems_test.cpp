// The video systems' table: each code's frame rate as its decimal number, and PAL for a code no
// option has (a hand-edited settings file).
#include "core/tv_systems.h"

#include <gtest/gtest.h>

namespace {

TEST(TvSystems, EachCodeHasItsDecimalRateAndAnUnknownCodeIsPal)
{
    struct Row {
        const char* name;
        int code;
        int known;
        double frameRate;
    };
    const Row rows[] = {
        {"PAL", 0, 0, 25},
        {"NTSC film", 1, 1, 23.976},
        {"NTSC video", 2, 2, 29.97},
        {"one past the last", 3, 0, 25},
        {"a hand-edited 7", 7, 0, 25},
        {"negative", -1, 0, 25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(knownTvSystem(row.code), row.known);
        EXPECT_EQ(tvSystemFrameRate(row.code), row.frameRate);
    }
}

} // namespace
