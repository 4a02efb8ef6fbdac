#pragma once
// How the program's settings files ("Quorvel.ini" and the windows' own files beside it) reach the
// disk: read whole, and replaced atomically. The windows' settings code calls these rather than the
// platform layer, so that every settings file is read and written by the same rules.

#include <filesystem>
#include <optional>
#include <string>

// Reads the file's bytes into out by the rules of readSettingsFile in core/ini_lines.h (bounded, never
// blocking, regular files only); the reason on failure, a missing file included.
std::optional<std::string> readSettingsFile(const std::filesystem::path& path, std::string& out);

// Replaces the file with the bytes through a flushed temporary file beside it (a link is written
// through, a read-only file refused); the reason on failure.
std::optional<std::string> writeSettingsFile(const std::filesystem::path& path, const std::string& bytes);
