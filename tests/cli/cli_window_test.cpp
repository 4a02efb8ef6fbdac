// The command line against the windows, one test driving both: for a table of budget inputs the
// figures of `quorvel budget --json` are the texts the Size Budget window shows for the same inputs
// typed into it, and `quorvel normalize --peak` writes the bytes the normalizer window writes for
// the same file and percentage.
#include "calc/budget/budget.h"
#include "calc/budget/budget_settings.h"
#include "calc/budget/budget_window.h"
#include "cli_run.h"
#include "core/convert.h"
#include "temp_folder.h"
#include "toolkit/app_context.h"
#include "toolkit/messages.h"
#include "ui_test_support.h"
#include "wav/wav_window.h"
#include "wav_files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace ui_test;
namespace fs = std::filesystem;

constexpr int kWaitMilliseconds = 20000; // far longer than any pass here takes; reached only on a fault

// One audio track as the window's row takes it: the codec's list item and a rate or a size.
struct Track {
    const char* codec;
    const char* rate;
    const char* size;
    int source = -1;                // the item of the row's source list; -1: as the window opens
    const char* channels = nullptr; // the item of the row's channel list; null: as the window opens
};

// The same inputs for the window and for the command line.
struct BudgetRow {
    const char* name;
    std::vector<std::string> options;
    const char* hours;
    const char* minutes;
    const char* seconds;
    const char* fps;
    const char* target;     // a preset's name or a number
    const char* targetUnit; // for a number
    const char* parts;
    const char* margin;
    const char* container;
    bool bFrames;
    const char* keyInt;
    std::vector<Track> tracks;
    const char* extras;
    const char* width;
    const char* height;
    const char* codec;
};

class CommandLineAgainstWindows : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        context.appPath = folder.path(); // no SizeBudget.ini: the window opens on its defaults
    }

    QString shown(QWidget* window, const char* name) const { return shownText(window, name); }

    void choose(QComboBox* box, const char* item)
    {
        const int index = box->findText(QString::fromUtf8(item));
        ASSERT_GE(index, 0) << item;
        chooseIndex(box, index);
    }
    void chooseIndex(QComboBox* box, int index)
    {
        box->setFocus(Qt::TabFocusReason);
        while (box->currentIndex() < index)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index)
            QTest::keyClick(box, Qt::Key_Up);
    }

    // The row's inputs typed and chosen in the window as a user does.
    void enter(QWidget* window, const BudgetRow& row)
    {
        const auto field = [window](const QString& name) { return control<QWidget>(window, name.toLatin1().data()); };
        const auto list = [window](const QString& name) { return control<QComboBox>(window, name.toLatin1().data()); };
        const auto type = [&](const char* name, const char* text) {
            if (text)
                pasteInto(field(QString::fromLatin1(name)), QString::fromUtf8(text));
        };
        type("Time1", row.hours);
        type("Time2", row.minutes);
        type("Time3", row.seconds);
        type("FrameRate", row.fps);
        // The unit first: a unit switch converts a size already typed, keeping its bytes.
        if (row.targetUnit)
            choose(list("TargetUnit"), row.targetUnit);
        if (row.target && budget::presetBytes(row.target))
            choose(list("Target"), row.target);
        else
            type("Target", row.target);
        type("Parts", row.parts);
        type("Margin", row.margin);
        if (row.container)
            choose(list("Container"), row.container);
        auto* bFrames = control<QCheckBox>(window, "BFrames");
        if (bFrames->isChecked() != row.bFrames)
            QTest::mouseClick(bFrames, Qt::LeftButton, {}, QPoint(6, bFrames->height() / 2));
        type("KeyInt", row.keyInt);
        for (std::size_t i = 0; i < row.tracks.size() || i < 1; ++i) {
            const QString index = QStringLiteral("(%1)").arg(i);
            if (i >= row.tracks.size()) {
                typeOver(field("ARate" + index), QString()); // the window's default track is not wanted
                continue;
            }
            choose(list("ACodec" + index), row.tracks[i].codec);
            if (row.tracks[i].source >= 0)
                chooseIndex(list("ASource" + index), row.tracks[i].source);
            if (row.tracks[i].channels)
                choose(list("AChannels" + index), row.tracks[i].channels);
            typeOver(field("ARate" + index), QString::fromUtf8(row.tracks[i].rate));
            typeOver(field("ASize" + index), QString::fromUtf8(row.tracks[i].size));
        }
        type("Extras", row.extras);
        type("Width", row.width);
        type("Height", row.height);
        if (row.codec)
            choose(list("Codec"), row.codec);
        field("Time1")->setFocus(Qt::TabFocusReason); // the last field loses the focus, as a user leaves it
    }

    TempFolder folder{"quorvel-cli-window-"};
};

// A text of the document, "" for null (the window shows nothing there).
std::string textOf(const nlohmann::json& value)
{
    return value.is_string() ? value.get<std::string>() : std::string();
}

