// The main window: start-up with the settings file, the launcher buttons, shutdown, the disabler.
#include "toolkit/app_context.h"
#include "core/disabler.h"
#include "platform/file_io.h"
#include "shell/main_window.h"
#include "toolkit/messages.h"

#include "ui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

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
    struct Row {
        const char* name;
        const char* caption;
        const char* toolTip;
    };
    const Row rows[] = {
        {"QuickCon", "Quick Converter", ""},
        {"WinCalc", "Windows Calculator", ""},
        {"HelpWin", "Help", ""},
        {"Update", "Check for Updates", "If you are connected to the internet you can check for updates"},
        {"About", "About...", "Some basic info on the program and the author"},
        {"Webs", "Morvane's Website", "Visit morvane's website."},
        {"SaveSettings", "Save Settings", "Save current settings"},
        {"Defaults", "Load Defaults", "Load the default settings"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* b = control<QPushButton>(window, row.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), row.caption);
        EXPECT_EQ(b->toolTip(), row.toolTip);
    }
    EXPECT_EQ(control<QToolButton>(window, "Normalize")->toolTip(), "Easily normalize any 16bit PCM WAV file");
    EXPECT_EQ(control<QToolButton>(window, "Adremove")->toolTip(), "Disable DivX 5 pro GAIN spyware");
    EXPECT_EQ(control<QCheckBox>(window, "SaveOnExit")->toolTip(), "Save settings upon exiting the program");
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

TEST_F(MainWindowTest, AnUnreadableFileIsReportedAndKept)
{
    Settings s;
    resetSettings(s);
    std::string bytes = settingsText(s, 1);
    bytes.replace(bytes.find("910"), 3, "abc");
    {
        std::ofstream out(settingsPath(context.appPath), std::ios::binary);
        out << bytes;
    }
    MainWindow window(context);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Ok);
    EXPECT_TRUE(messages[0].text.contains("Quorvel.ini"));
    EXPECT_TRUE(messages[0].text.contains("line 18"));
    EXPECT_EQ(fileBytes(), bytes);
    EXPECT_EQ(context.settings.HdVideoBitrate, 910);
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
    EXPECT_TRUE(messages[0].text.contains("could not be written"));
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
