// The program as a German user runs it: the process's locale is de_DE.UTF-8 from the environment
// (this test runs only as a comma-locale run), the main window takes the user's separators from the
// system, decimals typed with the comma reach every result, and the settings file keeps periods
// through a save and the next start.
#include "core/settings.h"
#include "platform/file_io.h"
#include "shell/main_window.h"
#include "toolkit/app_context.h"

#include "ui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <memory>
#include <random>

namespace fs = std::filesystem;

namespace {

using namespace ui_test;

// The context and the main window are held by pointer because a test may start the program twice.
// mainWindow is declared after context and so is destroyed before it, which it needs as it was
// built on a reference to it.
class CommaLocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        folder = fs::temp_directory_path() / ("quorvel-comma-" + std::to_string(rd()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // A test that never called start() has no context. Otherwise the windows are closed first,
        // then the main window goes, and the folder is removed last, when a save on closing can no
        // longer write into it.
        if (context)
            closeWindows(*context);
        mainWindow.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // A start of the program on the settings file in the folder: a fresh context and main window.
    void start()
    {
        // On a second start the old windows must be gone before the context is replaced, since the
        // old main window was built on it.
        if (context)
            closeWindows(*context);
        mainWindow.reset();
        context = std::make_unique<AppContext>();
        // Has to be set before the main window is made: its constructor already looks for the
        // settings file in this folder.
        context->appPath = folder;
        mainWindow = std::make_unique<MainWindow>(*context);
        mainWindow->show();
    }

    // A calculator opened with its main-window button, made active.
    QWidget* open(const char* button, const char* formName)
    {
        // Goes the user's way, through the button, and then looks the window up by its form name.
        // A window that is not found is recorded as a failure and returned as null, so callers
        // check for it before typing.
        control<QAbstractButton>(mainWindow.get(), button)->click();
        QWidget* window = context->windows.find(QString::fromLatin1(formName));
        EXPECT_NE(window, nullptr) << formName;
        if (window) {
            EXPECT_TRUE(activate(window)) << formName;
        }
        return window;
    }

    static void typeInto(QWidget* window, const char* name, const QString& typed)
    {
        typeOver(control(window, name), typed);
    }

    std::string fileBytes() const
    {
        std::string bytes;
        readWholeFile(settingsPath(folder), bytes);
        return bytes;
    }

    fs::path folder;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MainWindow> mainWindow;
    MessageRecorder recorder;
};

TEST_F(CommaLocaleTest, TheProcessReallyRunsInACommaLocale)
{
    // localeconv shows the C library's locale, while context->format, checked below, holds the
    // separators the windows use. ASSERT stops here if the environment did not bring the comma.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    start();
    EXPECT_EQ(context->format.decimal, ",");
}

TEST_F(CommaLocaleTest, VideoWindowComputesWithTheTypedDecimals)
{
    start();
    QWidget* video = open("VideoBC", "BitrateCalc");
    ASSERT_NE(video, nullptr);
    typeInto(video, "MLength", "95,5");
    EXPECT_EQ(shownText(video, "MLength"), "95,5");
    // 95.5 minutes are 1 h 35 min 30 s; a length read as 95 would show 00,00 seconds.
    EXPECT_EQ(shownText(video, "Time1"), "1");
    EXPECT_EQ(shownText(video, "Time2"), "35");
    EXPECT_EQ(shownText(video, "Time3"), "30,00");
    // Compares the number behind the field: 95.5 has an exact binary form, so nothing is lost to
    // rounding.
    EXPECT_DOUBLE_EQ(context->settings.MovieLength, 95.5);
}

TEST_F(CommaLocaleTest, QuickConverterReadsMegabytesWithACommaAndMinutesWithDecimals)
{
    start();
    QWidget* quick = open("QuickCon", "QuickC");
    ASSERT_NE(quick, nullptr);
    // 1.5 MB times 1024 is 1536 KB; a value cut off at the comma would give 1024.
    typeInto(quick, "MB", "1,5");
    EXPECT_EQ(shownText(quick, "KB"), "1536");
    // 90.5 minutes are 1 h 30 min 30 s, so the half minute shows up as 30 seconds.
    typeInto(quick, "Min", "90,5");
    EXPECT_EQ(shownText(quick, "Time3"), "30,00");
}

TEST_F(CommaLocaleTest, SavedDecimalsAreWrittenWithPeriodsAndComeBackAtTheNextStart)
{
    start();
    QWidget* video = open("VideoBC", "BitrateCalc");
    ASSERT_NE(video, nullptr);
    typeInto(video, "MLength", "95,5");
    typeInto(video, "Audio", "12,5");
    control<QAbstractButton>(mainWindow.get(), "SaveSettings")->click();
    const std::string saved = fileBytes();
    // The line ends on both sides make the number match as a whole line, so that 195.5 would not
    // pass for 95.5. The search for a comma then covers the rest of the file.
    EXPECT_NE(saved.find("\r\n95.5\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\r\n12.5\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find(','), std::string::npos) << saved;

    // The new context starts without the typed values, so what is found below has come from the
    // file. The window behind video was closed by this call, and the pointer is fetched again
    // before its next use.
    start();
    EXPECT_DOUBLE_EQ(context->settings.MovieLength, 95.5);
    EXPECT_DOUBLE_EQ(context->settings.AudioBitrate, 12.5);
    video = open("VideoBC", "BitrateCalc");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(shownText(video, "MLength"), "95,5");
    EXPECT_EQ(shownText(video, "Audio"), "12,5");
    EXPECT_EQ(shownText(video, "Time3"), "30,00");
}

TEST_F(CommaLocaleTest, AFileWrittenWithPeriodsOpensWithItsDecimalsInEveryCalculator)
{
    Settings stored;
    resetSettings(stored);
    stored.MovieLength = 95.5;
    // Written before start(), because the main window reads the file while it is being made.
    // settingsText writes 95.5 with a period although the process runs with a comma.
    ASSERT_FALSE(writeFileAtomically(settingsPath(folder), settingsText(stored, 1)));
    start();
    EXPECT_DOUBLE_EQ(context->settings.MovieLength, 95.5);
    const struct {
        const char* button;
        const char* form;
        // The quick converter calls its minutes field "Min"; the other three share the name
        // "MLength".
        const char* lengthField;
    } calculators[] = {{"VideoBC", "BitrateCalc", "MLength"},
                       {"AudioBC", "AudioCalc", "MLength"},
                       {"HDC", "HDCalc", "MLength"},
                       {"QuickCon", "QuickC", "Min"}};
    // The windows stay open from one round to the next, so the later calculators are filled while
    // the earlier ones are showing.
    for (const auto& calculator : calculators) {
        SCOPED_TRACE(calculator.form);
        QWidget* window = open(calculator.button, calculator.form);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(shownText(window, calculator.lengthField), "95,5");
    }
}

} // namespace
