#pragma once
// The program's command line: `quorvel SUBCOMMAND ...` runs without a display and creates no
// window, from the same logic libraries the windows use. The shell asks startsCommandLine() first
// and starts the windows only when it says no.

#include "cli/subcommand.h"

#include <ostream>
#include <string>
#include <vector>

namespace cli {

// Without a display the windows cannot start: a line that holds anything beyond Qt's own window
// options (-platform NAME, -style NAME, -reverse, ...) is for the command line (--help and
// --version included). arguments[0] is the program.
bool startsCommandLine(const std::vector<std::string>& arguments);

// The line without Qt's window options (arguments[0] stays).
std::vector<std::string> withoutWindowOptions(const std::vector<std::string>& arguments);

// Parses the line and runs the subcommand. Every usage error is one line on `err` and kExitUsage;
// nothing throws.
int runCommandLine(const std::vector<std::string>& arguments, Session& session);

// runCommandLine() on the process's own standard output and error, with Ctrl+C and SIGTERM caught
// for the time it runs (the passes stop and the program exits with kExitInterrupted).
// windowSettings reads the windows' settings when a subcommand asks for them (see Session).
int runProcessCommandLine(const std::vector<std::string>& arguments, std::function<Settings()> windowSettings = {});

// The exit codes as --help and the manual page list them.
const char* exitCodeText();

} // namespace cli
