#include "calc/audio/audio_window.h"
#include "calc/avi_overhead/advanced_window.h"
#include "calc/video/video_window.h"
#include "toolkit/app_context.h"

#include "ui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ui_test;

class AudioWindowTest : public WindowFixture<AudioWindow> {
protected:
    // Opens the window as the main window does, and makes it active so that focus events arrive.
    AudioWindow* open() { return window = openActive<AudioWindow>("AudioCalc"); }

    // Puts a text into a field as a paste would, then releases a key there (the End key, which
    // changes nothing itself).
    void typeInto(const char* name, const QString& value) { pasteInto(field(name), value); }
};

TEST_F(AudioWindowTest, OpensOnTheDefaultsWithTheirRate)
{
    open();
    EXPECT_EQ(window->objectName(), "AudioCalc");
    EXPECT_EQ(window->windowTitle(), "Morvane's VLR 2 : Audio Bitrate Calc");
    EXPECT_EQ(text("MLength"), "100");
    EXPECT_EQ(text("Source"), "550");
    EXPECT_EQ(text("Target"), "700");
    EXPECT_EQ(text("Interl"), "ON");
    EXPECT_EQ(text("Result"), "205");
    EXPECT_EQ(text("Qual"), "192kbps (Excellent)");
    EXPECT_TRUE(field("Result")->isReadOnly());
    EXPECT_TRUE(field("Result")->font().bold());
    EXPECT_TRUE(label("Qual")->font().bold());
}

TEST_F(AudioWindowTest, ControlsCarryTheirCaptionsAndToolTips)
{
    open();
    expectCaptions(window,
                   {
                       {"Label1", "Movie Length (min) :", ""},
                       {"MLength", nullptr, "The movie length in minutes"},
                       {"MLengthM", "-", ""},
                       {"MLengthP", "+", ""},
                       {"Label3", "Video Only AVI Size (MB) :", ""},
                       {"Source", nullptr, "The size of the video-only file in megabytes"},
                       {"SourceM", "-", ""},
                       {"SourceP", "+", ""},
                       {"Label2", "Target AVI Size (MB) :", ""},
                       {"Target", nullptr, "The target size for the final AVI in Megabytes"},
                       {"TargetM", "-", ""},
                       {"TargetP", "+", ""},
                       {"Command1", "Advanced", "Advanced interleaving settings"},
                       {"Label8", "Interleaving:", "Indicates whether Interleaving is being calculated (Advanced)"},
                       {"Interl", nullptr, "Indicates whether Interleaving is being calculated (Advanced)"},
                       {"Label4", "Resulting Bitrate :", ""},
                       {"Result", nullptr, "The maximum bitrate that can be used for the audio"},
                       {"Label6", "kbps", ""},
                       {"Label7", "Suggested Bitrate :", ""},
                       {"Qual", nullptr, "Bitrate rounded to the nearest MP3 standard"},
                       {"Frame1", "Settings", nullptr},
                   });
}

