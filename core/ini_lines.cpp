// The line rules shared by the program's INI-style files.
#include "core/ini_lines.h"

#include "platform/file_io.h"

std::vector<std::string> splitIniLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::string current;
    // True while the current line has characters but no line end yet. A final line end therefore
    // adds no empty line: "a" CR LF gives one line, while "a" CR LF CR LF gives two.
    bool pending = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            pending = false;
            // Takes CR LF as one end; the LF alone would add an empty line.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            current.push_back(c);
            pending = true;
        }
    }
    if (pending)
        lines.push_back(current);
    return lines;
}

std::string trimmedIniLine(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    // Blank lines leave here, as substr would throw on npos.
    if (first == std::string::npos)
        return {};
    const std::size_t last = line.find_last_not_of(" \t");
    return line.substr(first, last - first + 1);
}

std::string quotedExcerpt(std::string_view text)
{
    // Characters are counted as UTF-8 lead bytes; a stray continuation byte counts as one of its own.
    auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    std::size_t characters = 0;
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t next = end + 1;
        if (!isContinuation(text[end]))
            while (next < text.size() && next - end < 4 && isContinuation(text[next]))
                ++next;
        if (characters == kMostQuotedCharacters)
            return "\"" + std::string(text.substr(0, end)) + "\xE2\x80\xA6\""; // U+2026, the ellipsis
        ++characters;
        end = next;
    }
    return "\"" + std::string(text) + "\"";
}

std::string unreadableLineReason(int lineNumber, const std::string& line)
{
    return "line " + std::to_string(lineNumber) + " (" + quotedExcerpt(line) + ") cannot be read";
}

namespace {

// Whether the file lies in the folder or below it, both taken with their links resolved.
bool liesWithin(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
    if (ec)
        return false;
    const std::filesystem::path base = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
    if (ec)
        return false;
    auto f = full.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++f) {
        if (b->empty())
            continue; // a trailing separator
        if (f == full.end() || *f != *b)
            return false;
    }
    return true;
}

} // namespace

SettingsFileRead readSettingsFile(const std::filesystem::path& path)
{
    SettingsFileRead found;
    std::filesystem::path target;
    if (auto loop = followLinks(path, target)) {
        found.state = SettingsFileRead::State::Kept;
        found.reason = *loop;
        found.replaceable = false;
        return found;
    }
    if (target != path) {
        found.linkTarget = target;
        found.linkLeavesFolder = !liesWithin(target, path.parent_path().empty() ? "." : path.parent_path());
    }
    const BoundedRead read = readBoundedFile(path, kMostSettingsFileBytes, found.bytes);
    switch (read.state) {
    case BoundedReadState::Read: found.state = SettingsFileRead::State::Read; break;
    case BoundedReadState::Missing: found.state = SettingsFileRead::State::Missing; break;
    case BoundedReadState::NotAFile: found.replaceable = false; [[fallthrough]];
    case BoundedReadState::TooLarge:
    case BoundedReadState::Failed:
        found.state = SettingsFileRead::State::Kept;
        found.reason = read.reason;
        found.bytes.clear();
        break;
    }
    return found;
}
