// The size budget window through its real widgets: the opening, presets chosen from the list, the
// unit switch, a passed-through track, the command line, repair as the user types, the spin
// buttons, the shared running time, and the window's own settings file: its round trip and a
// broken file.
#include "calc/budget/budget.h"
#include "calc/budget/budget_settings.h"
#include "calc/budget/budget_window.h"
#include "platform/file_io.h"
#include "toolkit/app_context.h"

#include "ui_test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ui_test;
namespace fs = std::filesystem;

class BudgetWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        std::random_device rd;
        context.appPath = fs::temp_directory_path() / ("quorvel-budget-window-" + std::to_string(rd()));
        fs::create_directories(context.appPath);
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        std::error_code ec;
        fs::remove_all(context.appPath, ec);
    }

    QWidget* open() { return window = openActive<BudgetWindow>("SizeBudget"); }
    void closeAndDelete()
    {
        closeWindows(context);
        window = nullptr;
    }

    template <typename T = QWidget>
    T* find(const char* name) const
    {
        return control<T>(window, name);
    }
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return control<T>(window, name.toLatin1().constData());
    }
    QLineEdit* field(const char* name) const { return find<QLineEdit>(name); }
    QComboBox* list(const char* name) const { return find<QComboBox>(name); }
    QString shown(const char* name) const { return shownText(window, name); }
    QString command() const { return find<QPlainTextEdit>("Command")->toPlainText(); }

    // The user chooses a list item with the arrow keys (each step chooses the item it lands on).
    void choose(QComboBox* box, const QString& item)
    {
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        box->setFocus(Qt::TabFocusReason);
        while (box->currentIndex() < index)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index)
            QTest::keyClick(box, Qt::Key_Up);
    }
    void choose(const char* name, const QString& item) { choose(list(name), item); }

    // The hand-computed budget of the logic tests: 100 s at 25 fps, 10 MB, one AAC track at 128
    // kbps, MKV, 640 x 360, no margin: 667 kbps.
    void enterTenMegabytes()
    {
        pasteInto(list("Target"), QStringLiteral("10"));
        pasteInto(field("Margin"), QStringLiteral("0"));
        pasteInto(field("Width"), QStringLiteral("640"));
        pasteInto(field("Height"), QStringLiteral("360"));
    }

    fs::path budgetFile() const { return budget::budgetSettingsPath(context.appPath); }
    void writeBudgetFile(const std::string& bytes) const
    {
        ASSERT_EQ(writeFileAtomically(budgetFile(), bytes), std::nullopt);
    }

    QWidget* window = nullptr;
};

TEST_F(BudgetWindowTest, OpensOnTheDefaultsTheRunningTimeAndThePictureSize)
{
    context.settings.MovieLength = 100.21666666666667; // 1:40:13
    context.settings.HorzRes = 720;
    context.settings.VertRes = 304;
    open();
    EXPECT_EQ(window->objectName(), "SizeBudget");
    EXPECT_EQ(window->windowTitle(), "Size Budget");
    EXPECT_EQ(shown("Time1"), "1");
    EXPECT_EQ(shown("Time2"), "40");
    EXPECT_EQ(shown("Time3"), "13.00");
    EXPECT_EQ(shown("FrameRate"), "25");
    EXPECT_EQ(shown("Target"), "DVD-5 DVD+R");
    EXPECT_EQ(shown("TargetUnit"), "MB");
    EXPECT_EQ(shown("Parts"), "1");
    EXPECT_EQ(shown("Margin"), "2");
    EXPECT_EQ(shown("Container"), "MKV");
    EXPECT_TRUE(find<QCheckBox>("BFrames")->isChecked());
    EXPECT_EQ(shown("KeyInt"), "250");
    EXPECT_EQ(shown("ACodec(0)"), "AAC");
    EXPECT_EQ(shown("ARate(0)"), "128");
    EXPECT_EQ(shown("ASize(0)"), "");
    EXPECT_EQ(shown("ARate(7)"), "");
    EXPECT_EQ(shown("Extras"), "0");
    EXPECT_EQ(shown("Width"), "720");
    EXPECT_EQ(shown("Height"), "304");
    EXPECT_EQ(shown("Codec"), "H.264");

    budget::BudgetInputs in;
    in.seconds = 100.21666666666667 * 60;
    in.frameRate = 25;
    in.targetBytes = 4700372992.0;
    in.marginPercent = 2;
    in.keyFrameInterval = 250;
    in.audio.emplace_back().kbps = 128; // AAC
    in.width = 720;
    in.height = 304;
    const budget::BudgetFigures figures = budget::computeBudget(in);
    ASSERT_EQ(figures.fit, budget::Fit::Fits);
    EXPECT_EQ(shown("VBitrate"), QString::number(figures.videoKbps));
    EXPECT_EQ(shown("Quality"),
              QString::fromStdString(budget::qualityWord(budget::VideoCodec::H264, figures.bitsPerPixel)));

    // Every name the window is driven by.
    std::vector<QString> names{"Time1",    "Time2",  "Time3",     "FrameRate", "Target", "TargetUnit",
                               "Parts",    "Margin", "Container", "BFrames",   "KeyInt", "Extras",
                               "Width",    "Height", "Codec",     "VBitrate",  "VSize",  "ATotal",
                               "Overhead", "Total",  "Bpp",       "Quality",   "Command"};
    for (int i = 0; i < budget::kMaxAudioTracks; ++i) {
        for (const char* array : {"ACodec", "ARate", "ASize"})
            names.push_back(QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(i));
    }
    for (const QString& name : names)
        EXPECT_NE(window->findChild<QWidget*>(name), nullptr) << name.toStdString();
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("ACodec(8)")), nullptr);
}

