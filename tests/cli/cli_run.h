#pragma once
// The command line run in the test's own process, as main() runs it, on string streams.
#include "cli/command_line.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

struct CliResult {
    int code = -1;
    std::string out;
    std::string err;
    // The document on standard output; a null one (and a test failure at the caller's check) when
    // it is no JSON.
    nlohmann::json json() const { return nlohmann::json::parse(out, nullptr, false); }
};

inline CliResult runCli(std::vector<std::string> arguments, bool errTerminal = false)
{
    arguments.insert(arguments.begin(), "quorvel");
    std::ostringstream out;
    std::ostringstream err;
    cli::Interruption interruption;
    cli::Session session(out, err, interruption, errTerminal);
    CliResult result;
    result.code = cli::runCommandLine(arguments, session);
    result.out = out.str();
    result.err = err.str();
    return result;
}
