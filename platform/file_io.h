#pragma once
// Whole-file reads and safe whole-file writes on the standard library. Failures come back as a
// reason text for the window to show; nothing throws.

#include <filesystem>
#include <optional>
#include <string>

// Reads the file's bytes into out; the reason on failure.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& out);

// Writes the bytes to a temporary file in the same folder, flushes it and renames it over the target,
// so that the target holds either its old bytes or all of the new ones. The reason on failure; the
// temporary file is then removed.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, const std::string& bytes);