TEST_F(BudgetWindowTest, TheHandComputedBudgetAndItsCommandLine)
{
    context.settings.MovieLength = 100.0 / 60;
    open();
    enterTenMegabytes();
    EXPECT_EQ(shown("Time1"), "0");
    EXPECT_EQ(shown("Time2"), "1");
    EXPECT_EQ(shown("Time3"), "40.00");
    EXPECT_EQ(shown("VBitrate"), "667");
    EXPECT_EQ(shown("VSize"), "8.34 MB");
    EXPECT_EQ(shown("ATotal"), "1.60 MB");
    EXPECT_EQ(shown("Overhead"), "0.06 MB");
    EXPECT_EQ(shown("Total"), "9.99 MB");
    EXPECT_EQ(shown("Bpp"), "0.116");
    EXPECT_EQ(shown("Quality"), "Very Good");
    EXPECT_EQ(command(), "ffmpeg -y -i input.mkv -map 0:v:0 -c:v libx264 -b:v 667k -g 250 -pass 1 -an -f null "
                         "/dev/null && ffmpeg -y -i input.mkv -map 0:v:0 -c:v libx264 -b:v 667k -g 250 -pass 2 "
                         "-map 0:a:0 -c:a:0 aac -b:a:0 128k output.mkv");
    EXPECT_TRUE(find<QPlainTextEdit>("Command")->isReadOnly());

    // The codec and the B-frames change the encoder's options.
    choose("Codec", "HEVC");
    find<QCheckBox>("BFrames")->click();
    EXPECT_TRUE(command().contains("-c:v libx265 -b:v 667k -g 250 -bf 0 -x265-params pass=1 -an"))
        << command().toStdString();
    EXPECT_TRUE(command().contains("-x265-params pass=2 -map 0:a:0")) << command().toStdString();

    // Copy puts the whole line on the clipboard.
    QTest::mouseClick(find<QPushButton>("CopyCommand"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), command());
}

TEST_F(BudgetWindowTest, PresetsChosenFromTheListAreExactByteCounts)
{
    open();
    const QString dvdPlusR = shown("VBitrate");
    // One step down the list: DVD-5 DVD-R, 6,946,816 bytes more.
    choose("Target", "DVD-5 DVD-R");
    EXPECT_EQ(shown("Target"), "DVD-5 DVD-R");
    EXPECT_GT(shown("VBitrate").toInt(), dvdPlusR.toInt());
    for (const auto& preset : budget::targetPresets()) {
        SCOPED_TRACE(preset.name);
        choose("Target", QString::fromLatin1(preset.name));
        budget::BudgetInputs in;
        in.seconds = 6000;
        in.frameRate = 25;
        in.targetBytes = preset.bytes;
        in.marginPercent = 2;
        in.keyFrameInterval = 250;
        in.audio.emplace_back().kbps = 128; // AAC
        in.width = 592;
        in.height = 336;
        const budget::BudgetFigures figures = budget::computeBudget(in);
        if (figures.fit == budget::Fit::Fits) {
            EXPECT_EQ(shown("VBitrate"), QString::number(figures.videoKbps));
        } else {
            EXPECT_EQ(shown("VBitrate"), "");
            // By how much, in hundredths of an MB rounded up.
            const QString over = QString::number(std::ceil(figures.shortfallBytes / 1e4) / 100, 'f', 2);
            EXPECT_EQ(shown("Quality").replace(',', '.'), "does not fit by " + over + " MB");
        }
        // The list's tool tip gives the preset's bytes.
        const int index = list("Target")->findText(QString::fromLatin1(preset.name));
        EXPECT_TRUE(list("Target")->itemData(index, Qt::ToolTipRole).toString().endsWith(" bytes"));
    }
    // An 8 MB upload cannot hold 100 minutes of 128 kbps audio.
    choose("Target", "Upload 8 MB");
    EXPECT_TRUE(shown("Quality").startsWith("does not fit by ")) << shown("Quality").toStdString();
    EXPECT_EQ(shown("VBitrate"), "");
    EXPECT_EQ(shown("VSize"), "");
    EXPECT_EQ(shown("ATotal"), "96.00 MB");
    EXPECT_EQ(command(), "");
    EXPECT_FALSE(find<QPushButton>("CopyCommand")->isEnabled());
}

