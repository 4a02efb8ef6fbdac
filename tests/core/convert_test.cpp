// The text and number conversions, with a period and with a comma as the user's decimal separator.
#include "core/convert.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace {

const NumberFormat kPeriod{".", ","};
const NumberFormat kComma{",", "."};

// Writes a test text with the format's separator in place of '.' (and '_' for the group separator).
std::string localized(std::string text, const NumberFormat& format)
{
    std::string out;
    for (char c : text) {
        if (c == '.')
            out += format.decimal;
        else if (c == '_')
            out += format.group;
        else
            out += c;
    }
    return out;
}

struct LeadingRow {
    const char* name;
    const char* text; // '.' stands for the user's decimal separator
    double value;
};

TEST(leadingValue, ReadsTheNumberAtTheStartOfTheText)
{
    const std::vector<LeadingRow> rows = {
        {"plain", "12", 12},
        {"letters after", "12q", 12},
        {"letters only", "q", 0},
        {"empty", "", 0},
        {"lone minus", "-", 0},
        {"lone point", ".", 0},
        {"second point ends it", "1.5.3", 1.5},
        {"blanks skipped", "  1 2.5", 12.5},
        {"negative", "-3x", -3},
        {"exponent E", "1.5E3", 1500},
        {"exponent D", "2D2", 200},
        {"negative exponent", "5e-1", 0.5},
        {"exponent letter without digits", "7E", 7},
        {"no zero before the point", ".5859375", 0.5859375},
        {"overflow held at the largest double", "1E400", DBL_MAX},
        {"negative overflow", "-1E400", -DBL_MAX},
        // An exponent near the 64-bit limit, with the digits before the point added to it, must not
        // overflow the sum that decides between too large and too small.
        {"exponent at the 64-bit limit", "99999e9223372036854775803", DBL_MAX},
        {"exponent at the 64-bit limit, small", "0.00001e-9223372036854775803", 0},
        {"exponent beyond 64 bits", "1e99999999999999999999999", DBL_MAX},
    };
    for (const NumberFormat& format : {kPeriod, kComma}) {
        for (const LeadingRow& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " with decimal " + format.decimal);
            EXPECT_DOUBLE_EQ(leadingValue(localized(row.text, format), format), row.value);
        }
    }
}

TEST(leadingValue, ThePeriodIsAlwaysADecimalPoint)
{
    EXPECT_DOUBLE_EQ(leadingValue("95.5", kComma), 95.5);
    EXPECT_DOUBLE_EQ(leadingValue("95,5", kComma), 95.5);
    // Without the user's format only the period counts, as in the settings file.
    EXPECT_DOUBLE_EQ(leadingValue("95,5"), 95);
}

struct NumericRow {
    const char* name;
    const char* text; // '.' the decimal separator, '_' the group separator
    bool numeric;
    double value; // the field number when numeric
};

TEST(NumericTest, AcceptsWholeNumbersInTheUsersFormat)
{
    const std::vector<NumericRow> rows = {
        {"whole", "128", true, 128},
        {"decimal", "12.5", true, 12.5},
        {"blanks at both ends", "  12.5 ", true, 12.5},
        {"leading point", ".5", true, 0.5},
        {"trailing point", "12.", true, 12},
        {"signed", "-3", true, -3},
        {"plus sign", "+3", true, 3},
        {"grouped", "1_234_567.5", true, 1234567.5},
        {"exponent", "1.5E+3", true, 1500},
        {"exponent D", "1D2", true, 100},
        {"empty", "", false, 0},
        {"blanks only", "   ", false, 0},
        {"letters", "12x", false, 0},
        {"two points", "1.5.3", false, 0},
        {"lone minus", "-", false, 0},
        {"lone point", ".", false, 0},
        {"badly grouped", "12_34", false, 0},
        {"exponent without digits", "1E", false, 0},
        {"blank inside", "1 2", false, 0},
    };
    for (const NumberFormat& format : {kPeriod, kComma}) {
        for (const NumericRow& row : rows) {
            // A period group separator does not group (the period is always a decimal point).
            if (std::string_view(row.text).find('_') != std::string_view::npos && format.group == ".")
                continue;
            SCOPED_TRACE(std::string(row.name) + " with decimal " + format.decimal);
            const std::string text = localized(row.text, format);
            EXPECT_EQ(isNumeric(text, format), row.numeric);
            if (row.numeric) {
                EXPECT_DOUBLE_EQ(fieldNumber(text, format), row.value);
            }
        }
    }
}

TEST(NumericTest, ThePeriodIsADecimalPointInACommaLocaleToo)
{
    // The leading value, the numeric test and the field number agree on every text: "12.5" is 12.5 in
    // a comma locale (not 125), and "1." being typed is a number, left as it is.
    EXPECT_TRUE(isNumeric("12.5", kComma));
    EXPECT_DOUBLE_EQ(fieldNumber("12.5", kComma), 12.5);
    EXPECT_DOUBLE_EQ(leadingValue("12.5", kComma), 12.5);
    EXPECT_TRUE(isNumeric("1.", kComma));
    EXPECT_FALSE(isNumeric("1.5,3", kComma));
    EXPECT_FALSE(isNumeric("1.234.567", kComma));
    // A space group separator (as in some locales) still groups.
    const NumberFormat spaced{",", " "};
    EXPECT_TRUE(isNumeric("1 234,5", spaced));
    EXPECT_DOUBLE_EQ(fieldNumber("1 234,5", spaced), 1234.5);
    // A text that is not numeric reads as its leading value and never fails.
    EXPECT_DOUBLE_EQ(fieldNumber("12x", kComma), 12);
    EXPECT_DOUBLE_EQ(fieldNumber("", kComma), 0);
}

