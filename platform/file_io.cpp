#include "platform/file_io.h"

#include "platform/path_text.h"
#include "platform/system_error_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/win32_text.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// As many links as the system itself follows in one path before it gives up (Linux's limit).
constexpr int kMostLinksFollowed = 40;

std::string lastErrorText(const char* fallback)
{
    return errno != 0 ? SystemErrorText(errno) : std::string(fallback);
}

// The reason for a failure of the standard library's file functions: an errno value, or on Windows
// the system's own error code.
std::string fileErrorText(const std::error_code& ec)
{
#ifdef _WIN32
    if (ec.category() == std::system_category())
        return win32ErrorText(static_cast<unsigned long>(ec.value()));
#endif
    return SystemErrorText(ec.value());
}

#ifdef _WIN32

// A plain rename refuses a target that exists; this replaces it in one step, and returns only once
// the change is on the disk.
bool moveReplacing(const fs::path& from, const fs::path& to)
{
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Writes the temporary file, flushes it to the disk and moves it over the target.
std::optional<std::string> writeAndReplace(const fs::path& target, const fs::path& temp, const std::string& bytes)
{
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "cannot create " + utf8FromPath(temp.filename()) + ": " + win32ErrorText(GetLastError());
    auto fail = [&](const std::string& what, DWORD code) {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        DeleteFileW(temp.c_str());
        return what + win32ErrorText(code);
    };
    constexpr std::size_t kMostBytesPerWrite = std::size_t{1} << 30; // WriteFile counts in 32 bits
    for (std::size_t done = 0; done < bytes.size();) {
        const DWORD want = static_cast<DWORD>(std::min(bytes.size() - done, kMostBytesPerWrite));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, want, &written, nullptr) || written == 0)
            return fail("cannot write the file: ", GetLastError());
        done += written;
    }
    // On the disk before it takes the old file's place, so that a power cut leaves one of the two.
    if (!FlushFileBuffers(file))
        return fail("cannot write the file to the disk: ", GetLastError());
    const BOOL closed = CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    if (!closed)
        return fail("cannot write the file: ", GetLastError());
    if (!moveReplacing(temp, target))
        return fail("cannot replace the file: ", GetLastError());
    return std::nullopt;
}

#else

std::string errnoText()
{
    return SystemErrorText(errno);
}

// Writes the temporary file, flushes it, renames it over the target and flushes the folder: without
// the first flush a power cut soon after the rename can leave an empty or partial target, without the
// second the rename itself can be lost.
std::optional<std::string> writeAndReplace(const fs::path& target, const fs::path& temp, const std::string& bytes)
{
    // A temporary file left by an interrupted save is ours; a new one is created exclusively, so that
    // nothing else standing under that name (a link, a folder) is written through. Should the removal
    // fail, the exclusive creation names the reason.
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return "cannot create " + temp.filename().string() + ": " + errnoText();
    auto fail = [&](const std::string& what) {
        const std::string reason = what + errnoText();
        ::close(fd);
        ::unlink(temp.c_str());
        return reason;
    };
    // The new file keeps the permissions of the one it replaces (a private file stays private).
    struct stat old { };
    if (::stat(target.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 0777) != 0)
        return fail("cannot set the permissions of " + temp.filename().string() + ": ");
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail("cannot write the file: ");
        }
        done += static_cast<std::size_t>(written);
    }
    if (::fsync(fd) != 0)
        return fail("cannot write the file to the disk: ");
    if (::close(fd) != 0) {
        const std::string reason = "cannot write the file: " + errnoText();
        ::unlink(temp.c_str());
        return reason;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const std::string reason = "cannot replace the file: " + errnoText();
        ::unlink(temp.c_str());
        return reason;
    }
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return "cannot open the folder to write it to the disk: " + errnoText();
    // Some file systems cannot flush a folder (EINVAL); they keep a rename without it.
    const bool flushed = ::fsync(folderFd) == 0 || errno == EINVAL;
    const std::string reason = flushed ? std::string() : "cannot write the folder to the disk: " + errnoText();
    ::close(folderFd);
    if (!flushed)
        return reason;
    return std::nullopt;
}

#endif

} // namespace

std::optional<std::string> readWholeFile(const fs::path& path, std::string& out)
{
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot open the file: " + lastErrorText("unknown error");
    // Read through the stream, not its buffer: the stream turns a failed read (a folder, a disk error)
    // into its bad state, where the buffer's iterator would throw.
    out.clear();
    constexpr std::size_t kChunkBytes = 65536;
    char chunk[kChunkBytes];
    while (in.read(chunk, kChunkBytes) || in.gcount() > 0)
        out.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return "cannot read the file: " + lastErrorText("unknown error");
    return std::nullopt;
}

