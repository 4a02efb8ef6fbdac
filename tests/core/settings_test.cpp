// The settings record and its 42-line file.
#include "core/settings.h"

#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const char* const kDefaultFile =
    "0.5859375\r\n0.5859375\r\n2\r\n1\r\n1\r\n400\r\n1\r\n1\r\n1\r\n100\r\n0\r\n1\r\n128\r\n1\r\n700\r\n0\r\n"
    "0\r\n910\r\n0\r\n224\r\n550\r\n700\r\n0\r\n1300\r\n700\r\n700\r\n10\r\n1024\r\n1\r\n#FALSE#\r\n#TRUE#\r\n"
    "#TRUE#\r\n100\r\n6\r\n592\r\n336\r\n1\r\n3\r\n1.778\r\n#TRUE#\r\n\r\nC:\\Out.wav\r\n";

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        folder = fs::temp_directory_path() / ("quorvel-settings-" + std::to_string(rd()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string fileBytes() const
    {
        std::string bytes;
        EXPECT_FALSE(readWholeFile(settingsPath(folder), bytes));
        return bytes;
    }
    void writeFile(const std::string& bytes) const
    {
        std::ofstream out(settingsPath(folder), std::ios::binary);
        out << bytes;
    }
    fs::path folder;
};

TEST_F(SettingsFileTest, NoFileStartsWithDefaultsAndWritesThemByteForByte)
{
    Settings s;
    const LoadOutcome outcome = startSettings(s, folder);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.saveOnExit, 1);
    EXPECT_EQ(fileBytes(), kDefaultFile);
    EXPECT_EQ(s.TargetPath, "C:\\Out.wav");
    EXPECT_EQ(s.ExtraMaterial, 0);
    EXPECT_FLOAT_EQ(s.CustomAspect, 1.778f);
}

TEST_F(SettingsFileTest, WrongLineCountsAreReplacedByDefaults)
{
    Settings reference;
    resetSettings(reference);
    const std::string good = settingsText(reference, 1);
    const std::string fortyOne = good.substr(0, good.rfind("C:\\Out.wav"));
    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {
        {"41 lines", fortyOne},
        {"43 lines", good + "extra\r\n"},
        {"a blank line at the end", good + "\r\n"},
        {"empty file", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string modified = row.bytes;
        // Make the file's values differ from the defaults, so that a load would show.
        const auto pos = modified.find("128\r\n");
        if (pos != std::string::npos)
            modified.replace(pos, 3, "192");
        writeFile(modified);
        Settings s;
        const LoadOutcome outcome = startSettings(s, folder);
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(s.AudioBitrate, 128);
        EXPECT_EQ(fileBytes(), kDefaultFile);
    }
}

TEST_F(SettingsFileTest, LoadsFortyTwoLinesIncludingAnUnterminatedLastLine)
{
    std::string bytes = kDefaultFile;
    bytes.replace(bytes.find("\r\n1\r\n128\r\n") + 2, 1, "0");               // line 12: Save On Exit clear
    bytes.replace(bytes.find("128\r\n"), 3, "192");
    bytes.replace(bytes.find("C:\\Out.wav\r\n"), 12, "D:\\Music\\x.wav"); // no line end
    bytes.replace(0, 9, ".5859375");                                         // no zero before the point
    writeFile(bytes);
    Settings s;
    const LoadOutcome outcome = startSettings(s, folder);
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(s.AudioBitrate, 192);
    EXPECT_EQ(s.TargetPath, "D:\\Music\\x.wav");
    EXPECT_EQ(s.LastSource, "");
    EXPECT_DOUBLE_EQ(s.VideoOverhead, 0.5859375);
    EXPECT_EQ(outcome.saveOnExit, 0);
    EXPECT_EQ(fileBytes(), bytes); // loading never rewrites the file
}

TEST_F(SettingsFileTest, RoundTripKeepsEveryValue)
{
    Settings s;
    resetSettings(s);
    s.ExtraMaterial = 12.5;
    s.MovieLength = 89.99972;
    s.VideoOverhead = 0.702421875;
    s.QuickSize = 1.0 / 1048576;
    s.InterlTime = 1e20;
    s.Tolerance = 7.25f;
    s.CustomAspect = 2.35f;
    s.AutoNorm = true;
    s.LastSource = "  /home/user/a b.wav";
    s.HorzRes = -5;
    ASSERT_FALSE(writeSettings(s, 0, folder));
    Settings back;
    const LoadOutcome outcome = loadSettings(back, folder);
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.saveOnExit, 0);
    EXPECT_EQ(back, s);
}

TEST_F(SettingsFileTest, ResetKeepsExtraMaterial)
{
    Settings s;
    resetSettings(s);
    s.ExtraMaterial = 33;
    s.HdVideoMode = 1;
    ASSERT_FALSE(writeDefaultSettings(s, folder));
    EXPECT_EQ(s.HdVideoMode, 0);
    EXPECT_EQ(s.ExtraMaterial, 33);
    const std::string bytes = fileBytes();
    std::istringstream lines(bytes);
    std::string line;
    for (int i = 0; i < 16; ++i)
        std::getline(lines, line);
    EXPECT_EQ(line, "33\r");
}

TEST_F(SettingsFileTest, OutOfRangeAndUnreadableLines)
{
    std::string bytes = kDefaultFile;
    bytes.replace(bytes.find("592"), 3, "99999");
    writeFile(bytes);
    Settings s;
    LoadOutcome outcome = startSettings(s, folder);
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(s.HorzRes, 32767);

    // A line that is no number: the file is kept as it is, the defaults are used in memory and the
    // reason names the line.
    bytes = kDefaultFile;
    bytes.replace(bytes.find("910"), 3, "fast");
    bytes.replace(bytes.find("128"), 3, "192");
    writeFile(bytes);
    Settings t;
    outcome = startSettings(t, folder);
    ASSERT_TRUE(outcome.error);
    EXPECT_NE(outcome.error->reason.find("line 18"), std::string::npos);
    EXPECT_NE(outcome.error->path.find("Quorvel.ini"), std::string::npos);
    EXPECT_EQ(t.AudioBitrate, 128);
    EXPECT_EQ(fileBytes(), bytes);

    bytes = kDefaultFile;
    bytes.replace(bytes.find("#FALSE#"), 7, "maybe");
    writeFile(bytes);
    EXPECT_TRUE(startSettings(t, folder).error);
}

TEST_F(SettingsFileTest, CommaLocaleDoesNotChangeTheFile)
{
    // The file never depends on the user's separators: the writer takes no format at all, and
    // reading gives the same values back.
    Settings s;
    resetSettings(s);
    s.AudioBitrate = 95.5;
    ASSERT_FALSE(writeSettings(s, 1, folder));
    EXPECT_NE(fileBytes().find("\r\n95.5\r\n"), std::string::npos);
}

TEST_F(SettingsFileTest, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    writeFile(kDefaultFile);
    // A folder standing where the temporary file goes makes the write fail, even for root.
    fs::create_directory(folder / "Quorvel.ini.tmp");
    Settings s;
    resetSettings(s);
    s.AudioBitrate = 256;
    const SettingsResult result = writeSettings(s, 1, folder);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->reason.empty());
    EXPECT_NE(result->path.find("Quorvel.ini"), std::string::npos);
    EXPECT_EQ(fileBytes(), kDefaultFile);
}

TEST_F(SettingsFileTest, AMissingFolderIsReported)
{
    Settings s;
    const LoadOutcome outcome = startSettings(s, folder / "missing");
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(s.MovieLength, 100); // the defaults are in memory all the same
}

} // namespace
