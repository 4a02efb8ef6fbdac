#pragma once
// Binary access to a file by 64-bit byte offset: open, read and write at an offset, length, create,
// delete, flush to disk, a new file beside another and its rename over it, and which file a path or
// a handle names. This is the only place that calls the operating system's file functions (POSIX
// here, Win32 behind _WIN32); the reader, the scan and the normalization pass see files only
// through BinaryFile and ByteSource.
//
// Paths are UTF-8 text; on Windows they reach the system as UTF-16 (CreateFileW and the other W
// functions), so any name opens whatever the system's 8-bit code page. Only disk files open: a
// folder, a device (NUL, CON) or a pipe is refused. Failures are values (FileStatus), never exceptions.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// What went wrong with a file: its path and the system's reason, ready for a message.
struct FileError {
    std::string path;
    std::string reason;
    bool alreadyOpen = false; // the system refused because another handle holds the file
    bool exists = false;      // OpenMode::CreateNew was refused because the file exists
};
// Nothing on success.
using FileStatus = std::optional<FileError>;

// Bytes that can be read by offset: an open file, or bytes in memory (tests, fuzzing).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to count bytes at offset into buffer; got receives how many were read. Fewer than
    // count only at the end of the data; an offset at or past the end reads 0 bytes without error.
    virtual FileStatus readAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got) = 0;
    // The number of bytes.
    virtual FileStatus length(std::uint64_t& out) = 0;
};

// Bytes in memory, read-only; the caller keeps them alive.
class MemorySource final : public ByteSource {
public:
    MemorySource(const void* data, std::size_t size) : m_data(static_cast<const unsigned char*>(data)), m_size(size) { }
    FileStatus readAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got) override;
    FileStatus length(std::uint64_t& out) override;

private:
    const unsigned char* m_data;
    std::size_t m_size;
};

// Memory for moving bytes between a buffer and a file, placed at the same position within a 4 KiB
// memory page as a given file offset has within its page. The system copies between its file cache
// and a buffer with string moves, which run several times slower on some processors when the
// destination lies 1 to 31 bytes past the source modulo 4 KiB; with equal positions neither the
// read (cache to buffer) nor the write (buffer to cache) meets that case. Transfers from offsets that
// differ from the given one by whole blocks keep the same position.
class TransferBuffer {
public:
    TransferBuffer(std::size_t bytes, std::uint64_t fileOffset);
    unsigned char* data() { return m_data; }

private:
    static constexpr std::size_t kPageBytes = 4096;
    std::unique_ptr<unsigned char[]> m_storage;
    unsigned char* m_data = nullptr;
};

enum class OpenMode {
    Read,      // an existing file, read only
    ReadWrite, // an existing file, read and write
    Create,    // created when missing, emptied when present; read and write
    CreateNew, // created, refused when the name exists already; read and write
};

// Which file a path or an open handle names: its device (volume) and its number on that device. Two
// names of one file give the same identity; a file put in the place of a deleted one does not.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    bool operator==(const FileIdentity&) const = default;
};

class BinaryFile final : public ByteSource {
public:
    BinaryFile() = default;
    ~BinaryFile() override; // closes, ignoring errors (call close() to see them)
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    FileStatus open(const std::string& path, OpenMode mode);
    // Opens the file for reading and writing, created when missing and emptied, and holds it for
    // this open alone until it is closed: another openHeld of the same file fails with alreadyOpen
    // (an advisory lock on POSIX, the sharing mode on Windows); a holder that died holds nothing.
    // `existed` tells whether a file of that name was there before.
    FileStatus openHeld(const std::string& path, bool& existed);
    // Gives the open file the permission bits of the file at `modelPath` and, with `withGroup`, its
    // group where the user may set it (otherwise the group stays). Windows files take their access
    // from their folder: nothing is done there.
    FileStatus copyAccessFrom(const std::string& modelPath, bool withGroup);
    FileStatus close();
    bool isOpen() const;
    const std::string& path() const { return m_path; }

    FileStatus readAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got) override;
    // Writes all count bytes at offset, extending the file when needed.
    FileStatus writeAt(std::uint64_t offset, const void* buffer, std::size_t count);
    FileStatus length(std::uint64_t& out) override;

    // Tells the system that the file will be read from start to end, so that it reads ahead further
    // when the bytes are not cached. Only a hint: nothing changes where it is not supported.
    void adviseSequential();
    // Sets aside disk room for the first `bytes` bytes of a new file without changing its length,
    // so that writing it later need not find room piece by piece (on Linux this makes filling a new
    // file markedly cheaper). Only a hint: false when the system did not do it, and then a lack of
    // room shows when the bytes are written.
    bool reserve(std::uint64_t bytes);
    // Returns when the file's bytes are on the disk, not only in the system's cache.
    FileStatus flush();
    // The identity of the open file.
    FileStatus identity(FileIdentity& out) const;

private:
    FileError failure(int code) const;
#ifdef _WIN32
    void* m_handle = nullptr; // HANDLE; nullptr when closed
#else
    int m_fd = -1;
#endif
    std::string m_path;
};

// Deletes the file. A file that does not exist is not an error.
FileStatus removeFile(const std::string& path);

// True when the path names an existing file (or other object).
bool pathExists(const std::string& path);
// True when the path names an existing regular file (not a folder, device or pipe), through links.
bool isRegularFile(const std::string& path);

// True when both paths name one existing file, whatever their spelling: relative or absolute,
// through links, and in any case of letters on Windows. False when either does not exist.
bool isSameFile(const std::string& first, const std::string& second);

// The identity of the file the path names now, through links; nothing when it names none.
std::optional<FileIdentity> identityOf(const std::string& path);

// Creates a new, empty file in the folder of `path` under a name that no file has there (the name of
// `path` followed by a random part and ".tmp": "out.wav" gives "out.wav.3f9a1c.tmp"), open for
// reading and writing; tempPath receives its path. A failure names `path`, the file the user knows.
FileStatus createFileBeside(const std::string& path, BinaryFile& file, std::string& tempPath);

// Renames `from` over `to` in one step, so that `to` names either its old file or the whole new one
// and is never missing between them, and flushes the folder so that the new name survives a power
// cut. Both must be in one folder (on one file system).
FileStatus renameOver(const std::string& from, const std::string& to);

// True when the path can name a file on this system. A drive-letter path ("C:\Output.wav") is not a
// place outside Windows.
bool isUsablePath(const std::string& path);
