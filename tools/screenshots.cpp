// Opens the main window and every window it can open, and saves a picture of each into a folder
// (docs/screenshots by default), named after the window's form name.
// Usage: quorvel_screenshots [folder]   (run it with QT_QPA_PLATFORM=offscreen or under Xvfb)
#include "toolkit/app_context.h"
#include "shell/main_window.h"
#include "toolkit/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(folder);
    setMessageHook([](const MessageRecord&) { return false; });

    QTemporaryDir settingsFolder;
    AppContext context;
    context.appPath = settingsFolder.path().toStdString();
    MainWindow main(context);
    main.show();
    QTest::qWait(200);

    const char* launchers[] = {"VideoBC", "HDC", "AudioBC", "RAR", "AVISplitC", "QuickCon", "Normalize",
                               "About", "Update", "Defaults", "HelpWin"};
    for (const char* name : launchers) {
        auto* button = main.findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (button && button->isEnabled())
            button->click();
        QTest::qWait(100);
    }
    // The overhead window, from the video bitrate window.
    if (QWidget* video = context.windows.find(QStringLiteral("BitrateCalc"))) {
        if (auto* advance = video->findChild<QAbstractButton*>(QStringLiteral("Advance")))
            advance->click();
    }
    QTest::qWait(300);

    int saved = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->objectName().isEmpty())
            continue;
        // The resolution window's picture is named after what it is, not after its form name.
        const QString name = window->objectName() == QLatin1String("AspectRa") ? QStringLiteral("ResolutionCalc")
                                                                               : window->objectName();
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (window->grab().save(file)) {
            std::printf("%s\n", qPrintable(file));
            ++saved;
        }
    }
    context.windows.closeAll();
    return saved > 0 ? 0 : 1;
}
