// The value rules and the file handling of the keyed settings files.
#include "core/keyed_settings.h"

#include "platform/file_io.h"
#include "platform/path_text.h"

#include <cmath>

namespace keyed {

std::optional<double> numberValue(const std::string& value, int significantDigits)
{
    const std::string text = trimmedIniLine(value);
    if (!isNumeric(text, periodFormat()))
        return std::nullopt;
    const double number = fieldNumber(text, periodFormat());
    if (std::isnan(number))
        return std::nullopt;
    // At the digits a save writes: a file read and saved once then stays as it is.
    return fieldNumber(numberText(number, significantDigits), periodFormat());
}

std::optional<bool> booleanValue(const std::string& value)
{
    const std::string word = trimmedIniLine(value);
    if (word == "#TRUE#")
        return true;
    if (word == "#FALSE#")
        return false;
    return std::nullopt;
}

std::string numberText(double value, int significantDigits)
{
    return plainTextDigits(value, significantDigits, periodFormat());
}

std::string booleanText(bool value)
{
    return value ? "#TRUE#" : "#FALSE#";
}

std::string textOnOneLine(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (c != '\r' && c != '\n')
            out.push_back(c);
    return out;
}

namespace {

std::string othersText(int othersUnreadable)
{
    if (othersUnreadable == 0)
        return {};
    return " (nor can " + std::to_string(othersUnreadable) + (othersUnreadable == 1 ? " other line)" : " other lines)");
}

} // namespace

std::string unreadableValueReason(const std::string& key, const std::string& value, int othersUnreadable)
{
    return "the value of " + key + " (" + quotedExcerpt(value) + ") cannot be read" + othersText(othersUnreadable);
}

std::string notAKeyedLineReason(int lineNumber, const std::string& line, int othersUnreadable)
{
    return unreadableLineReason(lineNumber, line) + othersText(othersUnreadable);
}

SetAside setAsideUnreadable(const std::filesystem::path& path, const SettingsFileRead& found)
{
    constexpr const char* kNothingRead = "nothing in it is a setting that can be read";
    if (found.linkLeavesFolder)
        return {std::string(kNothingRead) + ", and it is a link to " + utf8FromPath(found.linkTarget) +
                    " outside the program's folder, which is not replaced or renamed; the file is left as it is",
                true};
    // Through a link within the folder the file it leads to is renamed, and the link stays for the
    // next save to write through.
    const std::filesystem::path file = found.linkTarget.empty() ? path : found.linkTarget;
    std::filesystem::path backup = file;
    backup += ".bak";
    if (auto reason = renameReplacing(file, backup))
        return {std::string(kNothingRead) + ", and it cannot be renamed to " + utf8FromPath(backup.filename()) + ": " +
                    *reason + "; the file is left as it is",
                true};
    return {std::string(kNothingRead) + "; it is kept as " + utf8FromPath(backup.filename()), false};
}

std::optional<std::string> writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    return writeFileAtomically(path, bytes);
}

} // namespace keyed
