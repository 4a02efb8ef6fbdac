// The shared running time across calculators: seconds typed in the video bitrate window survive
// being shown, clicked and stepped in the disk space window and the quick converter, while a length
// typed there is still taken as typed; a frame count typed in the splitting calculator is the quick
// converter's count too.
#include "calc/audio/audio_window.h"
#include "calc/budget/budget_window.h"
#include "calc/disk/disk_window.h"
#include "calc/quick/quick_window.h"
#include "calc/split/split_window.h"
#include "calc/video/video_window.h"
#include "toolkit/app_context.h"

#include "ui_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace {

using namespace ui_test;

struct FormatRow {
    const char* name;
    NumberFormat format;
    QString length;  // 1:40:13 as a minutes field shows it
    QString seconds; // 13 seconds as a seconds field shows them
    QString typedLength;
    QString noSeconds;
};

class SharedLengthTest : public WindowTest {
protected:
    // Back in the video window (the button of the main window brings it to the front), a recompute
    // still reads 13 seconds.
    void videoStillShowsThirteenSeconds(QWidget* video, const FormatRow& row)
    {
        EXPECT_EQ(openActive<VideoWindow>("BitrateCalc"), video);
        pasteInto(control(video, "Audio"), QStringLiteral("96"), Qt::MouseFocusReason);
        EXPECT_EQ(shownText(video, "Time3"), row.seconds);
        EXPECT_EQ(shownText(video, "MLength"), row.length);
        EXPECT_DOUBLE_EQ(context.settings.MovieLength, 100 + 13.0 / 60);
    }
};

TEST_F(SharedLengthTest, SecondsTypedInTheVideoWindowSurviveTheDiskWindowAndTheQuickConverter)
{
    const double exact = 100 + 13.0 / 60;
    const std::vector<FormatRow> rows = {
        {"decimal point", {".", ","}, "100.217", "13.00", "100.5", "00.00"},
        {"decimal comma", {",", "."}, "100,217", "13,00", "100,5", "00,00"},
    };
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(row.name);
        resetContext(context);
        context.format = row.format;

        QWidget* video = openActive<VideoWindow>("BitrateCalc");
        typeOver(control(video, "Time3"), QStringLiteral("13"));
        control(video, "Audio")->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(shownText(video, "Time3"), row.seconds);
        ASSERT_EQ(context.settings.MovieLength, exact);

        // The disk space window: a click into the length, a key that changes nothing, both spin
        // buttons, and the focus leaving for the bitrate, which is edited.
        QWidget* disk = openActive<DiskWindow>("HDCalc");
        auto* diskLength = control<QLineEdit>(disk, "MLength");
        EXPECT_EQ(diskLength->text(), row.length);
        QTest::mouseClick(diskLength, Qt::LeftButton);
        EXPECT_EQ(context.settings.MovieLength, exact);
        QTest::keyClick(diskLength, Qt::Key_End);
        EXPECT_EQ(context.settings.MovieLength, exact);
        QTest::mouseClick(control<QPushButton>(disk, "MLengthP"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(disk, "MLengthM"), Qt::LeftButton);
        EXPECT_EQ(diskLength->text(), row.length);
        EXPECT_DOUBLE_EQ(context.settings.MovieLength, exact);
        typeOver(control(disk, "Video1"), QStringLiteral("1000"));
        EXPECT_DOUBLE_EQ(context.settings.MovieLength, exact);

        videoStillShowsThirteenSeconds(video, row);

        // The quick converter: it opens on 1:40:13, then a click into Min and a key there; then a size
        // is typed in another field.
        QWidget* quick = openActive<QuickWindow>("QuickC");
        auto* min = control<QLineEdit>(quick, "Min");
        EXPECT_EQ(min->text(), row.length);
        EXPECT_EQ(shownText(quick, "Time3"), row.seconds);
        EXPECT_EQ(shownText(quick, "Frames"), "150325");
        EXPECT_DOUBLE_EQ(context.settings.MovieLength, exact);
        QTest::mouseClick(min, Qt::LeftButton);
        QTest::keyClick(min, Qt::Key_End);
        EXPECT_EQ(shownText(quick, "Time3"), row.seconds);
        EXPECT_EQ(shownText(quick, "Frames"), "150325");
        EXPECT_DOUBLE_EQ(context.settings.MovieLength, exact);
        tabInAndType(control(quick, "MB"), QStringLiteral("700"));
        EXPECT_EQ(min->text(), row.length);
        EXPECT_DOUBLE_EQ(context.settings.MovieLength, exact);

        videoStillShowsThirteenSeconds(video, row);

        // A length typed in the other windows is taken as it reads.
        EXPECT_TRUE(activate(disk));
        typeOver(diskLength, row.typedLength);
        EXPECT_EQ(context.settings.MovieLength, 100.5);
        EXPECT_TRUE(activate(quick));
        tabInAndType(min, QStringLiteral("90"));
        EXPECT_EQ(context.settings.MovieLength, 90);
        EXPECT_EQ(shownText(quick, "Time3"), row.noSeconds);

        closeWindows(context);
    }
}

