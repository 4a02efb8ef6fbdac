// The main window: start-up with the settings file, the launcher buttons, shutdown, the disabler.
#include "core/disabler.h"
#include "platform/file_io.h"
#include "shell/main_window.h"
#include "toolkit/app_context.h"
#include "toolkit/messages.h"

#include "ui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

using namespace ui_test;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        context.appPath = fs::temp_directory_path() / ("quorvel-main-" + std::to_string(rd()));
        fs::create_directories(context.appPath);
    }
    void TearDown() override
    {
        closeWindows(context);
        std::error_code ec;
        fs::remove_all(context.appPath, ec);
    }
    std::string fileBytes() const
    {
        std::string bytes;
        readWholeFile(settingsPath(context.appPath), bytes);
        return bytes;
    }
    void writeSettingsFile(const std::string& bytes) const
    {
        std::ofstream out(settingsPath(context.appPath), std::ios::binary);
        out << bytes;
    }
    template <class T>
    T* control(QWidget& w, const char* name)
    {
        return ui_test::control<T>(&w, name);
    }

    AppContext context;
    MessageRecorder recorder; // the message boxes, seen instead of opened
    std::vector<MessageRecord>& messages = recorder.messages;
    bool& answer = recorder.answer;
};

TEST_F(MainWindowTest, StartsWithDefaultsAndWritesTheFile)
{
    MainWindow window(context);
    EXPECT_EQ(window.windowTitle(), "Morvane's Velloran 2.91 DX");
    EXPECT_EQ(context.settings.MovieLength, 100);
    EXPECT_FLOAT_EQ(context.spinRepeatDelay, 0.5f);
    EXPECT_FLOAT_EQ(context.spinRepeatInterval, 0.05f);
    EXPECT_TRUE(control<QCheckBox>(window, "SaveOnExit")->isChecked());
    EXPECT_EQ(fileBytes(), settingsText(context.settings, 1));
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, ControlsCarryTheirCaptionsAndToolTips)
{
    MainWindow window(context);
    expectCaptions(
        &window, {
                     {"QuickCon", "Quick Converter", ""},
                     {"WinCalc", "Windows Calculator", ""},
                     {"HelpWin", "Help", ""},
                     {"Update", "Check for Updates", "If you are connected to the internet you can check for updates"},
                     {"About", "About...", "Some basic info on the program and the author"},
                     {"Webs", "Morvane's Website", "Visit morvane's website."},
                     {"SaveSettings", "Save Settings", "Save current settings"},
                     {"Defaults", "Load Defaults", "Load the default settings"},
                     {"Normalize", nullptr, "Easily normalize any 16bit PCM WAV file"},
                     {"Adremove", nullptr, "Disable DivX 5 pro GAIN spyware"},
                     {"SaveOnExit", nullptr, "Save settings upon exiting the program"},
                 });
}

TEST_F(MainWindowTest, TabVisitsTheLaunchersInTheirOrderThenTheHousekeepingButtons)
{
    MainWindow window(context);
    window.show();
    ASSERT_TRUE(activate(&window));
    control<QWidget>(window, "VideoBC")->setFocus(Qt::TabFocusReason);
    const QStringList expected{"VideoBC",    "HDC",     "AudioBC",      "RAR",      "AVISplitC", "SizeBudgetC",
#ifdef QUORVEL_MEDIA
                               "SplitPlanC",
#endif
                               "QuickCon",   "WinCalc", "Normalize",    "Adremove", "HelpWin",   "Update",
                               "About",      "Webs",    "SaveSettings", "Defaults", "SaveOnExit"};
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        visited << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(MainWindowTest, EachPictureLauncherStandsBesideItsCaption)
{
    const struct {
        const char* button;
        const char* caption;
    } rows[] = {
        {"VideoBC", "Calculate the DivX bitrate based on movie length and target size."},
        {"HDC", "Calculate the space for the AVI and WAV, AC3 or MP3 files."},
        {"AudioBC", "Calculate the optimal MP3/WMA bitrate after encoding the video."},
        {"RAR", "Calculate a suitable resolution for video based on the Aspect Ratio."},
        {"AVISplitC", "Calculate which frames to delete for spliting the AVI to 2 or 3 parts."},
        {"SizeBudgetC", "Calculate the video bitrate that fills a disc or a size limit in MKV, MP4, TS or AVI."},
#ifdef QUORVEL_MEDIA
        {"SplitPlanC", "Plan where to cut a movie at its key frames so that every part fits a size cap."},
#endif
    };
    MainWindow window(context);
    window.show();
    ASSERT_TRUE(activate(&window));
    const QList<QLabel*> labels = window.findChildren<QLabel*>();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        auto* button = control<QToolButton>(window, row.button);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled());
        const QLabel* caption = nullptr;
        for (const QLabel* label : labels) {
            if (label->buddy() == button)
                caption = label;
        }
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text(), row.caption);
        // Beside it: on the button's row, to its right.
        EXPECT_GT(caption->geometry().left(), button->geometry().right());
        EXPECT_LT(std::abs(caption->geometry().center().y() - button->geometry().center().y()),
                  button->height() / 2 + 1);
    }
}

