// The manual as a user reaches it: F1 in a window opens the manual at that window's part, the search
// field (Ctrl+F) finds text and goes round the manual, and the main window's part names every button
// the main window shows.
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "toolkit/app_context.h"

#include "ui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>

namespace fs = std::filesystem;

namespace {

using namespace ui_test;

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        context.appPath = fs::temp_directory_path() / ("quorvel-help-" + std::to_string(random()));
        fs::create_directories(context.appPath);
        m_main = std::make_unique<MainWindow>(context);
        m_main->show();
        ASSERT_TRUE(activate(m_main.get()));
    }
    void TearDown() override
    {
        closeWindows(context);
        m_main.reset();
        std::error_code ignored;
        fs::remove_all(context.appPath, ignored);
    }
    // Clicks a control of a window and makes the window of that kind the active one.
    QWidget* openThrough(QWidget* from, const char* button, const char* kind)
    {
        control<QAbstractButton>(from, button)->click();
        QWidget* window = context.windows.find(QString::fromLatin1(kind));
        EXPECT_NE(window, nullptr) << kind;
        if (window) {
            EXPECT_TRUE(activate(window)) << kind;
        }
        return window;
    }
    // The help window after F1 in the window, shown and laid out.
    QTextBrowser* pressF1In(QWidget* window)
    {
        QTest::keyClick(window, Qt::Key_F1);
        QWidget* help = context.windows.find(QStringLiteral("Help"));
        EXPECT_NE(help, nullptr) << "F1 opens the manual";
        if (!help || !QTest::qWaitForWindowExposed(help))
            return nullptr;
        return control<QTextBrowser>(help, "Manual");
    }
    // Where the heading stands in the manual's view, in pixels from the top of the view. A heading is
    // a line of its own; its last such line is the part's (the first is its line in the contents).
    static int headingTop(QTextBrowser* manual, const QString& heading)
    {
        QTextBlock found;
        for (QTextBlock block = manual->document()->begin(); block.isValid(); block = block.next()) {
            if (block.text().simplified() == heading)
                found = block;
        }
        EXPECT_TRUE(found.isValid()) << heading.toStdString();
        return found.isValid() ? manual->cursorRect(QTextCursor(found)).top() : -1;
    }
    static bool nearTheTop(QTextBrowser* manual, int top) { return top >= 0 && top < manual->viewport()->height() / 4; }

    AppContext context;
    MessageRecorder recorder;
    std::unique_ptr<MainWindow> m_main;
};

TEST_F(HelpTest, F1OpensTheManualAtTheActiveWindowsPart)
{
    struct Row {
        const char* name;
        std::function<QWidget*()> open; // the window F1 is pressed in
        const char* heading;            // the heading of its part
    };
    const Row rows[] = {
        {"main window", [this] { return m_main.get(); }, "The main window and the settings"},
        {"video bitrate", [this] { return openThrough(m_main.get(), "VideoBC", "BitrateCalc"); },
         "The video bitrate calculator"},
        {"overhead settings",
         [this] {
             QWidget* video = openThrough(m_main.get(), "VideoBC", "BitrateCalc");
             return video ? openThrough(video, "Advance", "Advanced") : nullptr;
         },
         "The AVI overhead settings (Advanced)"},
        {"audio bitrate", [this] { return openThrough(m_main.get(), "AudioBC", "AudioCalc"); },
         "The audio bitrate calculator"},
        {"disk space", [this] { return openThrough(m_main.get(), "HDC", "HDCalc"); }, "The disk space calculator"},
        {"splitting", [this] { return openThrough(m_main.get(), "AVISplitC", "AVISplit"); },
         "The AVI splitting calculator"},
        {"quick converter", [this] { return openThrough(m_main.get(), "QuickCon", "QuickC"); }, "Quick Converter"},
        {"resolution", [this] { return openThrough(m_main.get(), "RAR", "AspectRa"); },
         "The resolution and aspect ratio calculator"},
        {"size budget", [this] { return openThrough(m_main.get(), "SizeBudgetC", "SizeBudget"); }, "The size budget"},
        {"normalizer", [this] { return openThrough(m_main.get(), "Normalize", "WavNorm"); }, "WAV Normalizer"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* window = row.open();
        ASSERT_NE(window, nullptr);
        QTextBrowser* manual = pressF1In(window);
        ASSERT_NE(manual, nullptr);
        const QString heading = QString::fromLatin1(row.heading);
        EXPECT_TRUE(QTest::qWaitFor([&] { return nearTheTop(manual, headingTop(manual, heading)); }))
            << "the part's heading stands " << headingTop(manual, heading) << " px from the top of the view";
        closeWindows(context); // the next row opens its windows and the manual afresh
        ASSERT_TRUE(activate(m_main.get()));
    }
}

TEST_F(HelpTest, F1InAMessageOfAWindowOpensThatWindowsPart)
{
    QWidget* budget = openThrough(m_main.get(), "SizeBudgetC", "SizeBudget");
    ASSERT_NE(budget, nullptr);
    // A dialog of the window, as a message box is, that has the focus when F1 is pressed.
    auto* dialog = new QWidget(budget, Qt::Dialog);
    dialog->show();
    ASSERT_TRUE(activate(dialog));
    QTextBrowser* manual = pressF1In(dialog);
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return nearTheTop(manual, headingTop(manual, "The size budget")); }));
}