std::string sizeText(double bytes, const char* family, const NumberFormat& format)
{
    const double unit = std::string(family) == "MB" ? 1e6 : 1048576.0;
    return patternText(bytes / unit, "#0.00", format) + " " + family;
}

TEST_F(CommandLineAgainstWindows, BudgetFiguresAreTheWindowsTexts)
{
    const BudgetRow rows[] = {
        {"the window's defaults, as the issue's example",
         {"--target", "dvd5", "--time", "1:40:00", "--container", "mkv", "--audio", "aac:128"},
         "1",
         "40",
         "0",
         nullptr,
         "DVD-5 DVD+R",
         nullptr,
         nullptr,
         nullptr,
         "MKV",
         true,
         nullptr,
         {{"AAC", "128", ""}},
         nullptr,
         nullptr,
         nullptr,
         nullptr},
        {"MP4 in GiB with a copied and an encoded track",
         {"--target", "4GiB",    "--fps",   "23.976",   "--container", "mp4",     "--audio-copy",
          "dts:1500", "--audio", "ac3:448", "--extras", "50",          "--width", "1280",
          "--height", "720",     "--codec", "hevc",     "--time",      "2:05:30"},
         "2",
         "5",
         "30",
         "23.976",
         "4",
         "GiB",
         nullptr,
         nullptr,
         "MP4",
         true,
         nullptr,
         {{"DTS", "", "1500"}, {"AC-3", "448", ""}},
         "50",
         "1280",
         "720",
         "HEVC"},
        {"MPEG-TS on two CDs without B-frames",
         {"--target", "cd700", "--parts", "2", "--margin", "5", "--container", "ts", "--no-b-frames", "--key-interval",
          "50", "--audio", "mp3:192", "--codec", "mpeg4", "--time", "45:10.5"},
         "0",
         "45",
         "10.5",
         nullptr,
         "CD 700 MB",
         nullptr,
         "2",
         "5",
         "MPEG-TS",
         false,
         "50",
         {{"MP3", "192", ""}},
         nullptr,
         nullptr,
         nullptr,
         "MPEG-4 ASP"},
        {"M2TS on a BD-25 with three tracks",
         {"--target", "BD-25", "--container", "m2ts", "--audio", "opus:160", "--audio-copy", "pcm:2.5GB", "--audio",
          "eac3:640", "--fps", "24", "--time", "9000"},
         "2",
         "30",
         "0",
         "24",
         "BD-25",
         nullptr,
         nullptr,
         nullptr,
         "M2TS",
         true,
         nullptr,
         {{"Opus", "160", ""}, {"PCM", "", "2500"}, {"E-AC-3", "640", ""}},
         nullptr,
         nullptr,
         nullptr,
         nullptr},
        {"fragmented MP4 for an upload",
         {"--target", "Upload 25 MB", "--container", "fmp4", "--time", "3:00", "--audio", "aac:96", "--codec", "av1",
          "--width", "640", "--height", "360", "--margin", "0"},
         "0",
         "3",
         "0",
         nullptr,
         "Upload 25 MB",
         nullptr,
         nullptr,
         "0",
         "MP4 fragmented",
         true,
         nullptr,
         {{"AAC", "96", ""}},
         nullptr,
         "640",
         "360",
         "AV1"},
        {"AVI on a typed size at 29.97",
         {"--target", "700MB", "--container", "avi", "--fps", "29.97", "--time", "1:30:00", "--audio", "mp3:128",
          "--audio", "mp3:64"},
         "1",
         "30",
         "0",
         "29.97",
         "700",
         "MB",
         nullptr,
         nullptr,
         "AVI",
         true,
         nullptr,
         {{"MP3", "128", ""}, {"MP3", "64", ""}},
         nullptr,
         nullptr,
         nullptr,
         nullptr},
        {"tracks made from other source tracks, mixed down, and an estimated PCM track",
         {"--audio", "aac:128:stereo@2", "--audio", "pcm@1", "--audio", "ac3:448:5.1", "--time", "1:00:00"},
         "1",
         "0",
         "0",
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         true,
         nullptr,
         {{"AAC", "128", "", 1, "stereo"}, {"PCM", "", "", 0}, {"AC-3", "448", "", -1, "5.1"}},
         nullptr,
         nullptr,
         nullptr,
         nullptr},
        {"a frame rate as ffprobe prints it",
         {"--fps", "24000/1001", "--time", "1:58:12", "--width", "1920", "--height", "1080", "--codec", "hevc"},
         "1",
         "58",
         "12",
         "24000/1001",
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         true,
         nullptr,
         {{"AAC", "128", ""}},
         nullptr,
         "1920",
         "1080",
         "HEVC"},
        {"the audio alone does not fit",
         {"--target", "upload8", "--audio", "ac3:640"},
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         "Upload 8 MB",
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         true,
         nullptr,
         {{"AC-3", "640", ""}},
         nullptr,
         nullptr,
         nullptr,
         nullptr},
    };
    for (const BudgetRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> arguments{"budget", "--json"};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        const CliResult result = runCli(arguments);
        const nlohmann::json document = result.json();
        ASSERT_TRUE(document.is_object()) << result.out << result.err;
        const bool fits = document["fits"];
        EXPECT_EQ(result.code, fits ? 0 : 3) << result.err;

        context.settings.MovieLength = 100; // each row starts from the defaults
        QWidget* window = openActive<BudgetWindow>("SizeBudget");
        ASSERT_TRUE(window);
        enter(window, row);
        const NumberFormat& format = context.format;
        const char* family = shown(window, "TargetUnit").contains(QStringLiteral("i")) ? "MiB" : "MB";
        if (fits) {
            EXPECT_EQ(shown(window, "VBitrate").toStdString(), patternText(document["video_kbps"], "#", format));
            EXPECT_EQ(shown(window, "VSize").toStdString(), sizeText(document["video_bytes"], family, format));
            if (document["bits_per_pixel"].is_null()) {
                EXPECT_EQ(shown(window, "Bpp"), "");
            } else {
                EXPECT_EQ(shown(window, "Bpp").toStdString(),
                          patternText(document["bits_per_pixel"], "#0.000", format));
            }
            EXPECT_EQ(shown(window, "Quality").toStdString(), textOf(document["quality"]));
            EXPECT_EQ(control<QPlainTextEdit>(window, "Command")->toPlainText().toStdString(),
                      textOf(document["command"]));
        } else {
            EXPECT_EQ(shown(window, "VBitrate"), "");
            EXPECT_TRUE(shown(window, "Quality").startsWith("does not fit by "))
                << shown(window, "Quality").toStdString();
            EXPECT_EQ(control<QPlainTextEdit>(window, "Command")->toPlainText(), "");
        }
        EXPECT_EQ(shown(window, "ATotal").toStdString(), sizeText(document["audio_bytes"], family, format));
        EXPECT_EQ(shown(window, "Overhead").toStdString(), sizeText(document["overhead_bytes"], family, format));
        EXPECT_EQ(shown(window, "Total").toStdString(), sizeText(document["total_bytes"], family, format));
        closeWindows(context);
        std::error_code ignored;
        fs::remove(budget::budgetSettingsPath(folder.path()), ignored); // the next row opens on the defaults
    }
}

