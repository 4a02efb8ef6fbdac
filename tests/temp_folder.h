#pragma once
// A private folder under the system's temporary folder for a test's files, removed with the object.
// File names are UTF-8 text, as the program's own paths are, on every system.

#include "platform/path_text.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

class TempFolder {
public:
    // `prefix` starts the folder's name; it may hold any characters the file system allows.
    explicit TempFolder(const std::string& prefix = "quorvel-test-")
    {
        std::random_device seed;
        std::mt19937_64 random(seed());
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path candidate = base / pathFromUtf8(prefix + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) {
                m_path = candidate;
                return;
            }
        }
        throw std::runtime_error("no temporary folder could be created");
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The UTF-8 path of a file (or a relative path) inside the folder.
    std::string file(const std::string& name) const { return utf8FromPath(m_path / pathFromUtf8(name)); }
    const std::filesystem::path& path() const { return m_path; }
    std::string text() const { return utf8FromPath(m_path); }

private:
    std::filesystem::path m_path;
};

// The names of the files in a folder, sorted: what a test sees left behind (no temporary file).
inline std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
