#include "calc/disk/disk_window.h"
#include "toolkit/app_context.h"

#include "ui_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ui_test;

class DiskWindowTest : public WindowFixture<DiskWindow> {
protected:
    // Opens the window as the main window does, and makes it active so that focus events arrive.
    DiskWindow* open() { return window = openActive<DiskWindow>("HDCalc"); }

    QComboBox* mp2() const { return list("MP2"); }
    QString result() const { return text("Result"); }

    // A click on an option as the user makes it.
    void click(const char* name) { QTest::mouseClick(option(name), Qt::LeftButton); }

    // Puts a text into a field (as a paste would) with the focus there, then releases a key in it
    // (End, which changes nothing itself); the same in the edit part of the audio bitrate list.
    void typeInto(const char* name, const QString& value) { pasteInto(field(name), value); }
    void typeIntoList(const QString& value) { pasteInto(mp2(), value); }

    // Empties a field by keys: everything selected, then Backspace (its release runs the field's
    // key-release handling).
    void emptyByKeys(QLineEdit* f) { typeOver(f, QString(), Qt::OtherFocusReason); }
};

TEST_F(DiskWindowTest, OpensOnTheDefaultsWithTheirSpace)
{
    open();
    EXPECT_EQ(window->objectName(), "HDCalc");
    EXPECT_EQ(window->windowTitle(), "Morvane's VLR 2 : HD Space Calc");
    EXPECT_EQ(text("MLength"), "100");
    EXPECT_EQ(text("Video1"), "910");
    EXPECT_EQ(text("Video2"), "550");
    EXPECT_EQ(mp2()->currentText(), "224");
    EXPECT_TRUE(option("DivX(1)")->isChecked());
    EXPECT_TRUE(option("Video(0)")->isChecked());
    EXPECT_TRUE(option("Audio(0)")->isChecked());
    // 100 minutes at 910 kbps with DivX 4/5 and WAV 44.1 kHz: 650.88 + 1009.37 MB.
    EXPECT_EQ(result(), "1660");
    EXPECT_TRUE(field("Video1")->isEnabled());
    EXPECT_FALSE(field("Video2")->isEnabled());
    EXPECT_FALSE(mp2()->isEnabled());
    EXPECT_TRUE(mp2()->isEditable());

    QStringList items;
    for (int i = 0; i < mp2()->count(); ++i)
        items << mp2()->itemText(i);
    EXPECT_EQ(items.join(' '), "0 32 64 96 112 128 160 192 224 256 320 384 448 512 576 640");
}

TEST_F(DiskWindowTest, ControlsCarryTheirCaptionsAndToolTips)
{
    open();
    expectCaptions(window, {
                               {"Label13", "DivX version :", nullptr},
                               {"DivX(1)", "4/5", "DivX 4.xx / 5.xx codec (results are accurate for 2-pass mode)"},
                               {"DivX(0)", "3", "DivX 3.xx codec (results are accurate for low-motion codec)"},
                               {"VideoF", "Video", nullptr},
                               {"Video1M", "-", nullptr},
                               {"Video1P", "+", nullptr},
                               {"Video2M", "-", nullptr},
                               {"Video2P", "+", nullptr},
                               {"Video2", nullptr, "Video-only file size in Megabytes"},
                               {"Video1", nullptr, "Video bitrate in kbps"},
                               {"Video(1)", "Size (MB)", "Video-only file size in Megabytes"},
                               {"Video(0)", "Bitrate (kbps)", "Video bitrate in kbps"},
                               {"MLengthF", "Movie Length", nullptr},
                               {"MLengthM", "-", nullptr},
                               {"MLengthP", "+", nullptr},
                               {"MLength", nullptr, "Movie length in minutes"},
                               {"Label1", "minutes", nullptr},
                               {"AudioF", "Audio", nullptr},
                               {"MP2", nullptr, "AC3/Mp3 audio bitrate in kbps"},
                               {"Audio(2)", "Other (kbps):", "Compressed constant bitrate sound (AC3, mp3...)"},
                               {"Audio(1)", "WAV 48kHz", "48 kHz uncompressed wave file"},
                               {"Audio(0)", "WAV 44.1kHz", "44.1 kHz uncompressed wave file"},
                               {"Result", nullptr, "Megabytes of HD space needed for the Audio & Video files"},
                               {"Label2", "Hard Disk Space Required (MB) :", nullptr},
                           });
}

