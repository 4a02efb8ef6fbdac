#include "platform/folder_access.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

bool CanCreateFilesIn(const std::filesystem::path& folder)
{
#ifdef _WIN32
    // Access lists make the attributes say little: try a file that deletes itself when closed.
    const std::filesystem::path probe =
        folder / (L"Quorvel-write-test-" + std::to_wstring(GetCurrentProcessId()) + L".tmp");
    const HANDLE handle = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
#else
    struct stat info { };
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // Creating a file needs write and search permission on the folder; a read-only mount fails here too.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
#endif
}