TEST_F(AudioWindowTest, OpeningTakesItsValuesFromSettings)
{
    struct Row {
        const char* name;
        double movieLength;
        double videoOverhead;
        double interleaveOverhead;
        NumberFormat format;
        const char* mLength;
        const char* interl;
        const char* result;
        double storedLength;
    };
    const std::vector<Row> rows = {
        {"a length with decimals", 95.5, 0.5859375, 0.5859375, {".", ","}, "95.5", "ON", "215", 95.5},
        {"a length with a decimal comma", 95.5, 0.5859375, 0.5859375, {",", "."}, "95,5", "ON", "215", 95.5},
        {"a stored length of 0 becomes 1", 0, 0.5859375, 0.5859375, {".", ","}, "1", "ON", "20967", 1},
        {"both overheads off", 100, 0, 0, {".", ","}, "100", "OFF", "210", 100},
        {"only the interleaving overhead off", 100, 0.5859375, 0, {".", ","}, "100", "ON", "210", 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetSettings(context.settings);
        context.settings.MovieLength = row.movieLength;
        context.settings.VideoOverhead = row.videoOverhead;
        context.settings.InterleaveOverhead = row.interleaveOverhead;
        context.format = row.format;
        open();
        EXPECT_EQ(text("MLength"), row.mLength);
        EXPECT_EQ(text("Interl"), row.interl);
        EXPECT_EQ(text("Result"), row.result);
        EXPECT_EQ(context.settings.MovieLength, row.storedLength);
        TearDown();
    }
}

TEST_F(AudioWindowTest, ShowingTheSharedLengthKeepsTheSecondsTypedInTheVideoWindow)
{
    context.format = {",", "."};
    QWidget* video = openWindow<VideoWindow>(context, "BitrateCalc");
    auto* seconds = control<QLineEdit>(video, "Time3");
    ASSERT_TRUE(activate(video));
    typeOver(seconds, QStringLiteral("13"));
    control(video, "Audio")->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(seconds->text(), "13,00");
    const double exact = 100 + 13.0 / 60;
    ASSERT_DOUBLE_EQ(context.settings.MovieLength, exact);

    open();
    EXPECT_EQ(text("MLength"), "100,217");
    EXPECT_DOUBLE_EQ(context.settings.MovieLength, exact);
    typeInto("Target", "650");
    QTest::mouseClick(field("MLength"), Qt::LeftButton);
    field("Source")->setFocus(Qt::TabFocusReason);
    EXPECT_DOUBLE_EQ(context.settings.MovieLength, exact);

    // Back in the video window, a recompute still reads 13 seconds.
    ASSERT_TRUE(activate(video));
    pasteInto(control(video, "Audio"), QStringLiteral("96"), Qt::MouseFocusReason);
    EXPECT_EQ(seconds->text(), "13,00");

    // The spin buttons here step the exact length too.
    ASSERT_TRUE(activate(window));
    QTest::mouseClick(button("MLengthP"), Qt::LeftButton);
    QTest::mouseClick(button("MLengthP"), Qt::LeftButton);
    QTest::mouseClick(button("MLengthM"), Qt::LeftButton);
    EXPECT_EQ(text("MLength"), "101,217");
    EXPECT_DOUBLE_EQ(context.settings.MovieLength, exact + 1);

    // A length typed here is taken as it reads.
    typeInto("MLength", "100,5");
    EXPECT_EQ(context.settings.MovieLength, 100.5);
}

TEST_F(AudioWindowTest, EditingRepairsTheFieldAndStoresIt)
{
    open();
    typeInto("Source", "kg");
    EXPECT_EQ(text("Source"), "0");
    EXPECT_EQ(context.settings.VideoSize, 0);

    typeInto("Source", "550");
    typeInto("Target", "-700");
    EXPECT_EQ(text("Target"), "700");
    EXPECT_EQ(context.settings.TargetSize, 700);

    typeInto("Target", "650");
    EXPECT_EQ(context.settings.TargetSize, 650);
    EXPECT_EQ(text("Result"), "135");
    EXPECT_EQ(text("Qual"), "128kbps (Good)");

    typeInto("Target", "553");
    EXPECT_EQ(text("Result"), "");
    EXPECT_EQ(text("Qual"), "");
}

TEST_F(AudioWindowTest, TypingKeysRecomputesOnEachRelease)
{
    open();
    typeOver(field("Target"), QStringLiteral("650"), Qt::OtherFocusReason);
    EXPECT_EQ(text("Target"), "650");
    EXPECT_EQ(text("Result"), "135");
    EXPECT_EQ(context.settings.TargetSize, 650);

    // A decimal point being typed stays for the next digit.
    typeOver(field("MLength"), QStringLiteral("95.5"), Qt::OtherFocusReason);
    EXPECT_EQ(text("MLength"), "95.5");
    EXPECT_EQ(context.settings.MovieLength, 95.5);
}

TEST_F(AudioWindowTest, AnEmptyOrZeroLengthWhileTypingShowsNoRate)
{
    open();
    typeInto("MLength", "");
    EXPECT_EQ(text("MLength"), "");
    EXPECT_EQ(text("Result"), "");
    EXPECT_EQ(text("Qual"), "");
    typeInto("MLength", "0");
    EXPECT_EQ(text("MLength"), "0");
    EXPECT_EQ(text("Result"), "");
    EXPECT_EQ(text("Qual"), "");
    EXPECT_EQ(context.settings.MovieLength, 0);
}

struct FillRow {
    const char* name;
    const char* emptied;   // the field emptied first (by code, as a paste would)
    const char* emptiedTo; // its text before the event
    const char* edited;    // where the key is released or the mouse pressed
    bool byMouse;
    const char* expectedText; // the emptied field afterwards
};

TEST_F(AudioWindowTest, EmptyFieldsAreFilledWithOneWhenAnotherFieldIsEdited)
{
    const std::vector<FillRow> rows = {
        {"target, key in length", "Target", "", "MLength", false, "1"},
        {"source, key in length", "Source", "", "MLength", false, "1"},
        {"target, key in source", "Target", "", "Source", false, "1"},
        {"length, key in source", "MLength", "", "Source", false, "1"},
        {"length 0, key in source", "MLength", "0", "Source", false, "1"},
        {"source, key in target", "Source", "", "Target", false, "1"},
        {"length, key in target", "MLength", "", "Target", false, "1"},
        {"length 0, key in target", "MLength", "0", "Target", false, "1"},
        {"source, mouse on length", "Source", "", "MLength", true, "1"},
        {"target, mouse on source", "Target", "", "Source", true, "1"},
        {"length, mouse on target", "MLength", "", "Target", true, "1"},
        {"a source of 0 stays, key in length", "Source", "0", "MLength", false, "0"},
        {"own field stays empty: source", "Source", "", "Source", false, ""},
        {"own field stays empty: target", "Target", "", "Target", false, ""},
    };
    open();
    for (const FillRow& row : rows) {
        SCOPED_TRACE(row.name);
        field("MLength")->setText("100");
        field("Source")->setText("550");
        field("Target")->setText("700");
        field(row.emptied)->setText(QString::fromLatin1(row.emptiedTo));
        QLineEdit* edited = field(row.edited);
        if (row.byMouse) {
            QTest::mouseClick(edited, Qt::LeftButton);
        } else {
            edited->setFocus();
            QTest::keyClick(edited, Qt::Key_End);
        }
        EXPECT_EQ(text(row.emptied), row.expectedText);
    }
}

TEST_F(AudioWindowTest, EmptiedTargetFilledFromTheLengthGivesNoRate)
{
    open();
    field("Target")->setText("");
    field("MLength")->setFocus();
    QTest::keyClick(field("MLength"), Qt::Key_End);
    EXPECT_EQ(text("Target"), "1");
    EXPECT_EQ(text("Result"), "");
    EXPECT_EQ(text("Qual"), "");
    EXPECT_EQ(context.settings.TargetSize, 1);
}

TEST_F(AudioWindowTest, LengthLeftEmptyZeroOrPastedIsMendedWhenTheFocusLeaves)
{
    struct Row {
        const char* name;
        const char* typed;
        const char* shown;
        double stored;
    };
    const std::vector<Row> rows = {
        {"empty", "", "1", 1},
        {"zero", "0", "1", 1},
        {"pasted letters", "abc", "1", 1},
        {"pasted number with letters", "12min", "12", 12},
        {"a length is kept", "95.5", "95.5", 95.5},
    };
    open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QLineEdit* length = field("MLength");
        length->setFocus();
        length->setText(QString::fromLatin1(row.typed)); // no key release: as a paste with the mouse
        // The focus moves without a key, so only the focus-lost rule runs.
        field("Source")->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(field("Source")->hasFocus());
        EXPECT_EQ(text("MLength"), row.shown);
        EXPECT_EQ(context.settings.MovieLength, row.stored);
    }
}

