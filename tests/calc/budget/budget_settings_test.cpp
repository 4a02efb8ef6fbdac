// The size budget's own settings file: its exact keyed text, the round trip, the earlier positional
// form read once with its values, defaults for values that cannot be read, values held inside their
// ranges, the backup of a file of which nothing can be read, files that are kept, and the atomic
// write beside Quorvel.ini.
#include "calc/budget/budget_settings.h"

#include "core/convert.h"
#include "platform/file_io.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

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

// The default file in the earlier positional form, line by line.
std::vector<std::string> defaultLines()
{
    std::vector<std::string> lines{"25", "DVD-5 DVD+R", "0", "1", "2", "0", "#TRUE#", "250", "0", "1"};
    lines.insert(lines.end(), {"0", "128", ""});
    for (int i = 1; i < kMaxAudioTracks; ++i)
        lines.insert(lines.end(), {"0", "", ""});
    return lines;
}

TEST(BudgetSettingsFile, DefaultsAreWrittenByTheWindowsObjectNames)
{
    std::string expected = "FrameRate=25\r\nTarget=DVD-5 DVD+R\r\nTargetUnit=0\r\nParts=1\r\nMargin=2\r\n"
                           "Container=0\r\nBFrames=#TRUE#\r\nKeyInt=250\r\nExtras=0\r\nCodec=1\r\n"
                           "ACodec(0)=0\r\nARate(0)=128\r\nASize(0)=\r\n";
    for (int i = 1; i < kMaxAudioTracks; ++i) {
        const std::string n = "(" + std::to_string(i) + ")";
        expected += "ACodec" + n + "=0\r\nARate" + n + "=\r\nASize" + n + "=\r\n";
    }
    // Each track's source track (its own number) and channels, the picture size and a typed fraction.
    std::string withNewRows;
    std::size_t start = 0;
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        const std::string n = "(" + std::to_string(i) + ")";
        const std::string size = "ASize" + n + "=\r\n";
        const std::size_t end = expected.find(size, start) + size.size();
        withNewRows += expected.substr(start, end - start) + "ASource" + n + "=" + std::to_string(i) + "\r\nAChannels" +
                       n + "=0\r\n";
        start = end;
    }
    expected = withNewRows + "Width=0\r\nHeight=0\r\nFrameRateText=\r\n";
    // Each track's loudness target, none.
    for (int i = 0; i < kMaxAudioTracks; ++i)
        expected += "ALoud(" + std::to_string(i) + ")=\r\n";
    EXPECT_EQ(budgetSettingsText(BudgetSettings{}), expected);
    EXPECT_EQ(defaultLines().size(), static_cast<std::size_t>(kBudgetLineCount));
    // The earlier form's defaults read as the defaults.
    const BudgetLoad earlier = parseBudgetSettings(joined(defaultLines()));
    EXPECT_EQ(earlier.settings, BudgetSettings{});
    EXPECT_EQ(earlier.problem, std::nullopt);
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
    BudgetSettings s = everythingChanged();
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        s.ASource[i] = static_cast<short>(kMaxAudioTracks - 1 - i);
        s.AChannels[i] = static_cast<short>(i % kChannelChoiceCount);
    }
    s.Width = 1920;
    s.Height = 1080;
    s.FrameRateText = "24000/1001";
    const BudgetLoad load = parseBudgetSettings(budgetSettingsText(s));
    EXPECT_EQ(load.problem, std::nullopt);
    EXPECT_EQ(load.settings, s);
    // Periods, whatever the locale, and presets by name.
    const std::string text = budgetSettingsText(s);
    EXPECT_EQ(text.rfind("FrameRate=23.976\r\nTarget=4.7\r\nTargetUnit=3\r\nParts=2\r\nMargin=0.5\r\n"
                         "Container=5\r\nBFrames=#FALSE#\r\n",
                         0),
              0u);
    EXPECT_NE(text.find("\r\nARate(7)=103.5\r\nASize(7)=7000.875\r\n"), std::string::npos);
    BudgetSettings preset = s;
    preset.Target = "BD-25";
    EXPECT_EQ(parseBudgetSettings(budgetSettingsText(preset)).settings.Target, "BD-25");
}

