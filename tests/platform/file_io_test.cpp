// The atomic file write as the disk sees it: the new bytes are flushed before they take the old file's
// place, the folder is flushed after the rename, and a failed flush is reported with the old file kept.
// The system's fsync and rename are watched through the linker's --wrap (see CMakeLists.txt).
#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// One call the write made, in order.
struct SystemCall {
    std::string name;     // "fsync file", "fsync folder" or "rename"
    ino_t inode = 0;      // of what was flushed or renamed
    std::string from, to; // of a rename
};

std::vector<SystemCall> g_calls;
int g_failFileFlushWith = 0;   // an errno for the next fsync of a file, 0 for none
int g_failFolderFlushWith = 0; // an errno for the next fsync of a folder, 0 for none

ino_t inodeOf(const fs::path& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

extern "C" {
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);

int __wrap_fsync(int fd)
{
    struct stat st { };
    ::fstat(fd, &st);
    const bool folder = S_ISDIR(st.st_mode);
    g_calls.push_back({folder ? "fsync folder" : "fsync file", st.st_ino, {}, {}});
    int& fail = folder ? g_failFolderFlushWith : g_failFileFlushWith;
    if (fail != 0) {
        errno = fail;
        fail = 0;
        return -1;
    }
    return __real_fsync(fd);
}

int __wrap_rename(const char* from, const char* to)
{
    g_calls.push_back({"rename", inodeOf(from), from, to});
    return __real_rename(from, to);
}
}

namespace {

class AtomicWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        folder = fs::temp_directory_path() / ("quorvel-file-io-" + std::to_string(rd()));
        fs::create_directories(folder);
        target = folder / "Quorvel.ini";
        g_calls.clear();
        g_failFileFlushWith = 0;
        g_failFolderFlushWith = 0;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    static std::string bytesAt(const fs::path& path)
    {
        std::string bytes;
        EXPECT_FALSE(readWholeFile(path, bytes)) << path;
        return bytes;
    }
    static void writePlain(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<std::string> callNames() const
    {
        std::vector<std::string> names;
        for (const SystemCall& call : g_calls)
            names.push_back(call.name);
        return names;
    }
    fs::path folder;
    fs::path target;
};

TEST_F(AtomicWriteTest, TheNewFileIsFlushedBeforeTheRenameAndTheFolderAfterIt)
{
    writePlain(target, "old");
    ASSERT_FALSE(writeFileAtomically(target, "new bytes"));
    ASSERT_EQ(callNames(), (std::vector<std::string>{"fsync file", "rename", "fsync folder"}));
    // The file flushed is the one that now stands under the target's name, and the folder flushed is
    // the target's.
    EXPECT_EQ(g_calls[0].inode, inodeOf(target));
    EXPECT_EQ(g_calls[1].from, (folder / "Quorvel.ini.tmp").string());
    EXPECT_EQ(g_calls[1].to, target.string());
    EXPECT_EQ(g_calls[2].inode, inodeOf(folder));
    EXPECT_EQ(bytesAt(target), "new bytes");
}

TEST_F(AtomicWriteTest, ThroughALinkTheTemporaryFileLiesBesideTheLinkedFile)
{
    const fs::path elsewhere = folder / "elsewhere";
    fs::create_directory(elsewhere);
    writePlain(elsewhere / "real.ini", "old");
    fs::create_symlink(fs::path("elsewhere") / "real.ini", target);
    ASSERT_FALSE(writeFileAtomically(target, "new bytes"));
    ASSERT_EQ(callNames(), (std::vector<std::string>{"fsync file", "rename", "fsync folder"}));
    EXPECT_EQ(g_calls[1].from, (elsewhere / "real.ini.tmp").string());
    EXPECT_EQ(g_calls[1].to, (elsewhere / "real.ini").string());
    EXPECT_EQ(g_calls[2].inode, inodeOf(elsewhere));
    EXPECT_TRUE(fs::is_symlink(target));
    EXPECT_EQ(bytesAt(elsewhere / "real.ini"), "new bytes");
}

TEST_F(AtomicWriteTest, AFailedFlushOfTheFileIsReportedAndKeepsTheOldFile)
{
    writePlain(target, "old");
    g_failFileFlushWith = EIO;
    const auto reason = writeFileAtomically(target, "new bytes");
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find("disk"), std::string::npos) << *reason;
    EXPECT_EQ(callNames(), std::vector<std::string>{"fsync file"}); // never renamed
    EXPECT_EQ(bytesAt(target), "old");
    EXPECT_FALSE(fs::exists(folder / "Quorvel.ini.tmp"));
}

TEST_F(AtomicWriteTest, AFailedFlushOfTheFolderIsReported)
{
    g_failFolderFlushWith = EIO;
    const auto reason = writeFileAtomically(target, "new bytes");
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find("folder"), std::string::npos) << *reason;
}

TEST_F(AtomicWriteTest, AFileSystemThatCannotFlushAFolderStillSaves)
{
    g_failFolderFlushWith = EINVAL;
    EXPECT_FALSE(writeFileAtomically(target, "new bytes"));
    EXPECT_EQ(bytesAt(target), "new bytes");
}

TEST_F(AtomicWriteTest, ALeftoverTemporaryFileIsReplacedAndALinkInItsPlaceIsNotWrittenThrough)
{
    // A save that was killed left its temporary file; one that a link stands in for must not send
    // the bytes to the file it points to.
    writePlain(folder / "victim", "keep me");
    fs::create_symlink("victim", folder / "Quorvel.ini.tmp");
    ASSERT_FALSE(writeFileAtomically(target, "new bytes"));
    EXPECT_EQ(bytesAt(target), "new bytes");
    EXPECT_EQ(bytesAt(folder / "victim"), "keep me");
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "Quorvel.ini.tmp")));
}

TEST_F(AtomicWriteTest, WhatIsNoRegularFileIsNeverReplacedNorWrittenThrough)
{
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path subfolder = folder / "sub";
    fs::create_directory(subfolder);
    const struct {
        const char* name;
        fs::path path;  // written
        fs::path stays; // what must still be what it was
        const char* reason;
    } rows[] = {
        {"a pipe", pipe, pipe, "it is not a plain file (a device, a pipe or a socket)"},
        {"a link to a pipe", folder / "to-pipe.ini", pipe, "it is not a plain file (a device, a pipe or a socket)"},
        {"a folder", subfolder, subfolder, "it is a folder, not a file"},
    };
    fs::create_symlink("pipe", folder / "to-pipe.ini");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        g_calls.clear();
        EXPECT_EQ(writeFileAtomically(row.path, "bytes"), row.reason);
        EXPECT_TRUE(g_calls.empty()) << "nothing renamed or flushed";
        EXPECT_TRUE(fs::is_fifo(row.stays) || fs::is_directory(row.stays));
    }
    EXPECT_EQ(fs::directory_iterator(subfolder), fs::directory_iterator());
    EXPECT_FALSE(fs::exists(folder / "pipe.tmp"));
}

TEST_F(AtomicWriteTest, AFolderIsReadAsAFailureNotAnException)
{
    std::string bytes;
    const auto reason = readWholeFile(folder, bytes);
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find("read"), std::string::npos) << *reason;
}

} // namespace
