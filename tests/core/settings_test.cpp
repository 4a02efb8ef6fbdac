// The settings record and its 42-line file.
#include "core/settings.h"

#include "core/ini_lines.h"
#include "platform/file_io.h"
#include "platform/path_text.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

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
    void writeFile(const std::string& bytes) const { writeFileAt(settingsPath(folder), bytes); }
    static void writeFileAt(const fs::path& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    static std::string bytesAt(const fs::path& path)
    {
        std::string bytes;
        EXPECT_FALSE(readWholeFile(path, bytes)) << path;
        return bytes;
    }
    // The names in the folder, sorted, to see that nothing was left behind or renamed.
    static std::vector<std::string> namesIn(const fs::path& dir)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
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

// UTF-16 (little-endian, with its byte order mark) of 8-bit text.
std::string utf16Of(const std::string& text)
{
    std::string out = "\xFF\xFE";
    for (char c : text) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

TEST_F(SettingsFileTest, WrongLineCountsAreKeptAsBackupThenReplacedByDefaults)
{
    Settings reference;
    resetSettings(reference);
    reference.AudioBitrate = 192; // so that a load would show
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
        {"UTF-16", utf16Of(good)},
        {"just under the size limit", good + std::string(kMostSettingsFileBytes - good.size(), '7')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(row.bytes);
        writeFileAt(folder / "Quorvel.ini.bak", "an older backup");
        Settings s;
        const LoadOutcome outcome = startSettings(s, folder);
        EXPECT_FALSE(outcome.error); // no message, as for any file of another line count
        EXPECT_FALSE(outcome.fileKept);
        EXPECT_EQ(outcome.saveOnExit, 1);
        EXPECT_EQ(s.AudioBitrate, 128);
        EXPECT_EQ(fileBytes(), kDefaultFile);
        EXPECT_TRUE(bytesAt(folder / "Quorvel.ini.bak") == row.bytes); // the user's file, byte for byte
        EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"Quorvel.ini", "Quorvel.ini.bak"}));
    }
}

TEST_F(SettingsFileTest, AFileOverTheSizeLimitIsKeptUnreadWithTheDefaults)
{
    Settings reference;
    resetSettings(reference);
    reference.AudioBitrate = 192;
    const std::string good = settingsText(reference, 1);
    const struct {
        const char* name;
        std::uintmax_t size;
    } rows[] = {
        {"one byte over", kMostSettingsFileBytes + 1},
        {"10 MB", std::uintmax_t{10} << 20},
        {"3 GiB, sparse", std::uintmax_t{3} << 30},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(good);
        fs::resize_file(settingsPath(folder), row.size);
        Settings s;
        const LoadOutcome outcome = startSettings(s, folder);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->step, SettingsStep::Read);
        EXPECT_EQ(outcome.error->reason, "it is larger than 256 KiB, far more than such a file holds");
        EXPECT_TRUE(outcome.fileKept);
        EXPECT_TRUE(outcome.replaceable);
        EXPECT_EQ(outcome.saveOnExit, 0);
        EXPECT_EQ(s.AudioBitrate, 128);
        EXPECT_EQ(fs::file_size(settingsPath(folder)), row.size);
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Quorvel.ini"});
    }
}

TEST_F(SettingsFileTest, AnEmptyFileIsReplacedWithoutTouchingAnOlderBackup)
{
    writeFile("");
    writeFileAt(folder / "Quorvel.ini.bak", "an older backup");
    Settings s;
    const LoadOutcome outcome = startSettings(s, folder);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(fileBytes(), kDefaultFile);
    EXPECT_EQ(bytesAt(folder / "Quorvel.ini.bak"), "an older backup");
}

TEST_F(SettingsFileTest, AFileThatCannotBeBackedUpIsKept)
{
    const std::string bytes = std::string(kDefaultFile) + "\r\n";
    writeFile(bytes);
    fs::create_directory(folder / "Quorvel.ini.bak"); // the rename cannot replace a folder
    Settings s;
    const LoadOutcome outcome = startSettings(s, folder);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->step, SettingsStep::Write);
    EXPECT_NE(outcome.error->reason.find("cannot be renamed to Quorvel.ini.bak"), std::string::npos)
        << outcome.error->reason;
    EXPECT_TRUE(outcome.fileKept);
    EXPECT_EQ(outcome.saveOnExit, 0);
    EXPECT_EQ(s.MovieLength, 100);
    EXPECT_EQ(fileBytes(), bytes);
}