TEST(BudgetSettingsFile, TheEarlierFormIsReadWithItsValues)
{
    std::vector<std::string> lines{"23.976", "4.7", "3", "2", "0.5", "5", "#FALSE#", "240", "12.25", "3"};
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        lines.push_back(std::to_string(i));
        lines.push_back(plainText(96.5 + i));
        lines.push_back(i % 2 ? plainText(1000.125 * i) : "");
    }
    const BudgetLoad load = parseBudgetSettings(joined(lines));
    EXPECT_EQ(load.problem, std::nullopt);
    EXPECT_EQ(load.settings, everythingChanged());
    // An unterminated last line still counts.
    const std::string bytes = joined(lines);
    EXPECT_EQ(parseBudgetSettings(bytes.substr(0, bytes.size() - 2)).settings, everythingChanged());
}

TEST(BudgetSettingsFile, AKeyedFileMissingKeysKeepsEveryOtherValue)
{
    const std::string good = budgetSettingsText(everythingChanged());
    struct Row {
        const char* name;
        std::string bytes;
        std::string missingKey;
    };
    const std::vector<Row> rows{
        {"last line gone", good.substr(0, good.rfind("ASize(7)=")), "ASize(7)"},
        {"margin gone", good.substr(0, good.find("Margin=")) + good.substr(good.find("Container=")), "Margin"},
        {"first line gone, 33 lines", good.substr(good.find("\r\n") + 2), "FrameRate"},
        {"an empty line added, 35 lines", good + "\r\n", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BudgetLoad load = parseBudgetSettings(row.bytes);
        EXPECT_EQ(load.problem, std::nullopt);
        BudgetSettings expected = everythingChanged();
        if (row.missingKey == "ASize(7)")
            expected.ASize[7].reset();
        else if (row.missingKey == "Margin")
            expected.Margin = BudgetSettings{}.Margin;
        else if (row.missingKey == "FrameRate")
            expected.FrameRate = BudgetSettings{}.FrameRate;
        EXPECT_EQ(load.settings, expected);
    }
}

TEST(BudgetSettingsFile, KeysOfAnotherVersionAreKeptAndAnUnreadableValueIsNamed)
{
    std::string bytes = budgetSettingsText(everythingChanged());
    bytes.replace(bytes.find("KeyInt=240"), 10, "KeyInt=often");
    bytes += "Subtitles(0)=eng\r\nPlan=3 parts\r\n";
    const BudgetLoad load = parseBudgetSettings(bytes);
    BudgetSettings expected = everythingChanged();
    expected.KeyInt = BudgetSettings{}.KeyInt;
    EXPECT_EQ(load.settings, expected);
    EXPECT_EQ(load.problem, "the value of KeyInt (\"often\") cannot be read");
    EXPECT_EQ(load.otherLines, (keyed::OtherLines{"Subtitles(0)=eng", "Plan=3 parts"}));
    EXPECT_TRUE(
        budgetSettingsText(load.settings, load.otherLines).ends_with("\r\nSubtitles(0)=eng\r\nPlan=3 parts\r\n"));
}

TEST(BudgetSettingsFile, AValueWithMoreDigitsThanTheFileKeepsIsReadAsItWillBeSaved)
{
    std::vector<std::string> positional = defaultLines();
    positional[4] = "1.23456789012345678"; // margin
    positional[11] = "96.000000000000014"; // the first track's rate
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"keyed", "Margin=1.23456789012345678\r\nARate(0)=96.000000000000014\r\nFrameRate=23.9760000000000019\r\n"},
        {"the earlier form", joined(positional)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BudgetLoad load = parseBudgetSettings(row.bytes);
        ASSERT_EQ(load.problem, std::nullopt);
        EXPECT_EQ(load.settings.Margin, 1.23456789012346);
        EXPECT_EQ(load.settings.ARate[0], 96);
        const std::string saved = budgetSettingsText(load.settings);
        const BudgetLoad again = parseBudgetSettings(saved);
        EXPECT_EQ(again.settings, load.settings);
        EXPECT_EQ(budgetSettingsText(again.settings), saved);
    }
}