TEST_F(BudgetWindowTest, TheUnitSwitchKeepsTheBytesOfTypedSizesAndRenamesTheOtherSizes)
{
    context.settings.MovieLength = 100.0 / 60;
    open();
    enterTenMegabytes();
    pasteInto(field("ASize(0)"), QStringLiteral("1.6")); // the AAC track's bytes, passed through
    EXPECT_EQ(shown("VBitrate"), "667");
    EXPECT_EQ(shown("ExtrasLabel"), "Subtitles and extras (MB):");
    EXPECT_EQ(shown("ASizeHeader"), "Passed through (MB)");

    // 10 MB are 9.5367431640625 MiB: the texts are converted, the budget stays.
    choose("TargetUnit", "MiB");
    EXPECT_EQ(shown("Target").replace(',', '.'), "9.5367431640625");
    EXPECT_EQ(shown("ASize(0)").replace(',', '.'), "1.52587890625");
    EXPECT_EQ(shown("VBitrate"), "667");
    EXPECT_EQ(shown("VSize").replace(',', '.'), "7.95 MiB");
    EXPECT_EQ(shown("ExtrasLabel"), "Subtitles and extras (MiB):");
    EXPECT_EQ(shown("ASizeHeader"), "Passed through (MiB)");
    choose("TargetUnit", "B");
    EXPECT_EQ(shown("Target"), "10000000");
    EXPECT_EQ(shown("ASize(0)").replace(',', '.'), "1.6"); // MB again
    EXPECT_EQ(shown("VBitrate"), "667");

    // 10 GB typed: frames of 4 MB take 4-byte block sizes, 9 bytes a block: 61,658 bytes of
    // overhead, (10,000,000,000 - 1,600,000 - 61,658) / 12,500 = 799,867.07 kbps.
    choose("TargetUnit", "GB");
    typeOver(list("Target"), QStringLiteral("10"));
    EXPECT_EQ(shown("VBitrate"), "799867");
    EXPECT_TRUE(shown("Total").endsWith(" MB"));
    choose("TargetUnit", "GiB");
    EXPECT_EQ(shown("VBitrate"), "799867");
    EXPECT_TRUE(shown("Total").endsWith(" MiB"));

    // With a preset the bytes stay; only the sizes change their unit.
    choose("Target", "CD 700 MB");
    const QString kbps = shown("VBitrate");
    choose("TargetUnit", "MB");
    EXPECT_EQ(shown("Target"), "CD 700 MB");
    EXPECT_EQ(shown("VBitrate"), kbps);
    EXPECT_TRUE(shown("Total").endsWith(" MB"));
}

TEST_F(BudgetWindowTest, APassedThroughTrackCountsItsSizeAndIsCopied)
{
    open();
    const int alone = shown("VBitrate").toInt();
    choose("ACodec(1)", "AC-3");
    pasteInto(field("ARate(1)"), QStringLiteral("448"));
    const int withRate = shown("VBitrate").toInt();
    EXPECT_EQ(shown("ATotal"), "432.00 MB"); // (128 + 448) kbps for 6000 s
    // 448 kbps for 6000 s is 336,000,000 bytes; the demuxed track has 300 MB: the size wins.
    pasteInto(field("ASize(1)"), QStringLiteral("300"));
    EXPECT_EQ(shown("ATotal"), "396.00 MB");
    const int withSize = shown("VBitrate").toInt();
    EXPECT_LT(withRate, withSize);
    EXPECT_LT(withSize, alone);
    EXPECT_TRUE(command().contains("-map 0:a:0 -map 0:a:1 -c:a:0 aac -b:a:0 128k -c:a:1 copy output.mkv"))
        << command().toStdString();
    // Emptying the size makes it an encoded track again; emptying the rate too removes it.
    typeOver(field("ASize(1)"), QString());
    EXPECT_EQ(shown("VBitrate").toInt(), withRate);
    typeOver(field("ARate(1)"), QString());
    EXPECT_EQ(shown("VBitrate").toInt(), alone);
    EXPECT_FALSE(command().contains("0:a:1"));
}

