// The field clean-up steps, the limit rule, the spin steps and the quoted-name helper.
#include "core/cleanup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const NumberFormat kPeriod{".", ","};
const NumberFormat kComma{",", "."};

// Puts the format's decimal separator in place of each '.', so that one table of rows serves both
// formats. Inputs and expected texts both go through it.
std::string localized(std::string text, const NumberFormat& format)
{
    std::string out;
    for (char c : text)
        out += (c == '.') ? format.decimal : std::string(1, c);
    return out;
}

// The steps under test share one signature, so a row can name the function to call next to its
// input and result.
struct StepRow {
    const char* name;
    std::string (*step)(std::string_view, const NumberFormat&);
    const char* in;
    const char* out;
};

TEST(CleanupSteps, RepairSignAndWholeSteps)
{
    // Repair leaves a numeric text alone, even "-3" or "12.", and turns other text into its
    // leading value without the sign, so "-3x" gives 3. The whole steps round downwards: the
    // absolute one takes -2.5 to -3 first and then drops the sign, giving 3 where the other order
    // would give 2. Empty text stays empty, so a field can be cleared.
    const std::vector<StepRow> rows = {
        {"repair keeps a number", repairText, "12.5", "12.5"},
        {"repair takes the leading value", repairText, "12x", "12"},
        {"repair of letters gives 0", repairText, "x", "0"},
        {"repair drops the sign", repairText, "-3x", "3"},
        {"repair leaves a negative number", repairText, "-3", "-3"},
        {"repair leaves the empty text", repairText, "", ""},
        {"repair of 12. being typed keeps it", repairText, "12.", "12."},
        {"repair of 1.5.3", repairText, "1.5.3", "1.5"},
        {"sign fix negates", signFix, "-700", "700"},
        {"sign fix keeps a positive text as typed", signFix, "05.50", "05.50"},
        {"absolute whole", absoluteWholeText, "-2.5", "3"},
        {"absolute whole of a positive", absoluteWholeText, "2.7", "2"},
        {"whole", wholeText, "2.7", "2"},
        {"whole of a negative", wholeText, "-2.5", "-3"},
        {"whole of empty", wholeText, "", ""},
    };
    for (const NumberFormat& format : {kPeriod, kComma}) {
        for (const StepRow& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " with decimal " + format.decimal);
            EXPECT_EQ(row.step(localized(row.in, format), format), localized(row.out, format));
        }
    }
}

TEST(CleanupSteps, LimitsShrinkByTenths)
{
    for (const NumberFormat& format : {kPeriod, kComma}) {
        SCOPED_TRACE(format.decimal);
        // One division by ten is enough: 1234 becomes 123.4, which is below 999. A value equal to
        // the limit, as in the next check, is not over it.
        EXPECT_EQ(limitAlways("1234", 999, format), "123" + format.decimal + "4");
        EXPECT_EQ(limitAlways("999", 999, format), "999");
        EXPECT_EQ(limitAlways(localized("12.5", format), 999, format), localized("12.5", format));
        // A text within the limit comes back as typed, with its leading and trailing zeros.
        EXPECT_EQ(limitWhenOver(localized("05.50", format), 99.999, format), localized("05.50", format));
        EXPECT_EQ(limitWhenOver("123", 99.999, format), localized("12.3", format));
        EXPECT_EQ(limitAlways("", 999, format), "");
    }
    double v = 3000001;
    shrinkToLimit(v, 300000);
    EXPECT_DOUBLE_EQ(v, 30000.01); // 300000.1 is still above the limit
    v = 300000;
    shrinkToLimit(v, 300000);
    EXPECT_EQ(v, 300000);
    // It takes about 307 divisions to get below 99 and their rounding adds up, so the check is on
    // the limit and not on an exact value.
    v = 1e308;
    shrinkToLimit(v, 99);
    EXPECT_LE(v, 99);
    v = 5;
    // Dividing 5 by ten again and again only approaches 0 and can't reach a limit below it, so a
    // negative limit has to end with 0.
    shrinkToLimit(v, -1); // never loops forever
    EXPECT_EQ(v, 0);
}

TEST(SpinSteps, StepByOneWithinTheBound)
{
    struct Row {
        const char* name;
        bool up;
        double value;
        // std::nullopt means no bound at all, which differs from a bound of 0: stepping down from
        // 0 gives -1 without a bound and 0 with it.
        SpinBound bound;
        double result;
    };
    // A step that would cross the bound is not taken, and the value isn't moved onto the bound
    // either: 699.5 stays, as 700.5 is over 700. A value already past the bound is set to it, so
    // 720 becomes 700 and, downwards, -5 becomes 0.
    const std::vector<Row> rows = {
        {"up without a bound", true, 100, std::nullopt, 101},
        {"up at the bound", true, 700, 700, 700},
        {"up less than one below the bound", true, 699.5, 700, 699.5},
        {"up beyond the bound is pulled back", true, 720, 700, 700},
        {"up by one", true, 698.5, 700, 699.5},
        {"down at the bound", false, 1, 1, 1},
        {"down less than one above the bound", false, 1.5, 1, 1.5},
        {"down at zero", false, 0, 0, 0},
        {"down without a bound", false, 0, std::nullopt, -1},
        {"down below the bound is pulled back", false, -5, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.up ? stepUp(row.value, row.bound) : stepDown(row.value, row.bound), row.result);
    }
    // An empty text gives no bound rather than 0, which would otherwise pull any positive value
    // down to 0 on a step up.
    EXPECT_EQ(boundFromText("", kPeriod), std::nullopt);
    EXPECT_EQ(boundFromText("700", kPeriod), 700);
    EXPECT_EQ(boundFromText("7,5", kComma), 7.5);
}

// Later quotes are ignored, and without a second quote the result is empty, the same as for two
// quotes with nothing between them.
TEST(quotedName, TakesTheTextBetweenTheFirstTwoQuotes)
{
    EXPECT_EQ(quotedName("Component 'MSCOMCTL.OCX' or one of its dependencies not registered"), "MSCOMCTL.OCX");
    EXPECT_EQ(quotedName("'a' and 'b'"), "a");
    EXPECT_EQ(quotedName("no quotes"), "");
    EXPECT_EQ(quotedName("one ' quote"), "");
    EXPECT_EQ(quotedName(""), "");
    EXPECT_EQ(quotedName("''"), "");
}

} // namespace
