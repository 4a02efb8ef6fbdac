#include "calc/video/video_window.h"

#include "core/convert.h"
#include "core/settings.h"
#include "toolkit/app_context.h"
#include "toolkit/field_events.h"

#include "ui_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ui_test;

class VideoWindowTest : public WindowFixture<VideoWindow> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        context.settings.ExtraMaterial = 0;
    }

    void open() { window = openActive<VideoWindow>("BitrateCalc"); }

    // Clicks into a field (the focus selects its text) and types over it.
    void typeInto(const char* name, const QString& typed) { typeOver(control(window, name), typed); }

    // Tab as a keyboard sends it: the release goes to the control that has the focus by then.
    void tab()
    {
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Tab);
    }
};

TEST_F(VideoWindowTest, OpensOnDefaultsWithTheirResults)
{
    open();
    EXPECT_EQ(window->windowTitle(), "Morvane's VLR 2 : Video Bitrate Calc");
    EXPECT_EQ(text("MLength"), "100");
    EXPECT_EQ(text("Time1"), "1");
    EXPECT_EQ(text("Time2"), "40");
    EXPECT_EQ(text("Time3"), "00.00");
    EXPECT_EQ(text("Audio"), "128");
    EXPECT_EQ(text("CDs"), "1");
    EXPECT_EQ(text("Capacity"), "700");
    EXPECT_EQ(text("Extra"), "0");
    EXPECT_TRUE(option("DivX(1)")->isChecked());
    EXPECT_FALSE(option("DivX(0)")->isChecked());
    EXPECT_EQ(text("Interl"), "ON");
    EXPECT_EQ(text("Result"), "841");
    EXPECT_EQ(text("Qual"), "Average");
    EXPECT_EQ(text("Stat(0)"), "601.6MB");
    EXPECT_EQ(text("Stat(1)"), "91.6MB");
    EXPECT_EQ(text("Stat(2)"), "6.9MB");
    EXPECT_EQ(list("Audio")->count(), 16);
    EXPECT_EQ(list("Capacity")->itemText(5), "880");
    EXPECT_TRUE(field("Result")->isReadOnly());
}

TEST_F(VideoWindowTest, ChoosingTheCodecRecomputesAndStoresIt)
{
    open();
    QTest::mouseClick(option("DivX(0)"), Qt::LeftButton);
    EXPECT_EQ(text("Result"), "821");
    EXPECT_EQ(text("Qual"), "Medium-Poor");
    EXPECT_EQ(context.settings.DivXVersion, 0);
    QTest::mouseClick(option("DivX(1)"), Qt::LeftButton);
    EXPECT_EQ(text("Result"), "841");
    EXPECT_EQ(context.settings.DivXVersion, 1);
}

TEST_F(VideoWindowTest, HandEditedCodecOpensAsDivX45)
{
    context.settings.DivXVersion = 7;
    open();
    EXPECT_TRUE(option("DivX(1)")->isChecked());
    EXPECT_EQ(context.settings.DivXVersion, 1);
    EXPECT_EQ(text("Result"), "841");
    EXPECT_EQ(text("Qual"), "Average");
}

TEST_F(VideoWindowTest, EditsAreStoredInSettings)
{
    open();
    typeInto("Audio", "192");
    EXPECT_EQ(context.settings.AudioBitrate, 192);
    EXPECT_EQ(text("Result"), "777");
    typeInto("Capacity", "650");
    EXPECT_EQ(context.settings.CDCapacity, 650);
    typeInto("Extra", "10");
    EXPECT_EQ(context.settings.ExtraMaterial, 10);
    typeInto("CDs", "2");
    EXPECT_EQ(context.settings.CDCount, 2);
    chooseItem(list("Audio"), 0);
    EXPECT_EQ(text("Audio"), "0");
    EXPECT_EQ(context.settings.AudioBitrate, 0);
}

TEST_F(VideoWindowTest, EmptiedCdCountIsRefilledWhenTheFocusLeaves)
{
    open();
    typeInto("CDs", "");
    EXPECT_EQ(text("CDs"), "");
    EXPECT_EQ(text("Result"), ""); // no CD, no room for video
    tab();
    EXPECT_EQ(QApplication::focusWidget(), list("Capacity"));
    EXPECT_EQ(text("CDs"), "1");
    EXPECT_EQ(text("Capacity"), "700");
    EXPECT_EQ(text("Result"), "841");
}

