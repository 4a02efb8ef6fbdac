#include "calc/quick/size_units.h"

#include "quick_printers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quick;

namespace {

const NumberFormat kPeriod{".", ","};
const NumberFormat kComma{",", "."};

struct ConvertRow {
    const char* name;
    QuickSizeFields before;
    SizeUnit driver;
    NumberFormat format;
    QuickSizeFields after;
    double quickSize;
};

TEST(SizeUnits, EachFieldDrivesTheOtherThreeThroughTheirPlainTexts)
{
    const QuickSizeFields opened{"1073741824", "1048576", "1024", "1"};
    const std::vector<ConvertRow> rows = {
        // The small results are not tidied: none is whole or above 9999999999.
        {"one byte",
         {"1", "1048576", "1024", "1"},
         SizeUnit::B,
         kPeriod,
         {"1", "0.0009765625", "9.5367431640625E-07", "9.31322574615479E-10"},
         0.00000095367431640625},
        {"one kilobyte",
         {"1073741824", "1", "1024", "1"},
         SizeUnit::KB,
         kPeriod,
         {"1024", "1", "0.0009765625", "9.5367431640625E-07"},
         0.0009765625},
        {"one megabyte",
         {"1073741824", "1048576", "1", "1"},
         SizeUnit::MB,
         kPeriod,
         {"1048576", "1024", "1", "0.0009765625"},
         1},
        // 1073741824000 is over 9999999999: shown with one decimal place, then as its whole number.
        {"a thousand gigabytes",
         {"1073741824", "1048576", "1024", "1000"},
         SizeUnit::GB,
         kPeriod,
         {"1073741824000", "1048576000", "1024000", "1000"},
         1024000},
        {"zero bytes leave the other units empty",
         {"0", "1048576", "1024", "1"},
         SizeUnit::B,
         kPeriod,
         {"0", "", "", ""},
         0},
        {"an emptied MB shows 0 itself, and B keeps its 0 after tidying",
         {"1073741824", "1048576", "", "1"},
         SizeUnit::MB,
         kPeriod,
         {"0", "", "0", ""},
         0},
        {"an emptied B stays empty and nothing is tidied",
         {"", "1048576", "1024", "1"},
         SizeUnit::B,
         kPeriod,
         {"", "0", "0", "0"},
         0},
        {"text that is not a number is repaired to its leading number",
         {"2048x", "1", "1", "1"},
         SizeUnit::B,
         kPeriod,
         {"2048", "2", "0.001953125", "1.9073486328125E-06"},
         0.001953125},
        // 21 digits: over the limit, so divided by 10 and shown in exponent form.
        {"a 21-digit byte count",
         {"123456789012345678901", "1", "1", "1"},
         SizeUnit::B,
         kPeriod,
         {"1.23456789012346E+19", "12056327051986900", "11773756886706", "11497809459.7"},
         11773756886706},
        {"a 21-digit byte count with a decimal comma",
         {"123456789012345678901", "1", "1", "1"},
         SizeUnit::B,
         kComma,
         {"1,23456789012346E+19", "12056327051986900", "11773756886706", "11497809459,7"},
         11773756886706},
        {"gigabytes with a decimal comma",
         {"1", "1", "1", "1,5"},
         SizeUnit::GB,
         kComma,
         {"1610612736", "1572864", "1536", "1,5"},
         1536},
        {"one gigabyte", opened, SizeUnit::GB, kPeriod, opened, 1024},
    };
    for (const ConvertRow& row : rows) {
        SCOPED_TRACE(row.name);
        QuickSizeFields fields = row.before;
        const double quickSize = convertFrom(fields, row.driver, row.format);
        EXPECT_EQ(fields, row.after);
        EXPECT_DOUBLE_EQ(quickSize, row.quickSize);
    }
}

TEST(SizeUnits, NegativeOrNonNumericDriverIsRepairedToItsAbsoluteValue)
{
    QuickSizeFields fields{"1", "1", "1", "-2x"};
    EXPECT_DOUBLE_EQ(convertFromGB(fields, kPeriod), 2048);
    EXPECT_EQ(fields, (QuickSizeFields{"2147483648", "2097152", "2048", "2"}));
}

TEST(SizeUnits, NamedConversionsDriveTheirOwnField)
{
    QuickSizeFields b{"2048", "", "", ""};
    convertFromB(b, kPeriod);
    EXPECT_EQ(b.KB, "2");
    QuickSizeFields kb{"", "2048", "", ""};
    convertFromKB(kb, kPeriod);
    EXPECT_EQ(kb.MB, "2");
    QuickSizeFields mb{"", "", "2048", ""};
    convertFromMB(mb, kPeriod);
    EXPECT_EQ(mb.GB, "2");
    QuickSizeFields gb{"", "", "", "2"};
    convertFromGB(gb, kPeriod);
    EXPECT_EQ(gb.MB, "2048");
}

TEST(SizeUnits, EveryLimitStandsForTenToTheTwentyBytes)
{
    struct Row {
        const char* name;
        SizeUnit driver;
        const char* typed;
        const char* shrunk;
    };
    const std::vector<Row> rows = {
        {"bytes at the limit stay", SizeUnit::B, "100000000000000000000", "100000000000000000000"},
        {"kilobytes one digit too long", SizeUnit::KB, "976562500000000001", "9.765625E+16"},
        {"megabytes ten times the limit shrink to it", SizeUnit::MB, "953674316406250", "95367431640625"},
        // 95367431640625.1 is still over the limit, so a second digit goes.
        {"megabytes just over ten times the limit", SizeUnit::MB, "953674316406251", "9536743164062.51"},
        {"gigabytes at the whole limit stay", SizeUnit::GB, "93132257462", "93132257462"},
        {"gigabytes just over", SizeUnit::GB, "93132257463", "9313225746.3"},
        {"a pasted 1E400 is held at the largest double and shrunk", SizeUnit::B, "1E400", "1.79769313486232E+19"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QuickSizeFields fields{"1", "1", "1", "1"};
        std::string* driver = row.driver == SizeUnit::B    ? &fields.B
                              : row.driver == SizeUnit::KB ? &fields.KB
                              : row.driver == SizeUnit::MB ? &fields.MB
                                                           : &fields.GB;
        *driver = row.typed;
        convertFrom(fields, row.driver, kPeriod);
        EXPECT_EQ(*driver, row.shrunk);
        EXPECT_LE(fieldNumber(fields.B, kPeriod), sizeLimit(SizeUnit::B) * 1.0000001);
    }
}

TEST(SizeUnits, TidyingLeavesTheDriverAndEmptyFieldsAlone)
{
    QuickSizeFields fields{"", "12345678901.25", "3", "0"};
    tidySizes(fields, SizeUnit::MB, kPeriod);
    // KB: one decimal place, not whole; MB is the driver; GB 0 shows empty; B empty stays empty.
    EXPECT_EQ(fields, (QuickSizeFields{"", "12345678901.3", "3", ""}));

    QuickSizeFields whole{"12.", "4096", "2.", "2"};
    tidySizes(whole, SizeUnit::GB, kPeriod);
    EXPECT_EQ(whole, (QuickSizeFields{"12", "4096", "2", "2"}));
}

TEST(SizeUnits, OpeningFillsTheFieldsFromQuickSizeWithoutTidying)
{
    EXPECT_EQ(sizesFromQuickSize(1024, kPeriod), (QuickSizeFields{"1073741824", "1048576", "1024", "1"}));
    EXPECT_EQ(sizesFromQuickSize(0, kPeriod), (QuickSizeFields{"0", "0", "0", "0"}));
    EXPECT_EQ(sizesFromQuickSize(700.5, kComma), (QuickSizeFields{"734527488", "717312", "700,5", "0,68408203125"}));
}

TEST(SizeUnits, AnyEmptySizeMakesAllFourZero)
{
    QuickSizeFields one{"", "2", "3", "4"};
    fillEmptySizes(one);
    EXPECT_EQ(one, (QuickSizeFields{"0", "0", "0", "0"}));
    QuickSizeFields full{"1", "2", "3", "4"};
    fillEmptySizes(full);
    EXPECT_EQ(full, (QuickSizeFields{"1", "2", "3", "4"}));
}

} // namespace
