#pragma once
// Whether the program may create files in a folder, asked of the operating system (permissions,
// access lists and read-only mounts all count).

#include <filesystem>

// True when the folder exists and a new file could be created in it now.
bool CanCreateFilesIn(const std::filesystem::path& folder);