TEST_F(VideoWindowTest, EnteringAFieldRefillsTheFieldsLeftEmptyButKeepsItsOwn)
{
    // The audio bitrate and the extra space stay empty when the focus leaves them; entering another
    // of the four fields refills them.
    const struct {
        const char* emptied;
        const char* entered;
        const char* refilled;
    } rows[] = {
        {"Extra", "Audio", "0"},
        {"Extra", "CDs", "0"},
        {"Extra", "Capacity", "0"},
        {"Audio", "Extra", "0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.emptied) + " then " + row.entered);
        open();
        typeInto(row.emptied, "");
        typeInto(row.entered, "");
        EXPECT_EQ(text(row.emptied), row.refilled);
        EXPECT_EQ(text(row.entered), "") << "the entered field is left as the user made it";
        closeWindows(context);
    }
}

TEST_F(VideoWindowTest, HeldExtraPlusStopsBelowTheCapacity)
{
    stopSpinClock(context);
    open();
    typeInto("Extra", "698.5");
    QTest::mousePress(button("ExtraP"), Qt::LeftButton);
    runSpinTicks(window, 1 + 10); // the first delay, then ten repeated steps against the bound
    EXPECT_EQ(text("Extra"), "699.5");
    QTest::mouseRelease(button("ExtraP"), Qt::LeftButton);
    runSpinTicks(window, 1); // the step at the end of the current wait, then the recompute
    EXPECT_EQ(text("Extra"), "699.5");
    EXPECT_EQ(context.settings.ExtraMaterial, 699.5);
    EXPECT_EQ(QApplication::focusWidget(), field("Extra"));
}

TEST_F(VideoWindowTest, ExtraAboveTheCapacityIsPulledBackByPlus)
{
    open();
    typeInto("Extra", "800");
    EXPECT_EQ(text("Result"), "");
    QTest::mouseClick(button("ExtraP"), Qt::LeftButton);
    EXPECT_EQ(text("Extra"), "700");
    EXPECT_EQ(text("Stat(0)"), "");
    QTest::mouseClick(button("ExtraM"), Qt::LeftButton);
    EXPECT_EQ(text("Extra"), "699");
}

TEST_F(VideoWindowTest, EmptyExtraStepsFromItsFallback)
{
    open();
    typeInto("Extra", "");
    QTest::mouseClick(button("ExtraP"), Qt::LeftButton);
    EXPECT_EQ(text("Extra"), "1");
    typeInto("Extra", "");
    QTest::mouseClick(button("ExtraM"), Qt::LeftButton);
    EXPECT_EQ(text("Extra"), "0");
}

TEST_F(VideoWindowTest, LengthMinusStopsAtOneMinute)
{
    open();
    typeInto("MLength", "2");
    QTest::mouseClick(button("MLengthM"), Qt::LeftButton);
    EXPECT_EQ(text("MLength"), "1");
    QTest::mouseClick(button("MLengthM"), Qt::LeftButton);
    EXPECT_EQ(text("MLength"), "1");
    EXPECT_EQ(text("Time2"), "1");
    EXPECT_EQ(context.settings.MovieLength, 1);
    QTest::mouseClick(button("MLengthP"), Qt::LeftButton);
    EXPECT_EQ(text("MLength"), "2");
    EXPECT_EQ(QApplication::focusWidget(), field("MLength"));
}

// The wiring of the time fields: what typing in one of them shows in the others and stores (the
// clean-up and the arithmetic themselves are the logic tests' tables). Each row starts afresh.
TEST_F(VideoWindowTest, TypingInTheRunningTimeRewritesTheOtherFields)
{
    struct Typed {
        const char* field;
        const char* text;
        bool paste = false; // a paste, for a text longer than typing lets in (two characters of hours)
    };
    struct Row {
        const char* name;
        std::vector<Typed> typed;
        // What the fields show afterwards; nullptr: not checked.
        const char* hours;
        const char* minutes;
        const char* seconds;
        const char* length;
        double movieLength;
    };
    const std::vector<Row> rows = {
        {"a length of 0 becomes one minute", {{"MLength", "0"}}, "0", "1", "00.00", "1", 1},
        {"a typed length rewrites the time", {{"MLength", "135.5"}}, "2", "15", "30.00", "135.5", 135.5},
        {"hours beyond the limit shrink", {{"Time1", "1234", true}}, "123", nullptr, nullptr, "7420", 7420},
        {"minutes above 59 carry into the hours", {{"Time2", "75"}}, "2", "15", nullptr, "135", 135},
        {"all time fields 0 make one minute",
         {{"Time1", "0"}, {"Time2", "0"}, {"Time3", "0"}},
         nullptr,
         "1",
         nullptr,
         "1",
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        closeWindows(context);
        SetUp();
        open();
        for (const Typed& typed : row.typed) {
            if (typed.paste)
                pasteInto(field(typed.field), QString::fromLatin1(typed.text), Qt::MouseFocusReason);
            else
                typeInto(typed.field, QString::fromLatin1(typed.text));
        }
        const std::pair<const char*, const char*> shown[] = {
            {"Time1", row.hours}, {"Time2", row.minutes}, {"Time3", row.seconds}, {"MLength", row.length}};
        for (const auto& [name, expected] : shown) {
            if (expected) {
                EXPECT_EQ(text(name), expected) << name;
            }
        }
        EXPECT_EQ(context.settings.MovieLength, row.movieLength);
    }
}

TEST_F(VideoWindowTest, SecondsAboveSixtyCarryIntoTheMinutes)
{
    open();
    typeInto("Time3", "75");
    EXPECT_EQ(text("Time2"), "41");
    EXPECT_EQ(text("Time3"), "15");
    EXPECT_EQ(text("MLength"), "101.25");
    tab();
    EXPECT_EQ(text("Time3"), "15.00");
    EXPECT_EQ(text("Time2"), "41");
    EXPECT_EQ(context.settings.MovieLength, 101.25);
}

TEST_F(VideoWindowTest, SecondsBeingTypedKeepTheirPoint)
{
    open();
    typeInto("Time3", "12.");
    EXPECT_EQ(text("Time3"), "12.");
    EXPECT_EQ(text("MLength"), "100.2");
    EXPECT_EQ(context.settings.MovieLength, 100.2);
    QTest::keyClicks(field("Time3"), "5");
    EXPECT_EQ(text("Time3"), "12.5");
}

struct SecondsRow {
    const char* typed;
    const char* shown; // after the focus leaves
    const char* length;
    double seconds;
};

TEST_F(VideoWindowTest, TypedSecondsSurviveLeavingTheField)
{
    open();
    const SecondsRow rows[] = {
        {"13", "13.00", "100.217", 13}, {"59", "59.00", "100.983", 59}, {"30.5", "30.50", "100.508", 30.5}};
    for (const SecondsRow& row : rows) {
        SCOPED_TRACE(row.typed);
        typeInto("Time3", row.typed);
        tab();
        EXPECT_EQ(text("Time3"), row.shown);
        EXPECT_EQ(text("MLength"), row.length);
        EXPECT_DOUBLE_EQ(context.settings.MovieLength, 100 + row.seconds / 60);
        EXPECT_EQ(text("Time2"), "40");
    }
    // The bitrate uses the exact running time: 30.5 seconds over 100.508 minutes.
    EXPECT_EQ(text("Result"), "836");
}

TEST_F(VideoWindowTest, LengthSpinsKeepTheTypedSeconds)
{
    stopSpinClock(context);
    open();
    typeInto("Time3", "13");
    tab();
    QTest::mouseClick(button("MLengthP"), Qt::LeftButton);
    EXPECT_EQ(text("MLength"), "101.217");
    EXPECT_EQ(text("Time2"), "41");
    EXPECT_EQ(text("Time3"), "13.00");
    EXPECT_DOUBLE_EQ(context.settings.MovieLength, 101 + 13.0 / 60);
    QTest::mouseClick(button("MLengthM"), Qt::LeftButton);
    QTest::mouseClick(button("MLengthM"), Qt::LeftButton);
    EXPECT_EQ(text("Time2"), "39");
    EXPECT_EQ(text("Time3"), "13.00");
    EXPECT_DOUBLE_EQ(context.settings.MovieLength, 99 + 13.0 / 60);
    // Held: every repeated step moves the exact length too.
    QTest::mousePress(button("MLengthP"), Qt::LeftButton);
    runSpinTicks(window, 1 + 5); // the first delay, then five repeated steps
    QTest::mouseRelease(button("MLengthP"), Qt::LeftButton);
    runSpinTicks(window, 1);
    EXPECT_EQ(text("MLength"), "106.217");
    EXPECT_EQ(text("Time3"), "13.00");
    EXPECT_NEAR(context.settings.MovieLength - floorOf(context.settings.MovieLength), 13.0 / 60, 1e-9);
}

TEST_F(VideoWindowTest, SixtySecondsCountOnce)
{
    open();
    typeInto("Time3", "60");
    EXPECT_EQ(text("Time2"), "41");
    EXPECT_EQ(text("Time3"), "0");
    tab();
    EXPECT_EQ(text("Time2"), "41");
    EXPECT_EQ(text("Time3"), "00.00");
    EXPECT_EQ(context.settings.MovieLength, 101);
}

TEST_F(VideoWindowTest, WorksWithTheUsersDecimalComma)
{
    context.format = NumberFormat{",", "."};
    context.settings.MovieLength = 100.5;
    open();
    EXPECT_EQ(text("MLength"), "100,5");
    EXPECT_EQ(text("Time3"), "30,00");
    typeInto("Time3", "15,5");
    tab();
    EXPECT_EQ(text("Time3"), "15,50");
    EXPECT_EQ(text("MLength"), "100,258");
    EXPECT_DOUBLE_EQ(context.settings.MovieLength, 100 + 15.5 / 60);
    EXPECT_EQ(text("Stat(1)"), "91,8MB");
}

TEST_F(VideoWindowTest, ReopenedWindowShowsTheStoredInputs)
{
    open();
    typeInto("Time3", "13");
    typeInto("Audio", "96");
    closeWindows(context);
    open();
    EXPECT_EQ(text("MLength"), "100.217");
    EXPECT_EQ(text("Time3"), "13.00");
    EXPECT_EQ(text("Audio"), "96");
}

} // namespace
