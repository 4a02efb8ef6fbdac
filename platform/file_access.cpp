// A file held by one open at a time, and the access of one file given to another.
#include "platform/binary_file.h"

#include "platform/system_error_text.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/win32_text.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
constexpr int kOpenTries = 10; // the name may be removed or replaced between the open and the lock
const char* const kHeldReason = "another pass is writing it";
} // namespace

#ifdef _WIN32

FileStatus BinaryFile::openHeld(const std::string& path, bool& existed)
{
    close();
    m_path = path;
    // Without write sharing no second writer can open it while this handle lives.
    HANDLE handle = CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
            return FileError{path, kHeldReason, true};
        return failure(static_cast<int>(error));
    }
    existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return FileError{path, "it is not a regular file"};
    }
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        return failure(static_cast<int>(error));
    }
    m_handle = handle;
    return std::nullopt;
}

FileStatus BinaryFile::copyAccessFrom(const std::string&, bool)
{
    return std::nullopt;
}

#else

FileStatus BinaryFile::openHeld(const std::string& path, bool& existed)
{
    close();
    m_path = path;
    for (int attempt = 0; attempt < kOpenTries; ++attempt) {
        // Created for its owner alone; the pass gives it its final mode once it is complete.
        existed = false;
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0600);
        if (fd < 0 && errno == EEXIST) {
            existed = true;
            fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0 && errno == ENOENT)
                continue;
        }
        if (fd < 0)
            return failure(errno);
        struct stat held { };
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return FileError{path, "it is not a regular file"};
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return FileError{path, kHeldReason, true};
            return failure(error);
        }
        // Locked, but perhaps a file that its holder has just renamed away or removed.
        struct stat named { };
        if (::stat(path.c_str(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
            ::close(fd);
            continue;
        }
        if (::ftruncate(fd, 0) != 0) {
            const int error = errno;
            ::close(fd);
            return failure(error);
        }
        m_fd = fd;
        return std::nullopt;
    }
    return FileError{path, kHeldReason, true};
}

FileStatus BinaryFile::copyAccessFrom(const std::string& modelPath, bool withGroup)
{
    struct stat model { };
    if (::stat(modelPath.c_str(), &model) != 0)
        return FileError{modelPath, SystemErrorText(errno)};
    // A group the user does not belong to is refused by the system: the file keeps its own then.
    if (withGroup && ::fchown(m_fd, static_cast<uid_t>(-1), model.st_gid) != 0 && errno != EPERM)
        return failure(errno);
    if (::fchmod(m_fd, model.st_mode & 0777) != 0)
        return failure(errno);
    return std::nullopt;
}

#endif
