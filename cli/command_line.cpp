#include "cli/command_line.h"

#include "cli/subcommands.h"
#include "platform/interrupt_watch.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>

namespace cli {

namespace {

const std::string kVersion = QUORVEL_VERSION;

// Qt's own options for the windows, which QApplication takes out of the line.
constexpr std::array<std::string_view, 14> kWindowOptionsWithValue{"-platform",
                                                                   "-platformpluginpath",
                                                                   "-platformtheme",
                                                                   "-plugin",
                                                                   "-qwindowgeometry",
                                                                   "-qwindowicon",
                                                                   "-qwindowtitle",
                                                                   "-display",
                                                                   "-geometry",
                                                                   "-style",
                                                                   "-stylesheet",
                                                                   "-session",
                                                                   "-name",
                                                                   "-title"};
constexpr std::array<std::string_view, 5> kWindowFlags{"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};

bool contains(const auto& list, std::string_view text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

std::string programName(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments.front().empty())
        return "quorvel";
    return std::filesystem::path(arguments.front()).filename().string();
}

// CLI11's messages can span lines; a usage error is one line.
std::string oneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string exampleText()
{
    std::string text = "Examples:\n";
    for (const Subcommand& command : subcommands())
        text += std::string("  ") + command.example + "\n";
    return text;
}

std::string topFooter()
{
    return "\nWithout arguments the windows start; they keep their settings in Quorvel.ini, beside the program\n"
           "or in the user's configuration folder (see the manual page).\n\n" +
           exampleText() + "\n" + exitCodeText() + "\nSee 'quorvel SUBCOMMAND --help' for a subcommand's options.";
}

// The first argument that no option or subcommand took, as the user wrote it.
struct Leftover {
    const CLI::App* command = nullptr;
    std::string argument;
};

std::optional<Leftover> firstLeftover(const CLI::App& app)
{
    for (const CLI::App* command : app.get_subcommands()) {
        if (auto leftover = firstLeftover(*command))
            return leftover;
    }
    const std::vector<std::string> rest = app.remaining();
    if (rest.empty())
        return std::nullopt;
    return Leftover{&app, rest.front()};
}

std::string leftoverMessage(const Leftover& leftover, bool topLevel)
{
    const std::string& argument = leftover.argument;
    if (argument.size() > 1 && argument.front() == '-')
        return "unknown option '" + argument + "'";
    if (topLevel)
        return "unknown subcommand '" + argument + "'";
    return "unexpected argument '" + argument + "'";
}

// The name the user sees for the command a message is about: "quorvel" or "quorvel budget".
std::string commandName(const std::string& program, const CLI::App* command)
{
    if (!command || !command->get_parent())
        return program;
    return program + " " + command->get_name();
}

int usageError(Session& session, const std::string& command, const std::string& message)
{
    session.err << command << ": " << oneLine(message) << " (see " << command << " --help)\n";
    session.err.flush();
    return kExitUsage;
}

// CLI11's words for the mistakes it finds, made to name the option and say why.
std::string parseErrorMessage(const CLI::ParseError& error)
{
    const std::string name = error.get_name();
    std::string text = error.what();
    if (name == "ArgumentMismatch") {
        // "--fps: 1 required TEXT missing"
        const auto colon = text.find(':');
        if (colon != std::string::npos && text.find("missing") != std::string::npos)
            return "option " + text.substr(0, colon) + " needs a value";
    }
    return text;
}

} // namespace

const char* exitCodeText()
{
    return "Exit codes (the same for every subcommand):\n"
           "  0    done\n"
           "  1    done, but some files failed\n"
           "  2    usage error, or nothing could be done\n"
           "  3    the target cannot be reached\n"
           "  130  interrupted (Ctrl+C, SIGTERM)\n";
}

bool startsCommandLine(const std::vector<std::string>& arguments)
{
    return withoutWindowOptions(arguments).size() > 1;
}

std::vector<std::string> withoutWindowOptions(const std::vector<std::string>& arguments)
{
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0 && contains(kWindowOptionsWithValue, arguments[i]) && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        if (i > 0 && contains(kWindowFlags, arguments[i]))
            continue;
        kept.push_back(arguments[i]);
    }
    return kept;
}

int runCommandLine(const std::vector<std::string>& line, Session& session)
{
    const std::vector<std::string> arguments = withoutWindowOptions(line);
    const std::string program = programName(arguments);
    session.program = program;
    CLI::App app("Quorvel " + kVersion + ": calculators for turning a movie into a compressed video file.", program);
    app.allow_extras();
    app.require_subcommand(0, 1);
    app.footer(topFooter());
    bool version = false;
    app.add_flag("--version", version, "Show the version and exit");

    std::vector<std::pair<CLI::App*, Action>> actions;
    bool json = false;
    for (const Subcommand& entry : subcommands()) {
        CLI::App* command = app.add_subcommand(entry.name, entry.summary);
        command->allow_extras();
        command->footer(std::string("\nExample:\n  ") + entry.example + "\n\n" + exitCodeText());
        command->add_flag("--json", json, "One JSON document on standard output (\"schema\": 1)");
        actions.emplace_back(command, entry.define(*command));
    }

    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        session.out << app.help();
        return kExitDone;
    } catch (const CLI::ParseError& error) {
        const auto parsed = app.get_subcommands();
        return usageError(session, commandName(program, parsed.empty() ? nullptr : parsed.front()),
                          parseErrorMessage(error));
    }
    if (const auto leftover = firstLeftover(app))
        return usageError(session, commandName(program, leftover->command),
                          leftoverMessage(*leftover, leftover->command == &app));
    if (version) {
        session.out << "Quorvel " << kVersion << "\n";
        return kExitDone;
    }
    const auto parsed = app.get_subcommands();
    if (parsed.empty())
        return usageError(session, program, "a subcommand is needed");
    const auto chosen =
        std::find_if(actions.begin(), actions.end(), [&](const auto& pair) { return pair.first == parsed.front(); });
    session.json = json;
    const std::string name = commandName(program, parsed.front());
    try {
        return chosen->second(session);
    } catch (const UsageError& error) {
        return usageError(session, name, error.what());
    } catch (const std::exception& error) {
        session.err << name << ": " << oneLine(error.what()) << "\n";
        return kExitUsage;
    }
}

int runProcessCommandLine(const std::vector<std::string>& arguments, std::function<Settings()> windowSettings)
{
    Interruption interruption;
    Session session(std::cout, std::cerr, interruption, standardErrorIsTerminal());
    session.windowSettings = std::move(windowSettings);
    int code = kExitUsage;
    {
        const InterruptWatch watch([&interruption] { interruption.raise(); });
        code = runCommandLine(arguments, session);
    }
    std::cout.flush();
    return interruption.requested() && code != kExitUsage ? kExitInterrupted : code;
}

} // namespace cli
