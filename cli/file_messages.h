#pragma once
// The command line's messages about a file: one line "quorvel SUBCOMMAND: FILE: what is wrong",
// lower-case, without a full stop, the file named once. The layers below write sentences for the
// windows' message boxes; these functions turn them into that line.

#include "cli/subcommand.h"
#include "wav/wav_reader.h"

#include <string>

namespace cli {

// A lower layer's text about `file` as the part after "FILE: ": the file's name taken out (the line
// names it), sentences joined by semicolons, lower-case, no full stop.
std::string problemText(const std::string& text, const std::string& file);

// What a reader's layout says is wrong with a WAV file, in those words ("not a WAV file: ...",
// "cannot be read: ..."); empty when nothing is.
std::string wavProblemText(const WavLayout& layout);

// What keeps the file from a pass, as wavProblemText says it; empty when it can be worked on. A
// pass on a file that was not opened before would say that the file changed since.
std::string wavFileProblem(const std::string& path);

// Writes "PROGRAM SUBCOMMAND: FILE: problemText(text)" on the session's messages.
void writeFileProblem(Session& session, const std::string& subcommand, const std::string& file,
                      const std::string& text);

} // namespace cli