TEST_F(DiskWindowTest, OptionClicksChangeTheResultAndAreStored)
{
    open();
    click("DivX(0)");
    EXPECT_EQ(result(), "1676");
    EXPECT_EQ(context.settings.DivXVersion, 0);

    click("DivX(1)");
    click("Audio(2)");
    EXPECT_TRUE(mp2()->isEnabled());
    EXPECT_EQ(result(), "815"); // 224 kbps: 164.06 MB of audio
    EXPECT_EQ(context.settings.HdAudioMode, 2);

    click("Audio(1)");
    EXPECT_FALSE(mp2()->isEnabled());
    EXPECT_EQ(result(), "1750"); // WAV 48 kHz: 1098.63 MB of audio
    EXPECT_EQ(context.settings.HdAudioMode, 1);

    click("Audio(0)");
    EXPECT_EQ(result(), "1660");
    EXPECT_EQ(context.settings.HdAudioMode, 0);
}

TEST_F(DiskWindowTest, SizeOptionDisablesTheBitrateFieldsAndIgnoresTheCodec)
{
    open();
    click("Video(1)");
    EXPECT_EQ(context.settings.HdVideoMode, 1.0);
    for (const char* name : {"Video1", "Video1M", "Video1P"})
        EXPECT_FALSE(find<QWidget>(name)->isEnabled()) << name;
    for (const char* name : {"Video2", "Video2M", "Video2P"})
        EXPECT_TRUE(find<QWidget>(name)->isEnabled()) << name;
    EXPECT_EQ(result(), "1559"); // 550 MB + 1009.37 MB

    click("DivX(0)");
    EXPECT_EQ(result(), "1559");
    EXPECT_EQ(context.settings.DivXVersion, 0);

    click("Video(0)");
    EXPECT_EQ(context.settings.HdVideoMode, 0.0);
    EXPECT_TRUE(field("Video1")->isEnabled());
    EXPECT_FALSE(field("Video2")->isEnabled());
    EXPECT_EQ(result(), "1676"); // back to the bitrate, now with DivX 3
}

TEST_F(DiskWindowTest, ZeroEverythingShowsNoResult)
{
    context.settings.HdVideoMode = 1;
    context.settings.VideoSize = 0;
    context.settings.HdAudioMode = 2;
    context.settings.HdAudioBitrate = 0;
    open();
    EXPECT_EQ(text("Video2"), "0");
    EXPECT_EQ(mp2()->currentText(), "0");
    EXPECT_EQ(result(), "");
}

TEST_F(DiskWindowTest, EmptiedLengthIsRefilledWithOneBeforeTheBitrateIsComputed)
{
    open();
    QLineEdit* length = field("MLength");
    emptyByKeys(length);
    EXPECT_EQ(text("MLength"), "");
    EXPECT_EQ(result(), "");
    EXPECT_EQ(context.settings.MovieLength, 100); // an empty text is not stored

    QTest::mouseClick(field("Video1"), Qt::LeftButton);
    EXPECT_TRUE(field("Video1")->hasFocus());
    EXPECT_EQ(text("MLength"), "1");
    EXPECT_EQ(context.settings.MovieLength, 1);
    EXPECT_EQ(result(), "17"); // one minute: 6.51 MB of video and 10.09 MB of audio
}

