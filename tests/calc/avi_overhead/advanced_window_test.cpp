#include "calc/avi_overhead/advanced_window.h"

#include "calc/avi_overhead/advanced_opener.h"
#include "calc/video/video_window.h"
#include "core/settings.h"
#include "toolkit/app_context.h"

#include "ui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ui_test;

// Another opener (the audio bitrate window's place): counts its recomputes, keeps its indicator.
class OpenerStandIn : public AdvancedOpener {
public:
    OpenerStandIn() { setObjectName(QStringLiteral("AudioCalc")); }
    void recompute() override { ++recomputes; }
    void setInterleavingIndicator(const QString& text) override { indicator = text; }
    int recomputes = 0;
    QString indicator = QStringLiteral("ON");
};

class AdvancedTest : public WindowFixture<AdvancedWindow> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        context.settings.ExtraMaterial = 0;
    }

    // Opens the video bitrate window and, through its button, the overhead window.
    void openFromVideo()
    {
        video = openWindow<VideoWindow>(context, "BitrateCalc");
        QTest::mouseClick(control<QPushButton>(video, "Advance"), Qt::LeftButton);
        attach();
    }
    void attach()
    {
        window = qobject_cast<AdvancedWindow*>(context.windows.find(QStringLiteral("Advanced")));
        ASSERT_TRUE(window);
        ASSERT_TRUE(activate(window));
    }

    QRadioButton* periodOption(int i) const { return option("InterlOpt", i); }
    QString videoText(const char* name) const { return shownText(video, name); }
    void typeInto(const char* name, const char* typed) { typeOver(field(name), QString::fromLatin1(typed)); }
    void ok() { QTest::mouseClick(button("Command1"), Qt::LeftButton); }

    QWidget* video = nullptr;
};