TEST_F(BudgetWindowTest, TextsAreRepairedAsTheUserTypesWithoutAMessage)
{
    MessageRecorder messages;
    open();
    typeOver(field("Parts"), QStringLiteral("12x"));
    EXPECT_EQ(shown("Parts"), "12");
    pasteInto(field("Margin"), QStringLiteral("-5"));
    EXPECT_EQ(shown("Margin"), "5");
    pasteInto(field("KeyInt"), QStringLiteral("2.5"));
    EXPECT_EQ(shown("KeyInt"), "2");
    // A number beyond a field's limit becomes the limit, never a tenth of itself.
    pasteInto(field("ARate(0)"), QStringLiteral("1234567"));
    EXPECT_EQ(shown("ARate(0)"), "99999");
    pasteInto(field("KeyInt"), QStringLiteral("1e999"));
    EXPECT_EQ(shown("KeyInt"), "9999");
    pasteInto(list("FrameRate"), QStringLiteral("2500"));
    EXPECT_EQ(shown("FrameRate"), "2500"); // it may still become a fraction's numerator
    typeOver(list("Target"), QStringLiteral("abc"));
    EXPECT_EQ(shown("FrameRate"), "1000"); // left: held at the limit
    EXPECT_EQ(shown("Target"), "0");
    EXPECT_EQ(shown("VBitrate"), "");
    EXPECT_EQ(shown("Total"), "");
    EXPECT_EQ(shown("Quality"), "");
    // An emptied field is refilled when the focus leaves it.
    typeOver(field("Parts"), QString());
    EXPECT_EQ(shown("Parts"), "");
    field("Margin")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(shown("Parts"), "1");
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(BudgetWindowTest, ADecimalCommaIsReadAndShown)
{
    context.format = NumberFormat{",", "."};
    context.settings.MovieLength = 100.0 / 60;
    open();
    choose("TargetUnit", "GB");
    pasteInto(list("Target"), QStringLiteral("0,01"));
    pasteInto(field("Margin"), QStringLiteral("0"));
    pasteInto(field("Width"), QStringLiteral("640"));
    pasteInto(field("Height"), QStringLiteral("360"));
    EXPECT_EQ(shown("VBitrate"), "667");
    EXPECT_EQ(shown("VSize"), "8,34 MB");
    EXPECT_EQ(shown("Bpp"), "0,116");
    EXPECT_EQ(shown("Time3"), "40,00");
}

TEST_F(BudgetWindowTest, SpinButtonsStepWithinTheirBounds)
{
    open();
    QTest::mouseClick(find<QPushButton>("PartsP"), Qt::LeftButton);
    EXPECT_EQ(shown("Parts"), "2");
    QTest::mouseClick(find<QPushButton>("PartsM"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("PartsM"), Qt::LeftButton);
    EXPECT_EQ(shown("Parts"), "1");
    pasteInto(field("Margin"), QStringLiteral("0.5"));
    QTest::mouseClick(find<QPushButton>("MarginM"), Qt::LeftButton);
    EXPECT_EQ(shown("Margin"), "0.5"); // less than 1 above the bound: it stays
    QTest::mouseClick(find<QPushButton>("ExtrasP"), Qt::LeftButton);
    EXPECT_EQ(shown("Extras"), "1");
    // A second disc more than doubles the video: the audio is counted once.
    const int oneDisc = shown("VBitrate").toInt();
    QTest::mouseClick(find<QPushButton>("PartsP"), Qt::LeftButton);
    EXPECT_GT(shown("VBitrate").toInt(), 2 * oneDisc);
}

TEST_F(BudgetWindowTest, TheRunningTimeIsSharedThroughMovieLength)
{
    open();
    typeOver(field("Time1"), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(context.settings.MovieLength, 160);
    typeOver(field("Time2"), QStringLiteral("75"));
    EXPECT_EQ(shown("Time1"), "3");
    EXPECT_EQ(shown("Time2"), "15");
    EXPECT_DOUBLE_EQ(context.settings.MovieLength, 195);
    tabInAndType(field("Time3"), QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(context.settings.MovieLength, 195.5);
    field("Parts")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(shown("Time3"), "30.00");
}

TEST_F(BudgetWindowTest, FocusSelectsANumberForTyping)
{
    open();
    field("KeyInt")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(field("KeyInt")->selectedText(), "250");
}

TEST_F(BudgetWindowTest, InputsComeBackFromTheSecondFileInEveryLocale)
{
    context.format = NumberFormat{",", "."};
    open();
    pasteInto(list("FrameRate"), QStringLiteral("23,976"));
    choose("TargetUnit", "GB");
    pasteInto(list("Target"), QStringLiteral("4,7"));
    pasteInto(field("Parts"), QStringLiteral("2"));
    pasteInto(field("Margin"), QStringLiteral("1,5"));
    choose("Container", "M2TS");
    find<QCheckBox>("BFrames")->click();
    pasteInto(field("KeyInt"), QStringLiteral("48"));
    choose("ACodec(0)", "Opus");
    pasteInto(field("ARate(0)"), QStringLiteral("96"));
    choose("ACodec(2)", "E-AC-3");
    pasteInto(field("ARate(2)"), QStringLiteral("640"));
    pasteInto(field("ASize(2)"), QStringLiteral("300,5"));
    pasteInto(field("Extras"), QStringLiteral("12"));
    choose("Codec", "AV1");
    closeAndDelete();

    std::string bytes;
    ASSERT_EQ(readWholeFile(budgetFile(), bytes), std::nullopt);
    EXPECT_EQ(bytes.rfind("FrameRate=23.976\r\nTarget=4.7\r\nTargetUnit=2\r\nParts=2\r\nMargin=1.5\r\nContainer=4\r\n"
                          "BFrames=#FALSE#\r\nKeyInt=48\r\nExtras=12\r\nCodec=3\r\nACodec(0)=4\r\nARate(0)=96\r\n"
                          "ASize(0)=\r\nASource(0)=0\r\nAChannels(0)=0\r\nACodec(1)=0\r\nARate(1)=\r\nASize(1)=\r\n"
                          "ASource(1)=1\r\nAChannels(1)=0\r\nACodec(2)=2\r\nARate(2)=640\r\nASize(2)=300.5\r\n",
                          0),
              0u)
        << bytes;

    open();
    EXPECT_EQ(shown("FrameRate"), "23,976");
    EXPECT_EQ(shown("Target"), "4,7");
    EXPECT_EQ(shown("TargetUnit"), "GB");
    EXPECT_EQ(shown("Parts"), "2");
    EXPECT_EQ(shown("Margin"), "1,5");
    EXPECT_EQ(shown("Container"), "M2TS");
    EXPECT_FALSE(find<QCheckBox>("BFrames")->isChecked());
    EXPECT_EQ(shown("KeyInt"), "48");
    EXPECT_EQ(shown("ACodec(0)"), "Opus");
    EXPECT_EQ(shown("ARate(0)"), "96");
    EXPECT_EQ(shown("ACodec(2)"), "E-AC-3");
    EXPECT_EQ(shown("ARate(2)"), "640");
    EXPECT_EQ(shown("ASize(2)"), "300,5");
    EXPECT_EQ(shown("Extras"), "12");
    EXPECT_EQ(shown("Codec"), "AV1");
    EXPECT_FALSE(shown("VBitrate").isEmpty());
}

TEST_F(BudgetWindowTest, APresetComesBackByName)
{
    open();
    choose("Target", "BD-25");
    closeAndDelete();
    open();
    EXPECT_EQ(shown("Target"), "BD-25");
}

TEST_F(BudgetWindowTest, AFileOfWhichNothingCanBeReadIsKeptAsBackupAndReported)
{
    writeBudgetFile("30\r\nBD-50\r\n");
    MessageRecorder messages;
    open();
    EXPECT_EQ(shown("FrameRate"), "25");
    EXPECT_EQ(shown("Target"), "DVD-5 DVD+R");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.contains("it is kept as SizeBudget.ini.bak"))
        << messages.messages[0].text.toStdString();
    std::string backup;
    ASSERT_EQ(readWholeFile(budgetFile().string() + ".bak", backup), std::nullopt);
    EXPECT_EQ(backup, "30\r\nBD-50\r\n");
    // Closing writes a whole file of the window's inputs; the picture size shown is the window's own.
    closeAndDelete();
    budget::BudgetSettings defaults;
    defaults.Width = context.settings.HorzRes;
    defaults.Height = context.settings.VertRes;
    EXPECT_EQ(budget::loadBudgetSettings(context.appPath).settings, defaults);
}

TEST_F(BudgetWindowTest, AnEarlierPositionalFileOpensWithItsValuesAndIsSavedKeyed)
{
    std::vector<std::string> lines{"29.97", "BD-50", "0", "2", "5", "1", "#FALSE#", "300", "10", "0"};
    lines.insert(lines.end(), {"1", "448", ""});
    for (int i = 1; i < budget::kMaxAudioTracks; ++i)
        lines.insert(lines.end(), {"0", "", ""});
    std::string bytes;
    for (const auto& line : lines)
        bytes += line + "\r\n";
    writeBudgetFile(bytes);
    MessageRecorder messages;
    open();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(shown("FrameRate"), "29.97");
    EXPECT_EQ(shown("Target"), "BD-50");
    EXPECT_EQ(shown("Parts"), "2");
    EXPECT_EQ(shown("Margin"), "5");
    EXPECT_FALSE(find<QCheckBox>("BFrames")->isChecked());
    EXPECT_EQ(shown("KeyInt"), "300");
    EXPECT_EQ(shown("ARate(0)"), "448");
    closeAndDelete();
    std::string saved;
    ASSERT_EQ(readWholeFile(budgetFile(), saved), std::nullopt);
    EXPECT_EQ(saved.rfind("FrameRate=29.97\r\nTarget=BD-50\r\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("\r\nARate(0)=448\r\n"), std::string::npos) << saved;
    open();
    EXPECT_EQ(shown("Target"), "BD-50");
    EXPECT_EQ(shown("ARate(0)"), "448");
}

TEST_F(BudgetWindowTest, KeysOfAnotherVersionSurviveTheWindow)
{
    writeBudgetFile(budget::budgetSettingsText(budget::BudgetSettings{}) + "SplitPlan=3\r\n");
    open();
    pasteInto(field("Margin"), QStringLiteral("4"));
    closeAndDelete();
    std::string saved;
    ASSERT_EQ(readWholeFile(budgetFile(), saved), std::nullopt);
    EXPECT_NE(saved.find("\r\nMargin=4\r\n"), std::string::npos) << saved;
    EXPECT_TRUE(saved.ends_with("\r\nSplitPlan=3\r\n")) << saved;
}

TEST_F(BudgetWindowTest, AFileThatIsTooLargeIsReportedAndNotWrittenOnClose)
{
    writeBudgetFile("Margin=3\r\n");
    fs::resize_file(budgetFile(), std::uintmax_t{1} << 30); // sparse: no disk room taken
    MessageRecorder messages;
    open();
    ASSERT_EQ(messages.messages.size(), 1u);
    const std::string text = messages.messages[0].text.toStdString();
    EXPECT_NE(text.find("could not be read: it is larger than 256 KiB"), std::string::npos) << text;
    EXPECT_NE(text.find("does not write the file when it closes"), std::string::npos) << text;
    EXPECT_EQ(shown("Margin"), "2");
    pasteInto(field("Margin"), QStringLiteral("4"));
    closeAndDelete();
    EXPECT_EQ(fs::file_size(budgetFile()), std::uintmax_t{1} << 30);
    EXPECT_EQ(fs::directory_iterator(context.appPath)->path().filename(), "SizeBudget.ini");
}

TEST_F(BudgetWindowTest, AnUnreadableLineIsReportedAndTakesItsDefault)
{
    budget::BudgetSettings saved;
    saved.Target = "BD-50";
    saved.FrameRate = 50;
    std::string bytes = budget::budgetSettingsText(saved);
    bytes.replace(bytes.find("FrameRate=50"), 12, "FrameRate=fifty");
    writeBudgetFile(bytes);
    MessageRecorder messages;
    open();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, MessageKind::Ok);
    EXPECT_TRUE(messages.messages[0].text.contains("SizeBudget.ini")) << messages.messages[0].text.toStdString();
    EXPECT_TRUE(messages.messages[0].text.contains("the value of FrameRate (\"fifty\") cannot be read"))
        << messages.messages[0].text.toStdString();
    EXPECT_EQ(shown("FrameRate"), "25");
    EXPECT_EQ(shown("Target"), "BD-50");
    EXPECT_FALSE(shown("VBitrate").isEmpty());
}

TEST_F(BudgetWindowTest, AnUnwritableFileIsReportedWhenTheWindowCloses)
{
    open();
    fs::create_directory(budgetFile()); // a folder where the file should go
    MessageRecorder messages;
    closeAndDelete();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.contains("could not be written")) << messages.messages[0].text.toStdString();
}

TEST_F(BudgetWindowTest, EmptyingATimeFieldKeepsTheResultsShown)
{
    // Refilling the empty fields writes the inputs back: the results must stay as they are.
    open();
    ASSERT_FALSE(shown("VBitrate").isEmpty());
    for (const char* name : {"Time1", "Time2", "Time3"}) {
        SCOPED_TRACE(name);
        const QString before = shown(name);
        typeOver(field(name), QString());
        EXPECT_FALSE(shown("VBitrate").isEmpty());
        EXPECT_FALSE(shown("Total").isEmpty());
        EXPECT_FALSE(command().isEmpty());
        field("Width")->setFocus(Qt::TabFocusReason);
        EXPECT_FALSE(shown("VBitrate").isEmpty());
        EXPECT_FALSE(shown("Total").isEmpty());
        // Back as it was, so that the next field's emptying never leaves a running time of zero.
        typeOver(field(name), before);
        field("Width")->setFocus(Qt::TabFocusReason);
    }
}

TEST_F(BudgetWindowTest, OneWindowAtATime)
{
    QWidget* first = open();
    QWidget* second = openWindow<BudgetWindow>(context, "SizeBudget");
    EXPECT_EQ(first, second);
    EXPECT_FALSE(first->isModal());
}

TEST_F(BudgetWindowTest, TypingTheRunningTimeFieldByFieldNeverRewritesIt)
{
    context.settings.MovieLength = 100; // 1:40:00
    open();
    enterTenMegabytes();
    typeOver(field("Time1"), QStringLiteral("0"));
    EXPECT_EQ(shown("Time2"), "40");
    typeOver(field("Time2"), QStringLiteral("0"));
    EXPECT_EQ(shown("Time1"), "0");
    EXPECT_EQ(shown("Time2"), "0"); // not a minute
    EXPECT_EQ(shown("VBitrate"), "");
    EXPECT_EQ(context.settings.MovieLength, 40); // the other calculators keep the last length they take
    typeOver(field("Time3"), QStringLiteral("45"));
    EXPECT_EQ(shown("Time1"), "0");
    EXPECT_EQ(shown("Time2"), "0");
    EXPECT_EQ(shown("Time3"), "45");
    EXPECT_EQ(context.settings.MovieLength, 0.75);
    // 45 s of 128 kbps audio (720,000 bytes) in 10 MB: the budget of 45 seconds.
    budget::BudgetInputs in;
    in.seconds = 45;
    in.frameRate = 25;
    in.targetBytes = 10e6;
    in.keyFrameInterval = 250;
    in.audio.emplace_back().kbps = 128;
    EXPECT_EQ(shown("VBitrate"), QString::number(budget::computeBudget(in).videoKbps));
    field("Margin")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(shown("Time3"), "45.00");
    EXPECT_EQ(shown("Time2"), "0");
}

TEST_F(BudgetWindowTest, EachAudioRowNamesItsSourceTrackAndChannels)
{
    context.settings.MovieLength = 100.0 / 60;
    open();
    enterTenMegabytes();
    typeOver(list("Target"), QStringLiteral("20"));
    EXPECT_EQ(shown("ASource(0)"), "1");
    EXPECT_EQ(shown("ASource(1)"), "2");
    // Keep the source's AC-3 5.1 and add a stereo AAC made from it.
    choose("ACodec(0)", "AC-3");
    pasteInto(field("ASize(0)"), QStringLiteral("1"));
    pasteInto(field("ARate(1)"), QStringLiteral("128"));
    choose("ASource(1)", "1");
    choose("AChannels(1)", "stereo");
    EXPECT_TRUE(command().contains(" -map 0:a:0 -map 0:a:0 -c:a:0 copy -c:a:1 aac -b:a:1 128k -ac:a:1 2 output.mkv"))
        << command().toStdString();
    // A PCM row is sized from its channels: 100 s of 5.1 at 48 kHz and 16 bits.
    choose("ACodec(1)", "PCM");
    choose("AChannels(1)", "5.1");
    EXPECT_EQ(field("ASize(1)")->placeholderText().replace(',', '.'), "about 57.60 MB");
    EXPECT_EQ(shown("ATotal").replace(',', '.'), "58.60 MB");
    closeAndDelete();
    const auto saved = budget::loadBudgetSettings(context.appPath).settings;
    EXPECT_EQ(saved.ASource[1], 0);
    EXPECT_EQ(saved.AChannels[1], static_cast<short>(budget::Channels::Surround51));
    open();
    EXPECT_EQ(shown("ASource(1)"), "1");
    EXPECT_EQ(shown("AChannels(1)"), "5.1");
}

TEST_F(BudgetWindowTest, AnEmptyFlacRowSaysWhatIsMissingInsteadOfDroppingTheTrack)
{
    context.settings.MovieLength = 100.0 / 60;
    open();
    enterTenMegabytes();
    EXPECT_FALSE(find<QLabel>("Notice")->isVisibleTo(window));
    choose("ACodec(1)", "FLAC");
    EXPECT_EQ(shown("Notice"), "FLAC's size depends on the material: give the size of audio track 2");
    EXPECT_TRUE(find<QLabel>("Notice")->isVisibleTo(window));
    EXPECT_EQ(command(), "");
    EXPECT_FALSE(field("ARate(1)")->isEnabled()); // FLAC has no rate
    pasteInto(field("ASize(1)"), QStringLiteral("2"));
    EXPECT_EQ(shown("Notice"), "");
    EXPECT_TRUE(command().contains("-c:a:1 copy")) << command().toStdString();
}

TEST_F(BudgetWindowTest, APairFfmpegCannotWriteIsNamedAndGivesNoCommand)
{
    context.settings.MovieLength = 100.0 / 60;
    open();
    enterTenMegabytes();
    choose("Container", "AVI");
    choose("ACodec(0)", "Opus");
    EXPECT_EQ(shown("Notice"), "Opus cannot go in AVI: choose MP3 or AC-3");
    EXPECT_EQ(command(), "");
    EXPECT_FALSE(find<QPushButton>("CopyCommand")->isEnabled());
    choose("ACodec(0)", "MP3");
    EXPECT_EQ(shown("Notice"), "");
    EXPECT_TRUE(command().contains("libmp3lame"));
}

TEST_F(BudgetWindowTest, ARateOverriddenByAPassedThroughSizeLooksInactive)
{
    open();
    EXPECT_TRUE(field("ARate(0)")->isEnabled());
    pasteInto(field("ASize(0)"), QStringLiteral("100"));
    EXPECT_FALSE(field("ARate(0)")->isEnabled());
    EXPECT_EQ(shown("ARate(0)"), "128"); // kept for when the size goes
    typeOver(field("ASize(0)"), QString());
    EXPECT_TRUE(field("ARate(0)")->isEnabled());
}

TEST_F(BudgetWindowTest, AFractionAndAPictureSizeComeBackAsTyped)
{
    context.settings.HorzRes = 720;
    context.settings.VertRes = 304;
    open();
    pasteInto(list("FrameRate"), QStringLiteral("24000/1001"));
    pasteInto(field("Width"), QStringLiteral("1920"));
    pasteInto(field("Height"), QStringLiteral("1080"));
    field("Margin")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(shown("FrameRate"), "24000/1001");
    const QString kbps = shown("VBitrate");
    const QString bpp = shown("Bpp");
    closeAndDelete();
    open();
    EXPECT_EQ(shown("FrameRate"), "24000/1001");
    EXPECT_EQ(shown("Width"), "1920");
    EXPECT_EQ(shown("Height"), "1080");
    EXPECT_EQ(shown("VBitrate"), kbps);
    EXPECT_EQ(shown("Bpp"), bpp);
}

TEST_F(BudgetWindowTest, ThePresetListOpensAtTheCurrentItem)
{
    open();
    choose("Target", "BD-25");
    closeAndDelete();
    open();
    QComboBox* target = list("Target");
    EXPECT_EQ(target->currentIndex(), target->findText("BD-25"));
    target->showPopup();
    EXPECT_EQ(target->view()->currentIndex().row(), target->findText("BD-25"));
    target->hidePopup();
    pasteInto(list("FrameRate"), QStringLiteral("29.97"));
    EXPECT_EQ(list("FrameRate")->currentIndex(), list("FrameRate")->findText("29.97"));
}

TEST_F(BudgetWindowTest, TabFollowsTheColumns)
{
    open();
    const std::vector<const char*> order{"Time1",      "Time2",        "Time3",    "FrameRate", "Target",
                                         "TargetUnit", "Parts",        "Margin",   "Container", "BFrames",
                                         "KeyInt",     "Width",        "Height",   "Codec",     "ACodec(0)",
                                         "ASource(0)", "AChannels(0)", "ARate(0)", "ASize(0)",  "ACodec(1)"};
    field("Time1")->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 1; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        // An editable list's own line edit takes the focus for it.
        if (focused && !focused->objectName().startsWith(order[i]) && focused->parentWidget())
            focused = focused->parentWidget();
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->objectName(), order[i]);
    }
}

TEST_F(BudgetWindowTest, TheWindowFitsItsScreenAndScrollsTheRest)
{
    // Run at any scale (QT_SCALE_FACTOR=2 on a 1080-line screen included): the window never grows
    // past the screen's free area, and every control stays inside the scrolled part.
    open();
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_LE(window->frameGeometry().height(), screen.height());
    EXPECT_LE(window->frameGeometry().width(), screen.width());
    auto* scroll = find<QScrollArea>("BudgetScroll");
    for (const char* name : {"Time1", "ASize(7)", "Extras", "Command", "CopyCommand"})
        EXPECT_TRUE(scroll->widget()->isAncestorOf(find(name))) << name;
    // Scrolled to, the command line comes into view.
    scroll->ensureWidgetVisible(find("Command"));
    const QRect shown = find("Command")->rect().translated(find("Command")->mapTo(scroll->viewport(), QPoint()));
    EXPECT_TRUE(scroll->viewport()->rect().intersects(shown));
}

} // namespace
