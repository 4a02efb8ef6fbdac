#pragma once
// What every subcommand of the command line is made of. A subcommand declares its options on its
// own CLI::App and returns the action that runs once the whole line has been parsed; the action
// writes its result to `out` (one JSON document with --json, else text) and its messages and
// progress to `err`, and returns one of the exit codes below.
//
// Adding a subcommand: write a file cli/<name>_command.cpp with a function that returns its
// Subcommand (see cli/budget_command.cpp), declare it in cli/subcommands.h, add one line to the list
// in cli/subcommands.cpp and the file to cli/CMakeLists.txt. The help, the usage errors, the exit
// codes and --json come from the frame.

#include "core/settings.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>

namespace cli {

// The exit codes, the same for every subcommand.
enum ExitCode : int {
    kExitDone = 0,          // done
    kExitSomeFailed = 1,    // done, but some files failed (a batch goes on past a bad file)
    kExitUsage = 2,         // a usage error, or nothing could be done
    kExitUnreachable = 3,   // the target cannot be reached
    kExitInterrupted = 130, // interrupted (Ctrl+C, SIGTERM)
};

// The code a subcommand ends with after working on `files` files of which `failed` could not be
// done: 1 when some were done, 2 when none was (one file that failed: nothing could be done).
constexpr int batchExitCode(std::size_t files, std::size_t failed, bool interrupted)
{
    if (interrupted)
        return kExitInterrupted;
    if (failed == 0)
        return kExitDone;
    return failed < files ? kExitSomeFailed : kExitUsage;
}

// The JSON documents keep their keys in the order they are written.
using Json = nlohmann::ordered_json;
// The version of the JSON documents' layout; a change that drops or renames a key raises it.
constexpr int kJsonSchema = 1;

// A value on the line that cannot be used: the message names the option and says why. Thrown by
// an action or an option's check; the frame prints it as one line and exits with kExitUsage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Set when the user interrupts the program (Ctrl+C, SIGTERM); the passes stop at their next check
// point. raise() may come from any thread.
class Interruption {
public:
    bool requested() const { return m_requested.load(); }
    // Sets the request and tells the listener, on the calling thread.
    void raise();
    // The call raise() makes from now on (empty: none). Not to be called while the listener could be
    // waiting for a lock the caller holds.
    void listen(std::function<void()> listener);

private:
    std::atomic<bool> m_requested{false};
    std::mutex m_mutex; // guards m_listener
    std::function<void()> m_listener;
};

// What an action runs with.
struct Session {
    Session(std::ostream& result, std::ostream& messages, Interruption& interrupt, bool messagesTerminal = false)
        : out(result), err(messages), errTerminal(messagesTerminal), interruption(interrupt)
    {
    }

    std::ostream& out;        // the result only
    std::ostream& err;        // messages and progress
    bool json = false;        // --json: one JSON document on `out`
    bool errTerminal = false; // `err` is a terminal: a progress bar may be drawn there
    Interruption& interruption;
    // The program's name as it was started, for messages ("quorvel").
    std::string program = "quorvel";
    // The settings the windows keep (Quorvel.ini), read only, for the defaults that follow what the
    // user chose in a window (the normalizer's tolerance and multi-buffering); empty: the program's
    // defaults.
    std::function<Settings()> windowSettings;
};

using Action = std::function<int(Session&)>;

struct Subcommand {
    const char* name;
    const char* summary; // one line for the program's --help
    const char* example; // a command line for --help, the manual page and the README
    // Adds the options to `command` (created by the frame with the name and summary) and returns the
    // action, which reads the values the parse left in the options' variables.
    std::function<Action(CLI::App& command)> define;
};

// A document that begins as every document of the command line: {"schema": 1, "subcommand": name}.
Json jsonDocument(const std::string& command);

} // namespace cli