TEST(BudgetSettingsFile, KeyedValuesAreHeldInsideTheirRanges)
{
    const std::string bytes = "FrameRate=5000\r\nTarget=12345678\r\nTargetUnit=7\r\nParts=2.5\r\nMargin=80\r\n"
                              "Container=-1\r\nKeyInt=0\r\nExtras=-3\r\nCodec=1E400\r\nACodec(0)=12\r\n"
                              "ARate(0)=-128\r\nASize(0)=99999999\r\nARate(3)=64\r\n";
    const BudgetLoad load = parseBudgetSettings(bytes);
    EXPECT_EQ(load.problem, std::nullopt);
    const BudgetSettings& s = load.settings;
    EXPECT_EQ(s.FrameRate, kHighestFrameRate);
    // A typed target is held within the largest unit's limit (a byte count); the window holds it
    // within its own unit's.
    EXPECT_EQ(s.Target, "12345678");
    EXPECT_EQ(s.TargetUnit, kSizeUnitCount - 1);
    EXPECT_EQ(s.Parts, 2); // whole, a tie to the even one
    EXPECT_EQ(s.Margin, kMarginLimit);
    EXPECT_EQ(s.Container, 0);
    EXPECT_EQ(s.KeyInt, 1);
    EXPECT_EQ(s.Extras, 0);
    EXPECT_EQ(s.Codec, kVideoCodecCount - 1);
    EXPECT_EQ(s.ACodec[0], kAudioCodecCount - 1);
    EXPECT_EQ(s.ARate[0], 0);
    EXPECT_EQ(s.ASize[0], kSizeLimit);
    EXPECT_EQ(s.ARate[3], 64);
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
    void writeFile(const std::string& bytes) const
    {
        std::ofstream(budgetSettingsPath(folder), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string fileBytes() const { return bytesAt(budgetSettingsPath(folder)); }
    static std::string bytesAt(const fs::path& path)
    {
        std::string bytes;
        EXPECT_EQ(readWholeFile(path, bytes), std::nullopt) << path;
        return bytes;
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
    EXPECT_TRUE(load.fileKept);
    EXPECT_TRUE(fs::is_directory(budgetSettingsPath(folder)));
}

TEST_F(BudgetSettingsFolder, AnEarlierFileIsReadOnceWithItsValuesThenWrittenKeyed)
{
    BudgetSettings earlier;
    earlier.Target = "BD-50";
    earlier.Margin = 7.5;
    earlier.ARate[2] = 448;
    std::vector<std::string> lines = defaultLines();
    lines[1] = "BD-50";
    lines[4] = "7.5";
    lines[17] = "448"; // the third track's rate
    writeFile(joined(lines));
    const BudgetLoad load = loadBudgetSettings(folder);
    EXPECT_EQ(load.problem, std::nullopt);
    EXPECT_FALSE(load.fileKept);
    EXPECT_EQ(load.settings, earlier);
    ASSERT_EQ(writeBudgetSettings(load.settings, folder, load.otherLines), std::nullopt);
    EXPECT_EQ(fileBytes(), budgetSettingsText(earlier));
    EXPECT_EQ(loadBudgetSettings(folder).settings, earlier);
    EXPECT_FALSE(fs::exists(budgetSettingsPath(folder).string() + ".bak"));
}

TEST_F(BudgetSettingsFolder, AFileOfWhichNothingCanBeReadIsKeptAsBackup)
{
    std::vector<std::string> oneShort = defaultLines();
    oneShort.pop_back();
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"the earlier form one line short", joined(oneShort)},
        {"the 42-line settings file", joined(std::vector<std::string>(42, "1"))},
        {"text of another program", "[Section]\r\nthis is not ours\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(row.bytes);
        const BudgetLoad load = loadBudgetSettings(folder);
        EXPECT_EQ(load.settings, BudgetSettings{});
        ASSERT_TRUE(load.problem.has_value());
        EXPECT_NE(load.problem->find("kept as SizeBudget.ini.bak"), std::string::npos) << *load.problem;
        EXPECT_FALSE(load.fileKept);
        EXPECT_EQ(bytesAt(budgetSettingsPath(folder).string() + ".bak"), row.bytes);
        EXPECT_FALSE(fs::exists(budgetSettingsPath(folder)));
    }
}

TEST_F(BudgetSettingsFolder, AHugeLineIsQuotedShort)
{
    writeFile("Margin=" + std::string(200'000, '9') + "x\r\nParts=2\r\n");
    const BudgetLoad load = loadBudgetSettings(folder);
    ASSERT_TRUE(load.problem.has_value());
    EXPECT_LT(load.problem->size(), 120u) << *load.problem;
    EXPECT_NE(load.problem->find("the value of Margin (\"" + std::string(60, '9') + "\xE2\x80\xA6\")"),
              std::string::npos);
    EXPECT_EQ(load.settings.Parts, 2);
}

TEST_F(BudgetSettingsFolder, AFileThatIsTooLargeIsKeptUnread)
{
    {
        std::ofstream(budgetSettingsPath(folder), std::ios::binary) << budgetSettingsText(everythingChanged());
    }
    fs::resize_file(budgetSettingsPath(folder), std::uintmax_t{3} << 30); // sparse: no disk room taken
    const BudgetLoad load = loadBudgetSettings(folder);
    EXPECT_EQ(load.settings, BudgetSettings{});
    ASSERT_TRUE(load.problem.has_value());
    EXPECT_NE(load.problem->find("larger than 256 KiB"), std::string::npos) << *load.problem;
    EXPECT_TRUE(load.fileKept);
    EXPECT_EQ(fs::file_size(budgetSettingsPath(folder)), std::uintmax_t{3} << 30);
    EXPECT_FALSE(fs::exists(budgetSettingsPath(folder).string() + ".bak"));
}

#ifndef _WIN32

TEST_F(BudgetSettingsFolder, DevicesAndPipesAreKeptWithoutWaiting)
{
    const fs::path file = budgetSettingsPath(folder);
    const struct {
        const char* name;
        std::function<void()> make;
    } rows[] = {
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }},
        {"a pipe with no writer", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"links in a circle",
         [&] {
             fs::create_symlink(folder / "other.ini", file);
             fs::create_symlink(file, folder / "other.ini");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& entry : fs::directory_iterator(folder))
            fs::remove(entry.path());
        row.make();
        const BudgetLoad load = loadBudgetSettings(folder);
        EXPECT_EQ(load.settings, BudgetSettings{});
        ASSERT_TRUE(load.problem.has_value());
        EXPECT_NE(load.problem->find("the file is left as it is"), std::string::npos) << *load.problem;
        EXPECT_TRUE(load.fileKept);
        EXPECT_TRUE(fs::is_symlink(file) || fs::is_fifo(file));
    }
}

TEST_F(BudgetSettingsFolder, ALinkLeavingTheFolderIsWrittenThroughOnlyForAFileOfTheRightShape)
{
    TempFolder outside;
    const fs::path linked = outside.path() / "mine.ini";
    fs::create_symlink(linked, budgetSettingsPath(folder));

    // The right shape: read, and a save replaces the linked file and keeps the link.
    std::ofstream(linked, std::ios::binary) << budgetSettingsText(everythingChanged());
    BudgetLoad load = loadBudgetSettings(folder);
    EXPECT_EQ(load.settings, everythingChanged());
    EXPECT_FALSE(load.fileKept);
    BudgetSettings changed = everythingChanged();
    changed.Parts = 4;
    ASSERT_EQ(writeBudgetSettings(changed, folder, load.otherLines), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(budgetSettingsPath(folder)));
    EXPECT_EQ(bytesAt(linked), budgetSettingsText(changed));

    // The wrong shape: neither renamed nor replaced, and the reason says it is a link.
    const std::string notOurs = "some other program's notes\r\n";
    {
        std::ofstream(linked, std::ios::binary | std::ios::trunc) << notOurs;
    }
    load = loadBudgetSettings(folder);
    EXPECT_EQ(load.settings, BudgetSettings{});
    EXPECT_TRUE(load.fileKept);
    ASSERT_TRUE(load.problem.has_value());
    EXPECT_NE(load.problem->find("it is a link to " + linked.string()), std::string::npos) << *load.problem;
    EXPECT_EQ(bytesAt(linked), notOurs);
    EXPECT_TRUE(fs::is_symlink(budgetSettingsPath(folder)));
    EXPECT_FALSE(fs::exists(linked.string() + ".bak"));
    EXPECT_FALSE(fs::exists(budgetSettingsPath(folder).string() + ".bak"));
}

#endif

TEST(BudgetSettingsSeeds, EverySeedIsSavedAsItWasReadAndReadBackAlike)
{
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(QUORVEL_BUDGET_SETTINGS_SEEDS)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++seeds;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const BudgetLoad load = parseBudgetSettings(bytes);
        if (load.problem) {
            EXPECT_LT(load.problem->size(), 200u) << *load.problem;
        }
        const std::string saved = budgetSettingsText(load.settings, load.otherLines);
        const BudgetLoad again = parseBudgetSettings(saved);
        EXPECT_EQ(again.problem, std::nullopt);
        EXPECT_EQ(again.settings, load.settings);
        EXPECT_EQ(again.otherLines, load.otherLines);
        EXPECT_EQ(budgetSettingsText(again.settings, again.otherLines), saved);
    }
    EXPECT_GT(seeds, 0);
}

} // namespace
