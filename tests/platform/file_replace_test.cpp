// The atomic whole-file write on the system's own paths: a file that exists is replaced through the
// temporary name beside it (Windows refuses a plain rename over an existing file), a new one is
// created, and folders named outside the system's 8-bit code page work.
#include "platform/file_io.h"
#include "platform/path_text.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void writePlain(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string readBack(const std::filesystem::path& path)
{
    std::string bytes;
    EXPECT_FALSE(readWholeFile(path, bytes));
    return bytes;
}

TEST(AtomicWrite, AnExistingFileIsReplacedWholeThroughItsTemporaryName)
{
    struct Row {
        const char* name;
        const char* folder;
    } rows[] = {
        {"a plain folder", "quorvel-io-"},
        {"a folder outside the code page", "quorvel-Программа – Müller-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder(row.folder);
        const std::filesystem::path target = folder.path() / "Quorvel.ini";
        const std::filesystem::path temp = folder.path() / "Quorvel.ini.tmp";
        writePlain(target, std::string(5000, 'o')); // longer than the new bytes: nothing of it may stay
        writePlain(temp, "left over from a write that was cut off");

        ASSERT_FALSE(writeFileAtomically(target, "new\r\nbytes\r\n"));
        EXPECT_EQ(readBack(target), "new\r\nbytes\r\n");
        EXPECT_FALSE(std::filesystem::exists(temp)) << "the temporary file became the target";

        ASSERT_FALSE(writeFileAtomically(target, "again\r\n")) << "a second replacement";
        EXPECT_EQ(readBack(target), "again\r\n");
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            EXPECT_EQ(utf8FromPath(entry.path().filename()), "Quorvel.ini");
            ++files;
        }
        EXPECT_EQ(files, 1u);
    }
}

TEST(AtomicWrite, AMissingFileIsCreated)
{
    TempFolder folder;
    const std::filesystem::path target = folder.path() / pathFromUtf8("Müller – Концерт.ini");
    ASSERT_FALSE(writeFileAtomically(target, std::string()));
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(std::filesystem::file_size(target), 0u);
}

TEST(AtomicWrite, AFailedWriteIsReportedAndLeavesTheOldFile)
{
    TempFolder folder;
    const std::filesystem::path target = folder.path() / "Quorvel.ini";
    writePlain(target, "old");
    // A folder in the temporary file's place: the new bytes cannot be written.
    std::filesystem::create_directory(folder.path() / "Quorvel.ini.tmp");
    const auto error = writeFileAtomically(target, "new");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("Quorvel.ini.tmp"), std::string::npos) << *error;
    EXPECT_EQ(readBack(target), "old");

    const auto noFolder = writeFileAtomically(folder.path() / "none" / "Quorvel.ini", "new");
    ASSERT_TRUE(noFolder);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "none"));
}

TEST(AtomicWrite, ATargetThatIsAFolderIsNotReplaced)
{
    TempFolder folder;
    const std::filesystem::path target = folder.path() / "Quorvel.ini";
    std::filesystem::create_directory(target);
    EXPECT_TRUE(writeFileAtomically(target, "new"));
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Quorvel.ini.tmp")) << "the temporary file is removed";
}

} // namespace
