// The quick converter window on real widgets: its opening, the system buttons, typing into the time
// and size fields, the completion when the focus leaves, the focus selection and the tab order.
#include "calc/quick/quick_window.h"

#include "core/settings.h"
#include "toolkit/app_context.h"

#include "ui_test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace ui_test;

const NumberFormat kPeriod{".", ","};
const NumberFormat kComma{",", "."};

class QuickWindowTest : public WindowFixture<QuickWindow> {
protected:
    void open(const std::function<void(Settings&)>& adjust = {})
    {
        if (adjust)
            adjust(context.settings);
        window = openActive<QuickWindow>("QuickC");
    }

    QRadioButton* system(int i) const { return option("System", i); }

    // Focus as the Tab key gives it: the field's text is selected from its start, so typing replaces it.
    QLineEdit* enter(const char* name) const
    {
        QLineEdit* f = field(name);
        f->setFocus(Qt::TabFocusReason);
        return f;
    }
    void type(const char* name, const char* keys) const { tabInAndType(field(name), QString::fromLatin1(keys)); }
    // The focus leaves for another field of the window.
    void leave(const char* toName) const { field(toName)->setFocus(Qt::TabFocusReason); }

    QStringList timeTexts() const { return {text("Time1"), text("Time2"), text("Time3"), text("Min"), text("Frames")}; }
    QStringList sizeTexts() const { return {text("GB"), text("MB"), text("KB"), text("B")}; }
};

TEST_F(QuickWindowTest, OpensWithTheDefaultsAtPal)
{
    open();
    EXPECT_EQ(window->objectName(), "QuickC");
    EXPECT_EQ(window->windowTitle(), "Morvane's VLR 2 : Quick Convert");
    ASSERT_NE(system(0), nullptr);
    EXPECT_TRUE(system(0)->isChecked());
    expectCaptions(window, {
                               {"System(1)", nullptr, "American NTSC DVD 23.976 fps"},
                               {"System(2)", "NTSC 29.97", nullptr},
                           });
    EXPECT_EQ(timeTexts(), QStringList({"1", "40", "00.00", "100", "150000"}));
    EXPECT_EQ(sizeTexts(), QStringList({"1", "1024", "1048576", "1073741824"}));
    EXPECT_EQ(context.settings.MovieLength, 100);
    EXPECT_EQ(context.settings.TvSystem, 0);
    EXPECT_EQ(context.settings.QuickSize, 1024);
}