TEST_F(AdvancedTest, OpensOnDefaultsAndOkKeepsTheDefaultOverheads)
{
    openFromVideo();
    EXPECT_EQ(window->openerKind(), "BitrateCalc");
    EXPECT_EQ(window->windowTitle(), "Advanced");
    EXPECT_TRUE(box("VOver")->isChecked());
    EXPECT_TRUE(box("AOver")->isChecked());
    EXPECT_TRUE(periodOption(2)->isChecked());
    EXPECT_EQ(field("Itime")->text(), "400");
    EXPECT_EQ(field("Iframe1")->text(), "1");
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(periodOption(i)->isEnabled()) << i;
    EXPECT_TRUE(field("Iframe1")->isEnabled());
    EXPECT_FALSE(field("Itime")->isEnabled());
    EXPECT_FALSE(field("Iframe2")->isEnabled());
    EXPECT_FALSE(field("Iframe3")->isEnabled());

    ok();
    EXPECT_DOUBLE_EQ(context.settings.VideoOverhead, 0.5859375);
    EXPECT_DOUBLE_EQ(context.settings.InterleaveOverhead, 0.5859375);
    EXPECT_EQ(videoText("Interl"), "ON");
    EXPECT_EQ(videoText("Result"), "841");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(AdvancedTest, ControlsCarryTheirCaptionsToolTipsAndTabOrder)
{
    openFromVideo();
    const char* tip = "Choose the same setting you are using when creating your AVIs";
    expectCaptions(window, {
                               {"Frame2", "AVI Interleaving Settings", nullptr},
                               {"VOver", "Calc. video frame overhead", "Enable this if you are encoding to AVI format"},
                               {"AOver", "Calc. A/V interleaving overhead",
                                "Enable this if you are encoding to AVI format with audio"},
                               {"InterlOpt(1)", "Time (ms)", tip},
                               {"InterlOpt(2)", "PAL 25 fps", tip},
                               {"InterlOpt(3)", "NTSC 23.976 fps", tip},
                               {"InterlOpt(4)", "NTSC 29.97 fps", tip},
                               {"Itime", nullptr, tip},
                               {"Iframe1", nullptr, tip},
                               {"Iframe2", nullptr, tip},
                               {"Iframe3", nullptr, tip},
                               {"Command1", "OK", nullptr},
                           });
    const QStringList expected{"VOver",        "AOver",   "InterlOpt(1)", "Itime",   "InterlOpt(2)", "Iframe1",
                               "InterlOpt(3)", "Iframe2", "InterlOpt(4)", "Iframe3", "Command1"};
    QStringList order;
    for (QWidget* w = control(window, "VOver"); order.size() < expected.size(); w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w->objectName();
    }
    EXPECT_EQ(order, expected);
}

TEST_F(AdvancedTest, EachSystemsFramePeriodIsStoredInItsOwnSettingOnOk)
{
    const struct {
        int option;
        const char* field;
        double Settings::*stored;
    } rows[] = {{2, "Iframe1", &Settings::InterlFrames1},
                {3, "Iframe2", &Settings::InterlFrames2},
                {4, "Iframe3", &Settings::InterlFrames3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        resetContext(context);
        openFromVideo();
        periodOption(row.option)->click(); // only the chosen system's field takes input
        typeInto(row.field, "7");
        ok();
        EXPECT_EQ(context.settings.*row.stored, 7);
        for (const auto& other : rows) {
            if (other.stored != row.stored) {
                EXPECT_EQ(context.settings.*other.stored, 1) << other.field;
            }
        }
        closeWindows(context);
    }
}

TEST_F(AdvancedTest, TimeBelowFortyMillisecondsIsRaisedOnOk)
{
    openFromVideo();
    QTest::mouseClick(periodOption(1), Qt::LeftButton);
    EXPECT_TRUE(field("Itime")->isEnabled());
    EXPECT_FALSE(field("Iframe1")->isEnabled());
    EXPECT_EQ(context.settings.InterlMode, 1);
    EXPECT_DOUBLE_EQ(context.settings.InterleaveOverhead, 0.05859375); // 400 ms, stored at the click
    typeInto("Itime", "10");
    ok();
    EXPECT_EQ(field("Itime")->text(), "40");
    EXPECT_EQ(context.settings.InterlTime, 40);
    EXPECT_DOUBLE_EQ(context.settings.InterleaveOverhead, 0.5859375);
}

TEST_F(AdvancedTest, FramePeriodIsMadeWholeOnOk)
{
    openFromVideo();
    typeInto("Iframe1", "2.7");
    ok();
    EXPECT_EQ(field("Iframe1")->text(), "2");
    EXPECT_EQ(context.settings.InterlFrames1, 2);
    EXPECT_DOUBLE_EQ(context.settings.InterleaveOverhead, 0.29296875);
    EXPECT_EQ(videoText("Stat(2)"), "5.1MB");
}

TEST_F(AdvancedTest, OpeningFollowsTheSharedVideoSystem)
{
    context.settings.TvSystem = 2; // switched elsewhere while the option was PAL
    openFromVideo();
    EXPECT_TRUE(periodOption(4)->isChecked());
    EXPECT_TRUE(field("Iframe3")->isEnabled());
    ok();
    EXPECT_EQ(context.settings.InterlMode, 4);
    EXPECT_DOUBLE_EQ(context.settings.VideoOverhead, 0.702421875);
    EXPECT_NEAR(context.settings.InterleaveOverhead, 0.702421875, 1e-12);
}

TEST_F(AdvancedTest, ChoosingAFrameOptionSetsTheSharedVideoSystem)
{
    openFromVideo();
    QTest::mouseClick(periodOption(3), Qt::LeftButton);
    EXPECT_EQ(context.settings.TvSystem, 1);
    EXPECT_EQ(context.settings.InterlMode, 3);
    EXPECT_TRUE(field("Iframe2")->isEnabled());
    EXPECT_FALSE(field("Iframe1")->isEnabled());
    // The frame rate of the click was read before the option switched the system.
    EXPECT_DOUBLE_EQ(context.settings.VideoOverhead, 0.5859375);
    EXPECT_DOUBLE_EQ(context.settings.InterleaveOverhead, 0.5619375);
}

TEST_F(AdvancedTest, BothBoxesClearedSwitchTheOverheadsOff)
{
    openFromVideo();
    QTest::mouseClick(box("VOver"), Qt::LeftButton);
    QTest::mouseClick(box("AOver"), Qt::LeftButton);
    EXPECT_EQ(context.settings.VOverOn, 0);
    EXPECT_EQ(context.settings.AOverOn, 0);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(periodOption(i)->isEnabled()) << i;
        EXPECT_FALSE(field(i == 1 ? "Itime" : i == 2 ? "Iframe1" : i == 3 ? "Iframe2" : "Iframe3")->isEnabled()) << i;
    }
    ok();
    EXPECT_EQ(context.settings.VideoOverhead, 0);
    EXPECT_EQ(context.settings.InterleaveOverhead, 0);
    EXPECT_EQ(videoText("Interl"), "OFF");
    EXPECT_EQ(videoText("Stat(2)"), "");
    EXPECT_EQ(videoText("Result"), "851");
}

TEST_F(AdvancedTest, ClosingWithoutOkKeepsTheClicksAndRecomputesNothing)
{
    openFromVideo();
    QTest::mouseClick(box("VOver"), Qt::LeftButton);
    EXPECT_EQ(context.settings.VideoOverhead, 0);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(context.settings.VOverOn, 0);
    EXPECT_EQ(context.settings.VideoOverhead, 0);
    EXPECT_EQ(videoText("Result"), "841");
    EXPECT_EQ(videoText("Interl"), "ON");
}

TEST_F(AdvancedTest, OpeningChangesNoOverhead)
{
    context.settings.InterleaveOverhead = 0.123;
    context.settings.InterlFrames1 = 3;
    context.settings.AOverOn = 0;
    openFromVideo();
    EXPECT_EQ(context.settings.InterleaveOverhead, 0.123);
    EXPECT_EQ(field("Iframe1")->text(), "3");
    EXPECT_FALSE(box("AOver")->isChecked());
    EXPECT_FALSE(periodOption(2)->isEnabled());
    EXPECT_FALSE(field("Iframe1")->isEnabled());
}

TEST_F(AdvancedTest, ClicksReadCleanedUpPeriods)
{
    openFromVideo();
    QTest::mouseClick(periodOption(1), Qt::LeftButton);
    typeInto("Itime", "0");
    QTest::mouseClick(box("VOver"), Qt::LeftButton);
    EXPECT_EQ(field("Itime")->text(), "40");
    EXPECT_TRUE(std::isfinite(context.settings.InterleaveOverhead));
    EXPECT_DOUBLE_EQ(context.settings.InterleaveOverhead, 0.5859375);
    typeInto("Itime", ""); // typed over with a Backspace
    QTest::mouseClick(periodOption(2), Qt::LeftButton);
    EXPECT_EQ(field("Itime")->text(), "40");
}

TEST_F(AdvancedTest, OkRecomputesOnlyTheOpenerThatOpenedIt)
{
    video = openWindow<VideoWindow>(context, "BitrateCalc");
    auto* audio = static_cast<OpenerStandIn*>(
        context.windows.show(QStringLiteral("AudioCalc"), [] { return new OpenerStandIn; }));
    AdvancedWindow::openFor(context, *audio);
    attach();
    QTest::mouseClick(box("VOver"), Qt::LeftButton);
    QTest::mouseClick(box("AOver"), Qt::LeftButton);
    ok();
    EXPECT_EQ(audio->recomputes, 1);
    EXPECT_EQ(audio->indicator, "OFF");
    EXPECT_EQ(videoText("Interl"), "ON");
    EXPECT_EQ(videoText("Result"), "841");
}

TEST_F(AdvancedTest, OkAfterTheOpenerClosedStoresAndRefreshesNothing)
{
    openFromVideo();
    video->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    typeInto("Iframe1", "2");
    ok();
    EXPECT_EQ(context.settings.InterlFrames1, 2);
    EXPECT_DOUBLE_EQ(context.settings.InterleaveOverhead, 0.29296875);
    EXPECT_EQ(context.windows.find(QStringLiteral("BitrateCalc")), nullptr);
}

} // namespace