TEST_F(SettingsFileTest, LoadsFortyTwoLinesIncludingAnUnterminatedLastLine)
{
    std::string bytes = kDefaultFile;
    bytes.replace(bytes.find("\r\n1\r\n128\r\n") + 2, 1, "0"); // line 12: Save On Exit clear
    bytes.replace(bytes.find("128\r\n"), 3, "192");
    bytes.replace(bytes.find("C:\\Out.wav\r\n"), 12, "D:\\Music\\x.wav"); // no line end
    bytes.replace(0, 9, ".5859375");                                      // no zero before the point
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

TEST_F(SettingsFileTest, OutOfRangeValuesAreHeldAtTheRangeEnd)
{
    std::string bytes = kDefaultFile;
    bytes.replace(bytes.find("592"), 3, "99999");
    writeFile(bytes);
    Settings s;
    const LoadOutcome outcome = startSettings(s, folder);
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(s.HorzRes, 32767);
}

TEST_F(SettingsFileTest, AnUnreadableLineKeepsTheFileAndClearsSaveOnExit)
{
    // Each file has 42 lines, line 12 ticked and a changed audio bitrate: the file is left as it is,
    // the defaults are used in memory, the reason names the line, and "Save On Exit" is off for the run
    // so that closing the program does not write the defaults over the file.
    struct Row {
        const char* name;
        const char* value; // the value that is replaced
        const char* by;    // by this
        const char* line;  // the reason names this line
    };
    const Row rows[] = {
        {"a boolean in small letters", "#FALSE#", "#true#", "line 30"},
        {"a word for a number", "910", "fast", "line 18"},
        {"an empty numeric line", "\r\n336\r\n", "\r\n\r\n", "line 36"},
        {"a boolean that is a number", "#TRUE#\r\n\r\n", "1\r\n\r\n", "line 40"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string bytes = kDefaultFile;
        bytes.replace(bytes.find("128"), 3, "192");
        bytes.replace(bytes.find(row.value), std::strlen(row.value), row.by);
        writeFile(bytes);
        Settings s;
        const LoadOutcome outcome = startSettings(s, folder);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->step, SettingsStep::Read);
        EXPECT_NE(outcome.error->reason.find(row.line), std::string::npos) << outcome.error->reason;
        EXPECT_NE(outcome.error->path.find("Quorvel.ini"), std::string::npos);
        EXPECT_TRUE(outcome.fileKept);
        EXPECT_EQ(outcome.saveOnExit, 0);
        EXPECT_EQ(s.AudioBitrate, 128);
        EXPECT_EQ(fileBytes(), bytes);
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Quorvel.ini"}); // no backup either
    }
}

TEST_F(SettingsFileTest, AFolderNamedLikeTheFileIsKeptWithoutACrash)
{
    fs::create_directory(settingsPath(folder));
    Settings s;
    const LoadOutcome outcome = startSettings(s, folder);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->step, SettingsStep::Read);
    EXPECT_EQ(outcome.error->reason, "it is a folder, not a file");
    EXPECT_TRUE(outcome.fileKept);
    EXPECT_FALSE(outcome.replaceable); // so nothing offers to replace it
    EXPECT_TRUE(fs::is_directory(settingsPath(folder)));
    EXPECT_EQ(s.MovieLength, 100);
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
    EXPECT_EQ(outcome.error->step, SettingsStep::Write); // a save that failed, not a read
    EXPECT_FALSE(outcome.fileKept);                      // there was no file to keep
    EXPECT_EQ(s.MovieLength, 100);                       // the defaults are in memory all the same
}

// Symbolic links and POSIX permission bits: Windows keeps only a read-only mark (tested below), and
// the standard library of mingw-w64 makes no symbolic links.
#ifndef _WIN32
// A settings file reached through symbolic links: "Quorvel.ini" in the program's folder points to a
// file in another folder.
class SettingsLinkTest : public SettingsFileTest {
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        elsewhere = folder / "elsewhere";
        fs::create_directory(elsewhere);
        real = elsewhere / "real.ini";
    }
    void linkTo(const fs::path& target) const { fs::create_symlink(target, settingsPath(folder)); }
    fs::path elsewhere;
    fs::path real;
};

