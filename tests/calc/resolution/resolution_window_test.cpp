#include "calc/resolution/resolution_window.h"

#include "core/settings.h"
#include "toolkit/app_context.h"

#include "ui_test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace ui_test;

class ResolutionWindowTest : public WindowFixture<ResolutionWindow> {
protected:
    // Opens the window as the main window does, and makes it active so that focus events arrive.
    void open() { window = openActive<ResolutionWindow>("AspectRa"); }

    QRadioButton* ratioOption(int index) const { return option("AspectR", index); }
    QSlider* width() const { return find<QSlider>("HRES"); }
    QSlider* height() const { return find<QSlider>("VRES"); }
    QLineEdit* custom() const { return find<QLineEdit>("AR2"); }

    // The figures as the user reads them: width, height, pixels, macroblocks, ratio, error.
    void expectFigures(const QString& w, const QString& h, const QString& pixels, const QString& blocks,
                       const QString& ratio, const QString& error) const
    {
        EXPECT_EQ(text("HRESL"), w);
        EXPECT_EQ(QString::number(width()->value()), w);
        EXPECT_EQ(text("VRESL"), h);
        EXPECT_EQ(QString::number(height()->value()), h);
        EXPECT_EQ(text("Stats(0)"), pixels);
        EXPECT_EQ(text("Stats(1)"), blocks);
        EXPECT_EQ(text("Stats(4)"), ratio);
        EXPECT_EQ(text("Stats(5)"), error);
    }

    void clickOption(int index) const
    {
        QTest::mouseClick(ratioOption(index), Qt::LeftButton, {}, QPoint(8, ratioOption(index)->height() / 2));
    }

