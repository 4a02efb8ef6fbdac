#pragma once
// The lines of the program's INI-style files ("Quorvel.ini", "SizeBudget.ini" and the keyed files):
// one value a line. Written lines end in CR LF; read lines may end in CR LF, CR or LF. Also the one
// way every settings file is read from the disk: bounded, never blocking, regular files only.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kIniLineEnd = "\r\n";

// No settings file comes near this; a larger one is refused unread rather than filling the memory.
inline constexpr std::size_t kMostSettingsFileBytes = 256 * 1024;

// The most characters of a file's text a message quotes: a whole line of megabytes would make the
// message itself unusable.
inline constexpr std::size_t kMostQuotedCharacters = 60;

// Splits a file's bytes into lines ended by CR LF, CR or LF; an unterminated last line counts.
std::vector<std::string> splitIniLines(const std::string& bytes);

// The line without the blanks and tabs at its start and end.
std::string trimmedIniLine(const std::string& line);

// The text in double quotes for a message: at most kMostQuotedCharacters characters (never cutting a
// UTF-8 character in two), an ellipsis after it when it was cut.
std::string quotedExcerpt(std::string_view text);

// Why a line (numbered from 1) was not taken, for the message that names the file:
// line 7 ("abc") cannot be read.
std::string unreadableLineReason(int lineNumber, const std::string& line);

// A settings file as found on the disk.
struct SettingsFileRead {
    enum class State {
        Missing, // nothing there (or a link to nothing): a write creates it
        Read,    // bytes holds the whole file
        Kept,    // it is there but is not read (reason says why); it must be left as it is
    };
    State state = State::Missing;
    std::string bytes;
    std::string reason;
    // A Kept file that is no file at all (a folder, a device, a pipe, links in a circle): saving to
    // its name cannot work, so nothing should offer to.
    bool replaceable = true;
    // The file a link in the path leads to; empty when the path is no link.
    std::filesystem::path linkTarget;
    // The link leads out of the folder the path names the file in (and the folders below it): the
    // file there is the user's, not the program's, and is written only when it has the right shape.
    bool linkLeavesFolder = false;
};

// Reads a settings file: at most kMostSettingsFileBytes, without blocking, regular files only.
SettingsFileRead readSettingsFile(const std::filesystem::path& path);
