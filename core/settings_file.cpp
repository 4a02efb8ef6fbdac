#include "core/settings_file.h"

#include "platform/file_io.h"

std::optional<std::string> readSettingsFile(const std::filesystem::path& path, std::string& out)
{
    return readWholeFile(path, out);
}

std::optional<std::string> writeSettingsFile(const std::filesystem::path& path, const std::string& bytes)
{
    return writeFileAtomically(path, bytes);
}
