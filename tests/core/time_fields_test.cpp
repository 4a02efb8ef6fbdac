#include "core/time_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const NumberFormat kPeriod{".", ","};
const NumberFormat kComma{",", "."};

using Step = std::string (*)(std::string_view, const NumberFormat&);

struct StepRow {
    const char* name;
    Step step;
    const char* text;
    const char* expected;
};

TEST(TimeFields, EventStepsTidyOneField)
{
    const std::vector<StepRow> rows = {
        {"hours 1234 shrink to 123", hoursKeyUpText, "1234", "123"},
        {"hours 999 stay", hoursKeyUpText, "999", "999"},
        {"negative hours", hoursKeyUpText, "-5", "5"},
        {"hours with letters", hoursKeyUpText, "12h", "12"},
        {"hours on key press", hoursKeyPressText, "1000", "100"},
        {"minutes on key press made whole", minutesKeyPressText, "-2.5", "3"},
        {"minutes over 99 on key press", minutesKeyPressText, "150", "15"},
        {"seconds over the limit", secondsKeyPressText, "120", "12"},
        {"seconds at the limit", secondsKeyPressText, "99.999", "99.999"},
        {"seconds being typed", secondsKeyPressText, "12.", "12."},
        {"seconds with letters", secondsKeyPressText, "7s", "7"},
        {"negative seconds on key release", secondsKeyUpText, "-7.5", "7.5"},
        {"seconds over the limit on key release", secondsKeyUpText, "120", "12"},
        {"seconds on mouse release", secondsMouseUpText, "150", "15"},
        {"seconds form", secondsText, "5.5", "05.50"},
        {"seconds form of 13", secondsText, "13", "13.00"},
        {"seconds form of 0", secondsText, "0", "00.00"},
    };
    for (const StepRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.step(row.text, kPeriod), row.expected);
    }
    EXPECT_EQ(secondsText("30,5", kComma), "30,50");
}

struct LengthRow {
    const char* name;
    TimeFields in;
    TimeFields out;
    double movieLength;
};

TEST(TimeFields, LengthFromTimeTidiesTheFieldsAndKeepsTheExactLength)
{
    const std::vector<LengthRow> rows = {
        {"defaults", {"1", "40", "00.00", "7"}, {"1", "40", "0", "100"}, 100},
        {"13 seconds", {"1", "40", "13", ""}, {"1", "40", "13", "100.217"}, 100 + 13.0 / 60},
        {"half seconds", {"1", "40", "30.5", ""}, {"1", "40", "30.5", "100.508"}, 100 + 30.5 / 60},
        {"seconds being typed keep their point", {"1", "40", "12.", ""}, {"1", "40", "12.", "100.2"}, 100.2},
        {"minutes above 59 counted", {"1", "75", "0", ""}, {"1", "75", "0", "135"}, 135},
        {"seconds above 60 counted", {"1", "40", "75", ""}, {"1", "40", "75", "101.25"}, 101.25},
        {"seconds above the limit shrink", {"1", "40", "120", ""}, {"1", "40", "12", "100.2"}, 100.2},
        {"hours above the limit shrink", {"1234", "0", "0", ""}, {"123.4", "0", "0", "7404"}, 7404},
        {"negative and broken fields", {"-2", "5.7", "x", ""}, {"2", "5", "0", "125"}, 125},
        {"empty fields count 0", {"", "30", "", ""}, {"", "30", "", "30"}, 30},
        {"all zero becomes one minute", {"0", "0", "0", ""}, {"0", "1", "0", "1"}, 1},
    };
    for (const LengthRow& row : rows) {
        SCOPED_TRACE(row.name);
        TimeFields f = row.in;
        double length = -1;
        lengthFromTime(f, length, kPeriod);
        EXPECT_EQ(f.Time1, row.out.Time1);
        EXPECT_EQ(f.Time2, row.out.Time2);
        EXPECT_EQ(f.Time3, row.out.Time3);
        EXPECT_EQ(f.MLength, row.out.MLength);
        EXPECT_DOUBLE_EQ(length, row.movieLength);
    }
    TimeFields comma{"1", "40", "30,5", ""};
    double length = 0;
    lengthFromTime(comma, length, kComma);
    EXPECT_EQ(comma.MLength, "100,508");
    EXPECT_DOUBLE_EQ(length, 100 + 30.5 / 60);
}

struct FromLengthRow {
    const char* name;
    TimeFields in;
    double movieLength;
    bool typing;
    TimeFields out;
};

