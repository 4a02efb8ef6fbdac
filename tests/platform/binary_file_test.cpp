// The file layer on the system's own paths: offsets past 4 GiB, folders and devices refused, one file
// recognised through its other spellings, a file held open by another handle, and names outside the
// system's 8-bit code page. Under Wine these run the Win32 code.
#include "platform/binary_file.h"
#include "platform/path_text.h"
#include "sparse_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
// A name that no Western or Cyrillic code page holds whole: the dash is missing from the Cyrillic
// ones, the Cyrillic letters from the Western ones.
const std::string kForeignName = "Müller – Концерт.wav";

struct Piece {
    const char* name;
    std::uint64_t offset;
    std::string bytes;
};

TEST(BinaryFileOffsets, BytesPastFourGibibytesAreWrittenAndReadAtTheirOwnOffsets)
{
    TempFolder folder;
    const std::string path = folder.file("sparse.bin");
    ASSERT_TRUE(createSparseFile(path));
    const Piece pieces[] = {
        {"across 2 GiB, where a signed 32-bit offset turns negative", 2 * kGiB - 3, "across-2GiB"},
        {"across 4 GiB, where a 32-bit offset wraps to 0", 4 * kGiB - 5, "across-4GiB"},
        {"past 5 GiB", 5 * kGiB + 7, "past-5GiB"},
    };
    {
        BinaryFile file;
        ASSERT_FALSE(file.open(path, OpenMode::ReadWrite));
        for (const Piece& piece : pieces) {
            SCOPED_TRACE(piece.name);
            ASSERT_FALSE(file.writeAt(piece.offset, piece.bytes.data(), piece.bytes.size()));
        }
        std::uint64_t length = 0;
        ASSERT_FALSE(file.length(length));
        EXPECT_EQ(length, 5 * kGiB + 7 + std::string("past-5GiB").size());
        for (const Piece& piece : pieces) {
            SCOPED_TRACE(piece.name);
            std::string back(piece.bytes.size(), '\0');
            std::size_t got = 0;
            ASSERT_FALSE(file.readAt(piece.offset, back.data(), back.size(), got));
            EXPECT_EQ(got, back.size());
            EXPECT_EQ(back, piece.bytes);
        }
        // Reading at the end gives what is left, and past it nothing, without an error.
        char tail[16];
        std::size_t got = 0;
        ASSERT_FALSE(file.readAt(length - 3, tail, sizeof tail, got));
        EXPECT_EQ(std::string(tail, got), "GiB");
        ASSERT_FALSE(file.readAt(length + kGiB, tail, sizeof tail, got));
        EXPECT_EQ(got, 0u);
        ASSERT_FALSE(file.close());
    }
    EXPECT_EQ(std::filesystem::file_size(pathFromUtf8(path)), 5 * kGiB + 7 + std::string("past-5GiB").size());
    for (const Piece& piece : pieces) {
        SCOPED_TRACE(piece.name);
        EXPECT_EQ(streamBytesAt(path, piece.offset, piece.bytes.size()), piece.bytes) << "seen by another reader";
    }
    // Where offsets cut to 32 bits would have put the bytes past 4 GiB, there are none.
    EXPECT_EQ(streamBytesAt(path, 0, 16), std::string(16, '\0'));
    EXPECT_EQ(streamBytesAt(path, kGiB, 16), std::string(16, '\0'));
    if (const auto allocated = allocatedBytes(path)) {
        EXPECT_LT(*allocated, 16 * 1024 * 1024u) << "the holes took disk room";
    }
}

// The objects that are no file to read or write.
std::vector<std::pair<std::string, std::string>> notFiles(const TempFolder& folder)
{
    std::filesystem::create_directory(folder.path() / "sub");
    std::vector<std::pair<std::string, std::string>> rows = {{"a folder", folder.file("sub")}};
#ifdef _WIN32
    rows.insert(rows.end(), {{"the null device", "NUL"},
                             {"the null device in lower case", "nul"},
                             {"the console", "CON"},
                             {"a device name inside a folder", folder.file("NUL")},
                             {"the null device by its device path", "\\\\.\\NUL"}});
#else
    rows.insert(rows.end(), {{"the null device", "/dev/null"}, {"a terminal device", "/dev/tty"}});
#endif
    return rows;
}

TEST(BinaryFileKinds, FoldersAndDevicesAreRefusedInEveryMode)
{
    TempFolder folder;
    for (const auto& [name, path] : notFiles(folder)) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isRegularFile(path));
        for (OpenMode mode : {OpenMode::Read, OpenMode::ReadWrite, OpenMode::Create}) {
            BinaryFile file;
            const FileStatus status = file.open(path, mode);
            ASSERT_TRUE(status) << "opened in mode " << static_cast<int>(mode);
            EXPECT_EQ(status->path, path);
            EXPECT_FALSE(status->reason.empty());
            EXPECT_FALSE(file.isOpen());
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "sub")) << "a refused folder stays";
    EXPECT_FALSE(isSameFile("NUL", "NUL")) << "a device is no file, not even the same one";
}