TEST_F(MainWindowTest, LoadsAFortyTwoLineFileAndItsSaveOnExitLine)
{
    Settings s;
    resetSettings(s);
    s.AudioBitrate = 192;
    ASSERT_FALSE(writeSettings(s, 0, context.appPath));
    MainWindow window(context);
    EXPECT_EQ(context.settings.AudioBitrate, 192);
    EXPECT_FALSE(control<QCheckBox>(window, "SaveOnExit")->isChecked());
}

TEST_F(MainWindowTest, AnUnreadableFileIsKeptUntilTheUserAsksToReplaceIt)
{
    // 42 lines, "Save On Exit" ticked on line 12, and a boolean the program never writes on line 30.
    Settings s;
    resetSettings(s);
    std::string bytes = settingsText(s, 1);
    bytes.replace(bytes.find("#FALSE#"), 7, "#true#");
    writeSettingsFile(bytes);
    {
        MainWindow window(context);
        window.show();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, MessageKind::Ok);
        EXPECT_TRUE(messages[0].text.contains("Quorvel.ini could not be read: line 30"))
            << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains("leaves the file as it is: \"Save On Exit\" is off"))
            << messages[0].text.toStdString();
        EXPECT_EQ(context.settings.HdVideoBitrate, 910);
        EXPECT_FALSE(control<QCheckBox>(window, "SaveOnExit")->isChecked()); // the exit save is off
        window.close();
    }
    EXPECT_EQ(fileBytes(), bytes);

    messages.clear();
    MainWindow window(context);
    context.settings.CDCount = 3;
    auto* save = control<QPushButton>(window, "SaveSettings");
    answer = false; // "No": nothing is written
    save->click();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].kind, MessageKind::YesNo);
    EXPECT_TRUE(messages[1].text.contains("Quorvel.ini was not loaded when the program started. Replace it"))
        << messages[1].text.toStdString();
    EXPECT_EQ(fileBytes(), bytes);
    answer = true;
    save->click();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(fileBytes(), settingsText(context.settings, 0));
    save->click(); // the file is the program's own now: no more question
    EXPECT_EQ(messages.size(), 3u);
}

