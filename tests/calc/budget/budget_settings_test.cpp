// The size budget's own settings file: its exact text, the round trip, the defaults for a file of
// another length, defaults for lines that cannot be read, values held inside their ranges, and the
// atomic write beside Quorvel.ini.
#include "calc/budget/budget_settings.h"

#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace budget;
namespace fs = std::filesystem;

namespace {

std::string joined(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const auto& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// The default file, line by line.
std::vector<std::string> defaultLines()
{
    std::vector<std::string> lines{"25", "DVD-5 DVD+R", "0", "1", "2", "0", "#TRUE#", "250", "0", "1"};
    lines.insert(lines.end(), {"0", "128", ""});
    for (int i = 1; i < kMaxAudioTracks; ++i)
        lines.insert(lines.end(), {"0", "", ""});
    return lines;
}

TEST(BudgetSettingsFile, DefaultsAreThirtyFourLines)
{
    EXPECT_EQ(budgetSettingsText(BudgetSettings{}), joined(defaultLines()));
    EXPECT_EQ(defaultLines().size(), static_cast<std::size_t>(kBudgetLineCount));
}

BudgetSettings everythingChanged()
{
    BudgetSettings s;
    s.FrameRate = 23.976;
    s.Target = "4.7";
    s.TargetUnit = 3;
    s.Parts = 2;
    s.Margin = 0.5;
    s.Container = 5;
    s.BFrames = false;
    s.KeyInt = 240;
    s.Extras = 12.25;
    s.Codec = 3;
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        s.ACodec[i] = static_cast<short>(i);
        s.ARate[i] = 96.5 + i;
        if (i % 2)
            s.ASize[i] = 1000.125 * i;
    }
    return s;
}

TEST(BudgetSettingsFile, EveryValueComesBack)
{
    const BudgetSettings s = everythingChanged();
    const BudgetLoad load = parseBudgetSettings(budgetSettingsText(s));
    EXPECT_EQ(load.problem, std::nullopt);
    EXPECT_EQ(load.settings, s);
    // Periods, whatever the locale, and presets by name.
    const std::string text = budgetSettingsText(s);
    EXPECT_EQ(text.rfind("23.976\r\n4.7\r\n3\r\n2\r\n0.5\r\n5\r\n#FALSE#\r\n", 0), 0u);
    BudgetSettings preset = s;
    preset.Target = "BD-25";
    EXPECT_EQ(parseBudgetSettings(budgetSettingsText(preset)).settings.Target, "BD-25");
}

TEST(BudgetSettingsFile, AnotherLengthGivesTheDefaultsWithoutAWord)
{
    const std::string good = budgetSettingsText(everythingChanged());
    struct Row {
        const char* name;
        std::string bytes;
    };
    const std::vector<Row> rows{
        {"empty", ""},
        {"one line short", good.substr(0, good.rfind("\r\n", good.size() - 3) + 2)},
        {"an empty line added", good + "\r\n"},
        {"the 42-line settings file", joined(std::vector<std::string>(42, "1"))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BudgetLoad load = parseBudgetSettings(row.bytes);
        EXPECT_EQ(load.settings, BudgetSettings{});
        EXPECT_EQ(load.problem, std::nullopt);
    }
    // An unterminated last line still counts.
    const BudgetLoad unterminated = parseBudgetSettings(good.substr(0, good.size() - 2));
    EXPECT_EQ(unterminated.settings, everythingChanged());
}

TEST(BudgetSettingsFile, AnUnreadableLineTakesItsDefaultAndIsReported)
{
    struct Row {
        const char* name;
        int line; // 1-based
        const char* text;
    };
    const std::vector<Row> rows{
        {"frame rate in words", 1, "twenty-five"}, {"a target that is neither preset nor number", 2, "DVD-5"},
        {"a unit with a suffix", 3, "1 MiB"},      {"a boolean in lower case", 7, "#true#"},
        {"a codec index that is empty", 10, ""},   {"a track rate in words", 12, "128k"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> lines = defaultLines();
        lines[1] = "CD 700 MB"; // a value that is not the default, to see that good lines are kept
        lines[row.line - 1] = row.text;
        const BudgetLoad load = parseBudgetSettings(joined(lines));
        ASSERT_TRUE(load.problem.has_value());
        EXPECT_EQ(*load.problem, "line " + std::to_string(row.line) + " (\"" + row.text + "\") cannot be read");
        BudgetSettings expected;
        if (row.line != 2)
            expected.Target = "CD 700 MB";
        EXPECT_EQ(load.settings, expected);
    }
}

TEST(BudgetSettingsFile, ValuesAreHeldInsideTheirRanges)
{
    std::vector<std::string> lines = defaultLines();
    lines[0] = "5000";      // frame rate
    lines[1] = "12345678";  // target
    lines[2] = "7";         // unit
    lines[3] = "2.6";       // parts: whole
    lines[4] = "80";        // margin
    lines[5] = "-1";        // container
    lines[7] = "0";         // key-frame interval
    lines[8] = "-3";        // extras
    lines[9] = "1E400";     // codec
    lines[10] = "12";       // first track's codec
    lines[11] = "-128";     // its rate
    lines[12] = "99999999"; // its size
    const BudgetLoad load = parseBudgetSettings(joined(lines));
    EXPECT_EQ(load.problem, std::nullopt);
    const BudgetSettings& s = load.settings;
    EXPECT_EQ(s.FrameRate, kHighestFrameRate);
    EXPECT_EQ(s.Target, "999999");
    EXPECT_EQ(s.TargetUnit, kSizeUnitCount - 1);
    EXPECT_EQ(s.Parts, 3);
    EXPECT_EQ(s.Margin, kMarginLimit);
    EXPECT_EQ(s.Container, 0);
    EXPECT_EQ(s.KeyInt, 1);
    EXPECT_EQ(s.Extras, 0);
    EXPECT_EQ(s.Codec, kVideoCodecCount - 1);
    EXPECT_EQ(s.ACodec[0], kAudioCodecCount - 1);
    EXPECT_EQ(s.ARate[0], 0);
    EXPECT_EQ(s.ASize[0], kSizeLimit);
}

class BudgetSettingsFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        folder = fs::temp_directory_path() / ("quorvel-budget-settings-" + std::to_string(rd()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
};

TEST_F(BudgetSettingsFolder, TheFileSitsBesideQuorvelIni)
{
    EXPECT_EQ(budgetSettingsPath(folder), folder / "SizeBudget.ini");
}

TEST_F(BudgetSettingsFolder, NoFileGivesTheDefaultsWithoutAWord)
{
    const BudgetLoad load = loadBudgetSettings(folder);
    EXPECT_EQ(load.settings, BudgetSettings{});
    EXPECT_EQ(load.problem, std::nullopt);
}

TEST_F(BudgetSettingsFolder, WrittenAndReadBack)
{
    ASSERT_EQ(writeBudgetSettings(everythingChanged(), folder), std::nullopt);
    std::string bytes;
    ASSERT_EQ(readWholeFile(budgetSettingsPath(folder), bytes), std::nullopt);
    EXPECT_EQ(bytes, budgetSettingsText(everythingChanged()));
    EXPECT_EQ(loadBudgetSettings(folder).settings, everythingChanged());
    // Nothing is left beside it.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(BudgetSettingsFolder, AWriteThatFailsSaysWhyAndKeepsTheOldFile)
{
    ASSERT_EQ(writeBudgetSettings(everythingChanged(), folder), std::nullopt);
    // A folder where the temporary file would go makes the write fail.
    fs::create_directory(budgetSettingsPath(folder).string() + ".tmp");
    const auto error = writeBudgetSettings(BudgetSettings{}, folder);
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->empty());
    EXPECT_EQ(loadBudgetSettings(folder).settings, everythingChanged());
}

TEST_F(BudgetSettingsFolder, AFolderInPlaceOfTheFileIsReported)
{
    fs::create_directory(budgetSettingsPath(folder));
    const BudgetLoad load = loadBudgetSettings(folder);
    EXPECT_EQ(load.settings, BudgetSettings{});
    EXPECT_TRUE(load.problem.has_value());
}

} // namespace
