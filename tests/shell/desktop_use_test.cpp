// The program used as a desktop program, through the real windows: Escape and Enter in the small
// windows, F1, Ctrl+W and Ctrl+Q from any window, the application icon on every window, accessible
// names of the picture buttons, the start-up message after the splash, one message per exit, and
// the colours of the about and help windows under a dark colour scheme.
#include "core/settings.h"
#include "platform/file_io.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "toolkit/app_context.h"
#include "toolkit/artwork.h"
#include "toolkit/messages.h"
#include "toolkit/theme_colors.h"

#include "ui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

namespace fs = std::filesystem;

namespace {

using namespace ui_test;

// A dark colour scheme as a desktop gives it to the Fusion style. Its text colour is a warm yellow
// that no drawing uses, so that the pixels drawn in it can be counted.
QPalette darkPalette()
{
    QPalette dark;
    const QColor window(0x2b, 0x2b, 0x2b), base(0x1e, 0x1e, 0x1e), text(0xf2, 0xd3, 0x5c);
    for (const auto& [role, colour] : {std::pair{QPalette::Window, window},
                                       {QPalette::WindowText, text},
                                       {QPalette::Base, base},
                                       {QPalette::Text, text},
                                       {QPalette::Button, QColor(0x35, 0x35, 0x35)},
                                       {QPalette::ButtonText, text},
                                       {QPalette::Mid, QColor(0x5a, 0x5a, 0x5a)},
                                       {QPalette::Link, QColor(0x6c, 0xb6, 0xff)}})
        dark.setColor(role, colour);
    return dark;
}

// How many pixels of the image are within a small distance of the colour.
int pixelsNear(const QImage& image, const QColor& colour)
{
    int count = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor pixel = rgb.pixelColor(x, y);
            if (pixel.alpha() > 200 && std::abs(pixel.red() - colour.red()) < 12 &&
                std::abs(pixel.green() - colour.green()) < 12 && std::abs(pixel.blue() - colour.blue()) < 12)
                ++count;
        }
    return count;
}

class DesktopUseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        describeApplication();
        std::random_device random;
        context.appPath = fs::temp_directory_path() / ("quorvel-desktop-" + std::to_string(random()));
        fs::create_directories(context.appPath);
    }
    void TearDown() override
    {
        closeWindows(context);
        QApplication::setPalette(m_originalPalette);
        std::error_code ignored;
        fs::remove_all(context.appPath, ignored);
    }
    // The main window, shown and active.
    MainWindow& mainWindow()
    {
        if (!m_main) {
            m_main = std::make_unique<MainWindow>(context);
            m_main->show();
            EXPECT_TRUE(activate(m_main.get()));
        }
        return *m_main;
    }
    // Clicks a launcher of the main window and makes the window it opened the active one.
    QWidget* openFromMain(const char* button, const char* kind)
    {
        control<QAbstractButton>(&mainWindow(), button)->click();
        QWidget* window = context.windows.find(QString::fromLatin1(kind));
        EXPECT_NE(window, nullptr) << kind;
        if (window) {
            EXPECT_TRUE(activate(window)) << kind;
        }
        return window;
    }
    // True once the window has closed and been deleted.
    static bool closedAndGone(const QPointer<QWidget>& window)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull() || !window->isVisible();
    }
    std::string fileBytes() const
    {
        std::string bytes;
        readWholeFile(settingsPath(context.appPath), bytes);
        return bytes;
    }

    AppContext context;
    MessageRecorder recorder;
    std::unique_ptr<MainWindow> m_main;
    const QPalette m_originalPalette = QApplication::palette();
};

