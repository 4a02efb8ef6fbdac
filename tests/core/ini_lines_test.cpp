// The line rules of the INI-style files: splitting, trimming, the unreadable-line reason, and the
// bounded read of a settings file that may be anything but a file.
#include "core/ini_lines.h"

#include "core/settings_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

TEST(IniLines, SplitsOnEveryLineEnd)
{
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Row> rows{
        {"nothing", "", {}},
        {"CR LF ends", "1\r\n2\r\n", {"1", "2"}},
        {"CR and LF alone", "1\r2\n3\r\n", {"1", "2", "3"}},
        {"an unterminated last line counts", "1\r\n2", {"1", "2"}},
        {"empty lines count", "\r\n\n\r", {"", "", ""}},
        {"LF CR is two ends", "1\n\r2", {"1", "", "2"}},
        {"blanks stay", " 1 \r\n", {" 1 "}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(splitIniLines(row.bytes), row.lines);
    }
}

TEST(IniLines, TrimsBlanksAndTabsOnly)
{
    EXPECT_EQ(trimmedIniLine(" \t25.5\t "), "25.5");
    EXPECT_EQ(trimmedIniLine(" \t "), "");
    EXPECT_EQ(trimmedIniLine("a b"), "a b");
    EXPECT_EQ(trimmedIniLine("\v1\v"), "\v1\v");
}

TEST(IniLines, UnreadableLineNamesNumberAndText)
{
    EXPECT_EQ(unreadableLineReason(7, "abc"), "line 7 (\"abc\") cannot be read");
}

TEST(IniLines, QuotesAtMostSixtyCharactersWithAnEllipsis)
{
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string sixtyAccents = [] {
        std::string s;
        for (int i = 0; i < 60; ++i)
            s += "\xC3\xA9"; // é, two bytes
        return s;
    }();
    const struct {
        const char* name;
        std::string text;
        std::string quoted;
    } cases[] = {
        {"short text whole", "abc", "\"abc\""},
        {"sixty characters whole", std::string(60, 'a'), "\"" + std::string(60, 'a') + "\""},
        {"sixty-one cut", std::string(61, 'a'), "\"" + std::string(60, 'a') + ellipsis + "\""},
        {"ten megabytes cut", std::string(10'000'000, 'z'), "\"" + std::string(60, 'z') + ellipsis + "\""},
        {"two-byte characters counted whole", sixtyAccents + "x", "\"" + sixtyAccents + ellipsis + "\""},
        {"no character cut in two", std::string(59, 'a') + "\xE2\x82\xAC" + "b",
         "\"" + std::string(59, 'a') + "\xE2\x82\xAC" + ellipsis + "\""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(quotedExcerpt(row.text), row.quoted);
    }
    const std::string reason = unreadableLineReason(3, std::string(10'000'000, 'q'));
    EXPECT_EQ(reason, "line 3 (\"" + std::string(60, 'q') + ellipsis + "\") cannot be read");
}

class SettingsFileReadTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::filesystem::path file = folder.path() / "Some.ini";
};

TEST_F(SettingsFileReadTest, ReadsAFileAndTellsAMissingOne)
{
    EXPECT_EQ(readSettingsFile(file).state, SettingsFileRead::State::Missing);
    std::ofstream(file, std::ios::binary) << "a\r\nb";
    const SettingsFileRead found = readSettingsFile(file);
    EXPECT_EQ(found.state, SettingsFileRead::State::Read);
    EXPECT_EQ(found.bytes, "a\r\nb");
    EXPECT_TRUE(found.linkTarget.empty());
}

TEST_F(SettingsFileReadTest, AFileOverTheLimitIsKeptUnread)
{
    // Sparse: the size is there without the disk room.
    for (const std::uintmax_t size : {std::uintmax_t{kMostSettingsFileBytes + 1}, std::uintmax_t{3} << 30}) {
        SCOPED_TRACE(size);
        {
            std::ofstream(file, std::ios::binary | std::ios::trunc);
        }
        std::filesystem::resize_file(file, size);
        const SettingsFileRead found = readSettingsFile(file);
        EXPECT_EQ(found.state, SettingsFileRead::State::Kept);
        EXPECT_NE(found.reason.find("larger than 256 KiB"), std::string::npos) << found.reason;
        EXPECT_TRUE(found.bytes.empty());
        EXPECT_TRUE(found.replaceable);
        EXPECT_EQ(std::filesystem::file_size(file), size);
    }
    std::filesystem::resize_file(file, kMostSettingsFileBytes);
    EXPECT_EQ(readSettingsFile(file).state, SettingsFileRead::State::Read);
}

TEST_F(SettingsFileReadTest, AFolderIsKeptAndCannotBeReplaced)
{
    std::filesystem::create_directory(file);
    const SettingsFileRead found = readSettingsFile(file);
    EXPECT_EQ(found.state, SettingsFileRead::State::Kept);
    EXPECT_EQ(found.reason, "it is a folder, not a file");
    EXPECT_FALSE(found.replaceable);
}

TEST_F(SettingsFileReadTest, TheWholeFileReadIsBoundedToo)
{
    std::string out = "left over";
    EXPECT_EQ(readSettingsFile(file, out), "the file does not exist");
    std::ofstream(file, std::ios::binary) << "x=1\r\n";
    EXPECT_EQ(readSettingsFile(file, out), std::nullopt);
    EXPECT_EQ(out, "x=1\r\n");
    std::filesystem::resize_file(file, std::uintmax_t{1} << 30);
    EXPECT_EQ(readSettingsFile(file, out), "it is larger than 256 KiB, far more than such a file holds");
    EXPECT_TRUE(out.empty());
}

#ifndef _WIN32

TEST_F(SettingsFileReadTest, DevicesPipesAndLinkCirclesAreKeptWithoutWaiting)
{
    const std::filesystem::path loopA = folder.path() / "a.ini";
    const std::filesystem::path loopB = folder.path() / "b.ini";
    std::filesystem::create_symlink(loopB, loopA);
    std::filesystem::create_symlink(loopA, loopB);
    const std::filesystem::path zero = folder.path() / "zero.ini";
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::filesystem::path fifo = folder.path() / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::filesystem::path path;
        const char* reason;
    } cases[] = {
        {"a link to /dev/zero", zero, "it is not a plain file (a device, a pipe or a socket)"},
        {"a pipe with no writer", fifo, "it is not a plain file (a device, a pipe or a socket)"},
        {"links in a circle", loopA, "too many symbolic links (they may go round in a circle)"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const SettingsFileRead found = readSettingsFile(row.path);
        EXPECT_EQ(found.state, SettingsFileRead::State::Kept);
        EXPECT_EQ(found.reason, row.reason);
        EXPECT_FALSE(found.replaceable);
        EXPECT_TRUE(found.bytes.empty());
    }
    EXPECT_EQ(readSettingsFile(zero).linkTarget, std::filesystem::path("/dev/zero"));
}

#endif

} // namespace