TEST_F(AudioWindowTest, MouseReleaseRepairsTheField)
{
    open();
    QLineEdit* length = field("MLength");
    length->setText("12min");
    QTest::mouseRelease(length, Qt::LeftButton);
    EXPECT_EQ(text("MLength"), "12");
    EXPECT_EQ(context.settings.MovieLength, 12);

    QLineEdit* target = field("Target");
    target->setText("650MB");
    QTest::mouseRelease(target, Qt::LeftButton);
    EXPECT_EQ(text("Target"), "650");
}

TEST_F(AudioWindowTest, FieldGettingTheFocusIsSelected)
{
    open();
    field("MLength")->setFocus();
    QTest::keyClick(field("MLength"), Qt::Key_Tab);
    QLineEdit* source = field("Source");
    ASSERT_TRUE(source->hasFocus());
    EXPECT_EQ(source->selectedText(), "550");

    // Not only by the Tab key, which an entry field selects on by itself.
    const struct {
        const char* from;
        const char* to;
        const char* selected;
    } moves[] = {{"Source", "Target", "700"}, {"Target", "MLength", "100"}, {"MLength", "Source", "550"}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.to);
        field(move.from)->setFocus(Qt::OtherFocusReason);
        field(move.to)->deselect();
        field(move.to)->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(field(move.to)->selectedText(), move.selected);
    }
}