TEST_F(SettingsLinkTest, ASaveWritesThroughTheLinkAndKeepsIt)
{
    struct Row {
        const char* name;
        fs::path linkText; // as the link holds it
    };
    const Row rows[] = {
        {"relative link", fs::path("elsewhere") / "real.ini"},
        {"absolute link", fs::path()}, // filled below: the real file's full path
    };
    for (Row row : rows) {
        SCOPED_TRACE(row.name);
        if (row.linkText.empty())
            row.linkText = real;
        fs::remove(settingsPath(folder));
        writeFileAt(real, kDefaultFile);
        linkTo(row.linkText);
        Settings s;
        ASSERT_FALSE(startSettings(s, folder).error);
        s.AudioBitrate = 256;
        ASSERT_FALSE(writeSettings(s, 1, folder));
        ASSERT_TRUE(fs::is_symlink(settingsPath(folder)));
        EXPECT_EQ(fs::read_symlink(settingsPath(folder)), row.linkText);
        EXPECT_EQ(bytesAt(real), settingsText(s, 1));
        EXPECT_EQ(namesIn(elsewhere), std::vector<std::string>{"real.ini"}); // no temporary file left
    }
}

TEST_F(SettingsLinkTest, AChainOfLinksAndALinkToAMissingFileAreFollowed)
{
    // Quorvel.ini -> second.ini -> elsewhere/real.ini, which does not exist yet: the start-up writes
    // the defaults where the last link points.
    fs::create_symlink(fs::path("elsewhere") / "real.ini", folder / "second.ini");
    linkTo("second.ini");
    Settings s;
    ASSERT_FALSE(startSettings(s, folder).error);
    EXPECT_TRUE(fs::is_symlink(settingsPath(folder)));
    EXPECT_TRUE(fs::is_symlink(folder / "second.ini"));
    EXPECT_EQ(bytesAt(real), kDefaultFile);
}

TEST_F(SettingsLinkTest, AFileOfAnotherLengthIsBackedUpBesideTheLinkedFile)
{
    const std::string bytes = std::string(kDefaultFile) + "\r\n";
    writeFileAt(real, bytes);
    linkTo(real);
    Settings s;
    ASSERT_FALSE(startSettings(s, folder).error);
    EXPECT_TRUE(fs::is_symlink(settingsPath(folder)));
    EXPECT_EQ(bytesAt(real), kDefaultFile);
    EXPECT_EQ(bytesAt(elsewhere / "real.ini.bak"), bytes);
}

TEST_F(SettingsLinkTest, AFileOfAnotherLengthBehindALinkOutOfTheFolderIsKept)
{
    TempFolder outside;
    const fs::path theirs = outside.path() / "theirs.ini";
    const std::string bytes = std::string(kDefaultFile) + "\r\n";
    writeFileAt(theirs, bytes);
    linkTo(theirs);
    Settings s;
    const LoadOutcome outcome = startSettings(s, folder);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->step, SettingsStep::Read);
    EXPECT_EQ(outcome.error->reason, "it does not have exactly 42 lines, and it is a link to " + theirs.string() +
                                         " outside the program's folder, which is not replaced or renamed");
    EXPECT_TRUE(outcome.fileKept);
    EXPECT_TRUE(outcome.replaceable);
    EXPECT_EQ(outcome.saveOnExit, 0);
    EXPECT_EQ(bytesAt(theirs), bytes);
    EXPECT_EQ(namesIn(outside.path()), std::vector<std::string>{"theirs.ini"});
    EXPECT_TRUE(fs::is_symlink(settingsPath(folder)));

    // Of the right shape it is loaded and saved through the link.
    fs::remove(settingsPath(folder));
    writeFileAt(theirs, kDefaultFile);
    linkTo(theirs);
    ASSERT_FALSE(startSettings(s, folder).error);
    s.CDCount = 2;
    ASSERT_FALSE(writeSettings(s, 1, folder));
    EXPECT_EQ(bytesAt(theirs), settingsText(s, 1));
    EXPECT_TRUE(fs::is_symlink(settingsPath(folder)));
}

