// Opens the main window and every window it can open, and saves a picture of each into a folder
// (docs/screenshots by default), named after the window's form name.
// Usage: quorvel_screenshots [folder] [--dark]   (run it with QT_QPA_PLATFORM=offscreen or under Xvfb)
// --dark takes the pictures in the Fusion style with a dark palette, to check that every text reads.
// The normalizer is shown after a scan of a generated track (and once more in its loudness mode,
// WavNormLoudness.png); the windows that read a movie file are given one that ffmpeg writes, when
// ffmpeg is on the PATH. Each picture's line gives the window's size in pixels of the screen, so that
// a run at QT_SCALE_FACTOR=2 shows whether a window still fits a 1080-pixel-high screen.
#include "platform/path_text.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "toolkit/app_context.h"
#include "toolkit/messages.h"
#include "wav/wav_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPalette>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>
#include <cstdio>
#include <memory>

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

// The normalizer as the user sees it after a scan: the file opened, the peaks and the track shown.
void scanInNormalizer(AppContext& context, const QString& track)
{
    auto* normalizer = qobject_cast<WavWindow*>(context.windows.find(QStringLiteral("WavNorm")));
    if (!normalizer || track.isEmpty())
        return;
    WavWindow::setDialogHook([track](const WavDialogRequest&) { return track; });
    if (auto* open = normalizer->findChild<QAbstractButton*>(QStringLiteral("btnOpen")))
        open->click();
    if (auto* scan = normalizer->findChild<QAbstractButton*>(QStringLiteral("btnScan")))
        scan->click();
    if (!QTest::qWaitFor([normalizer] { return !normalizer->passRunning(); }, 10000))
        std::fprintf(stderr, "the scan of the sample track did not end\n");
    WavWindow::setDialogHook({});
}

// The normalizer's mode buttons, where the window has them (peak: 0, loudness: 1).
bool chooseNormalizerMode(QWidget* normalizer, int mode)
{
    auto* option = normalizer->findChild<QAbstractButton*>(QStringLiteral("NormMode(%1)").arg(mode));
    if (!option)
        return false;
    option->click();
    return true;
}

// A short movie as a user would open one: H.264 video, two audio tracks and a subtitle track in
// Matroska, written by ffmpeg. Empty when ffmpeg is not there or fails.
QString writeSampleMovie(const QString& folder)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return {};
    const QString subtitles = folder + QStringLiteral("/movie.srt");
    QFile srt(subtitles);
    if (!srt.open(QIODevice::WriteOnly))
        return {};
    srt.write("1\n00:00:01,000 --> 00:00:04,000\nHello\n\n2\n00:00:06,000 --> 00:00:09,000\nGoodbye\n\n");
    srt.close();
    const QString path = folder + QStringLiteral("/movie.mkv");
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(ffmpeg, {QStringLiteral("-v"),
                           QStringLiteral("error"),
                           QStringLiteral("-y"),
                           QStringLiteral("-f"),
                           QStringLiteral("lavfi"),
                           QStringLiteral("-i"),
                           QStringLiteral("testsrc2=size=640x360:rate=25:duration=12"),
                           QStringLiteral("-f"),
                           QStringLiteral("lavfi"),
                           QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:duration=12"),
                           QStringLiteral("-i"),
                           subtitles,
                           QStringLiteral("-map"),
                           QStringLiteral("0:v"),
                           QStringLiteral("-map"),
                           QStringLiteral("1:a"),
                           QStringLiteral("-map"),
                           QStringLiteral("1:a"),
                           QStringLiteral("-map"),
                           QStringLiteral("2:s"),
                           QStringLiteral("-c:v"),
                           QStringLiteral("libx264"),
                           QStringLiteral("-g"),
                           QStringLiteral("25"),
                           QStringLiteral("-c:a:0"),
                           QStringLiteral("ac3"),
                           QStringLiteral("-c:a:1"),
                           QStringLiteral("aac"),
                           QStringLiteral("-c:s"),
                           QStringLiteral("srt"),
                           path});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return path;
}

