#pragma once
// An empty file that takes no disk room for the ranges never written, so that a test can write a
// few bytes past 4 GiB without filling the disk. Linux file systems leave such holes in every file;
// Windows only in a file marked sparse, which this marks (the test's own Win32 call: the program
// never makes sparse files).

#include "platform/path_text.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winioctl.h>
#else
#include <sys/stat.h>
#endif

// True when the file now exists, empty, ready to hold holes.
inline bool createSparseFile(const std::string& path)
{
#ifdef _WIN32
    HANDLE file = CreateFileW(pathFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD returned = 0;
    const BOOL sparse = DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    CloseHandle(file);
    return sparse != 0;
#else
    std::ofstream out(pathFromUtf8(path), std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out);
#endif
}

// The disk room the file takes, where the system tells it (not under Windows, whose answer Wine does
// not give).
inline std::optional<std::uint64_t> allocatedBytes(const std::string& path)
{
#ifdef _WIN32
    (void)path;
    return std::nullopt;
#else
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_blocks) * 512;
#endif
}

// Bytes read at a 64-bit offset through the standard library's streams, not through the program's
// file layer, so that a fault shared by its reads and writes cannot hide itself.
inline std::string streamBytesAt(const std::string& path, std::uint64_t offset, std::size_t count)
{
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}