TEST_F(SettingsLinkTest, DevicesPipesAndCirclesAreKeptWithoutWaitingOrAnOfferToReplace)
{
    const struct {
        const char* name;
        std::function<void()> make;
        const char* reason;
    } rows[] = {
        {"a link to /dev/zero", [&] { linkTo("/dev/zero"); }, "it is not a plain file (a device, a pipe or a socket)"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(settingsPath(folder).c_str(), 0600), 0); },
         "it is not a plain file (a device, a pipe or a socket)"},
        {"links in a circle",
         [&] {
             fs::create_symlink("Quorvel.ini", folder / "other.ini");
             linkTo("other.ini");
         },
         "too many symbolic links (they may go round in a circle)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(settingsPath(folder));
        fs::remove(folder / "other.ini");
        row.make();
        Settings s;
        const LoadOutcome outcome = startSettings(s, folder);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->step, SettingsStep::Read);
        EXPECT_EQ(outcome.error->reason, row.reason);
        EXPECT_TRUE(outcome.fileKept);
        EXPECT_FALSE(outcome.replaceable);
        EXPECT_EQ(outcome.saveOnExit, 0);
        EXPECT_EQ(s.MovieLength, 100);
        EXPECT_FALSE(fs::exists(folder / "Quorvel.ini.bak"));
    }
}

TEST_F(SettingsLinkTest, LinksInACircleAreReportedAndLeftAsTheyAre)
{
    fs::create_symlink("Quorvel.ini", folder / "other.ini");
    linkTo("other.ini");
    Settings s;
    resetSettings(s);
    const SettingsResult result = writeSettings(s, 1, folder);
    ASSERT_TRUE(result);
    EXPECT_NE(result->reason.find("symbolic links"), std::string::npos) << result->reason;
    EXPECT_EQ(fs::read_symlink(settingsPath(folder)), "other.ini");
}

#endif

TEST_F(SettingsFileTest, AReadOnlyFileIsNeverReplaced)
{
    // The folder can be written, so a rename could replace the file; it must not. The permissions
    // leave no write bit, which marks the file read-only for every user, the administrator included.
    const std::string wrongLength = std::string(kDefaultFile) + "\r\n";
    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {{"42 lines", kDefaultFile}, {"another length", wrongLength}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path path = settingsPath(folder);
        writeFile(row.bytes);
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        Settings s;
        const LoadOutcome outcome = startSettings(s, folder);
        s.AudioBitrate = 256;
        const SettingsResult result = writeSettings(s, 1, folder);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->step, SettingsStep::Write);
        EXPECT_EQ(result->reason, "the file is read-only");
        EXPECT_EQ(fileBytes(), row.bytes);
        EXPECT_EQ(fs::status(path).permissions(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Quorvel.ini"}); // not renamed to a backup
        if (row.bytes == wrongLength) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->reason, "the file is read-only");
            EXPECT_TRUE(outcome.fileKept);
        } else {
            EXPECT_FALSE(outcome.error); // reading a read-only file is no fault
        }
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    }
}

#ifndef _WIN32
TEST_F(SettingsFileTest, ASaveKeepsThePermissionsOfTheFileItReplaces)
{
    writeFile(kDefaultFile);
    const fs::perms privateFile = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(settingsPath(folder), privateFile);
    Settings s;
    resetSettings(s);
    s.AudioBitrate = 256;
    ASSERT_FALSE(writeSettings(s, 1, folder));
    EXPECT_EQ(fs::status(settingsPath(folder)).permissions(), privateFile);
    EXPECT_EQ(fileBytes(), settingsText(s, 1));
}
#endif

TEST(SettingsFolder, AProgramFolderNamedOutsideTheCodePageKeepsItsFileAndNamesItInMessages)
{
    TempFolder parent;
    const fs::path programFolder = parent.path() / pathFromUtf8("Программы – Müller");
    fs::create_directory(programFolder);
    Settings s;
    ASSERT_FALSE(startSettings(s, programFolder).error) << "defaults written";
    s.LastSource = utf8FromPath(programFolder / pathFromUtf8("Концерт.wav"));
    ASSERT_FALSE(writeSettings(s, 1, programFolder)) << "the file of defaults replaced";

    Settings loaded;
    const LoadOutcome outcome = startSettings(loaded, programFolder);
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(loaded.LastSource, s.LastSource) << "a path outside the code page comes back unchanged";

    // A message names the file in the program's own text, letters intact.
    fs::create_directory(programFolder / "Quorvel.ini.tmp");
    const SettingsResult failed = writeSettings(s, 1, programFolder);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->path, utf8FromPath(programFolder / "Quorvel.ini"));
    EXPECT_NE(failed->path.find("Программы – Müller"), std::string::npos);
}

} // namespace