TEST_F(MainWindowTest, WhatIsNoFileIsKeptWithoutAPromiseToReplaceIt)
{
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    std::vector<Row> rows{
        {"a folder", [](const fs::path& p) { fs::create_directory(p); },
         "could not be read: it is a folder, not a file."},
#ifndef _WIN32
        {"links in a circle",
         [](const fs::path& p) {
             fs::create_symlink("Quorvel.ini", p.parent_path() / "other.ini");
             fs::create_symlink("other.ini", p);
         },
         "could not be read: too many symbolic links"},
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "could not be read: it is not a plain file"},
#endif
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = settingsPath(context.appPath);
        std::error_code ec;
        fs::remove_all(file, ec);
        fs::remove(context.appPath / "other.ini", ec);
        row.make(file);
        messages.clear();
        MainWindow window(context);
        ASSERT_EQ(messages.size(), 1u);
        const std::string text = messages[0].text.toStdString();
        EXPECT_NE(text.find(row.reason), std::string::npos) << text;
        EXPECT_NE(text.find("keeps it as it is"), std::string::npos) << text;
        EXPECT_EQ(text.find("replaces"), std::string::npos) << text;
        EXPECT_FALSE(control<QCheckBox>(window, "SaveOnExit")->isChecked());
        // "Save Settings" asks nothing, tries, and says that it could not save.
        control<QPushButton>(window, "SaveSettings")->click();
        ASSERT_EQ(messages.size(), 2u) << (messages.size() > 1 ? messages[1].text.toStdString() : std::string());
        EXPECT_EQ(messages[1].kind, MessageKind::Ok);
        EXPECT_TRUE(messages[1].text.contains("could not be saved")) << messages[1].text.toStdString();
    }
}

TEST_F(MainWindowTest, AfterLoadDefaultsTheKeptFileIsSavedWithoutAQuestion)
{
    Settings s;
    resetSettings(s);
    std::string bytes = settingsText(s, 1);
    bytes.replace(bytes.find("910"), 3, "abc");
    writeSettingsFile(bytes);
    MainWindow window(context);
    control<QPushButton>(window, "Defaults")->click();
    control<QPushButton>(*context.windows.find("DefaultW"), "Command1")->click();
    EXPECT_EQ(fileBytes(), settingsText(context.settings, 1));
    EXPECT_TRUE(control<QCheckBox>(window, "SaveOnExit")->isChecked());
    control<QPushButton>(window, "SaveSettings")->click();
    EXPECT_EQ(messages.size(), 1u); // only the start-up's
}

TEST_F(MainWindowTest, AFileOfAnotherLengthIsKeptAsBackupWithoutAMessage)
{
    Settings s;
    resetSettings(s);
    s.AudioBitrate = 192;
    const std::string bytes = settingsText(s, 1) + "\r\n";
    writeSettingsFile(bytes);
    MainWindow window(context);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(context.settings.AudioBitrate, 128);
    EXPECT_TRUE(control<QCheckBox>(window, "SaveOnExit")->isChecked());
    std::string backup;
    readWholeFile(settingsPath(context.appPath).string() + ".bak", backup);
    EXPECT_TRUE(backup == bytes);
}

TEST_F(MainWindowTest, AFailedWriteIsReportedAsASave)
{
    // No message says "could not be read" for a write, nor that a file is left as it is when there
    // was none.
    struct Row {
        const char* name;
        std::function<void(MainWindow&)> act;
        const char* shown;
    };
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const Row rows[] = {
        {"start-up in a folder that does not exist", [](MainWindow&) {}, "could not be saved: "},
        {"Save Settings onto a read-only file",
         [&](MainWindow& window) {
             fs::permissions(settingsPath(context.appPath), readOnly);
             control<QPushButton>(window, "SaveSettings")->click();
         },
         "could not be saved: the file is read-only."},
        {"Load Defaults onto a read-only file",
         [&](MainWindow& window) {
             fs::permissions(settingsPath(context.appPath), readOnly);
             control<QPushButton>(window, "Defaults")->click();
             control<QPushButton>(*context.windows.find("DefaultW"), "Command1")->click();
         },
         "could not be saved: the file is read-only."},
        {"closing with Save On Exit onto a read-only file",
         [&](MainWindow& window) {
             fs::permissions(settingsPath(context.appPath), readOnly);
             window.close();
         },
         "could not be saved: the file is read-only."},
    };
    const fs::path programFolder = context.appPath;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        messages.clear();
        std::error_code ec;
        fs::remove_all(programFolder, ec);
        const bool startsWithoutFolder = std::string(row.name).find("start-up") == 0;
        context.appPath = startsWithoutFolder ? programFolder / "missing" : programFolder;
        fs::create_directories(programFolder);
        {
            MainWindow window(context);
            window.show();
            row.act(window);
            closeWindows(context);
        }
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(messages[0].text.contains(row.shown)) << messages[0].text.toStdString();
        for (const MessageRecord& message : messages) {
            EXPECT_FALSE(message.text.contains("could not be read")) << message.text.toStdString();
            EXPECT_FALSE(message.text.contains("as it is")) << message.text.toStdString();
        }
    }
    context.appPath = programFolder;
}