TEST(TimeFields, TimeFromLengthRewritesTheTimeFields)
{
    const double thirteen = 100 + 13.0 / 60;
    const std::vector<FromLengthRow> rows = {
        {"defaults", {"", "", "00.00", "100"}, 100, false, {"1", "40", "00.00", "100"}},
        {"carried minutes", {"1", "75", "0", "135"}, 135, false, {"2", "15", "00.00", "135"}},
        {"typed seconds survive", {"1", "40", "13", "100.217"}, thirteen, false, {"1", "40", "13.00", "100.217"}},
        {"typed half seconds survive",
         {"1", "40", "30.5", "100.508"},
         100 + 30.5 / 60,
         false,
         {"1", "40", "30.50", "100.508"}},
        {"59 seconds survive", {"1", "40", "59", "100.983"}, 100 + 59.0 / 60, false, {"1", "40", "59.00", "100.983"}},
        {"typed minutes are read as shown", {"1", "40", "13", "100.217"}, 100, false, {"1", "40", "13.02", "100.217"}},
        {"seconds above 60 while typed", {"1", "40", "75", "101.25"}, 101.25, true, {"1", "41", "15", "101.25"}},
        {"seconds of exactly 60 while typed", {"1", "40", "60", "101"}, 101, true, {"1", "41", "0", "101"}},
        {"seconds being typed stay", {"1", "40", "12.", "100.2"}, 100.2, true, {"1", "40", "12.", "100.2"}},
        {"broken seconds repaired", {"1", "40", "x", "100"}, 100, true, {"1", "40", "0", "100"}},
        {"empty seconds filled", {"1", "40", "", "100"}, 100, false, {"1", "40", "00.00", "100"}},
        {"zero length becomes one minute", {"1", "40", "00.00", "0"}, 100, false, {"0", "1", "00.00", "1"}},
    };
    for (const FromLengthRow& row : rows) {
        SCOPED_TRACE(row.name);
        TimeFields f = row.in;
        timeFromLength(f, row.movieLength, row.typing, kPeriod);
        EXPECT_EQ(f.Time1, row.out.Time1);
        EXPECT_EQ(f.Time2, row.out.Time2);
        EXPECT_EQ(f.Time3, row.out.Time3);
        EXPECT_EQ(f.MLength, row.out.MLength);
    }
}

struct CompleteRow {
    const char* name;
    int exempt;
    TimeFields in;
    TimeFields out;
};

TEST(TimeFields, CompleteTimeFieldsFillsAndCarriesAboveSixty)
{
    const std::vector<CompleteRow> rows = {
        {"empty fields filled", kExemptNone, {"", "", "", ""}, {"0", "0", "0", ""}},
        {"hours exempt", kExemptHours, {"", "", "", ""}, {"", "0", "0", ""}},
        {"minutes exempt", kExemptMinutes, {"", "", "", ""}, {"0", "", "0", ""}},
        {"seconds exempt", kExemptSeconds, {"", "", "", ""}, {"0", "0", "", ""}},
        {"made whole", kExemptNone, {"2.7", "5.9", "05.50", ""}, {"2", "5", "5.5", ""}},
        {"minutes carried", kExemptNone, {"1", "75", "0", ""}, {"2", "15", "0", ""}},
        {"seconds carried, fraction lost", kExemptNone, {"1", "40", "75.5", ""}, {"1", "41", "16", ""}},
        {"exactly 60 is kept", kExemptNone, {"1", "60", "60", ""}, {"1", "60", "60", ""}},
        {"seconds carry into minutes and hours", kExemptNone, {"1", "60", "61", ""}, {"2", "1", "1", ""}},
        {"seconds not carried when exempt", kExemptSeconds, {"1", "40", "75", ""}, {"1", "40", "75", ""}},
        {"minutes not carried when exempt", kExemptMinutes, {"1", "75", "0", ""}, {"1", "75", "0", ""}},
        {"seconds being typed keep their point", kExemptNone, {"1", "40", "12.", ""}, {"1", "40", "12.", ""}},
    };
    for (const CompleteRow& row : rows) {
        SCOPED_TRACE(row.name);
        TimeFields f = row.in;
        completeTimeFields(f, row.exempt, kPeriod);
        EXPECT_EQ(f.Time1, row.out.Time1);
        EXPECT_EQ(f.Time2, row.out.Time2);
        EXPECT_EQ(f.Time3, row.out.Time3);
        EXPECT_EQ(f.MLength, row.out.MLength);
    }
    TimeFields comma{"1", "40", "12,", ""};
    completeTimeFields(comma, kExemptNone, kComma);
    EXPECT_EQ(comma.Time3, "12,");
}

} // namespace