TEST_F(QuickWindowTest, OpeningFollowsTheStoredLengthAndSystem)
{
    struct Row {
        const char* name;
        double movieLength;
        short tvSystem;
        int chosen;
        QStringList time;
        short storedSystem;
    };
    const std::vector<Row> rows = {
        // Min opens empty and the time fields keep their design texts until the user edits.
        {"a stored length of 0", 0, 0, 0, {"1", "40", "00.00", "", "0"}, 0},
        {"NTSC 29.97 stored", 100, 2, 2, {"1", "40", "00.00", "100", "179820"}, 2},
        {"a system code no button has opens at PAL", 100, 9, 0, {"1", "40", "00.00", "100", "150000"}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetSettings(context.settings);
        open([&](Settings& s) {
            s.MovieLength = row.movieLength;
            s.TvSystem = row.tvSystem;
        });
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(system(i)->isChecked(), i == row.chosen) << i;
        EXPECT_EQ(timeTexts(), row.time);
        EXPECT_EQ(context.settings.TvSystem, row.storedSystem);
        closeWindows(context);
    }
}

TEST_F(QuickWindowTest, ChoosingNtscRewritesOnlyTheFramesAndStoresTheSystem)
{
    open();
    QTest::mouseClick(system(2), Qt::LeftButton);
    EXPECT_TRUE(system(2)->isChecked());
    EXPECT_EQ(timeTexts(), QStringList({"1", "40", "00.00", "100", "179820"}));
    EXPECT_EQ(context.settings.TvSystem, 2);
    EXPECT_DOUBLE_EQ(context.settings.MovieLength, 179820 / 29.97 / 60);
}

TEST_F(QuickWindowTest, TypedMinutesDriveFramesAndTime)
{
    open();
    QTest::mouseClick(system(1), Qt::LeftButton);
    type("Min", "90");
    EXPECT_EQ(timeTexts(), QStringList({"1", "30", "00.00", "90", "129470"}));
    EXPECT_NEAR(context.settings.MovieLength, 89.99972, 1e-5);
    EXPECT_LT(context.settings.MovieLength, 90);

    leave("Frames");
    type("Min", "12345");
    EXPECT_EQ(text("Min"), "1234.5");

    // Trimmed to five decimals, a millionth leaves a lone separator, which counts as 0 minutes.
    leave("Frames");
    type("Min", "0.000001");
    EXPECT_EQ(timeTexts(), QStringList({"0", "0", "00.00", ".", "0"}));
    EXPECT_EQ(context.settings.MovieLength, 0);
}

TEST_F(QuickWindowTest, TypedFramesAreLimitedAndDriveTheTime)
{
    open();
    type("Frames", "3000001");
    EXPECT_EQ(timeTexts(), QStringList({"3", "20", "00.00", "200", "300000"}));
    EXPECT_EQ(context.settings.MovieLength, 200);

    QTest::mouseClick(system(2), Qt::LeftButton);
    type("Frames", "1");
    EXPECT_EQ(timeTexts(), QStringList({"0", "0", "00.03", "0.001", "1"}));
}

TEST_F(QuickWindowTest, TypingAfterTheLastDigitKeepsTheCaretAtTheEnd)
{
    open();
    QLineEdit* frames = enter("Frames");
    QTest::keyClicks(frames, "12");
    ASSERT_EQ(frames->text(), "12");
    ASSERT_EQ(frames->cursorPosition(), 2);
    QTest::keyClick(frames, Qt::Key_5);
    EXPECT_EQ(frames->text(), "125");
    EXPECT_EQ(frames->cursorPosition(), 3);
    // 125 frames at PAL are 5 seconds.
    EXPECT_EQ(timeTexts(), QStringList({"0", "0", "05.00", "0.083", "125"}));
}

TEST_F(QuickWindowTest, SecondsAreCarriedWhenTheFocusLeaves)
{
    open();
    type("Time3", "75");
    EXPECT_EQ(timeTexts(), QStringList({"1", "40", "75", "101.25", "151875"}));
    leave("Min");
    EXPECT_EQ(timeTexts(), QStringList({"1", "41", "15.00", "101.25", "151875"}));

    // Exactly 60 stays.
    type("Time3", "60");
    leave("Min");
    EXPECT_EQ(text("Time2"), "41");
    EXPECT_EQ(text("Time3"), "60.00");
}

TEST_F(QuickWindowTest, MinutesAreCarriedIntoHoursWhenTheFocusLeaves)
{
    open();
    type("Time2", "75");
    EXPECT_EQ(text("Min"), "135");
    leave("Time3");
    EXPECT_EQ(text("Time1"), "2");
    EXPECT_EQ(text("Time2"), "15");
}

TEST_F(QuickWindowTest, AnEmptiedMinEndsEmptyAndTheOthersKeepTheLastChain)
{
    open();
    QLineEdit* min = enter("Min");
    QTest::keyClick(min, Qt::Key_Backspace);
    EXPECT_EQ(min->text(), "");
    EXPECT_EQ(text("Frames"), "150000");
    leave("Frames");
    EXPECT_EQ(timeTexts(), QStringList({"1", "40", "0", "", "150000"}));
    EXPECT_EQ(context.settings.MovieLength, 100);
}

TEST_F(QuickWindowTest, TypedSizesDriveTheOtherUnitsAndQuickSize)
{
    open();
    type("B", "1");
    EXPECT_EQ(sizeTexts(), QStringList({"9.31322574615479E-10", "9.5367431640625E-07", "0.0009765625", "1"}));
    EXPECT_DOUBLE_EQ(context.settings.QuickSize, 0.00000095367431640625);

    type("GB", "1000");
    EXPECT_EQ(sizeTexts(), QStringList({"1000", "1024000", "1048576000", "1073741824000"}));
    EXPECT_EQ(context.settings.QuickSize, 1024000);

    type("B", "0");
    EXPECT_EQ(sizeTexts(), QStringList({"", "", "", "0"}));
    EXPECT_EQ(context.settings.QuickSize, 0);
    leave("KB");
    EXPECT_EQ(sizeTexts(), QStringList({"0", "0", "0", "0"}));
}

TEST_F(QuickWindowTest, EmptiedSizeFieldsShowZeroes)
{
    open();
    QTest::keyClick(enter("MB"), Qt::Key_Backspace);
    EXPECT_EQ(sizeTexts(), QStringList({"", "0", "", "0"}));
    EXPECT_EQ(context.settings.QuickSize, 0);

    type("GB", "1");
    QTest::keyClick(enter("B"), Qt::Key_Backspace);
    EXPECT_EQ(sizeTexts(), QStringList({"0", "0", "0", ""}));
    leave("GB");
    EXPECT_EQ(sizeTexts(), QStringList({"0", "0", "0", "0"}));
}

TEST_F(QuickWindowTest, ATwentyOneDigitByteCountIsShrunkInBothDecimalFormats)
{
    struct Row {
        const char* name;
        NumberFormat format;
        const char* shown;
    };
    const std::vector<Row> rows = {{"period", kPeriod, "1.23456789012346E+19"},
                                   {"comma", kComma, "1,23456789012346E+19"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetSettings(context.settings);
        context.format = row.format;
        open();
        type("B", "123456789012345678901");
        EXPECT_EQ(text("B"), row.shown);
        EXPECT_EQ(text("KB"), "12056327051986900");
        closeWindows(context);
    }
}

TEST_F(QuickWindowTest, CommaFormatMinutesAndSeconds)
{
    context.format = kComma;
    open();
    type("Min", "90,5");
    EXPECT_EQ(timeTexts(), QStringList({"1", "30", "30,00", "90,5", "135750"}));
    // A text that ends in the separator is left for more typing while the fields are completed.
    type("Time3", "5,");
    QTest::mouseClick(field("Time3"), Qt::LeftButton);
    EXPECT_EQ(text("Time3"), "5,");
    leave("Min");
    EXPECT_EQ(text("Time3"), "05,00");
}

TEST_F(QuickWindowTest, SecondsTypedOverTheOpeningTextWithADecimalComma)
{
    // With a stored length of 0 the time fields keep their opening texts; the seconds must read as a
    // number in the user's format, so that typing over them replaces them.
    context.format = kComma;
    open([](Settings& s) { s.MovieLength = 0; });
    EXPECT_EQ(text("Time3"), "00,00");
    type("Time3", "3");
    EXPECT_EQ(timeTexts(), QStringList({"1", "40", "3", "100,05", "150075"}));
    EXPECT_DOUBLE_EQ(context.settings.MovieLength, 100.05);
}

TEST_F(QuickWindowTest, AMousePressCompletesTheEmptyFields)
{
    open();
    QTest::keyClick(enter("KB"), Qt::Key_Backspace);
    QTest::keyClick(enter("Time2"), Qt::Key_Backspace);
    EXPECT_EQ(text("Time2"), "");
    // Pressing in Time1 fills every empty field but Time1 (the seconds are made plain), then runs its
    // key-release steps.
    QTest::mouseClick(field("Time1"), Qt::LeftButton);
    EXPECT_EQ(sizeTexts(), QStringList({"0", "0", "0", "0"}));
    EXPECT_EQ(timeTexts(), QStringList({"1", "0", "0", "60", "90000"}));
    EXPECT_EQ(context.settings.MovieLength, 60);
}

TEST_F(QuickWindowTest, FocusSelectsTheFirstTwentyCharacters)
{
    open();
    QLineEdit* b = field("B");
    b->setText("1234567890123456789012345");
    enter("B");
    EXPECT_EQ(b->selectedText(), "12345678901234567890");
    enter("Frames");
    EXPECT_EQ(field("Frames")->selectedText(), "150000");
}

TEST_F(QuickWindowTest, TabOrderRunsFromTheSizesThroughTheTimeToTheSystems)
{
    open();
    enter("GB");
    const QStringList expected = {"MB", "KB", "B", "Time1", "Time2", "Time3", "Min", "Frames", "System(0)"};
    for (const QString& name : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
    }
}

} // namespace