struct SpinRow {
    const char* name;
    const char* button;
    const char* fieldName;
    const char* start;
    const char* otherName; // the field that gives the bound, or nullptr
    const char* other;
    const char* expected;
};

TEST_F(AudioWindowTest, SpinButtonsStepByOneWithinTheirBounds)
{
    const std::vector<SpinRow> rows = {
        {"source half a step below the target stays", "SourceP", "Source", "699.5", "Target", "700", "699.5"},
        {"source at the target stays", "SourceP", "Source", "700", "Target", "700", "700"},
        {"source below the target goes up", "SourceP", "Source", "650", "Target", "700", "651"},
        {"source above the target is pulled back", "SourceP", "Source", "720", "Target", "700", "700"},
        {"source with an empty target has no bound", "SourceP", "Source", "550", "Target", "", "551"},
        {"source bound beyond 16 bits", "SourceP", "Source", "35000", "Target", "40000", "35001"},
        {"source down", "SourceM", "Source", "550", nullptr, nullptr, "549"},
        {"source down stops at 1", "SourceM", "Source", "1", nullptr, nullptr, "1"},
        {"target at the source stays", "TargetM", "Target", "550", "Source", "550", "550"},
        {"target above the source goes down", "TargetM", "Target", "700", "Source", "550", "699"},
        {"target up", "TargetP", "Target", "700", nullptr, nullptr, "701"},
        {"length 1.5 stays", "MLengthM", "MLength", "1.5", nullptr, nullptr, "1.5"},
        {"length 1 stays", "MLengthM", "MLength", "1", nullptr, nullptr, "1"},
        {"length 0.5 becomes 1", "MLengthM", "MLength", "0.5", nullptr, nullptr, "1"},
        {"length up", "MLengthP", "MLength", "100", nullptr, nullptr, "101"},
        {"empty own field steps from 0", "SourceP", "Source", "", "Target", "700", "1"},
        {"pasted text steps from its number", "TargetP", "Target", "650MB", nullptr, nullptr, "651"},
    };
    open();
    for (const SpinRow& row : rows) {
        SCOPED_TRACE(row.name);
        field("MLength")->setText("100");
        field("Source")->setText("550");
        field("Target")->setText("700");
        field(row.fieldName)->setText(QString::fromLatin1(row.start));
        if (row.otherName)
            field(row.otherName)->setText(QString::fromLatin1(row.other));
        QTest::mouseClick(button(row.button), Qt::LeftButton);
        EXPECT_EQ(text(row.fieldName), row.expected);
        EXPECT_TRUE(field(row.fieldName)->hasFocus());
    }
}

TEST_F(AudioWindowTest, SpinStepRecomputesAndStores)
{
    open();
    QTest::mouseClick(button("TargetM"), Qt::LeftButton);
    EXPECT_EQ(text("Target"), "699");
    EXPECT_EQ(context.settings.TargetSize, 699);
    // (699 × 1024 − 550 × 1024 − 0.5859375 × 6000) × 8.192 ÷ 6000 = 203.517...
    EXPECT_EQ(text("Result"), "204");

    QTest::mouseClick(button("MLengthP"), Qt::RightButton); // any mouse button steps
    EXPECT_EQ(text("MLength"), "101");
    EXPECT_EQ(context.settings.MovieLength, 101);
}

TEST_F(AudioWindowTest, SpinStepsWithADecimalComma)
{
    context.format = {",", "."};
    context.settings.VideoSize = 550.5;
    open();
    EXPECT_EQ(text("Source"), "550,5");
    QTest::mouseClick(button("SourceP"), Qt::LeftButton);
    EXPECT_EQ(text("Source"), "551,5");
    EXPECT_EQ(context.settings.VideoSize, 551.5);
}

TEST_F(AudioWindowTest, KeyboardStepsAsTheButtonsDo)
{
    // The results after one click on "+", then the same reached by Space on "+" and by Up in the field.
    open();
    QTest::mouseClick(button("SourceP"), Qt::LeftButton);
    const QString afterClick = text("Result");
    EXPECT_EQ(text("Source"), "551");
    QTest::mouseClick(button("SourceM"), Qt::LeftButton);
    ASSERT_EQ(text("Source"), "550");

    QPushButton* plus = button("SourceP");
    plus->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plus, Qt::Key_Space);
    EXPECT_EQ(text("Source"), "551");
    EXPECT_EQ(text("Result"), afterClick);
    EXPECT_EQ(context.settings.VideoSize, 551);

    auto* source = control<QLineEdit>(window, "Source");
    source->setFocus(Qt::TabFocusReason);
    QTest::keyClick(source, Qt::Key_Down);
    EXPECT_EQ(text("Source"), "550");
    QTest::keyClick(source, Qt::Key_Up);
    EXPECT_EQ(text("Source"), "551");
    EXPECT_EQ(text("Result"), afterClick);
    EXPECT_EQ(context.settings.VideoSize, 551);
}

