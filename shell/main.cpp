// Quorvel: without arguments (or with Qt's window options alone) the splash window opens first and
// hands over to the main window, which loads the settings before any other window can open. Any
// other line is for the command line, which runs before any window system is opened, so that it
// works without a display.
#include "cli/command_line.h"
#include "core/settings.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "toolkit/app_context.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments(argv, argv + argc);
    if (cli::startsCommandLine(arguments))
        return cli::runProcessCommandLine(arguments, [argc, argv] { return savedSettingsForCommandLine(argc, argv); });
    const std::string noDisplay = missingDisplayMessage(arguments, [](const char* name) -> std::optional<std::string> {
        if (const char* value = std::getenv(name))
            return std::string(value);
        return std::nullopt;
    });
    if (!noDisplay.empty()) {
        std::fputs(noDisplay.c_str(), stderr);
        return 2;
    }
    QApplication app(argc, argv); // takes Qt's own options (-platform, -style, ...) out of argv
    describeApplication();
    QApplication::setQuitOnLastWindowClosed(false); // the main window ends the program itself

    AppContext context;
    std::unique_ptr<MainWindow> mainWindow;
    startProgram(context, mainWindow);
    return app.exec();
}