namespace {

std::string tooLargeReason(std::size_t maxBytes)
{
    return "it is larger than " + std::to_string(maxBytes / 1024) + " KiB, far more than such a file holds";
}

} // namespace

#ifdef _WIN32

BoundedRead readBoundedFile(const fs::path& path, std::size_t maxBytes, std::string& out)
{
    out.clear();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return {BoundedReadState::Missing, {}};
        return {BoundedReadState::Failed, "cannot open the file: " + win32ErrorText(code)};
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return {BoundedReadState::NotAFile, "it is a folder, not a file"};
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return {BoundedReadState::Missing, {}};
        return {BoundedReadState::Failed, "cannot open the file: " + win32ErrorText(code)};
    }
    struct Closer {
        HANDLE handle;
        ~Closer() { CloseHandle(handle); }
    } closer{file};
    if (GetFileType(file) != FILE_TYPE_DISK)
        return {BoundedReadState::NotAFile, "it is not a plain file (a device, a pipe or a socket)"};
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size))
        return {BoundedReadState::Failed, "cannot read the file: " + win32ErrorText(GetLastError())};
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes)
        return {BoundedReadState::TooLarge, tooLargeReason(maxBytes)};
    // One byte more than the limit tells a file that grew past it.
    std::string bytes(maxBytes + 1, '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        if (!ReadFile(file, bytes.data() + done, want, &got, nullptr))
            return {BoundedReadState::Failed, "cannot read the file: " + win32ErrorText(GetLastError())};
        if (got == 0)
            break;
        done += got;
    }
    if (done > maxBytes)
        return {BoundedReadState::TooLarge, tooLargeReason(maxBytes)};
    bytes.resize(done);
    out = std::move(bytes);
    return {};
}

#else

BoundedRead readBoundedFile(const fs::path& path, std::size_t maxBytes, std::string& out)
{
    out.clear();
    // Without O_NONBLOCK, opening a pipe waits for a writer for good.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {BoundedReadState::Missing, {}};
        return {BoundedReadState::Failed, "cannot open the file: " + errnoText()};
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return {BoundedReadState::Failed, "cannot read the file: " + errnoText()};
    if (S_ISDIR(info.st_mode))
        return {BoundedReadState::NotAFile, "it is a folder, not a file"};
    if (!S_ISREG(info.st_mode))
        return {BoundedReadState::NotAFile, "it is not a plain file (a device, a pipe or a socket)"};
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes)
        return {BoundedReadState::TooLarge, tooLargeReason(maxBytes)};
    // One byte more than the limit tells a file that grew past it.
    std::string bytes(maxBytes + 1, '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {BoundedReadState::Failed, "cannot read the file: " + errnoText()};
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    if (done > maxBytes)
        return {BoundedReadState::TooLarge, tooLargeReason(maxBytes)};
    bytes.resize(done);
    out = std::move(bytes);
    return {};
}

#endif

std::optional<std::string> followLinks(const fs::path& path, fs::path& target)
{
    fs::path current = path;
    for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec))) {
            target = current;
            return std::nullopt;
        }
        const fs::path next = fs::read_symlink(current, ec);
        if (ec)
            return "cannot read the link " + utf8FromPath(current) + ": " + fileErrorText(ec);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return "too many symbolic links (they may go round in a circle)";
}

std::optional<std::string> replaceRefusal(const fs::path& file)
{
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!fs::is_regular_file(status))
        return std::nullopt;
    // No write permission for anyone is the read-only mark (also for an administrator, who could
    // write the file all the same).
    constexpr fs::perms kAnyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((status.permissions() & kAnyWrite) == fs::perms::none)
        return std::string("the file is read-only");
#ifndef _WIN32
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS))
        return std::string("the file is read-only");
#endif
    return std::nullopt;
}

std::optional<std::string> renameReplacing(const fs::path& from, const fs::path& to)
{
#ifdef _WIN32
    if (!moveReplacing(from, to))
        return win32ErrorText(GetLastError());
#else
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        return fileErrorText(ec);
#endif
    return std::nullopt;
}

std::optional<std::string> writeFileAtomically(const fs::path& path, const std::string& bytes)
{
    fs::path target;
    if (auto error = followLinks(path, target))
        return error;
    if (auto refusal = replaceRefusal(target))
        return refusal;
    // A folder, a device or a pipe in the file's place is never replaced by a file: through a link
    // that could be a system's device.
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
        return std::string(fs::is_directory(status) ? "it is a folder, not a file"
                                                    : "it is not a plain file (a device, a pipe or a socket)");
    fs::path temp = target;
    temp += ".tmp";
    return writeAndReplace(target, temp, bytes);
}