TEST_F(AudioWindowTest, OverheadWindowSetsTheIndicatorThroughTheOpenerInterface)
{
    open();
    AdvancedOpener* opener = window.data();
    ASSERT_NE(opener, nullptr);
    context.settings.InterleaveOverhead = 0;
    opener->recompute();
    opener->setInterleavingIndicator(QStringLiteral("OFF"));
    EXPECT_EQ(text("Result"), "210");
    EXPECT_EQ(text("Interl"), "OFF");
}

TEST_F(AudioWindowTest, OverheadWindowOpenedHereRecomputesThisWindowAndNotTheVideoWindow)
{
    QWidget* video = openWindow<VideoWindow>(context, "BitrateCalc");
    open();
    auto* videoResult = control<QLineEdit>(video, "Result");
    auto* videoInterl = control<QLabel>(video, "Interl");
    ASSERT_NE(videoResult, nullptr);
    ASSERT_NE(videoInterl, nullptr);
    const QString videoResultBefore = videoResult->text();
    ASSERT_EQ(videoInterl->text(), "ON");

    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    auto* advanced = static_cast<AdvancedWindow*>(context.windows.find(QStringLiteral("Advanced")));
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(advanced->openerKind(), "AudioCalc");
    EXPECT_TRUE(advanced->isVisible());

    // Both overheads off, then OK.
    control<QCheckBox>(advanced, "VOver")->click();
    control<QCheckBox>(advanced, "AOver")->click();
    QTest::mouseClick(control<QPushButton>(advanced, "Command1"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(context.windows.find(QStringLiteral("Advanced")), nullptr);
    EXPECT_EQ(text("Interl"), "OFF");
    EXPECT_EQ(text("Result"), "210");
    EXPECT_EQ(text("Qual"), "192kbps (Excellent)");
    EXPECT_EQ(videoInterl->text(), "ON");
    EXPECT_EQ(videoResult->text(), videoResultBefore);
}

TEST_F(AudioWindowTest, OverheadWindowOpenedByTheVideoWindowTurnsToThisOneWhenAdvancedIsPressedHere)
{
    QWidget* video = openWindow<VideoWindow>(context, "BitrateCalc");
    QTest::mouseClick(control<QPushButton>(video, "Advance"), Qt::LeftButton);
    auto* advanced = static_cast<AdvancedWindow*>(context.windows.find(QStringLiteral("Advanced")));
    ASSERT_NE(advanced, nullptr);
    ASSERT_EQ(advanced->openerKind(), "BitrateCalc");
    open();
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    ASSERT_EQ(context.windows.find(QStringLiteral("Advanced")), advanced) << "the same overhead window, turned";
    EXPECT_EQ(advanced->openerKind(), "AudioCalc");

    // Only the interleaving overhead off: the indicator stays "ON", the result drops the overhead.
    control<QCheckBox>(advanced, "AOver")->click();
    QTest::mouseClick(control<QPushButton>(advanced, "Command1"), Qt::LeftButton);
    EXPECT_EQ(text("Interl"), "ON");
    EXPECT_EQ(text("Result"), "210");
}

TEST_F(AudioWindowTest, OverheadWindowClosedWithoutOkLeavesThisWindowAsItWas)
{
    open();
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    QWidget* advanced = context.windows.find(QStringLiteral("Advanced"));
    ASSERT_NE(advanced, nullptr);
    control<QCheckBox>(advanced, "VOver")->click();
    control<QCheckBox>(advanced, "AOver")->click();
    advanced->close();
    EXPECT_EQ(text("Interl"), "ON");
    EXPECT_EQ(text("Result"), "205");
    // The stored overheads take effect at the next recomputation.
    typeInto("Target", "700");
    EXPECT_EQ(text("Result"), "210");
    EXPECT_EQ(text("Interl"), "ON");
}

} // namespace