// Hands a file to a window as a drop from a file manager does, and waits for the window to say it
// has read it (its sourceRead signal), when it has that signal.
void dropFile(QWidget* window, const QString& path)
{
    if (!window || path.isEmpty())
        return;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const bool announces = window->metaObject()->indexOfSignal("sourceRead()") >= 0;
    std::unique_ptr<QSignalSpy> read;
    if (announces)
        read = std::make_unique<QSignalSpy>(window, SIGNAL(sourceRead()));
    const QPoint centre = window->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return;
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    if (read && !read->wait(20000))
        std::fprintf(stderr, "%s did not finish reading the sample movie\n", qPrintable(window->objectName()));
}

// A typed cap small enough that the sample movie is planned in several parts, typed as a user
// types it (with the locale's decimal separator).
void typeSplitCap(QWidget* splitPlan)
{
    auto* cap = splitPlan ? splitPlan->findChild<QComboBox*>(QStringLiteral("SplitCap")) : nullptr;
    if (!cap || !cap->lineEdit())
        return;
    cap->setFocus();
    cap->lineEdit()->selectAll();
    QTest::keyClicks(cap, QStringLiteral("0") + QLocale().decimalPoint() + QStringLiteral("4"));
}

// Saves the window's picture as NAME.png and prints the file with the window's size on the screen.
bool savePicture(QWidget* window, const QString& folder, const QString& name)
{
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    const QPixmap picture = window->grab();
    if (!picture.save(file))
        return false;
    const QSize frame = window->frameGeometry().size() * window->devicePixelRatioF();
    std::printf("%s %dx%d (with its frame %dx%d on the screen)\n", qPrintable(file), picture.width(), picture.height(),
                frame.width(), frame.height());
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    describeApplication();
    QString folder = QStringLiteral("docs/screenshots");
    for (int i = 1; i < argc; ++i) {
        if (QByteArrayView(argv[i]) == "--dark") {
            QApplication::setStyle(QStringLiteral("Fusion"));
            QApplication::setPalette(darkPalette());
        } else {
            folder = QString::fromLocal8Bit(argv[i]);
        }
    }
    QDir().mkpath(folder);
    setMessageHook([](const MessageRecord&) { return false; });

    QTemporaryDir settingsFolder;
    AppContext context;
    context.appPath = pathFromUtf8(settingsFolder.path().toStdString());
    MainWindow main(context);
    main.show();
    QTest::qWait(200);

    const char* launchers[] = {"VideoBC",   "HDC",   "AudioBC", "RAR",      "AVISplitC", "SizeBudgetC", "QuickCon",
                               "Normalize", "About", "Update",  "Defaults", "HelpWin",   "SplitPlanC"};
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
    QWidget* normalizer = context.windows.find(QStringLiteral("WavNorm"));
    const QString track = writeSampleTrack(settingsFolder.path());
    if (normalizer)
        chooseNormalizerMode(normalizer, 0);
    scanInNormalizer(context, track);
    const QString movie = writeSampleMovie(settingsFolder.path());
    if (movie.isEmpty())
        std::fprintf(stderr, "no sample movie (ffmpeg missing or failed): the movie windows are shown empty\n");
    dropFile(context.windows.find(QStringLiteral("SplitPlan")), movie);
    if (!movie.isEmpty())
        typeSplitCap(context.windows.find(QStringLiteral("SplitPlan")));
    dropFile(context.windows.find(QStringLiteral("SizeBudget")), movie);
    QTest::qWait(300);

    int saved = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->objectName().isEmpty())
            continue;
        // The resolution window's picture is named after what it is, not after its form name.
        const QString name =
            window->objectName() == QLatin1String("AspectRa") ? QStringLiteral("ResolutionCalc") : window->objectName();
        if (savePicture(window, folder, name))
            ++saved;
    }
    // The normalizer once more in its loudness mode, scanned again so that it shows the loudness.
    if (normalizer && chooseNormalizerMode(normalizer, 1)) {
        scanInNormalizer(context, track);
        QTest::qWait(300);
        if (savePicture(normalizer, folder, QStringLiteral("WavNormLoudness")))
            ++saved;
    }
    context.windows.closeAll();
    return saved > 0 ? 0 : 1;
}