TEST_F(DiskWindowTest, KeyReleaseCleansTheFieldAndStoresIt)
{
    open();
    click("Video(1)");
    typeInto("Video2", QStringLiteral("-500"));
    EXPECT_EQ(text("Video2"), "500");
    EXPECT_EQ(context.settings.VideoSize, 500);
    EXPECT_EQ(result(), "1509");

    typeInto("MLength", QStringLiteral("12xy"));
    EXPECT_EQ(text("MLength"), "12");
    EXPECT_EQ(context.settings.MovieLength, 12);
    EXPECT_EQ(result(), "621"); // 500 MB + 121.12 MB of audio

    click("Video(0)");
    typeInto("Video1", QStringLiteral("1200kbps"));
    EXPECT_EQ(text("Video1"), "1200");
    EXPECT_EQ(context.settings.HdVideoBitrate, 1200);
    EXPECT_EQ(result(), "224"); // 12 minutes at 1200 kbps: 102.98 MB + 121.12 MB

    click("Audio(2)");
    typeIntoList(QStringLiteral("-96"));
    EXPECT_EQ(mp2()->currentText(), "96");
    EXPECT_EQ(context.settings.HdAudioBitrate, 96);
    EXPECT_EQ(result(), "111"); // 102.98 MB + 8.44 MB
}

TEST_F(DiskWindowTest, ChoosingAnAudioBitrateFromTheListRecomputes)
{
    open();
    click("Audio(2)");
    QComboBox* list = mp2();
    const int index = list->findText(QStringLiteral("128"));
    ASSERT_GE(index, 0);
    // A choice in the list, as the popup reports it.
    list->setCurrentIndex(index);
    emit list->activated(index);
    EXPECT_EQ(list->currentText(), "128");
    EXPECT_EQ(context.settings.HdAudioBitrate, 128);
    EXPECT_EQ(result(), "745"); // 650.88 MB + 93.75 MB
}

TEST_F(DiskWindowTest, ZeroLengthWithTheSizeOptionShowsTheSizeOnceTheFocusLeaves)
{
    open();
    click("Video(1)");
    typeInto("MLength", QStringLiteral("0"));
    EXPECT_EQ(text("MLength"), "0");
    EXPECT_EQ(context.settings.MovieLength, 0);
    EXPECT_EQ(result(), "");

    option("Audio(1)")->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(text("MLength"), "0");
    EXPECT_EQ(result(), "550");
}

TEST_F(DiskWindowTest, EmptyFieldBecomesOneWhenTheFocusLeavesButKeepsItsStoredValue)
{
    open();
    QWidget* elsewhere = option("DivX(1)");

    emptyByKeys(field("Video1"));
    elsewhere->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(text("Video1"), "1");
    EXPECT_EQ(context.settings.HdVideoBitrate, 910);
    EXPECT_EQ(result(), "1010"); // 0.72 MB of video at 1 kbps beside 1009.37 MB of audio
    typeInto("Video1", QStringLiteral("910"));

    // The movie length alone takes the 1 into Settings.
    emptyByKeys(field("MLength"));
    elsewhere->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(text("MLength"), "1");
    EXPECT_EQ(context.settings.MovieLength, 1);
    EXPECT_EQ(result(), "17");
    typeInto("MLength", QStringLiteral("100"));

    click("Audio(2)");
    EXPECT_EQ(result(), "815");
    typeIntoList(QString());
    EXPECT_EQ(mp2()->currentText(), "");
    elsewhere->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(mp2()->currentText(), "1");
    EXPECT_EQ(context.settings.HdAudioBitrate, 224);
    EXPECT_EQ(result(), "652"); // 650.88 MB + 0.73 MB at 1 kbps
}

TEST_F(DiskWindowTest, MouseOnAFieldFillsTheOthersAndReleaseRepairs)
{
    open();
    // A paste with the mouse runs no key release: the press cleans, the release repairs.
    field("MLength")->setText(QStringLiteral("-90"));
    field("Video1")->setText(QString());
    QTest::mousePress(field("MLength"), Qt::LeftButton);
    EXPECT_EQ(text("Video1"), "1");
    EXPECT_EQ(text("MLength"), "90");
    EXPECT_EQ(context.settings.MovieLength, 90);
    EXPECT_EQ(result(), "909"); // 1 kbps for 90 minutes: 0.64 MB beside 908.43 MB of audio
    QTest::mouseRelease(field("MLength"), Qt::LeftButton);

    field("Video1")->setText(QStringLiteral("12x"));
    QTest::mouseRelease(field("Video1"), Qt::LeftButton);
    EXPECT_EQ(text("Video1"), "12");
}