    // Replaces the custom ratio by typing, as a user who selects the field's text first.
    void typeCustom(const QString& typed) const
    {
        QTest::mouseClick(custom(), Qt::LeftButton);
        QTest::keyClick(custom(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(custom(), typed);
    }

    void chooseIncrement(const QString& item) const
    {
        // Each key press chooses the next item, as the user's arrow keys on the closed list do.
        auto* list = find<QComboBox>("MODUL");
        list->setFocus();
        const int target = list->findText(item);
        ASSERT_GE(target, 0);
        while (list->currentIndex() < target)
            QTest::keyClick(list, Qt::Key_Down);
        while (list->currentIndex() > target)
            QTest::keyClick(list, Qt::Key_Up);
        ASSERT_EQ(list->currentText(), item);
    }
};

TEST_F(ResolutionWindowTest, OpensOnDefaultsWithTheWorkedExample)
{
    open();
    EXPECT_EQ(window->objectName(), QStringLiteral("AspectRa"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Morvane's VLR 2 : Resolution / Aspect Ratio Calc"));
    EXPECT_FALSE(ratioOption(0)->isChecked());
    EXPECT_TRUE(ratioOption(1)->isChecked());
    EXPECT_FALSE(ratioOption(2)->isChecked());
    auto* standard = find<QComboBox>("AR1");
    EXPECT_EQ(standard->currentText(), QStringLiteral("16:9 (1.778:1)"));
    EXPECT_TRUE(standard->isEnabled());
    EXPECT_FALSE(custom()->isEnabled());
    EXPECT_EQ(custom()->text(), QStringLiteral("1.778"));
    EXPECT_EQ(find<QComboBox>("MODUL")->currentText(), QStringLiteral("16"));
    expectFigures("592", "336", "198912", "777", "1.762", "-0.9%");

    EXPECT_EQ(width()->minimum(), 320);
    EXPECT_EQ(width()->maximum(), 720);
    EXPECT_EQ(height()->minimum(), 160);
    EXPECT_EQ(height()->maximum(), 576);
    for (QSlider* slider : {width(), height()}) {
        EXPECT_EQ(slider->singleStep(), 16);
        EXPECT_EQ(slider->pageStep(), 16);
        EXPECT_EQ(slider->tickInterval(), 16);
    }
}

TEST_F(ResolutionWindowTest, ControlsCarryTheirToolTips)
{
    open();
    expectCaptions(window,
                   {
                       {"AspectR(0)", nullptr, "No AR set. Unlocks the resolution sliders."},
                       {"AspectR(1)", nullptr, "Choose a standard film AR."},
                       {"AspectR(2)", nullptr, "Set a custom aspect ratio."},
                       {"AR1", nullptr, "Choose a standard film AR."},
                       {"AR2", nullptr, "Set a custom aspect ratio."},
                       {"HRES", nullptr, "Slide to select the vertical horizontal resolution."},
                       {"VRES", nullptr, "Slide to select the vertical vertical resolution."},
                       {"Stats(0)", nullptr, "Total number of pixels in output video frame."},
                       {"Stats(1)", nullptr, "Total number of macroblocks in output video frame. Applies to MPEG 4."},
                       {"Stats(4)", nullptr, "Aspect ratio of the displayed resolution."},
                       {"Stats(5)", nullptr, "An AR error of up to about 2% is considered negligible."},
                   });
}

TEST_F(ResolutionWindowTest, FreeUnlocksTheSlidersAndShowsNoError)
{
    open();
    clickOption(0);
    EXPECT_EQ(context.settings.AspectMode, 0);
    EXPECT_FALSE(find<QComboBox>("AR1")->isEnabled());
    EXPECT_FALSE(custom()->isEnabled());
    EXPECT_EQ(text("Stats(5)"), QStringLiteral("N/A"));

    width()->setFocus();
    QTest::keyClick(width(), Qt::Key_Right);
    expectFigures("608", "336", "204288", "798", "1.81", "N/A");
    height()->setFocus();
    QTest::keyClick(height(), Qt::Key_Left);
    expectFigures("608", "320", "194560", "760", "1.9", "N/A");
}

TEST_F(ResolutionWindowTest, HeightFollowsAUserMoveOfTheWidthAndThePairStaysThere)
{
    open();
    width()->setFocus();
    QTest::keyClick(width(), Qt::Key_End);
    // The width from height 400 would be 704: moving the height from the program does not run the
    // height slider's handler, so the width stays at 720.
    expectFigures("720", "400", "288000", "1125", "1.8", "1.24%");
    EXPECT_EQ(context.settings.HorzRes, 720);
    EXPECT_EQ(context.settings.VertRes, 400);
}

TEST_F(ResolutionWindowTest, WidthFollowsAUserMoveOfTheHeightAndEndsAtItsMaximum)
{
    open();
    height()->setFocus();
    QTest::keyClick(height(), Qt::Key_End);
    // 576 at 16:9 asks for 1024 pixels across: the width ends at 720 and the height is not moved back.
    expectFigures("720", "576", "414720", "1620", "1.25", "-29.7%");
}

TEST_F(ResolutionWindowTest, AUserMoveEndingOffTheIncrementSnapsToIt)
{
    open();
    // A drag of the thumb moves the slider's position; this one ends at 321.
    width()->setSliderPosition(321);
    expectFigures("320", "176", "56320", "220", "1.818", "2.25%");
}

TEST_F(ResolutionWindowTest, ALargerIncrementSnapsBothSlidersAndTheHeightFollows)
{
    const struct {
        const char* name;
        short width;
        short height;
        const char* snappedWidth;
        const char* snappedHeight;
        const char* pixels;
        const char* blocks;
        const char* ratio;
        const char* error;
    } rows[] = {
        {"720 x 400", 720, 400, "704", "384", "270336", "1056", "1.833", "3.09%"},
        {"592 x 336", 592, 336, "576", "320", "184320", "720", "1.8", "1.24%"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        resetSettings(context.settings);
        context.settings.HorzRes = row.width;
        context.settings.VertRes = row.height;
        open();
        chooseIncrement(QStringLiteral("32"));
        expectFigures(row.snappedWidth, row.snappedHeight, row.pixels, row.blocks, row.ratio, row.error);
        for (QSlider* slider : {width(), height()}) {
            EXPECT_EQ(slider->singleStep(), 32);
            EXPECT_EQ(slider->pageStep(), 32);
            EXPECT_EQ(slider->tickInterval(), 32);
        }
        closeWindows(context);
    }
}

TEST_F(ResolutionWindowTest, ChoosingAStandardRatioMovesTheHeight)
{
    open();
    auto* standard = find<QComboBox>("AR1");
    standard->showPopup();
    QAbstractItemView* list = standard->view();
    const QRect item = list->visualRect(standard->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(standard->currentText(), QStringLiteral("1:1"));
    EXPECT_EQ(context.settings.StdAspect, 0);
    // 592 pixels high would be beyond the height slider: it stays at 576.
    expectFigures("592", "576", "340992", "1332", "1.028", "2.8%");
    EXPECT_TRUE(standard->hasFocus());
}

TEST_F(ResolutionWindowTest, TypingIntoTheStandardListTextRunsNothing)
{
    open();
    auto* standard = find<QComboBox>("AR1");
    standard->setFocus();
    standard->lineEdit()->selectAll();
    QTest::keyClicks(standard, QStringLiteral("2.35"));
    EXPECT_EQ(standard->currentText(), QStringLiteral("2.35"));
    EXPECT_EQ(context.settings.StdAspect, 3);
    expectFigures("592", "336", "198912", "777", "1.762", "-0.9%");
}

TEST_F(ResolutionWindowTest, CustomRatioFollowsWhatIsTyped)
{
    open();
    clickOption(2);
    EXPECT_EQ(context.settings.AspectMode, 2);
    EXPECT_FALSE(find<QComboBox>("AR1")->isEnabled());
    EXPECT_TRUE(custom()->isEnabled());
    typeCustom(QStringLiteral("2.35"));
    EXPECT_EQ(custom()->text(), QStringLiteral("2.35"));
    EXPECT_EQ(context.settings.CustomAspect, 2.35f);
    expectFigures("592", "256", "151552", "592", "2.312", "-1.62%");
    EXPECT_TRUE(custom()->hasFocus());
}

TEST_F(ResolutionWindowTest, CustomRatioOfHundredOrMoreIsHeldBelowItAndTheHeightStaysInRange)
{
    open();
    clickOption(2);
    typeCustom(QStringLiteral("150"));
    EXPECT_EQ(custom()->text(), QStringLiteral("99.999"));
    EXPECT_EQ(context.settings.CustomAspect, 99.999f);
    width()->setFocus();
    QTest::keyClick(width(), Qt::Key_Home);
    // 320 / 99.999 rounds to no step at all: the height stays at its minimum.
    expectFigures("320", "160", "51200", "200", "2", "-98%");
}

TEST_F(ResolutionWindowTest, AnEmptiedCustomRatioCountsAsNoRatio)
{
    open();
    clickOption(2);
    QTest::mouseClick(custom(), Qt::LeftButton);
    QTest::keyClick(custom(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(custom(), Qt::Key_Backspace);
    EXPECT_EQ(custom()->text(), QStringLiteral("0"));
    EXPECT_EQ(context.settings.CustomAspect, 0.0f);
    EXPECT_TRUE(ratioOption(2)->isChecked());
    EXPECT_EQ(context.settings.AspectMode, 2);
    EXPECT_EQ(text("Stats(5)"), QStringLiteral("N/A"));

    width()->setFocus();
    QTest::keyClick(width(), Qt::Key_Right);
    expectFigures("608", "336", "204288", "798", "1.81", "N/A");
}

TEST_F(ResolutionWindowTest, DecimalCommaIsShownAndRead)
{
    context.format = NumberFormat{",", "."};
    open();
    EXPECT_EQ(custom()->text(), QStringLiteral("1,778"));
    expectFigures("592", "336", "198912", "777", "1,762", "-0,9%");
    clickOption(2);
    typeCustom(QStringLiteral("2,35"));
    EXPECT_EQ(context.settings.CustomAspect, 2.35f);
    expectFigures("592", "256", "151552", "592", "2,312", "-1,62%");
    typeCustom(QStringLiteral("150"));
    EXPECT_EQ(custom()->text(), QStringLiteral("99,999"));
    EXPECT_EQ(context.settings.CustomAspect, 99.999f);
}

TEST_F(ResolutionWindowTest, ReopensWithTheChosenRatioAndSize)
{
    window = qobject_cast<ResolutionWindow*>(openWindow<ResolutionWindow>(context, "AspectRa"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    clickOption(2);
    typeCustom(QStringLiteral("2.35"));
    chooseIncrement(QStringLiteral("8"));
    width()->setFocus();
    QTest::keyClick(width(), Qt::Key_End);
    expectFigures("720", "304", "218880", "855", "2.368", "0.77%");
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(context.windows.find(QStringLiteral("AspectRa")), nullptr);

    window = qobject_cast<ResolutionWindow*>(openWindow<ResolutionWindow>(context, "AspectRa"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(ratioOption(2)->isChecked());
    EXPECT_EQ(custom()->text(), QStringLiteral("2.35"));
    EXPECT_TRUE(custom()->isEnabled());
    EXPECT_TRUE(custom()->hasFocus());
    EXPECT_FALSE(find<QComboBox>("AR1")->isEnabled());
    // The increment starts at 16 again; the height follows the width on it.
    EXPECT_EQ(find<QComboBox>("MODUL")->currentText(), QStringLiteral("16"));
    expectFigures("720", "304", "218880", "855", "2.368", "0.77%");
}

TEST_F(ResolutionWindowTest, AHandEditedSettingsFileFallsBackToTheDefaults)
{
    context.settings.AspectMode = 7;
    context.settings.StdAspect = 9;
    context.settings.HorzRes = 1000;
    context.settings.VertRes = 50;
    open();
    EXPECT_TRUE(ratioOption(1)->isChecked());
    EXPECT_EQ(find<QComboBox>("AR1")->currentText(), QStringLiteral("16:9 (1.778:1)"));
    EXPECT_EQ(context.settings.AspectMode, 1);
    EXPECT_EQ(context.settings.StdAspect, 3);
    expectFigures("720", "400", "288000", "1125", "1.8", "1.24%");
}

TEST_F(ResolutionWindowTest, OpensInFreeModeWithoutARatio)
{
    context.settings.AspectMode = 0;
    context.settings.HorzRes = 640;
    context.settings.VertRes = 352;
    open();
    EXPECT_TRUE(ratioOption(0)->isChecked());
    EXPECT_FALSE(find<QComboBox>("AR1")->isEnabled());
    EXPECT_FALSE(custom()->isEnabled());
    expectFigures("640", "352", "225280", "880", "1.818", "N/A");
}

TEST_F(ResolutionWindowTest, OpensInCustomModeWithTheFocusOnTheRatio)
{
    // The stored ratio equals the field's design text, so opening does not change the text.
    context.settings.AspectMode = 2;
    open();
    EXPECT_TRUE(ratioOption(2)->isChecked());
    EXPECT_EQ(custom()->text(), QStringLiteral("1.778"));
    EXPECT_TRUE(custom()->isEnabled());
    EXPECT_TRUE(custom()->hasFocus());
    EXPECT_FALSE(find<QComboBox>("AR1")->isEnabled());
    expectFigures("592", "336", "198912", "777", "1.762", "-0.9%");
}

} // namespace
