// Opens the main window and every window it can open, and saves a picture of each into a folder
// (docs/screenshots by default), named after the window's form name.
// Usage: quorvel_screenshots [folder] [--dark]   (run it with QT_QPA_PLATFORM=offscreen or under Xvfb)
// --dark takes the pictures in the Fusion style with a dark palette, to check that every text reads.
#include "toolkit/app_context.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "toolkit/messages.h"
#include "platform/path_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// A dark colour scheme as desktops give one to the Fusion style.
QPalette darkPalette()
{
    QPalette dark;
    const QColor window(0x2b, 0x2b, 0x2b), base(0x1e, 0x1e, 0x1e), text(0xe6, 0xe6, 0xe6);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(0x8c, 0x8c, 0x8c));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    dark.setColor(QPalette::Midlight, QColor(0x3e, 0x3e, 0x3e));
    dark.setColor(QPalette::Mid, QColor(0x5a, 0x5a, 0x5a));
    dark.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    dark.setColor(QPalette::Shadow, Qt::black);
    dark.setColor(QPalette::Link, QColor(0x6c, 0xb6, 0xff));
    dark.setColor(QPalette::LinkVisited, QColor(0xb0, 0x8c, 0xff));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(0x7f, 0x7f, 0x7f));
    return dark;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    describeApplication();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    if (argc > 2 && QByteArrayView(argv[2]) == "--dark") {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(darkPalette());
    }
    QDir().mkpath(folder);
    setMessageHook([](const MessageRecord&) { return false; });

    QTemporaryDir settingsFolder;
    AppContext context;
    context.appPath = pathFromUtf8(settingsFolder.path().toStdString());
    MainWindow main(context);
    main.show();
    QTest::qWait(200);

    const char* launchers[] = {"VideoBC", "HDC", "AudioBC", "RAR", "AVISplitC", "SizeBudgetC", "QuickCon", "Normalize",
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