TEST(nearestWhole, TiesGoToTheEvenNumber)
{
    const std::vector<std::pair<double, double>> rows = {{60.5, 60}, {61.5, 62}, {0.5, 0},    {1.5, 2},   {2.5, 2},
                                                         {-0.5, -0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}};
    for (auto [in, out] : rows) {
        SCOPED_TRACE(in);
        EXPECT_EQ(nearestWhole(in), out);
    }
    EXPECT_EQ(toInteger16(99999), 32767);
    EXPECT_EQ(toInteger16(-99999), -32768);
    EXPECT_EQ(toInteger16(2.5), 2);
    EXPECT_EQ(toInteger32(1e12), 2147483647);
}

TEST(floorOf, GoesDownwards)
{
    EXPECT_EQ(floorOf(-0.2), -1);
    EXPECT_EQ(floorOf(2.9), 2);
    EXPECT_EQ(floorOf(-2.5), -3);
}

struct TextRow {
    const char* name;
    double value;
    const char* text; // '.' stands for the user's decimal separator
};

TEST(plainText, ShowsAtMostFifteenSignificantDigits)
{
    const std::vector<TextRow> rows = {
        {"zero", 0, "0"},
        {"negative zero", -0.0, "0"},
        {"half", 0.5, "0.5"},
        {"whole", 1024, "1024"},
        {"1/1024", 1.0 / 1024, "0.0009765625"},
        {"1/1048576 in exponent form", 1.0 / 1048576, "9.5367431640625E-07"},
        {"1/1073741824", 1.0 / 1073741824, "9.31322574615479E-10"},
        {"negative", -2.5, "-2.5"},
        {"fifteen digits", 123456789012345, "123456789012345"},
        {"1E+15 in exponent form", 1e15, "1E+15"},
        {"rounded to fifteen digits", 12345678901234567890.0, "1.23456789012346E+19"},
        {"a third", 1.0 / 3, "0.333333333333333"},
        {"0.0001 stays fixed", 0.0001, "0.0001"},
        {"0.00001 in exponent form", 0.00001, "1E-05"},
        {"rounding up to a whole", 0.99999999999999999, "1"},
        {"0.1 + 0.2", 0.1 + 0.2, "0.3"},
        {"large exponent", 1e300, "1E+300"},
        {"largest double", DBL_MAX, "1.79769313486232E+308"},
    };
    for (const NumberFormat& format : {kPeriod, kComma}) {
        for (const TextRow& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " with decimal " + format.decimal);
            EXPECT_EQ(plainText(row.value, format), localized(row.text, format));
        }
    }
}

TEST(plainText, ReadsBackAsTheNumberItShows)
{
    for (const NumberFormat& format : {kPeriod, kComma}) {
        for (double v : {0.5859375, 841.0, 1.0 / 1048576, 1e15, -12.25, DBL_MAX}) {
            SCOPED_TRACE(v);
            const std::string text = plainText(v, format);
            EXPECT_DOUBLE_EQ(leadingValue(text, format), leadingValue(plainText(v)));
            EXPECT_TRUE(isNumeric(text, format));
        }
    }
    EXPECT_EQ(plainTextDigits(1.778f, 7), "1.778");
    EXPECT_EQ(plainTextDigits(6.0f, 7), "6");
}

struct PatternRow {
    const char* name;
    double value;
    const char* pattern;
    const char* text; // '.' stands for the user's decimal separator
};

TEST(patternText, RoundsHalfAwayFromZeroToThePatternsPlaces)
{
    const std::vector<PatternRow> rows = {
        {"whole", 841.07, "#", "841"},
        {"zero with # is empty", 0, "#", ""},
        {"below a half with # is empty", 0.4, "#", ""},
        {"half rounds up", 0.5, "#", "1"},
        {"2.5 rounds up, not to even", 2.5, "#", "3"},
        {"-2.5 rounds away from zero", -2.5, "#", "-3"},
        {"one decimal", 601.5625, "#.0", "601.6"},
        {"under one has no leading zero", 0.5, "#.0", ".5"},
        {"0.05 with #.0", 0.05, "#.0", ".1"},
        {"zero with #.0", 0, "#.0", ".0"},
        {"carry to a new digit", 9.96, "#.0", "10.0"},
        {"optional decimals dropped", 2, "#0.###", "2."},
        {"three decimals at most", 1.23456, "#0.###", "1.235"},
        {"trailing zeros dropped", 1.5, "#0.###", "1.5"},
        {"compulsory digits", 5.5, "00.00", "05.50"},
        {"remainder near 60", 59.996, "00.00", "60.00"},
        {"zero with 00.00", 0, "00.00", "00.00"},
        {"decimal tie as shown", 0.125, "#.00", ".13"},
        {"large whole", 1e20, "#", "100000000000000000000"},
    };
    for (const NumberFormat& format : {kPeriod, kComma}) {
        for (const PatternRow& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " with decimal " + format.decimal);
            EXPECT_EQ(patternText(row.value, row.pattern, format), localized(row.text, format));
        }
    }
}

} // namespace
