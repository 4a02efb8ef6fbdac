#include "platform/binary_file.h"

#include "platform/system_error_text.h"

#include <algorithm>
#include <cstring>
#include <random>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/win32_text.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

FileStatus MemorySource::readAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got)
{
    got = 0;
    if (offset >= m_size)
        return std::nullopt;
    got = static_cast<std::size_t>(std::min<std::uint64_t>(count, m_size - offset));
    if (got > 0)
        std::memcpy(buffer, m_data + offset, got);
    return std::nullopt;
}

FileStatus MemorySource::length(std::uint64_t& out)
{
    out = m_size;
    return std::nullopt;
}

TransferBuffer::TransferBuffer(std::size_t bytes, std::uint64_t fileOffset)
    : m_storage(new unsigned char[bytes + 2 * kPageBytes])
{
    // Uninitialised on purpose: a page is touched only when a transfer fills it.
    const auto start = reinterpret_cast<std::uintptr_t>(m_storage.get());
    const std::uintptr_t pageStart = (start + kPageBytes - 1) / kPageBytes * kPageBytes;
    m_data = m_storage.get() + (pageStart - start) + static_cast<std::size_t>(fileOffset % kPageBytes);
}

BinaryFile::~BinaryFile()
{
    close();
}

#ifdef _WIN32

namespace {

// A disk file, not a device (NUL, CON, a serial port), a pipe or a folder. Devices answer to their
// names in every folder ("C:\\Music\\NUL"), and their attributes look like a file's, so only an
// open handle tells them apart.
bool isDiskFile(HANDLE handle)
{
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(handle, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A handle that reads no bytes, for asking what an object is; any folder or file opens this way, and
// no access rights are needed.
HANDLE openForIdentity(const std::string& path)
{
    return CreateFileW(wideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool isFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(wideFromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

FileError BinaryFile::failure(int code) const
{
    const DWORD error = static_cast<DWORD>(code);
    return {m_path, win32ErrorText(error), error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION};
}

FileStatus BinaryFile::open(const std::string& path, OpenMode mode)
{
    close();
    m_path = path;
    const DWORD access = mode == OpenMode::Read ? GENERIC_READ : (GENERIC_READ | GENERIC_WRITE);
    const DWORD disposition = mode == OpenMode::Create      ? CREATE_ALWAYS
                              : mode == OpenMode::CreateNew ? CREATE_NEW
                                                            : OPEN_EXISTING;
    HANDLE handle = CreateFileW(wideFromUtf8(path).c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // The system refuses a folder as "access denied"; say what it is instead.
        if (error == ERROR_ACCESS_DENIED && isFolder(path))
            return FileError{path, "it is a folder"};
        FileError failed = failure(static_cast<int>(error));
        failed.exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return failed;
    }
    if (!isDiskFile(handle)) {
        CloseHandle(handle);
        return FileError{path, "it is not a regular file"};
    }
    m_handle = handle;
    return std::nullopt;
}

FileStatus BinaryFile::close()
{
    if (!m_handle)
        return std::nullopt;
    const BOOL ok = CloseHandle(static_cast<HANDLE>(m_handle));
    m_handle = nullptr;
    if (!ok)
        return failure(static_cast<int>(GetLastError()));
    return std::nullopt;
}

bool BinaryFile::isOpen() const
{
    return m_handle != nullptr;
}

FileStatus BinaryFile::readAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got)
{
    got = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (got < count) {
        OVERLAPPED at{};
        const std::uint64_t position = offset + got;
        at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - got, 1u << 30));
        DWORD read = 0;
        if (!ReadFile(static_cast<HANDLE>(m_handle), bytes + got, want, &read, &at)) {
            const DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF)
                break;
            return failure(static_cast<int>(error));
        }
        if (read == 0)
            break;
        got += read;
    }
    return std::nullopt;
}

FileStatus BinaryFile::writeAt(std::uint64_t offset, const void* buffer, std::size_t count)
{
    std::size_t done = 0;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (done < count) {
        OVERLAPPED at{};
        const std::uint64_t position = offset + done;
        at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(static_cast<HANDLE>(m_handle), bytes + done, want, &written, &at))
            return failure(static_cast<int>(GetLastError()));
        if (written == 0)
            return FileError{m_path, "nothing could be written"};
        done += written;
    }
    return std::nullopt;
}

FileStatus BinaryFile::length(std::uint64_t& out)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(static_cast<HANDLE>(m_handle), &size))
        return failure(static_cast<int>(GetLastError()));
    out = static_cast<std::uint64_t>(size.QuadPart);
    return std::nullopt;
}