TEST_F(SharedLengthTest, FramesTypedInTheSplittingWindowAreTheQuickConvertersFrames)
{
    struct Row {
        const char* name;
        short tvSystem;
        const char* frames;
        const char* seconds;
    };
    // Both products are a hair below the whole count (29 PAL frames give 28.999999999999996).
    const std::vector<Row> rows = {{"29 PAL frames", 0, "29", "01.16"}, {"14434 NTSC TV frames", 2, "14434", "01.61"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetContext(context);
        context.settings.TvSystem = row.tvSystem;
        QWidget* split = openActive<SplitWindow>("AVISplit");
        tabInAndType(control(split, "Frames"), QString::fromLatin1(row.frames));
        ASSERT_EQ(shownText(split, "Frames"), row.frames);
        const double length = context.settings.MovieLength;

        QWidget* quick = openActive<QuickWindow>("QuickC");
        EXPECT_EQ(shownText(quick, "Frames"), row.frames);
        EXPECT_EQ(shownText(quick, "Time3"), row.seconds);
        EXPECT_EQ(context.settings.MovieLength, length);
        closeWindows(context);
    }
}

// The quick converter is not among them: it shows a stored length of 0 as its opening texts.
TEST_F(SharedLengthTest, EveryCalculatorOpensAStoredLengthThatIsNoPositiveNumberAsOneMinute)
{
    const struct {
        const char* form;
        const char* lengthField; // nullptr: the window shows the length only as a running time
        std::function<QWidget*()> open;
    } calculators[] = {
        {"BitrateCalc", "MLength", [this] { return openActive<VideoWindow>("BitrateCalc"); }},
        {"AudioCalc", "MLength", [this] { return openActive<AudioWindow>("AudioCalc"); }},
        {"HDCalc", "MLength", [this] { return openActive<DiskWindow>("HDCalc"); }},
        {"AVISplit", nullptr, [this] { return openActive<SplitWindow>("AVISplit"); }},
        {"SizeBudget", nullptr, [this] { return openActive<BudgetWindow>("SizeBudget"); }},
    };
    const struct {
        const char* name;
        double stored;
    } lengths[] = {{"zero", 0}, {"negative", -5}, {"no number", std::numeric_limits<double>::quiet_NaN()}};
    for (const auto& calculator : calculators) {
        for (const auto& length : lengths) {
            SCOPED_TRACE(std::string(calculator.form) + ", " + length.name);
            resetContext(context);
            context.settings.MovieLength = length.stored;
            QWidget* window = calculator.open();
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(context.settings.MovieLength, 1);
            if (calculator.lengthField) {
                EXPECT_EQ(shownText(window, calculator.lengthField), "1");
            }
            closeWindows(context);
        }
    }
}

} // namespace
