// The line rules shared by the program's INI-style files.
#include "core/ini_lines.h"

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

std::string unreadableLineReason(int lineNumber, const std::string& line)
{
    return "line " + std::to_string(lineNumber) + " (\"" + line + "\") cannot be read";
}