TEST_F(DesktopUseTest, EscapeClosesTheSmallWindows)
{
    struct Row {
        const char* name;
        std::function<QWidget*()> open;
    };
    const Row rows[] = {
        {"about", [this] { return openFromMain("About", "AboutWin"); }},
        {"help", [this] { return openFromMain("HelpWin", "Help"); }},
        {"load defaults", [this] { return openFromMain("Defaults", "DefaultW"); }},
        {"overhead settings",
         [this] {
             QWidget* video = openFromMain("VideoBC", "BitrateCalc");
             control<QPushButton>(video, "Advance")->click();
             QWidget* advanced = context.windows.find(QStringLiteral("Advanced"));
             EXPECT_TRUE(advanced && activate(advanced));
             return advanced;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QPointer<QWidget> window = row.open();
        ASSERT_NE(window, nullptr);
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_TRUE(closedAndGone(window));
        EXPECT_TRUE(m_main->isVisible());
    }
}

TEST_F(DesktopUseTest, LoadDefaultsTakesEscapeAsNoAndEnterAsYes)
{
    mainWindow();
    context.settings.AudioBitrate = 256;
    control<QPushButton>(m_main.get(), "SaveSettings")->click();
    const std::string saved = fileBytes();
    ASSERT_NE(saved.find("\r\n256\r\n"), std::string::npos);

    QPointer<QWidget> confirm = openFromMain("Defaults", "DefaultW");
    EXPECT_TRUE(control<QPushButton>(confirm, "Command1")->isDefault()) << "Yes is drawn as the default";
    QTest::keyClick(confirm, Qt::Key_Escape);
    EXPECT_TRUE(closedAndGone(confirm));
    EXPECT_EQ(fileBytes(), saved);
    EXPECT_EQ(context.settings.AudioBitrate, 256);

    // Enter on "No" when it has the focus presses "No".
    confirm = openFromMain("Defaults", "DefaultW");
    control<QPushButton>(confirm, "Command2")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(confirm, Qt::Key_Return);
    EXPECT_TRUE(closedAndGone(confirm));
    EXPECT_EQ(fileBytes(), saved);

    confirm = openFromMain("Defaults", "DefaultW");
    QTest::keyClick(confirm, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(closedAndGone(confirm));
    EXPECT_EQ(context.settings.AudioBitrate, 128);
    EXPECT_NE(fileBytes(), saved);
}

TEST_F(DesktopUseTest, OverheadWindowTakesEnterAsOkAndEscapeAsClosing)
{
    QWidget* video = openFromMain("VideoBC", "BitrateCalc");
    const auto openAdvanced = [&] {
        control<QPushButton>(video, "Advance")->click();
        QWidget* advanced = context.windows.find(QStringLiteral("Advanced"));
        EXPECT_TRUE(advanced && activate(advanced));
        return QPointer<QWidget>(advanced);
    };
    QPointer<QWidget> advanced = openAdvanced();
    auto* frames = control<QLineEdit>(advanced, "Iframe1");
    frames->setFocus(Qt::TabFocusReason);
    frames->setText("3");
    QTest::keyClick(frames, Qt::Key_Escape);
    EXPECT_TRUE(closedAndGone(advanced));
    EXPECT_EQ(context.settings.InterlFrames1, 1) << "Escape applies nothing";

    advanced = openAdvanced();
    frames = control<QLineEdit>(advanced, "Iframe1");
    frames->setFocus(Qt::TabFocusReason);
    frames->setText("3");
    QTest::keyClick(frames, Qt::Key_Return);
    EXPECT_TRUE(closedAndGone(advanced));
    EXPECT_EQ(context.settings.InterlFrames1, 3) << "Enter is OK";
}

TEST_F(DesktopUseTest, F1OpensHelpFromAnyWindow)
{
    QWidget* quick = openFromMain("QuickCon", "QuickC");
    ASSERT_EQ(context.windows.find(QStringLiteral("Help")), nullptr);
    QTest::keyClick(quick, Qt::Key_F1);
    EXPECT_NE(context.windows.find(QStringLiteral("Help")), nullptr);
}

TEST_F(DesktopUseTest, CtrlWClosesTheActiveWindowAndCtrlQTheProgram)
{
    QPointer<QWidget> about = openFromMain("About", "AboutWin");
    QTest::keyClick(about, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(closedAndGone(about));
    EXPECT_TRUE(m_main->isVisible());

    QPointer<QWidget> disk = openFromMain("HDC", "HDCalc");
    context.settings.AudioBitrate = 224;
    control<QCheckBox>(m_main.get(), "SaveOnExit")->setChecked(true);
    QTest::keyClick(disk, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(m_main->isVisible()) << "Ctrl+Q closes the main window";
    EXPECT_TRUE(closedAndGone(disk)) << "and with it every other window";
    EXPECT_NE(fileBytes().find("\r\n224\r\n"), std::string::npos) << "as closing it does, it saves on exit";
}

TEST_F(DesktopUseTest, EveryWindowWearsTheApplicationIcon)
{
    const qint64 icon = QApplication::windowIcon().cacheKey();
    for (const auto& [button, kind] : {std::pair{"VideoBC", "BitrateCalc"},
                                       {"HDC", "HDCalc"},
                                       {"AudioBC", "AudioCalc"},
                                       {"RAR", "AspectRa"},
                                       {"AVISplitC", "AVISplit"},
                                       {"SizeBudgetC", "SizeBudget"},
#ifdef QUORVEL_MEDIA
                                       {"SplitPlanC", "SplitPlan"},
#endif
                                       {"QuickCon", "QuickC"},
                                       {"Normalize", "WavNorm"},
                                       {"About", "AboutWin"},
                                       {"Defaults", "DefaultW"},
                                       {"HelpWin", "Help"},
                                       {"Update", "WebUpdate"}}) {
        SCOPED_TRACE(kind);
        QWidget* window = openFromMain(button, kind);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowIcon().cacheKey(), icon);
    }
    EXPECT_EQ(m_main->windowIcon().cacheKey(), icon);
}

TEST_F(DesktopUseTest, PictureButtonsHaveAccessibleNames)
{
    const auto buttons = mainWindow().findChildren<QToolButton*>();
    ASSERT_GE(buttons.size(), 7); // the calculators' and the tools' pictures
    for (const QToolButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_TRUE(button->text().isEmpty()) << "a picture, no caption";
        EXPECT_FALSE(button->accessibleName().isEmpty());
    }
    EXPECT_EQ(control<QToolButton>(m_main.get(), "VideoBC")->accessibleName(), "Video bitrate calculator");
    EXPECT_EQ(control<QToolButton>(m_main.get(), "Normalize")->accessibleName(), "WAV normalizer");
}

TEST_F(DesktopUseTest, AStartUpProblemIsShownOnceTheSplashHasClosed)
{
    // A folder standing where the temporary file goes makes the start-up's write fail, even for root.
    fs::create_directory(context.appPath / "Quorvel.ini.tmp");
    bool splashVisibleAtMessage = false;
    std::vector<QString> texts;
    setMessageHook([&](const MessageRecord& record) {
        texts.push_back(record.text);
        for (QWidget* window : QApplication::topLevelWidgets())
            splashVisibleAtMessage |= window->objectName() == QLatin1String("Splash") && window->isVisible();
        return true;
    });
    std::unique_ptr<MainWindow> started;
    startProgram(context, started);
    QWidget* splash = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("Splash") && window->isVisible())
            splash = window;
    ASSERT_NE(splash, nullptr);
    QTest::keyClick(splash, Qt::Key_Space); // ends the wait at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return started != nullptr; }, 5000));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FALSE(splashVisibleAtMessage);
    EXPECT_TRUE(texts[0].contains("Quorvel.ini")) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains("could not be saved")) << texts[0].toStdString();
    EXPECT_FALSE(texts[0].contains("could not be read")) << texts[0].toStdString();
    setMessageHook([](const MessageRecord&) { return true; }); // the exit save fails the same way
    started->close();
}

TEST_F(DesktopUseTest, AFailedExitSaveIsReportedOnce)
{
    mainWindow();
    control<QCheckBox>(m_main.get(), "SaveOnExit")->setChecked(true);
    fs::create_directory(context.appPath / "Quorvel.ini.tmp");
    int messages = 0;
    setMessageHook([&](const MessageRecord&) {
        ++messages;
        m_main->close(); // the close box again while the message is open
        return true;
    });
    m_main->close();
    setMessageHook([](const MessageRecord&) { return true; });
    EXPECT_EQ(messages, 1);
    EXPECT_FALSE(m_main->isVisible());
}

TEST_F(DesktopUseTest, AboutAndHelpReadInADarkColourScheme)
{
    QApplication::setPalette(darkPalette());
    const QPalette dark = QApplication::palette();
    QWidget* about = openFromMain("About", "AboutWin");
    auto* credit = control<QLabel>(about, "Label7");
    EXPECT_GE(contrastRatio(credit->palette().color(QPalette::WindowText), dark.color(QPalette::Window)), 4.5);
    EXPECT_EQ(control<QLabel>(about, "email")->foregroundRole(), QPalette::Link);
    // The wordmark's name takes the text colour on the dark background ...
    const QImage picture = control<QLabel>(about, "Image1")->pixmap().toImage();
    EXPECT_GT(pixelsNear(picture, dark.color(QPalette::WindowText)), 200);
    // ... and the program's navy again when the scheme turns light while the window is open.
    QApplication::setPalette(m_originalPalette);
    QCoreApplication::processEvents(); // the windows hear of a new palette through the event loop
    const QImage light = control<QLabel>(about, "Image1")->pixmap().toImage();
    EXPECT_LT(pixelsNear(light, dark.color(QPalette::WindowText)), 20);
    EXPECT_GT(pixelsNear(light, QColor(0x1f, 0x3b, 0x5c)), 200);

    QApplication::setPalette(darkPalette());
    QWidget* help = openFromMain("HelpWin", "Help");
    auto* manual = control<QTextBrowser>(help, "Manual");
    const QString styles = manual->document()->defaultStyleSheet();
    const QRegularExpression headingColour(QStringLiteral("h2 \\{ color: (#[0-9a-f]{6})"));
    const QRegularExpressionMatch match = headingColour.match(styles);
    ASSERT_TRUE(match.hasMatch()) << styles.toStdString();
    EXPECT_GE(contrastRatio(QColor(match.captured(1)), manual->palette().color(QPalette::Base)), 4.5);
}

} // namespace
