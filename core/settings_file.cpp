#include "core/settings_file.h"

#include "core/ini_lines.h"
#include "platform/file_io.h"

std::optional<std::string> readSettingsFile(const std::filesystem::path& path, std::string& out)
{
    SettingsFileRead found = readSettingsFile(path);
    out.clear();
    if (found.state == SettingsFileRead::State::Missing)
        return std::string("the file does not exist");
    if (found.state == SettingsFileRead::State::Kept)
        return found.reason;
    out = std::move(found.bytes);
    return std::nullopt;
}

std::optional<std::string> writeSettingsFile(const std::filesystem::path& path, const std::string& bytes)
{
    return writeFileAtomically(path, bytes);
}
