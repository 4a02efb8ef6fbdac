#include "calc/split/split_window.h"

#include "toolkit/app_context.h"

#include "ui_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ui_test;

class SplitWindowTest : public WindowFixture<SplitWindow> {
protected:
    // Opens the window as the main window does, and makes it active so that focus events arrive.
    void open() { window = openActive<SplitWindow>("AVISplit"); }

    // The user moves to the field (its text is selected) and types.
    void typeInto(const char* name, const char* typed)
    {
        QLineEdit* target = field(name);
        if (target->hasFocus())
            target->clearFocus();
        tabInAndType(target, QString::fromLatin1(typed));
    }

    std::vector<std::string> ranges() const
    {
        std::vector<std::string> cells;
        for (int i = 0; i < 8; ++i)
            cells.push_back(field(QStringLiteral("SetF(%1)").arg(i).toLatin1().constData())->text().toStdString());
        return cells;
    }
};

using Cells = std::vector<std::string>;

TEST_F(SplitWindowTest, OpensOnDefaultsWithTwoPartsAndTheThirdPartHidden)
{
    open();
    EXPECT_EQ(window->objectName(), "AVISplit");
    EXPECT_EQ(window->windowTitle(), "Morvane's VLR 2 : AVI Splitting Calc");
    EXPECT_TRUE(option("System(0)")->isChecked());
    EXPECT_TRUE(option("Segs(0)")->isChecked());
    EXPECT_EQ(text("KeyFs"), "10");
    EXPECT_EQ(text("AVIsize"), "1300");
    EXPECT_EQ(text("Size1"), "700");
    EXPECT_EQ(text("Size2"), "600");
    EXPECT_FALSE(field("Size2")->isEnabled());
    EXPECT_EQ(text("Frames"), "150000");
    EXPECT_EQ(text("Time1"), "1");
    EXPECT_EQ(text("Time2"), "40");
    EXPECT_EQ(text("Time3"), "00.00");
    EXPECT_EQ(text("KeyFr"), "600");
    const Cells shown = ranges();
    EXPECT_EQ(Cells(shown.begin(), shown.begin() + 4), (Cells{"80750", "150000", "0", "80749"}));
    for (const char* hidden : {"SegNo3Lab", "SegNo3Lab2", "Size3", "SetF(4)", "SetF(5)", "SetF(6)", "SetF(7)"})
        EXPECT_TRUE(find(hidden)->isHidden()) << hidden;
    for (const char* shownControl : {"Label19", "Label18", "Label9", "Label10", "SetF(0)", "SetF(3)"})
        EXPECT_TRUE(find(shownControl)->isVisible()) << shownControl;
    EXPECT_TRUE(field("Size3")->isReadOnly());
    EXPECT_TRUE(field("SetF(0)")->isReadOnly());
    // The computed two-part size is not stored; the shared length is cut to whole frames.
    EXPECT_EQ(context.settings.SplitSize2, 700);
    EXPECT_EQ(context.settings.MovieLength, 100);
}

TEST_F(SplitWindowTest, ChoosingThreePartsThenNtscMovesEveryCut)
{
    open();
    QTest::mouseClick(option("Segs(1)"), Qt::LeftButton);
    EXPECT_TRUE(option("Segs(1)")->isChecked());
    EXPECT_EQ(context.settings.SplitSegments, 1);
    EXPECT_EQ(text("Size2"), "600");
    EXPECT_TRUE(field("Size2")->isEnabled());
    EXPECT_EQ(text("Size3"), "0");
    EXPECT_EQ(ranges(), (Cells{"80750", "150000", "0", "80749", "149750", "150000", "0", "149749"}));
    for (const char* shown : {"SegNo3Lab", "SegNo3Lab2", "Size3", "SetF(4)", "SetF(7)"})
        EXPECT_TRUE(find(shown)->isVisible()) << shown;
    EXPECT_EQ(context.settings.SplitSize2, 700);

    QTest::mouseClick(option("System(2)"), Qt::LeftButton);
    EXPECT_EQ(context.settings.TvSystem, 2);
    EXPECT_EQ(text("Frames"), "179820");
    EXPECT_EQ(text("KeyFr"), "599");
    EXPECT_EQ(ranges(), (Cells{"96600", "179820", "0", "96599", "179400", "179820", "0", "179399"}));

    // Back to two parts: the third part is hidden again and Size2 is computed once more.
    QTest::mouseClick(option("Segs(0)"), Qt::LeftButton);
    EXPECT_EQ(context.settings.SplitSegments, 0);
    EXPECT_TRUE(find("Size3")->isHidden());
    EXPECT_FALSE(field("Size2")->isEnabled());
    EXPECT_EQ(text("Size2"), "600");
}