TEST_F(DiskWindowTest, FieldGettingTheFocusIsSelected)
{
    open();
    QLineEdit* length = field("MLength");
    length->setText(QStringLiteral("12345678"));
    field("Video1")->setFocus(Qt::OtherFocusReason);
    length->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(length->selectedText(), "12345678");
}

struct SpinRow {
    const char* name;
    const char* button;
    const char* before;
    const char* after;
};

TEST_F(DiskWindowTest, SpinClickStepsByOneWithinItsBound)
{
    open();
    const std::vector<SpinRow> rows = {
        {"length up", "MLengthP", "100", "101"},
        {"length down", "MLengthM", "100", "99"},
        {"length 1.5 is not lowered", "MLengthM", "1.5", "1.5"},
        {"length 1 stays", "MLengthM", "1", "1"},
        {"length below the bound is pulled up", "MLengthM", "0.5", "1"},
        {"length 1.5 up", "MLengthP", "1.5", "2.5"},
        {"bitrate down", "Video1M", "910", "909"},
        {"bitrate stops at 1", "Video1M", "1", "1"},
        {"bitrate up", "Video1P", "910", "911"},
    };
    for (const SpinRow& row : rows) {
        SCOPED_TRACE(row.name);
        QLineEdit* f = field(std::string(row.button).starts_with("MLength") ? "MLength" : "Video1");
        f->setText(QString::fromLatin1(row.before));
        QTest::mouseClick(button(row.button), Qt::LeftButton);
        EXPECT_EQ(f->text().toStdString(), row.after);
        EXPECT_TRUE(f->hasFocus());
    }

    click("Video(1)");
    const std::vector<SpinRow> sizes = {
        {"size down", "Video2M", "550", "549"},
        {"size stops at 0", "Video2M", "0", "0"},
        {"size 0.5 is not lowered", "Video2M", "0.5", "0.5"},
        {"size up", "Video2P", "550", "551"},
    };
    for (const SpinRow& row : sizes) {
        SCOPED_TRACE(row.name);
        field("Video2")->setText(QString::fromLatin1(row.before));
        QTest::mouseClick(button(row.button), Qt::LeftButton);
        EXPECT_EQ(text("Video2"), row.after);
    }
}

TEST_F(DiskWindowTest, SpinStepRecomputesAndStores)
{
    open();
    QTest::mouseClick(button("Video1P"), Qt::LeftButton);
    EXPECT_EQ(context.settings.HdVideoBitrate, 911);
    EXPECT_EQ(result(), "1661"); // 651.60 MB + 1009.37 MB

    QTest::mouseClick(button("MLengthM"), Qt::LeftButton);
    EXPECT_EQ(context.settings.MovieLength, 99);
    EXPECT_EQ(result(), "1644");
}

TEST_F(DiskWindowTest, HeldMinusGoesDownToItsBoundAndTheResultFollowsOnRelease)
{
    stopSpinClock(context);
    open();
    click("Video(1)");
    struct Row {
        const char* field;
        const char* button;
        const char* bound;
        const char* result;       // once released
        const char* duringRepeat; // the result while the button is still held
    };
    const std::vector<Row> rows = {
        {"Video2", "Video2M", "0", "1009", "1013"}, // only the audio of 100 minutes remains
        {"MLength", "MLengthM", "1", "10", "40"},   // 0 MB of video, one minute of audio
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        field(row.field)->setText(QStringLiteral("5"));
        QTest::mousePress(button(row.button), Qt::LeftButton);
        // The first step recomputes at once; the repeated ones only change the text.
        EXPECT_EQ(result(), row.duringRepeat);
        runSpinTicks(window, 1 + 10); // the first delay, then ten steps: the bound and held there
        EXPECT_EQ(text(row.field), row.bound);
        EXPECT_EQ(result(), row.duringRepeat);
        QTest::mouseRelease(button(row.button), Qt::LeftButton);
        runSpinTicks(window, 1); // the step at the end of the current wait, then the recompute
        EXPECT_EQ(result(), row.result);
    }
    EXPECT_EQ(context.settings.VideoSize, 0);
    EXPECT_EQ(context.settings.MovieLength, 1);

    click("Video(0)");
    field("Video1")->setText(QStringLiteral("5"));
    QTest::mousePress(button("Video1M"), Qt::LeftButton);
    runSpinTicks(window, 1 + 10);
    EXPECT_EQ(text("Video1"), "1");
    QTest::mouseRelease(button("Video1M"), Qt::LeftButton);
    runSpinTicks(window, 1);
    EXPECT_EQ(context.settings.HdVideoBitrate, 1.0);
}