void BinaryFile::adviseSequential()
{
    // The cache manager reads ahead by itself; a sequential scan is asked for only when opening.
}

bool BinaryFile::reserve(std::uint64_t bytes)
{
    FILE_ALLOCATION_INFO info{};
    info.AllocationSize.QuadPart = static_cast<LONGLONG>(bytes);
    return SetFileInformationByHandle(static_cast<HANDLE>(m_handle), FileAllocationInfo, &info, sizeof(info)) != 0;
}

FileStatus BinaryFile::flush()
{
    if (!FlushFileBuffers(static_cast<HANDLE>(m_handle)))
        return failure(static_cast<int>(GetLastError()));
    return std::nullopt;
}

FileStatus BinaryFile::identity(FileIdentity& out) const
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(static_cast<HANDLE>(m_handle), &info))
        return failure(static_cast<int>(GetLastError()));
    out.device = info.dwVolumeSerialNumber;
    out.number = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return std::nullopt;
}

FileStatus removeFile(const std::string& path)
{
    if (DeleteFileW(wideFromUtf8(path).c_str()))
        return std::nullopt;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return std::nullopt;
    return FileError{path, win32ErrorText(error), error == ERROR_SHARING_VIOLATION};
}

bool pathExists(const std::string& path)
{
    return GetFileAttributesW(wideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isRegularFile(const std::string& path)
{
    HANDLE handle = openForIdentity(path);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool regular = isDiskFile(handle);
    CloseHandle(handle);
    return regular;
}

std::optional<FileIdentity> identityOf(const std::string& path)
{
    HANDLE handle = openForIdentity(path);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    // A device has no identity of a file, not even the same one twice.
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL ok = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!ok)
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

FileStatus renameOver(const std::string& from, const std::string& to)
{
    // Write-through: the call returns when the new name is on the disk.
    if (MoveFileExW(wideFromUtf8(from).c_str(), wideFromUtf8(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return std::nullopt;
    const DWORD error = GetLastError();
    return FileError{to, win32ErrorText(error), error == ERROR_SHARING_VIOLATION};
}

bool isUsablePath(const std::string& path)
{
    return !path.empty();
}

#else

FileError BinaryFile::failure(int code) const
{
    // A file held by another process with a mandatory lock, or a running program image.
    return {m_path, SystemErrorText(code), code == EBUSY || code == ETXTBSY};
}

FileStatus BinaryFile::open(const std::string& path, OpenMode mode)
{
    close();
    m_path = path;
    int flags = O_CLOEXEC;
    switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    // Without blocking, so that a named pipe chosen by mistake is refused instead of waiting for a
    // writer; the flag means nothing for a regular file and is cleared again.
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        FileError failed = failure(errno);
        failed.exists = errno == EEXIST;
        return failed;
    }
    struct stat info { };
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return failure(EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return FileError{path, "it is not a regular file"};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    return std::nullopt;
}

FileStatus BinaryFile::close()
{
    if (m_fd < 0)
        return std::nullopt;
    const int result = ::close(m_fd);
    m_fd = -1;
    if (result != 0 && errno != EINTR)
        return failure(errno);
    return std::nullopt;
}

bool BinaryFile::isOpen() const
{
    return m_fd >= 0;
}

FileStatus BinaryFile::readAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got)
{
    got = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (got < count) {
        const ssize_t read = ::pread(m_fd, bytes + got, count - got, static_cast<off_t>(offset + got));
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return failure(errno);
        }
        if (read == 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    return std::nullopt;
}

FileStatus BinaryFile::writeAt(std::uint64_t offset, const void* buffer, std::size_t count)
{
    std::size_t done = 0;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (done < count) {
        const ssize_t written = ::pwrite(m_fd, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return failure(errno);
        }
        if (written == 0)
            return FileError{m_path, "nothing could be written"};
        done += static_cast<std::size_t>(written);
    }
    return std::nullopt;
}

FileStatus BinaryFile::length(std::uint64_t& out)
{
    struct stat info { };
    if (::fstat(m_fd, &info) != 0)
        return failure(errno);
    out = static_cast<std::uint64_t>(info.st_size);
    return std::nullopt;
}

void BinaryFile::adviseSequential()
{
#if defined(POSIX_FADV_SEQUENTIAL)
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

bool BinaryFile::reserve(std::uint64_t bytes)
{
#if defined(__linux__)
    if (bytes == 0)
        return true;
    int result;
    do
        result = ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes));
    while (result != 0 && errno == EINTR);
    return result == 0;
#else
    (void)bytes;
    return false;
#endif
}

FileStatus BinaryFile::flush()
{
    int result;
    do
        result = ::fsync(m_fd);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        return failure(errno);
    return std::nullopt;
}

FileStatus BinaryFile::identity(FileIdentity& out) const
{
    struct stat info { };
    if (::fstat(m_fd, &info) != 0)
        return failure(errno);
    out = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return std::nullopt;
}

FileStatus removeFile(const std::string& path)
{
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return std::nullopt;
    return FileError{path, SystemErrorText(errno), errno == EBUSY};
}

bool pathExists(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0;
}

bool isRegularFile(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<FileIdentity> identityOf(const std::string& path)
{
    // stat follows links, so every spelling of a file gives its device and inode.
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

FileStatus renameOver(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return FileError{to, std::strerror(errno), errno == EBUSY};
    // The rename is an entry of the folder: it is durable once the folder is flushed.
    const std::string::size_type slash = to.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : to.substr(0, slash);
    int fd;
    do
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return FileError{to, std::strerror(errno)};
    int result;
    do
        result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    const int error = errno;
    ::close(fd);
    // Some file systems cannot flush a folder; the rename itself has been done.
    if (result != 0 && error != EINVAL && error != ENOTSUP)
        return FileError{to, std::strerror(error)};
    return std::nullopt;
}

bool isUsablePath(const std::string& path)
{
    if (path.empty())
        return false;
    // "C:\..." or "C:/..." names a drive, which this system does not have.
    const bool driveLetter = path.size() >= 2 && path[1] == ':' &&
                             ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return !driveLetter;
}

#endif

bool isSameFile(const std::string& first, const std::string& second)
{
    const std::optional<FileIdentity> a = identityOf(first);
    const std::optional<FileIdentity> b = identityOf(second);
    return a && b && *a == *b;
}

FileStatus createFileBeside(const std::string& path, BinaryFile& file, std::string& tempPath)
{
    constexpr int kTries = 100;
    constexpr int kRandomDigits = 6;
    static const char kDigits[] = "0123456789abcdef";
    std::random_device entropy;
    std::mt19937 random(entropy());
    FileStatus last;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::string candidate = path + ".";
        for (int i = 0; i < kRandomDigits; ++i)
            candidate += kDigits[random() % 16];
        candidate += ".tmp";
        last = file.open(candidate, OpenMode::CreateNew);
        if (!last) {
            tempPath = candidate;
            return std::nullopt;
        }
        if (!last->exists)
            break;
    }
    last->path = path;
    return last;
}