TEST_F(SplitWindowTest, PartSizeTypedAboveTheAviEmptiesTheRangesUntilAnotherFieldPullsItIn)
{
    open();
    typeInto("Size1", "2000");
    EXPECT_EQ(text("Size1"), "2000");
    EXPECT_EQ(context.settings.SplitSize1, 2000);
    EXPECT_EQ(text("Size2"), "");
    const Cells shown = ranges();
    EXPECT_EQ(Cells(shown.begin(), shown.begin() + 4), (Cells{"", "", "", ""}));

    QTest::mouseClick(field("AVIsize"), Qt::LeftButton);
    EXPECT_EQ(text("Size1"), "1300");
    EXPECT_EQ(context.settings.SplitSize1, 2000);
    EXPECT_EQ(text("Size2"), "0");
    EXPECT_EQ(ranges()[0], "150000");
}

TEST_F(SplitWindowTest, FirstPartTypedAboveTheAviWithThreePartsShowsNoRangesAndNoNegativeSize)
{
    context.settings.SplitSegments = 1;
    context.settings.SplitSize2 = 600;
    open();
    typeInto("Size1", "2000");
    EXPECT_EQ(text("Size1"), "2000");
    EXPECT_EQ(text("Size2"), "0"); // pulled in to what part 1 leaves, nothing
    EXPECT_EQ(text("Size3"), "");
    EXPECT_EQ(ranges(), Cells(8, ""));
    EXPECT_EQ(context.settings.SplitSize2, 600);

    QTest::mouseClick(field("Frames"), Qt::LeftButton);
    EXPECT_EQ(text("Size1"), "1300");
    EXPECT_EQ(text("Size2"), "0");
    EXPECT_EQ(text("Size3"), "0");
    EXPECT_EQ(ranges(), (Cells{"150000", "150000", "0", "149999", "150000", "150000", "0", "149999"}));
}

TEST_F(SplitWindowTest, TabWalksTheFieldsInTheirOrderOnScreenWithADecimalComma)
{
    // The file and part inputs on the left first, then the video system and key frames on the right,
    // then the table below.
    context.format = NumberFormat{",", "."};
    open();
    typeInto("AVIsize", "1400,5");
    std::vector<std::string> visited;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget()->objectName().toStdString());
        if (visited.back() == "Size1")
            QTest::keyClicks(QApplication::focusWidget(), "700,25"); // typing replaces the selected text
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"Frames", "Segs(0)", "Size1", "System(0)", "KeyFs", "SetF(0)"}));
    EXPECT_EQ(text("AVIsize"), "1400,5");
    EXPECT_EQ(text("Size1"), "700,25");
    EXPECT_EQ(text("Size2"), "700,25");
    EXPECT_EQ(context.settings.SplitAviSize, 1400.5);
    EXPECT_EQ(context.settings.SplitSize1, 700.25);
    EXPECT_EQ(ranges()[0], "75000"); // part 1 is half of the AVI

    // With three parts the second size is reached too, and the third (read-only) after it.
    QTest::mouseClick(option("Segs(1)"), Qt::LeftButton);
    typeInto("Size1", "");
    QTest::keyClick(field("Size1"), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field("Size2"));
    QTest::keyClicks(field("Size2"), "300,5");
    QTest::keyClick(field("Size2"), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field("Size3"));
    EXPECT_EQ(text("Size3"), "399,75");
    EXPECT_EQ(context.settings.SplitSize2, 300.5);
}

TEST_F(SplitWindowTest, KeyFrameIntervalIsCutBelow100AndZeroWaitsForTheNextComputation)
{
    open();
    typeInto("KeyFs", "999");
    EXPECT_EQ(text("KeyFs"), "99");
    EXPECT_EQ(context.settings.KeyframeInterval, 99);
    EXPECT_EQ(text("KeyFr"), "60"); // 150000 / 2475

    typeInto("KeyFs", "101");
    EXPECT_EQ(text("KeyFs"), "10");
    EXPECT_EQ(field("KeyFs")->cursorPosition(), 2); // the caret stays at the end of the rewritten text
    EXPECT_EQ(context.settings.KeyframeInterval, 10);
    EXPECT_EQ(text("KeyFr"), "600");

    typeInto("KeyFs", "0");
    EXPECT_EQ(text("KeyFs"), "0");
    EXPECT_EQ(context.settings.KeyframeInterval, 0);
    EXPECT_EQ(text("KeyFr"), "600"); // not recomputed

    QTest::mouseClick(field("AVIsize"), Qt::LeftButton);
    EXPECT_EQ(text("KeyFs"), "1");
    EXPECT_EQ(context.settings.KeyframeInterval, 0);
    EXPECT_EQ(text("KeyFr"), "6000");
}

