// Opens the main window and every window it can open, and saves a picture of each into a folder
// (docs/screenshots by default), named after the window's form name.
// Usage: quorvel_screenshots [folder] [--dark] [--loudness]   (with QT_QPA_PLATFORM=offscreen or under Xvfb)
// --dark takes the pictures in the Fusion style with a dark palette, to check that every text reads;
// --loudness scans the normalizer's track in loudness mode.
#include "platform/path_text.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "toolkit/app_context.h"
#include "toolkit/messages.h"
#include "wav/wav_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <QFile>

#include <cmath>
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

// A 24-bit stereo file of a few seconds, quiet with two loud passages, so that the normalizer's
// picture of the track has something to show.
QString writeSampleTrack(const QString& folder)
{
    constexpr int kRate = 48000;
    constexpr int kSeconds = 8;
    constexpr int kFrames = kRate * kSeconds;
    QByteArray bytes;
    auto put = [&](quint32 value, int count) {
        for (int i = 0; i < count; ++i)
            bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    bytes.append("RIFF");
    put(36 + kFrames * 6, 4);
    bytes.append("WAVEfmt ");
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(kRate, 4);
    put(kRate * 6, 4);
    put(6, 2);
    put(24, 2);
    bytes.append("data");
    put(kFrames * 6, 4);
    for (int i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double swell =
            0.25 + 0.45 * std::exp(-std::pow((t - 2.5) * 3, 2)) + 0.3 * std::exp(-std::pow((t - 6) * 2, 2));
        for (int channel = 0; channel < 2; ++channel) {
            const double v = swell * std::sin(2 * M_PI * (220 + 110 * channel) * t) * 0.9;
            put(static_cast<quint32>(static_cast<qint32>(std::lround(v * 8388607))), 3);
        }
    }
    const QString path = folder + QStringLiteral("/track.wav");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// The normalizer as the user sees it after a scan: the file opened, the peaks and the track shown
// (with the loudness too in loudness mode).
void scanInNormalizer(AppContext& context, const QString& track, bool loudness)
{
    auto* normalizer = qobject_cast<WavWindow*>(context.windows.find(QStringLiteral("WavNorm")));
    if (!normalizer || track.isEmpty())
        return;
    WavWindow::setDialogHook([track](const WavDialogRequest&) { return track; });
    if (auto* mode = normalizer->findChild<QAbstractButton*>(QStringLiteral("NormMode(1)")); mode && loudness)
        mode->click();
    if (auto* open = normalizer->findChild<QAbstractButton*>(QStringLiteral("btnOpen")))
        open->click();
    if (auto* scan = normalizer->findChild<QAbstractButton*>(QStringLiteral("btnScan")))
        scan->click();
    if (!QTest::qWaitFor([normalizer] { return !normalizer->passRunning(); }, 10000))
        std::fprintf(stderr, "the scan of the sample track did not end\n");
    WavWindow::setDialogHook({});
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    describeApplication();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    bool loudness = false;
    for (int i = 2; i < argc; ++i) {
        if (QByteArrayView(argv[i]) == "--dark") {
            QApplication::setStyle(QStringLiteral("Fusion"));
            QApplication::setPalette(darkPalette());
        }
        loudness = loudness || QByteArrayView(argv[i]) == "--loudness";
    }
    QDir().mkpath(folder);
    setMessageHook([](const MessageRecord&) { return false; });

    QTemporaryDir settingsFolder;
    AppContext context;
    context.appPath = pathFromUtf8(settingsFolder.path().toStdString());
    MainWindow main(context);
    main.show();
    QTest::qWait(200);

    const char* launchers[] = {"VideoBC",  "HDC",       "AudioBC", "RAR",    "AVISplitC", "SizeBudgetC",
                               "QuickCon", "Normalize", "About",   "Update", "Defaults",  "HelpWin"};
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
    scanInNormalizer(context, writeSampleTrack(settingsFolder.path()), loudness);
    QTest::qWait(300);

    int saved = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->objectName().isEmpty())
            continue;
        // The resolution window's picture is named after what it is, not after its form name.
        const QString name =
            window->objectName() == QLatin1String("AspectRa") ? QStringLiteral("ResolutionCalc") : window->objectName();
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (window->grab().save(file)) {
            std::printf("%s\n", qPrintable(file));
            ++saved;
        }
    }
    context.windows.closeAll();
    return saved > 0 ? 0 : 1;
}
