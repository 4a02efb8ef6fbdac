// Quorvel: the splash window opens first and hands over to the main window, which loads the
// settings before any other window can open. --help and --version are answered before any window
// system is opened, so they work without a display.
#include "shell/application.h"
#include "shell/main_window.h"
#include "toolkit/app_context.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> argumentList(int argc, char* argv[])
{
    return std::vector<std::string>(argv, argv + argc);
}

int reply(const CommandLineReply& answer)
{
    std::fputs(answer.text.c_str(), answer.exitCode == 0 ? stdout : stderr);
    return answer.exitCode;
}

} // namespace

int main(int argc, char* argv[])
{
    if (const auto answer = replyToOptions(argumentList(argc, argv)))
        return reply(*answer);
    QApplication app(argc, argv); // takes Qt's own options (-platform, -style, ...) out of argv
    if (const auto answer = replyToLeftoverArguments(argumentList(argc, argv)))
        return reply(*answer);
    describeApplication();
    QApplication::setQuitOnLastWindowClosed(false); // the main window ends the program itself

    AppContext context;
    std::unique_ptr<MainWindow> mainWindow;
    startProgram(context, mainWindow);
    return app.exec();
}