TEST_F(MainWindowTest, ShutdownSavesOnlyWithSaveOnExitTicked)
{
    {
        MainWindow window(context);
        window.show();
        context.settings.AudioBitrate = 256;
        control<QCheckBox>(window, "SaveOnExit")->setChecked(false);
        window.close();
    }
    EXPECT_EQ(fileBytes().find("\r\n256\r\n"), std::string::npos);
    {
        MainWindow window(context);
        window.show();
        EXPECT_EQ(context.settings.AudioBitrate, 128);
        context.settings.AudioBitrate = 256;
        control<QCheckBox>(window, "SaveOnExit")->setChecked(true);
        window.close();
    }
    EXPECT_NE(fileBytes().find("\r\n256\r\n"), std::string::npos);
}

TEST_F(MainWindowTest, SaveSettingsWritesAtOnceAndAFailureIsShown)
{
    MainWindow window(context);
    context.settings.CDCount = 3;
    control<QPushButton>(window, "SaveSettings")->click();
    EXPECT_NE(fileBytes().find("\r\n3\r\n700\r\n"), std::string::npos);
    fs::create_directory(settingsPath(context.appPath).string() + ".tmp");
    control<QPushButton>(window, "SaveSettings")->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains("Quorvel.ini could not be saved: cannot create Quorvel.ini.tmp"))
        << messages[0].text.toStdString();
}

TEST_F(MainWindowTest, LoadDefaultsResetsTheFileAndTicksSaveOnExit)
{
    MainWindow window(context);
    context.settings.HdVideoMode = 1;
    context.settings.ExtraMaterial = 42;
    auto* box = control<QCheckBox>(window, "SaveOnExit");
    box->setChecked(false);
    control<QPushButton>(window, "Defaults")->click();
    QWidget* confirm = context.windows.find("DefaultW");
    ASSERT_NE(confirm, nullptr);
    control<QPushButton>(*confirm, "Command1")->click();
    EXPECT_EQ(context.settings.HdVideoMode, 0);
    EXPECT_EQ(context.settings.ExtraMaterial, 42);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(fileBytes(), settingsText(context.settings, 1));
}

TEST_F(MainWindowTest, SideWindowsOpenOnceEach)
{
    MainWindow window(context);
    for (const char* name : {"About", "Update"}) {
        control<QPushButton>(window, name)->click();
        control<QPushButton>(window, name)->click();
    }
    QWidget* about = context.windows.find("AboutWin");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "About Calculator");
    EXPECT_EQ(QApplication::topLevelWidgets().count(about), 1);
    EXPECT_NE(context.windows.find("WebUpdate"), nullptr);
}

TEST_F(MainWindowTest, DisablerAsksThenReportsSuccessThenError)
{
    MemoryRunRegistry registry;
    registry.addValue(kGainHive, kGainRunKey, kGainValueName);
    MainWindow window(context, &registry);
    auto* button = control<QToolButton>(window, "Adremove");
    answer = false;
    button->click();
    EXPECT_EQ(registry.openCount(), 0);
    answer = true;
    button->click();
    button->click();
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0].kind, MessageKind::YesNo);
    EXPECT_EQ(messages[2].text, "GAIN spyware was successfully disabled.");
    EXPECT_EQ(messages[2].kind, MessageKind::CancelRetryContinue);
    EXPECT_EQ(messages[4].text, "Error disabling GAIN spyware.");
    EXPECT_FALSE(registry.hasValue(kGainHive, kGainRunKey, kGainValueName));
}

TEST_F(MainWindowTest, PlatformDisablerReportsTheError)
{
#ifndef Q_OS_WIN
    MainWindow window(context);
    control<QToolButton>(window, "Adremove")->click();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, "Error disabling GAIN spyware.");
#endif
}

} // namespace
