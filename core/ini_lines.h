#pragma once
// The lines of the program's INI-style files ("Quorvel.ini", "SizeBudget.ini"): one value a line,
// identified by its line number. Written lines end in CR LF; read lines may end in CR LF, CR or LF.

#include <string>
#include <vector>

inline constexpr const char* kIniLineEnd = "\r\n";

// Splits a file's bytes into lines ended by CR LF, CR or LF; an unterminated last line counts.
std::vector<std::string> splitIniLines(const std::string& bytes);

// The line without the blanks and tabs at its start and end.
std::string trimmedIniLine(const std::string& line);

// Why a line (numbered from 1) was not taken, for the message that names the file:
// line 7 ("abc") cannot be read.
std::string unreadableLineReason(int lineNumber, const std::string& line);