TEST_F(HelpTest, SearchFindsTextGoesOnWithEnterAndSaysWhenNothingMatches)
{
    QWidget* help = openThrough(m_main.get(), "HelpWin", "Help");
    ASSERT_NE(help, nullptr);
    auto* manual = control<QTextBrowser>(help, "Manual");
    auto* search = control<QLineEdit>(help, "Search");
    auto* result = control<QLabel>(help, "SearchResult");
    manual->setFocus();
    QTest::keyClick(manual, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(search->hasFocus()) << "Ctrl+F goes to the search field";

    // Typing finds the first place; each Enter the next one further down, then round to the first.
    const QString word = QStringLiteral("settings file");
    const qsizetype places = manual->toPlainText().count(word, Qt::CaseInsensitive);
    ASSERT_GE(places, 3);
    QTest::keyClicks(search, word);
    const QTextCursor first = manual->textCursor();
    EXPECT_EQ(first.selectedText().compare(word, Qt::CaseInsensitive), 0);
    EXPECT_TRUE(manual->viewport()->rect().contains(manual->cursorRect(first).center())) << "and shows it";
    EXPECT_TRUE(result->text().isEmpty());
    int last = first.selectionStart();
    for (qsizetype place = 2; place <= places; ++place) {
        SCOPED_TRACE(place);
        QTest::keyClick(search, Qt::Key_Return);
        const QTextCursor next = manual->textCursor();
        EXPECT_EQ(next.selectedText().compare(word, Qt::CaseInsensitive), 0);
        EXPECT_GT(next.selectionStart(), last);
        EXPECT_TRUE(manual->viewport()->rect().contains(manual->cursorRect(next).center()));
        last = next.selectionStart();
    }
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(manual->textCursor().selectionStart(), first.selectionStart()) << "after the last, the first";

    // Shift+F3 goes back: from the first place round to the last one.
    QTest::keyClick(search, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(manual->textCursor().selectionStart(), last);

    // A text the manual does not hold leaves the last match and says so.
    search->setText("qzxv");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(result->text(), QStringLiteral("\u201Cqzxv\u201D is not in the manual."));
    EXPECT_EQ(manual->textCursor().selectionStart(), last);
}

TEST_F(HelpTest, TheMainWindowsPartNamesEveryButton)
{
    QFile file(":/help/10_shell.html");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextDocument section;
    section.setHtml(QString::fromUtf8(file.readAll()));
    const QString text = section.toPlainText().simplified();

    const auto buttons = m_main->findChildren<QAbstractButton*>();
    ASSERT_GE(buttons.size(), 17);
    for (const QAbstractButton* button : buttons) {
        // A picture button is named by its accessible name, the others by their caption.
        QString name = button->text().isEmpty() ? button->accessibleName() : button->text();
        name.remove(QLatin1Char('&'));
        SCOPED_TRACE(button->objectName().toStdString() + " \"" + name.toStdString() + "\"");
        ASSERT_FALSE(name.isEmpty());
        EXPECT_TRUE(text.contains(name, Qt::CaseInsensitive));
    }
}

} // namespace