TEST_F(SplitWindowTest, TypedFrameCountIsKeptAndSetsTheSharedMovieLength)
{
    open();
    typeInto("Frames", "29");
    EXPECT_EQ(text("Frames"), "29");
    EXPECT_DOUBLE_EQ(context.settings.MovieLength, 29.0 / 25 / 60);
    EXPECT_EQ(text("Time3"), "01.16");
    EXPECT_EQ(text("KeyFr"), "0");
    const Cells shown = ranges();
    EXPECT_EQ(Cells(shown.begin(), shown.begin() + 4), (Cells{"0", "29", "0", ""}));

    typeInto("Frames", "99999999");
    EXPECT_EQ(text("Frames"), "99999999");
    EXPECT_DOUBLE_EQ(context.settings.MovieLength, 99999999.0 / 25 / 60);
}

TEST_F(SplitWindowTest, FrameCountPastedInExponentFormIsShrunkBelowTheLimit)
{
    open();
    QGuiApplication::clipboard()->setText(QStringLiteral("1e9"));
    QLineEdit* frames = field("Frames");
    frames->setFocus(Qt::TabFocusReason);
    QTest::keyClick(frames, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text("Frames"), "10000000");
    EXPECT_DOUBLE_EQ(context.settings.MovieLength, 1e7 / 25 / 60);
    // 400000 seconds.
    EXPECT_EQ(text("Time1"), "111");
    EXPECT_EQ(text("Time2"), "6");
    EXPECT_EQ(text("Time3"), "40.00");
    EXPECT_EQ(text("KeyFr"), "40000");
}

TEST_F(SplitWindowTest, DecimalCommaIsReadAndWrittenInTheUsersFormat)
{
    context.format = NumberFormat{",", "."};
    context.settings.SplitAviSize = 1300.5;
    context.settings.SplitSize1 = 700.25;
    open();
    EXPECT_EQ(text("AVIsize"), "1300,5");
    EXPECT_EQ(text("Size1"), "700,25");
    EXPECT_EQ(text("Size2"), "600,25");
    EXPECT_EQ(text("Time3"), "00,00");

    typeInto("Size1", "650,5");
    EXPECT_EQ(text("Size1"), "650,5");
    EXPECT_EQ(context.settings.SplitSize1, 650.5);
    EXPECT_EQ(text("Size2"), "650");
    EXPECT_EQ(ranges()[0], "75000"); // 650.5 × 150000 / 1300.5 = 75028.8, down to a multiple of 250
}

TEST_F(SplitWindowTest, HandEditedSettingsOpenWithASystemAndANumberOfParts)
{
    context.settings.TvSystem = 7;
    context.settings.SplitSegments = 3;
    context.settings.MovieLength = 0;
    open();
    EXPECT_TRUE(option("System(0)")->isChecked());
    EXPECT_TRUE(option("Segs(0)")->isChecked());
    EXPECT_EQ(context.settings.TvSystem, 0);
    EXPECT_EQ(context.settings.SplitSegments, 0);
    EXPECT_EQ(context.settings.MovieLength, 1);
    EXPECT_EQ(text("Frames"), "1500");
    EXPECT_EQ(text("KeyFr"), "6");
}

TEST_F(SplitWindowTest, NegativeStoredSecondSizeIsEmptiedAtOpening)
{
    context.settings.SplitSegments = 1;
    context.settings.SplitSize2 = -5;
    open();
    EXPECT_TRUE(option("Segs(1)")->isChecked());
    EXPECT_EQ(text("Size2"), "");
    EXPECT_EQ(text("Size3"), "605");
}

TEST_F(SplitWindowTest, VeryLongSharedMovieOpensAndFocusSelectsTheFirstTenCharacters)
{
    context.settings.MovieLength = 1e9; // stored by another calculator
    open();
    EXPECT_EQ(text("Frames"), "1500000000000");
    EXPECT_EQ(text("KeyFr"), "6000000000");
    QLineEdit* frames = field("Frames");
    frames->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(frames->selectionStart(), 0);
    EXPECT_EQ(frames->selectedText().size(), 10);
}

} // namespace
