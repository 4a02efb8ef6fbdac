// Quorvel: the splash window opens first and hands over to the main window, which loads the
// settings before any other window can open.
#include "toolkit/app_context.h"
#include "shell/main_window.h"
#include "shell/splash_window.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setQuitOnLastWindowClosed(false); // the main window ends the program itself

    AppContext context;
    std::unique_ptr<MainWindow> mainWindow;
    new SplashWindow(context, [&] { // shows itself and deletes itself when it closes
        mainWindow = std::make_unique<MainWindow>(context);
        mainWindow->show();
    });
    return app.exec();
}