TEST(BinaryFileKinds, AnOrdinaryFileIsARegularFile)
{
    TempFolder folder;
    BinaryFile file;
    ASSERT_FALSE(file.open(folder.file("plain.wav"), OpenMode::Create));
    ASSERT_FALSE(file.close());
    EXPECT_TRUE(isRegularFile(folder.file("plain.wav")));
    EXPECT_TRUE(pathExists(folder.file("plain.wav")));
    EXPECT_FALSE(pathExists(folder.file("other.wav")));
}

TEST(BinaryFileIdentity, OneFileIsRecognisedThroughItsOtherSpellings)
{
    TempFolder folder;
    const std::string file = folder.file("take.wav");
    {
        BinaryFile create;
        ASSERT_FALSE(create.open(file, OpenMode::Create));
        ASSERT_FALSE(create.writeAt(0, "abc", 3));
    }
    {
        BinaryFile twin;
        ASSERT_FALSE(twin.open(folder.file("twin.wav"), OpenMode::Create));
        ASSERT_FALSE(twin.writeAt(0, "abc", 3)); // the same bytes, another file
    }
    std::filesystem::create_directory(folder.path() / "sub");
    std::filesystem::create_hard_link(folder.path() / "take.wav", folder.path() / "hard.wav");
    // Windows gives symbolic links only to some users; where none can be made the row is left out.
    std::error_code noLink;
    std::filesystem::create_symlink(folder.path() / "take.wav", folder.path() / "link.wav", noLink);

    struct Row {
        const char* name;
        std::string other;
        bool same;
    };
    std::vector<Row> rows = {
        {"the same text", file, true},
        {"through a hard link", folder.file("hard.wav"), true},
        {"through a folder and back", folder.file("sub/../take.wav"), true},
        {"another file with the same bytes", folder.file("twin.wav"), false},
        {"a file that does not exist", folder.file("none.wav"), false},
        {"the folder that holds it", folder.text(), false},
    };
#ifdef _WIN32
    std::string slashes = file;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    std::string upper = file;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
    rows.insert(rows.end(), {{"in capitals", upper, true},
                             {"with forward slashes", slashes, true},
                             {"with the long-path prefix", "\\\\?\\" + file, true}});
#endif
    if (!noLink)
        rows.push_back({"through a symbolic link", folder.file("link.wav"), true});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isSameFile(file, row.other), row.same);
        EXPECT_EQ(isSameFile(row.other, file), row.same);
    }

    // A spelling relative to the current folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    EXPECT_TRUE(isSameFile(file, "take.wav"));
    std::filesystem::current_path(before);
}

TEST(BinaryFileSharing, AFileOpenForWritingElsewhereIsReportedAsAlreadyOpen)
{
    TempFolder folder;
    const std::string path = folder.file("busy.wav");
    BinaryFile writer;
    ASSERT_FALSE(writer.open(path, OpenMode::Create));
    BinaryFile reader;
    const FileStatus status = reader.open(path, OpenMode::Read);
#ifdef _WIN32
    // Windows keeps a file that one handle writes from being opened by another that does not share
    // the writing: the case the normalizer reports as "File already open.".
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->alreadyOpen) << status->reason;
    ASSERT_FALSE(writer.close());
    EXPECT_FALSE(reader.open(path, OpenMode::Read)) << "free again once the writer closed it";
#else
    // POSIX systems have no sharing modes: the second handle opens.
    EXPECT_FALSE(status);
#endif
}

TEST(BinaryFileNames, NamesOutsideTheSystemCodePageOpenAndKeepTheirLetters)
{
    TempFolder folder("quorvel-Ordner – Папка-");
    const std::string path = folder.file(kForeignName);
#ifdef _WIN32
    // The test means something only if the 8-bit code page cannot hold the name.
    const std::wstring wide = pathFromUtf8(kForeignName).wstring();
    BOOL lossy = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                        &lossy);
    EXPECT_TRUE(lossy) << "the code page " << GetACP() << " holds the name";
#endif
    {
        BinaryFile file;
        ASSERT_FALSE(file.open(path, OpenMode::Create)) << path;
        ASSERT_FALSE(file.writeAt(0, "RIFF", 4));
        ASSERT_FALSE(file.close());
    }
    EXPECT_TRUE(pathExists(path));
    EXPECT_TRUE(isRegularFile(path));
    EXPECT_TRUE(isSameFile(path, folder.file(kForeignName)));
    // The name on disk is the one given, letter for letter.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(utf8FromPath(entry.path().filename()));
    EXPECT_EQ(names, std::vector<std::string>{kForeignName});
    EXPECT_EQ(streamBytesAt(path, 0, 4), "RIFF");

    BinaryFile again;
    ASSERT_FALSE(again.open(path, OpenMode::ReadWrite));
    char bytes[4];
    std::size_t got = 0;
    ASSERT_FALSE(again.readAt(0, bytes, sizeof bytes, got));
    EXPECT_EQ(std::string(bytes, got), "RIFF");
    ASSERT_FALSE(again.close());
    EXPECT_FALSE(removeFile(path));
    EXPECT_FALSE(pathExists(path));
}

} // namespace