TEST_F(CommandLineAgainstWindows, NormalizeWritesTheBytesTheNormalizerWindowWrites)
{
    MessageRecorder recorder;
    struct Row {
        const char* name;
        int peak;
        const char* percent;
        bool multiBuffer;
    };
    const Row rows[] = {
        {"98 % with multi-buffering", 12000, "98", true},
        {"a fraction of a percent, single buffer", 20000, "87.5", false},
        {"below the source's level", 30000, "50", true},
    };
    int fileNumber = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string source = folder.file("source" + std::to_string(++fileNumber) + ".wav");
        writeWav(source, randomSamples(3 * 65536 + 11, row.peak, static_cast<unsigned>(fileNumber)));
        const std::string byWindow = folder.file("window" + std::to_string(fileNumber) + ".wav");
        const std::string byCommand = folder.file("command" + std::to_string(fileNumber) + ".wav");

        context.settings.OverwriteSource = false;
        context.settings.TargetPath = byWindow;
        context.settings.MultiBuffer = row.multiBuffer;
        WavWindow::setDialogHook([&source](const WavDialogRequest&) { return QString::fromStdString(source); });
        auto* window = openActive<WavWindow>("WavNorm");
        ASSERT_TRUE(window);
        QTest::mouseClick(control<QPushButton>(window, "btnOpen"), Qt::LeftButton);
        typeOver(control<QLineEdit>(window, "PercNorm"), QString::fromLatin1(row.percent));
        QTest::mouseClick(control<QPushButton>(window, "btnScan"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([window] { return !window->passRunning(); }, kWaitMilliseconds));
        QTest::mouseClick(control<QPushButton>(window, "btnNorm"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([window] { return !window->passRunning(); }, kWaitMilliseconds));
        closeWindows(context);
        WavWindow::setDialogHook({});

        std::vector<std::string> arguments{"normalize", "--peak", row.percent, "-o", byCommand, source};
        if (!row.multiBuffer)
            arguments.push_back("--single-buffer");
        const CliResult result = runCli(arguments);
        ASSERT_EQ(result.code, 0) << result.err;
        const std::string written = fileBytes(byWindow);
        ASSERT_FALSE(written.empty()) << "the window wrote its target";
        EXPECT_TRUE(fileBytes(byCommand) == written);
        EXPECT_FALSE(written == fileBytes(source));
    }
}

} // namespace