TEST_F(DiskWindowTest, ClicksOnTheDisabledVideoFieldChangeNothing)
{
    open();
    // A click where the user sees the greyed field, delivered through the window as a real one is.
    const auto clickOn = [this](const char* name) {
        QLineEdit* f = field(name);
        ASSERT_FALSE(f->isEnabled()) << name;
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, f->mapTo(window, f->rect().center()));
    };
    emptyByKeys(field("MLength"));
    clickOn("Video2");
    EXPECT_EQ(text("MLength"), ""); // the click does not refill the length
    typeInto("MLength", QStringLiteral("100"));
    clickOn("Video2");
    EXPECT_EQ(result(), "1660"); // still by the bitrate, not 550 MB

    click("Video(1)");
    clickOn("Video1");
    EXPECT_EQ(result(), "1559"); // still by the size, not by 910 kbps
    EXPECT_EQ(context.settings.HdVideoBitrate, 910);
}

TEST_F(DiskWindowTest, ZeroLengthInTheSettingsFileOpensWithOneMinute)
{
    context.settings.MovieLength = 0;
    open();
    EXPECT_EQ(text("MLength"), "1");
    EXPECT_EQ(context.settings.MovieLength, 1);
    EXPECT_EQ(result(), "17");
}

TEST_F(DiskWindowTest, OpensOnTheStoredOptionsAndValuesWithADecimalComma)
{
    context.format = NumberFormat{",", "."};
    context.settings.MovieLength = 95.5;
    context.settings.HdVideoMode = 1;
    context.settings.VideoSize = 700.25;
    context.settings.DivXVersion = 0;
    context.settings.HdAudioMode = 2;
    context.settings.HdAudioBitrate = 192;
    open();
    EXPECT_EQ(text("MLength"), "95,5");
    EXPECT_EQ(text("Video2"), "700,25");
    EXPECT_EQ(mp2()->currentText(), "192");
    EXPECT_TRUE(option("Video(1)")->isChecked());
    EXPECT_TRUE(option("DivX(0)")->isChecked());
    EXPECT_TRUE(option("Audio(2)")->isChecked());
    EXPECT_TRUE(mp2()->isEnabled());
    EXPECT_FALSE(field("Video1")->isEnabled());
    EXPECT_EQ(result(), "835"); // 700.25 MB + 134.30 MB of 192 kbps audio

    typeInto("Video2", QStringLiteral("-1,5"));
    EXPECT_EQ(text("Video2"), "1,5");
    EXPECT_EQ(context.settings.VideoSize, 1.5);
    EXPECT_EQ(result(), "136");
}

TEST_F(DiskWindowTest, HandEditedOptionValuesOpenOnTheNearestOption)
{
    context.settings.DivXVersion = 7;
    context.settings.HdAudioMode = -4;
    context.settings.HdVideoMode = 0.6;
    open();
    EXPECT_TRUE(option("DivX(1)")->isChecked());
    EXPECT_TRUE(option("Audio(0)")->isChecked());
    EXPECT_TRUE(option("Video(1)")->isChecked());
    EXPECT_EQ(context.settings.DivXVersion, 1);
    EXPECT_EQ(context.settings.HdAudioMode, 0);
    EXPECT_EQ(context.settings.HdVideoMode, 1.0);
    EXPECT_FALSE(field("Video1")->isEnabled());
    EXPECT_EQ(result(), "1559");
}

} // namespace
