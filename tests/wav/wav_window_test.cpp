// The normalizer window driven through its buttons: the load sequence, the options written at once,
// PercNorm's rules, the states of open, scan and normalize with real files, the target rules, the
// abort question holding the pass, a partial scan, failures in place, and closing the window or the
// main window during a pass.
#include "wav/wav_window.h"

#include "core/settings.h"
#include "loudness_signals.h"
#include "shell/main_window.h"
#include "toolkit/app_context.h"
#include "toolkit/messages.h"
#include "ui_test_support.h"
#include "wav/peak_scan.h"
#include "wav/track_overview.h"
#include "wav_test_files.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <mutex>

namespace {

using namespace ui_test;

constexpr int kWaitMilliseconds = 10000; // far longer than any pass here takes; reached only on a fault
constexpr double kWaitSeconds = kWaitMilliseconds / 1000.0;

// The half-scale test file's loudest samples, -16384 and 16383: its samples 10 and 11.
constexpr std::size_t kMinimumPeakSample = 10;
constexpr std::size_t kMinimumPeakAt = plainSampleAt(kMinimumPeakSample);

using Names = std::vector<std::string>;

// True when the folder holds the target's file under its temporary name.
bool holdsTemporaryBeside(const std::filesystem::path& folder, const std::string& target)
{
    const std::vector<std::string> names = namesIn(folder);
    return std::find(names.begin(), names.end(), temporaryTargetPath(target)) != names.end();
}

// The pass clock of the tests: it moves 1 s per reading (so that every check point reports) and,
// once told at which reading, stops there until the test releases it: the pass is then held in the
// middle of its work (for at most kWaitMilliseconds). `atReading` runs on the worker thread at each
// reading, before any hold.
class HoldingClock {
public:
    // Holds at reading `reading` (counted from the next pass's first); 0: never.
    void holdAt(int reading)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls = 0;
        m_holdAt = reading;
        m_holding = false;
        m_released = false;
    }
    double read()
    {
        const int call = ++m_calls;
        if (atReading)
            atReading(call);
        std::unique_lock<std::mutex> lock(m_mutex);
        if (call == m_holdAt) {
            m_holding = true;
            m_changed.notify_all();
            // Not for ever: a window that waits for the pass while it is held must fail its test,
            // not hang it.
            m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMilliseconds), [this] { return m_released; });
        }
        return call;
    }
    // Waits until the pass stands at the held reading; false when it did not come.
    bool waitUntilHolding()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMilliseconds), [this] { return m_holding; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    int calls() const { return m_calls; }

    std::function<void(int reading)> atReading;

private:
    std::atomic<int> m_calls{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_holdAt = 0;
    bool m_holding = false;
    bool m_released = false;
};

class WavWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        WavWindow::setDialogHook([this](const WavDialogRequest& request) {
            dialogs.push_back(request);
            return nextPath;
        });
        WavWindow::setPassClock([this] { return clock.read(); });
    }
    void TearDown() override
    {
        // A pass still held ends before the windows close.
        recorder.answerWith = {};
        clock.release();
        WindowTest::TearDown();
        WavWindow::setDialogHook({});
        WavWindow::setPassClock({});
    }

    // Opens the normalizer as the main window's button does.
    void open()
    {
        window = openActive<WavWindow>("WavNorm");
        ASSERT_TRUE(window);
    }
    template <typename T>
    T* get(const char* name) const
    {
        return control<T>(window, name);
    }
    QPushButton* button(const char* name) const { return get<QPushButton>(name); }
    QLabel* label(const char* name) const { return get<QLabel>(name); }
    bool shown(const char* name) const
    {
        auto* widget = get<QWidget>(name);
        return widget && widget->isVisible();
    }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    void choose(const char* name)
    {
        auto* option = get<QRadioButton>(name);
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
    }
    // A click on the box itself (the widget may be wider than its text).
    void tick(const char* name)
    {
        auto* box = get<QCheckBox>(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // Opens the file through Open WAV's dialog.
    void openFile(const std::string& path)
    {
        nextPath = QString::fromStdString(path);
        click("btnOpen");
    }
    // Waits, running the window's events, until the pass has ended and its end has been shown.
    void finishPass()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window || !window->passRunning(); }, kWaitMilliseconds));
    }
    void scan()
    {
        click("btnScan");
        finishPass();
    }
    // Starts a normalization held at the clock's reading `reading` and waits until it stands there.
    void normalizeHeldAt(int reading)
    {
        clock.holdAt(reading);
        click("btnNorm");
        ASSERT_TRUE(clock.waitUntilHolding());
    }
    // A stereo file of `blocks` blocks of random samples at about half scale, and one odd tail sample.
    std::string halfScaleFile(const std::string& name, std::size_t blocks = 8)
    {
        std::vector<std::int16_t> samples(blocks * kBlockSamples + 1);
        std::mt19937 random(3);
        for (auto& s : samples)
            s = static_cast<std::int16_t>(static_cast<int>(random() % 32001) - 16000);
        samples[kMinimumPeakSample] = -16384;
        samples[kMinimumPeakSample + 1] = 16383;
        WavSpec spec;
        spec.region = samplesBytes(samples);
        const std::string path = folder.file(name);
        writeBytes(path, buildWav(spec));
        return path;
    }
    // Drags the files over a control of the window and drops them there, as a file manager does
    // (Qt hands the drag on from the control to the window). True when the window took the drop.
    bool dropOnto(const char* controlName, const QStringList& paths)
    {
        QWidget* target = get<QWidget>(controlName);
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        data.setText(paths.join(QLatin1Char('\n'))); // file managers offer the names as text too
        const QPointF at = QRectF(target->rect()).center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
    std::vector<QString> messageTexts() const
    {
        std::vector<QString> texts;
        for (const auto& m : messages)
            texts.push_back(m.text);
        return texts;
    }

    TempFolder folder;
    HoldingClock clock;
    MessageRecorder recorder;
    std::vector<MessageRecord>& messages = recorder.messages;
    std::function<bool(const MessageRecord&)>& answer = recorder.answerWith;
    QPointer<WavWindow> window;
    std::vector<WavDialogRequest> dialogs;
    QString nextPath;
};

TEST_F(WavWindowTest, LoadShowsTheOptionsFromSettingsAndOnlyOpenWav)
{
    context.settings.Tolerance = 6.5f;
    context.settings.NormPercent = 95;
    context.settings.AutoNorm = true;
    context.settings.MultiBuffer = false;
    context.settings.OverwriteSource = false;
    context.settings.TargetPath = "/tmp/out.wav";
    context.format = NumberFormat{",", "."};
    open();
    EXPECT_EQ(window->objectName(), "WavNorm");
    EXPECT_EQ(window->windowTitle(), "WAV Normalizer (rev3)");
    auto* toler = get<QSlider>("Toler");
    EXPECT_EQ(toler->minimum(), 0);
    EXPECT_EQ(toler->maximum(), 30);
    EXPECT_EQ(toler->tickInterval(), 3);
    EXPECT_EQ(toler->singleStep(), 1);
    EXPECT_EQ(toler->pageStep(), 5);
    EXPECT_EQ(toler->value(), 6) << "6.5 rounds to the even 6";
    EXPECT_EQ(label("TolerTxt")->text(), "6,5%");
    EXPECT_FLOAT_EQ(context.settings.Tolerance, 6.5f) << "placing the slider is not a move";
    EXPECT_EQ(get<QLineEdit>("PercNorm")->text(), "95");
    EXPECT_TRUE(get<QCheckBox>("AutoNorm")->isChecked());
    EXPECT_FALSE(get<QCheckBox>("Mbuffer")->isChecked());
    EXPECT_TRUE(get<QCheckBox>("RemFolders")->isChecked());
    EXPECT_TRUE(get<QRadioButton>("Output(1)")->isChecked());
    EXPECT_TRUE(button("Target")->isEnabled());
    EXPECT_EQ(label("TargetFile")->text(), "/tmp/out.wav");
    EXPECT_EQ(label("TargetFile")->toolTip(), "/tmp/out.wav");
    EXPECT_EQ(label("WavInfo1")->text(), "No File Loaded");
    EXPECT_TRUE(shown("btnOpen"));
    for (const char* hidden : {"btnScan", "btnNorm", "Cancel", "WavInfo2", "WavInfo3", "WavInfo4", "WavInfo5", "Label1",
                               "MinV", "MaxV", "ETA1", "Perc", "ProgBar"}) {
        SCOPED_TRACE(hidden);
        EXPECT_FALSE(shown(hidden));
    }
}

TEST_F(WavWindowTest, ControlsCarryTheirCaptionsAndToolTips)
{
    open();
    const char* const tolerance = "Tolerance for determining whether the WAV is already normalized.";
    const char* const remaining = "Remaining time to complete task (min:secs)";
    struct Row {
        const char* name;
        const char* caption; // a frame's title, a label's or a field's text, a button's caption
        const char* toolTip;
    } rows[] = {
        {"Frame3", "Options", ""},
        {"Mbuffer", "Multi-buffering (faster for source/target on the same HDD)",
         "Disable multi-buffering when source and target are on two separate hard disks."},
        {"AutoNorm", "Auto Normalize After Scan", "Begin normalization immediately after scanning (no prompt)"},
        {"RemFolders", "Remember Folders", "Remember last folder/file loaded"},
        {"Toler", "", tolerance},
        {"TolerTxt", "6%", tolerance}, // the default Tolerance, shown at load
        {"Label4", "Normalization tolerance:", tolerance},
        {"Frame2", "Save normalized WAV output to:", ""},
        {"Output(0)", "Overwrite existing file (not sug. for 2HDD sys)", "Directly normalize existing WAV file"},
        {"Output(1)", "Target File:",
         "If you have 2 hard disks set the target to a different HD than the source to maximize performance."},
        {"Target", "Browse...", "Select target file for normalized output"},
        {"Frame1", "File Info", "Info on loaded file"},
        {"WavInfo2", "Samplerate", ""},
        {"WavInfo3", "Sample", ""},
        {"WavInfo4", "Mode", ""},
        {"WavInfo5", "Duration", ""},
        {"WavInfo1", "No File Loaded", ""},
        {"PercNorm", "100", "Normalize to a percentage of the 16bit sample range"},
        {"btnScan", "Scan for Peaks", "Scan file for peaks"},
        {"btnOpen", "Open WAV", "Select a 16bit PCM WAV file to normalize"},
        {"btnNorm", "Normalize", "Normalize selected file"},
        {"Cancel", "Abort", "Abort task"},
        {"ETA2", "", remaining},
        {"ETA1", "ETA:", remaining},
        {"Status", "", ""},
        {"Label3", "Normalize to:", ""},
        {"Label2", "%", ""},
        {"Label1", "Peaks:", "Detected peaks"},
        {"Perc", "0%", ""},
        {"MinV", "", "Minimum level (peak)"},
        {"MaxV", "", "Maximum level (peak)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* widget = get<QWidget>(row.name);
        ASSERT_NE(widget, nullptr);
        QString caption;
        if (auto* frame = qobject_cast<QGroupBox*>(widget))
            caption = frame->title();
        else if (!qobject_cast<QSlider*>(widget))
            caption = shownText(window, row.name);
        EXPECT_EQ(caption, row.caption);
        EXPECT_EQ(widget->toolTip(), row.toolTip);
    }
}

TEST_F(WavWindowTest, WithoutRememberedFoldersTheTargetAndSourceAreForgotten)
{
    context.settings.RemFolders = false;
    context.settings.LastSource = "/music/a.wav";
    context.settings.TargetPath = "/music/b.wav";
    open();
    EXPECT_EQ(context.settings.TargetPath, "C:\\Output.wav");
    EXPECT_EQ(context.settings.LastSource, "");
    EXPECT_FALSE(get<QCheckBox>("RemFolders")->isChecked());
    EXPECT_TRUE(get<QRadioButton>("Output(0)")->isChecked()) << "OverwriteSource is true by default";
    EXPECT_FALSE(button("Target")->isEnabled());
    EXPECT_FALSE(label("TargetFile")->isEnabled());

    // Ticking the box later keeps both until the window opens again.
    context.settings.TargetPath = "/music/c.wav";
    tick("RemFolders");
    EXPECT_TRUE(context.settings.RemFolders);
    tick("RemFolders");
    EXPECT_EQ(context.settings.TargetPath, "/music/c.wav");
}

TEST_F(WavWindowTest, OptionsAreWrittenToSettingsAtOnce)
{
    open();
    tick("Mbuffer");
    EXPECT_FALSE(context.settings.MultiBuffer);
    tick("AutoNorm");
    EXPECT_TRUE(context.settings.AutoNorm);
    tick("RemFolders");
    EXPECT_FALSE(context.settings.RemFolders);

    choose("Output(1)");
    EXPECT_FALSE(context.settings.OverwriteSource);
    EXPECT_TRUE(button("Target")->isEnabled());
    choose("Output(0)");
    EXPECT_TRUE(context.settings.OverwriteSource);
    EXPECT_FALSE(button("Target")->isEnabled());

    auto* toler = get<QSlider>("Toler");
    toler->setFocus();
    QTest::keyClick(toler, Qt::Key_Right);
    EXPECT_FLOAT_EQ(context.settings.Tolerance, 7);
    EXPECT_EQ(label("TolerTxt")->text(), "7%");
    QTest::keyClick(toler, Qt::Key_PageUp);
    EXPECT_FLOAT_EQ(context.settings.Tolerance, 12);
    QTest::keyClick(toler, Qt::Key_End);
    EXPECT_FLOAT_EQ(context.settings.Tolerance, 30) << "whole percentages up to 30 only";

    // Browse... sets the target from the save dialog; a cancelled dialog changes nothing.
    choose("Output(1)");
    context.settings.RemFolders = true;
    context.settings.TargetPath = "/data/old.wav";
    nextPath = QString::fromStdString(folder.file("new.wav"));
    click("Target");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].title, "Save As");
    EXPECT_EQ(dialogs[0].filter, "PCM WAV file (*.wav)");
    EXPECT_EQ(dialogs[0].fileName, "/data/old.wav");
    EXPECT_EQ(context.settings.TargetPath, folder.file("new.wav"));
    EXPECT_EQ(label("TargetFile")->text(), nextPath);
    nextPath.clear();
    click("Target");
    EXPECT_EQ(context.settings.TargetPath, folder.file("new.wav"));
}

TEST_F(WavWindowTest, PercentageFieldRepairsItsTextAtOnce)
{
    open();
    auto* field = get<QLineEdit>("PercNorm");
    field->setFocus();
    // Typed key by key.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, QStringLiteral("150"));
    EXPECT_EQ(field->text(), "100");
    EXPECT_EQ(context.settings.NormPercent, 100);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, QStringLiteral("12x"));
    EXPECT_EQ(field->text(), "12");
    EXPECT_EQ(context.settings.NormPercent, 12);
    // After the rewrite the caret stays at the end, so the next key lands after the number (in
    // front of it, "y12" would read as 0).
    QTest::keyClick(field, Qt::Key_Y);
    EXPECT_EQ(field->text(), "12");
    EXPECT_EQ(field->cursorPosition(), 2);
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Minus);
    EXPECT_EQ(field->text(), "-12") << "no lower limit: the sign stays";
    EXPECT_EQ(context.settings.NormPercent, -12);

    struct Row {
        const char* name;
        const char* pasted;
        const char* text;
        short percent;
    } rows[] = {
        {"letters after the number are dropped", "12xy", "12", 12},
        {"a negative text keeps its sign", "-50x", "-50", -50},
        {"no leading number gives 0", "abc", "0", 0},
        {"a fraction stays in the text, rounded to even in Settings", "99.5", "99.5", 100},
        {"above 100 becomes 100", "100.01", "100", 100},
        {"below the range NormPercent can hold", "-99999", "-32768", -32768},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        field->setText(QString::fromLatin1(row.pasted));
        EXPECT_EQ(field->text(), row.text);
        EXPECT_EQ(context.settings.NormPercent, row.percent);
    }
    field->setText(QStringLiteral("25"));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(context.settings.NormPercent, 25) << "an empty text changes nothing";
}

TEST_F(WavWindowTest, OpenScanAndNormalizeInPlaceWalkThroughTheStates)
{
    context.settings.MultiBuffer = false;
    const std::string path = folder.file("stereo.wav");
    std::filesystem::copy_file(fixturePath("stereo16.wav"), path);
    const Bytes before = readBytes(path);
    open();

    openFile(path);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].title, "Select Files");
    EXPECT_EQ(dialogs[0].filter, "WAV files (*.wav);;All Files (*.*)");
    EXPECT_EQ(context.settings.LastSource, path);
    EXPECT_EQ(label("WavInfo1")->text(), "stereo.wav");
    EXPECT_EQ(label("WavInfo2")->text(), "44100Hz");
    EXPECT_EQ(label("WavInfo3")->text(), "16bit");
    EXPECT_EQ(label("WavInfo4")->text(), "Stereo");
    EXPECT_EQ(label("WavInfo5")->text(), "0:00:00.1");
    for (const char* visible : {"btnScan", "WavInfo1", "WavInfo2", "WavInfo5"})
        EXPECT_TRUE(shown(visible)) << visible;
    for (const char* hidden : {"btnNorm", "Label1", "MinV", "MaxV", "Cancel"})
        EXPECT_FALSE(shown(hidden)) << hidden;

    scan();
    const ScanResult peaks = scanPeaks(path, {});
    EXPECT_EQ(label("MinV")->text(), QString::number(peaks.minPeak));
    EXPECT_EQ(label("MaxV")->text(), QString::number(peaks.maxPeak));
    EXPECT_EQ(label("Label1")->text(), "Peaks:");
    for (const char* visible : {"btnScan", "btnNorm", "WavInfo2", "WavInfo5", "Label1", "MinV", "MaxV"})
        EXPECT_TRUE(shown(visible)) << visible;
    for (const char* hidden : {"Cancel", "ProgBar", "Perc", "ETA1"})
        EXPECT_FALSE(shown(hidden)) << hidden;
    EXPECT_EQ(label("Status")->text(), "");
    EXPECT_TRUE(messages.empty());

    click("btnNorm");
    finishPass();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Ok);
    EXPECT_TRUE(
        messages[0].text.startsWith("WAV file was successfully normalized. Stats:\r\n\r\nApplied amplification: "))
        << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.endsWith("Buffer: 64KB (single buffer)"));
    for (const char* visible : {"btnScan", "WavInfo2", "WavInfo5"})
        EXPECT_TRUE(shown(visible)) << visible;
    for (const char* hidden : {"btnNorm", "Cancel", "ProgBar", "Perc", "Label1", "MinV", "MaxV"})
        EXPECT_FALSE(shown(hidden)) << hidden;
    EXPECT_TRUE(get<QLineEdit>("PercNorm")->isEnabled());
    EXPECT_TRUE(get<QCheckBox>("Mbuffer")->isEnabled());
    EXPECT_TRUE(button("btnOpen")->isEnabled());

    const Bytes after = readBytes(path);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + kPlainDataStart, after.begin()))
        << "the header is not rewritten";
    const ScanResult full = scanPeaks(path, {});
    EXPECT_TRUE(full.minPeak == -32768 || full.maxPeak == 32767);
}

TEST_F(WavWindowTest, RejectedFileReturnsToNoFileAndKeepsTheName)
{
    const std::string good = folder.file("good.wav");
    std::filesystem::copy_file(fixturePath("mono16.wav"), good);
    open();
    openFile(good);
    scan();
    ASSERT_TRUE(shown("btnNorm"));

    // Opening another file after a scan hides Normalize and the peaks.
    openFile(fixturePath("stereo16.wav").string());
    EXPECT_FALSE(shown("btnNorm"));
    EXPECT_FALSE(shown("MinV"));
    EXPECT_TRUE(shown("btnScan"));
    EXPECT_EQ(label("WavInfo1")->text(), "stereo16.wav");

    // A compressed file (ADPCM) is refused.
    WavSpec compressed;
    compressed.format = formatBody(2, 44100, 4, 2);
    compressed.region = Bytes(100, 0);
    writeBytes(folder.file("adpcm.wav"), buildWav(compressed));
    openFile(folder.file("adpcm.wav"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "This program only accepts uncompressed PCM WAV files.");
    EXPECT_EQ(context.settings.LastSource, fixturePath("stereo16.wav").string());
    EXPECT_EQ(label("WavInfo1")->text(), "stereo16.wav");
    for (const char* hidden : {"btnScan", "btnNorm", "Cancel", "WavInfo2", "WavInfo5", "MinV"})
        EXPECT_FALSE(shown(hidden)) << hidden;

    // A cancelled dialog changes nothing.
    nextPath.clear();
    click("btnOpen");
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(context.settings.LastSource, fixturePath("stereo16.wav").string());
}

TEST_F(WavWindowTest, ADroppedWavFileOpensAsOpenWavDoes)
{
    const std::string upper = folder.file("LOUD.WAV");
    std::filesystem::copy_file(fixturePath("mono16.wav"), upper);
    open();
    const QString stereo = QString::fromStdString(fixturePath("stereo16.wav").string());
    ASSERT_TRUE(dropOnto("WavInfo1", {stereo}));
    EXPECT_EQ(label("WavInfo1")->text(), "stereo16.wav");
    EXPECT_TRUE(shown("btnScan"));
    EXPECT_TRUE(shown("WavInfo5"));
    EXPECT_EQ(context.settings.LastSource, stereo.toStdString());
    EXPECT_TRUE(dialogs.empty()) << "a drop needs no dialog";

    // Onto the percentage field too (the file is not typed into it), and the name's case does not matter.
    ASSERT_TRUE(dropOnto("PercNorm", {QString::fromStdString(upper)}));
    EXPECT_EQ(label("WavInfo1")->text(), "LOUD.WAV");
    EXPECT_EQ(get<QLineEdit>("PercNorm")->text(), "100");

    // A file Open WAV rejects (here a compressed one) gets the same message and the same state.
    WavSpec compressed;
    compressed.format = formatBody(2, 44100, 4, 2);
    compressed.region = Bytes(100, 0);
    writeBytes(folder.file("adpcm.wav"), buildWav(compressed));
    ASSERT_TRUE(dropOnto("Frame1", {QString::fromStdString(folder.file("adpcm.wav"))}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "This program only accepts uncompressed PCM WAV files.");
    EXPECT_FALSE(shown("btnScan"));
    EXPECT_EQ(context.settings.LastSource, upper);
}

TEST_F(WavWindowTest, OnlyOneWavFileIsTakenAndNotDuringAPass)
{
    const std::string source = halfScaleFile("source.wav", 8);
    const std::string text = folder.file("notes.txt");
    std::ofstream(text) << "not a sound";
    open();
    EXPECT_FALSE(dropOnto("WavInfo1", {QString::fromStdString(text)}));
    EXPECT_FALSE(dropOnto("WavInfo1", {QString::fromStdString(source), QString::fromStdString(source)}));
    EXPECT_EQ(label("WavInfo1")->text(), "No File Loaded");
    EXPECT_TRUE(messages.empty());

    openFile(source);
    clock.holdAt(4);
    click("btnScan");
    ASSERT_TRUE(clock.waitUntilHolding());
    EXPECT_FALSE(dropOnto("WavInfo1", {QString::fromStdString(fixturePath("stereo16.wav").string())}))
        << "a running pass keeps its file";
    click("Cancel");
    clock.release();
    finishPass();
    EXPECT_EQ(label("WavInfo1")->text(), "source.wav");
}

TEST_F(WavWindowTest, WrappedDataSizeShowsTheTrueDurationAndSaysSoInFileInfo)
{
    const std::string wrapped = folder.file("long.wav");
    sparseWav(wrapped, 5 * kGiB, static_cast<std::uint32_t>(kGiB));
    open();
    openFile(wrapped);
    EXPECT_EQ(label("WavInfo5")->text(), "8:27:14.859") << "not the 1:41:26.972 of the stored size";
    EXPECT_EQ(get<QGroupBox>("Frame1")->toolTip(),
              "Info on loaded file\nThe data size in the header (1073741824 bytes) is wrong: it has wrapped round "
              "past 4 GiB. The sound data runs to the end of the file: 5368709120 bytes.");

    openFile(fixturePath("stereo16.wav").string());
    EXPECT_EQ(get<QGroupBox>("Frame1")->toolTip(), "Info on loaded file") << "the next file has a right header";
}

TEST_F(WavWindowTest, FullScaleFileIsNotNormalizedAgain)
{
    WavSpec spec;
    spec.region = samplesBytes({-32768, 32767, 5, -5});
    const std::string path = folder.file("full.wav");
    writeBytes(path, buildWav(spec));
    const Bytes before = readBytes(path);
    open();
    openFile(path);
    scan();
    click("btnNorm");
    ASSERT_EQ(messageTexts(), std::vector<QString>{"Normalization is not required"});
    EXPECT_TRUE(shown("btnNorm")) << "the window stays scanned";
    EXPECT_TRUE(shown("MinV"));
    EXPECT_EQ(readBytes(path), before);

    // A silent file gets a clear message, never an infinite amplification.
    spec.region = samplesBytes({0, 0, 0, 0});
    writeBytes(folder.file("silent.wav"), buildWav(spec));
    openFile(folder.file("silent.wav"));
    scan();
    click("btnNorm");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text.toStdString(), kSilentText);
}

TEST_F(WavWindowTest, ExistingTargetIsReplacedOnlyAfterYes)
{
    context.settings.OverwriteSource = false;
    const std::string source = halfScaleFile("source.wav", 3);
    const std::string target = folder.file("target.wav");
    writeBytes(target, Bytes{'o', 'l', 'd'});
    context.settings.TargetPath = target;
    const Bytes sourceBytes = readBytes(source);
    open();
    openFile(source);
    scan();

    answer = [](const MessageRecord&) { return false; };
    click("btnNorm");
    finishPass();
    ASSERT_EQ(messageTexts(), std::vector<QString>{"The file target.wav already exists, overwrite it?"});
    EXPECT_EQ(messages[0].kind, MessageKind::YesNo);
    EXPECT_EQ(readBytes(target), (Bytes{'o', 'l', 'd'})) << "No leaves the target untouched";
    EXPECT_FALSE(shown("Cancel"));
    EXPECT_TRUE(shown("btnScan"));
    // The scan stands: no second scan of a long file before the next try.
    for (const char* kept : {"btnNorm", "Label1", "MinV", "MaxV", "Overview"})
        EXPECT_TRUE(shown(kept)) << kept;
    EXPECT_EQ(label("MinV")->text(), "-16384");

    answer = [](const MessageRecord&) { return true; };
    click("btnNorm");
    finishPass();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_TRUE(messages[2].text.startsWith("WAV file was successfully normalized."));
    const Bytes out = readBytes(target);
    ASSERT_EQ(out.size(), sourceBytes.size());
    EXPECT_TRUE(std::equal(sourceBytes.begin(), sourceBytes.begin() + kPlainDataStart, out.begin()));
    EXPECT_EQ(get16(out, kMinimumPeakAt), -32768) << "the minimum peak reaches full scale";
    EXPECT_EQ(readBytes(source), sourceBytes);
}

TEST_F(WavWindowTest, TargetNamingTheSourceSwitchesToOverwriting)
{
    context.settings.OverwriteSource = false;
    const std::string source = halfScaleFile("source.wav", 1);
    const std::string link = folder.file("alias.wav");
    std::filesystem::create_symlink(source, link);
    context.settings.TargetPath = link;
    open();
    openFile(source);
    scan();
    click("btnNorm");
    finishPass();
    EXPECT_TRUE(context.settings.OverwriteSource);
    EXPECT_TRUE(get<QRadioButton>("Output(0)")->isChecked());
    EXPECT_FALSE(button("Target")->isEnabled());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith("WAV file was successfully normalized."));
    EXPECT_EQ(get16(readBytes(source), kMinimumPeakAt), -32768) << "normalized in place";
}

TEST_F(WavWindowTest, DriveLetterTargetAsksForATargetFirst)
{
    context.settings.OverwriteSource = false;
    context.settings.TargetPath = "C:\\Output.wav";
    const std::string source = halfScaleFile("source.wav", 1);
    const Bytes before = readBytes(source);
    open();
    openFile(source);
    scan();
    dialogs.clear();

    nextPath.clear();
    click("btnNorm");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Save As");
    EXPECT_EQ(dialogs[0].fileName, QString::fromStdString(folder.file("Output.wav")));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(shown("btnNorm")) << "cancelling leaves the window scanned";
    EXPECT_EQ(readBytes(source), before);

    nextPath = QString::fromStdString(folder.file("chosen.wav"));
    click("btnNorm");
    finishPass();
    EXPECT_EQ(context.settings.TargetPath, folder.file("chosen.wav"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith("WAV file was successfully normalized."));
    EXPECT_TRUE(pathExists(folder.file("chosen.wav")));
}

TEST_F(WavWindowTest, AbortedScanShowsPartialPeaksAndNoNormalize)
{
    // The loudest samples of this file lie after the point where the scan is aborted.
    std::vector<std::int16_t> samples(8 * kBlockSamples, 100);
    samples[10] = -1000;
    samples[7 * kBlockSamples] = -30000;
    WavSpec spec;
    spec.region = samplesBytes(samples);
    const std::string source = folder.file("source.wav");
    writeBytes(source, buildWav(spec));
    context.settings.AutoNorm = true;
    open();
    openFile(source);
    clock.holdAt(4); // start, the checks of blocks 1 and 2, then held at block 3's check
    click("btnScan");
    ASSERT_TRUE(clock.waitUntilHolding());
    EXPECT_EQ(label("Status")->text(), "Scanning...");
    for (const char* visible : {"Cancel", "ProgBar", "Perc", "ETA1"})
        EXPECT_TRUE(shown(visible)) << visible;
    for (const char* hidden : {"btnScan", "btnNorm", "WavInfo2", "WavInfo5"})
        EXPECT_FALSE(shown(hidden)) << hidden;
    EXPECT_TRUE(button("Cancel")->hasFocus());
    EXPECT_FALSE(button("btnOpen")->isEnabled()) << "no other file while a pass runs";
    ASSERT_TRUE(QTest::qWaitFor([&] { return label("Perc")->text() == "13%"; }, kWaitMilliseconds))
        << "block 2, at offset 65580 of 524332, reported";
    EXPECT_EQ(get<QProgressBar>("ProgBar")->value(), 12);

    click("Cancel");
    clock.release();
    finishPass();
    EXPECT_TRUE(messages.empty()) << "a scan is aborted without a question, and AutoNorm does not follow";
    EXPECT_EQ(label("MinV")->text(), "-1000") << "the peaks of the blocks read, shown as they are";
    EXPECT_TRUE(shown("MinV"));
    EXPECT_EQ(label("Status")->text(), "Partial peaks (scan aborted)");
    EXPECT_FALSE(shown("btnNorm")) << "no normalization from the peaks of a part";
    EXPECT_FALSE(shown("Cancel"));
    EXPECT_TRUE(shown("btnScan"));

    // A scan of the whole file leads to Normalize again.
    clock.holdAt(0);
    answer = [](const MessageRecord&) { return true; };
    context.settings.AutoNorm = false;
    scan();
    EXPECT_EQ(label("MinV")->text(), "-30000");
    EXPECT_EQ(label("Status")->text(), "");
    EXPECT_TRUE(shown("btnNorm"));
}

TEST_F(WavWindowTest, AbortQuestionHoldsThePassUntilAnswered)
{
    context.settings.MultiBuffer = false;
    const std::string source = halfScaleFile("source.wav", 8);
    const Bytes before = readBytes(source);
    open();
    openFile(source);
    scan();

    normalizeHeldAt(3); // start, block 1's check, held at block 2's check
    EXPECT_EQ(label("Status")->text(), "Normalizing...");
    EXPECT_FALSE(get<QLineEdit>("PercNorm")->isEnabled());
    EXPECT_FALSE(get<QCheckBox>("Mbuffer")->isEnabled());
    EXPECT_FALSE(shown("btnNorm"));
    EXPECT_FALSE(shown("MinV"));
    EXPECT_TRUE(shown("Cancel"));
    EXPECT_FALSE(button("btnScan")->isEnabled());

    bool stoodAtItsCheckPoint = false;
    int readingsWhileAsked = 0;
    answer = [&](const MessageRecord&) {
        clock.release();
        stoodAtItsCheckPoint = window->passRunner().waitUntilHeldAtGate(kWaitSeconds);
        readingsWhileAsked = clock.calls();
        return true;
    };
    click("Cancel");
    finishPass();
    ASSERT_EQ(messages.size(), 1u) << "no statistics after an abort";
    EXPECT_EQ(messages[0].kind, MessageKind::YesNo);
    EXPECT_EQ(messages[0].text.toStdString(), abortQuestionText(true, "source.wav"));
    EXPECT_TRUE(stoodAtItsCheckPoint) << "the pass waited at its check point while the question was open";
    EXPECT_EQ(readingsWhileAsked, 3);
    EXPECT_FALSE(shown("btnNorm"));
    EXPECT_FALSE(shown("Cancel"));
    EXPECT_TRUE(get<QLineEdit>("PercNorm")->isEnabled());

    const Bytes after = readBytes(source);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(get16(after, kMinimumPeakAt), -32768) << "block 1 normalized";
    EXPECT_NE(get16(after, kPlainDataStart + kBlockBytes), get16(before, kPlainDataStart + kBlockBytes))
        << "block 2 normalized";
    EXPECT_TRUE(std::equal(before.begin() + kPlainDataStart + 2 * kBlockBytes, before.end(),
                           after.begin() + kPlainDataStart + 2 * kBlockBytes))
        << "unchanged after the last block written";
}

TEST_F(WavWindowTest, NoToTheAbortQuestionLetsThePassFinish)
{
    context.settings.OverwriteSource = false;
    context.settings.MultiBuffer = false;
    context.settings.TargetPath = folder.file("out.wav");
    const std::string source = halfScaleFile("source.wav", 4);
    open();
    openFile(source);
    scan();
    normalizeHeldAt(3);
    answer = [&](const MessageRecord&) {
        clock.release();
        return false;
    };
    click("Cancel");
    finishPass();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].text.startsWith("WAV file was successfully normalized."));
    EXPECT_EQ(readBytes(folder.file("out.wav")).size(), readBytes(source).size());
}

TEST_F(WavWindowTest, ClosingDuringANormalizationAsksTheAbortQuestionFirst)
{
    context.settings.OverwriteSource = false;
    context.settings.MultiBuffer = false;
    context.settings.TargetPath = folder.file("out.wav");
    const std::string source = halfScaleFile("source.wav", 8);
    const Bytes before = readBytes(source);
    writeBytes(folder.file("out.wav"), Bytes{'o', 'l', 'd'});
    open();
    openFile(source);
    scan();
    normalizeHeldAt(3);
    ASSERT_TRUE(holdsTemporaryBeside(folder.path(), "out.wav")) << "the new target is written under another name";
    messages.clear(); // the overwrite question

    // No: the window stays, and so does the pass, which then completes.
    answer = [](const MessageRecord&) { return false; };
    EXPECT_FALSE(window->close());
    ASSERT_EQ(messageTexts(), std::vector<QString>{QString::fromStdString(abortQuestionText(false, "out.wav"))});
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->passRunning());
    clock.release();
    finishPass();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].text.startsWith("WAV file was successfully normalized."));
    EXPECT_EQ(readBytes(folder.file("out.wav")).size(), before.size());

    // Yes: the pass stops as Abort stops it, then the window closes; the old target stays.
    writeBytes(folder.file("out.wav"), Bytes{'o', 'l', 'd'});
    answer = [](const MessageRecord&) { return true; }; // to the overwrite question
    scan();
    normalizeHeldAt(3);
    messages.clear();
    answer = [&](const MessageRecord&) {
        clock.release();
        return true;
    };
    EXPECT_TRUE(window->close());
    EXPECT_EQ(messageTexts(), std::vector<QString>{QString::fromStdString(abortQuestionText(false, "out.wav"))});
    EXPECT_EQ(readBytes(folder.file("out.wav")), (Bytes{'o', 'l', 'd'})) << "the old target stays as it was";
    EXPECT_EQ(namesIn(folder.path()), (Names{"out.wav", "source.wav"})) << "the unfinished one is removed";
    EXPECT_EQ(readBytes(source), before);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, kWaitMilliseconds));
}

TEST_F(WavWindowTest, ClosingDuringAnInPlaceNormalizationLeavesWhatTheQuestionWarnsOf)
{
    context.settings.MultiBuffer = false;
    const std::string source = halfScaleFile("source.wav", 8);
    const Bytes before = readBytes(source);
    open();
    openFile(source);
    scan();
    normalizeHeldAt(3);
    answer = [&](const MessageRecord&) {
        clock.release();
        return true;
    };
    EXPECT_TRUE(window->close());
    ASSERT_EQ(messageTexts(), std::vector<QString>{QString::fromStdString(abortQuestionText(true, "source.wav"))});
    const Bytes after = readBytes(source);
    EXPECT_EQ(get16(after, kMinimumPeakAt), -32768) << "normalized up to the block in hand";
    EXPECT_TRUE(std::equal(before.begin() + kPlainDataStart + 2 * kBlockBytes, before.end(),
                           after.begin() + kPlainDataStart + 2 * kBlockBytes))
        << "unchanged after it";
}

TEST_F(WavWindowTest, ClosingDuringAScanStopsItWithoutAQuestion)
{
    const std::string source = halfScaleFile("source.wav", 8);
    open();
    openFile(source);
    clock.holdAt(3);
    click("btnScan");
    ASSERT_TRUE(clock.waitUntilHolding());
    // The scan then stands at the check point of that reading.
    window->passRunner().hold();
    clock.release();
    ASSERT_TRUE(window->passRunner().waitUntilHeldAtGate(kWaitSeconds));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(messages.empty()) << "Abort stops a scan without a question, and so does closing";
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, kWaitMilliseconds));
}

TEST_F(WavWindowTest, AutoNormalizeFollowsACompleteScan)
{
    context.settings.AutoNorm = true;
    const std::string source = halfScaleFile("source.wav", 2);
    open();
    openFile(source);
    click("btnScan");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.empty() && !window->passRunning(); }, kWaitMilliseconds));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains("Applied amplification: 200%")) << messages[0].text.toStdString();
    EXPECT_EQ(get16(readBytes(source), kMinimumPeakAt), -32768);
}

TEST_F(WavWindowTest, CommaSeparatorCarriesThePercentageFromFieldToFile)
{
    context.format = NumberFormat{",", "."};
    context.settings.OverwriteSource = false;
    context.settings.TargetPath = folder.file("out.wav");
    WavSpec spec;
    std::vector<std::int16_t> samples(88200, 0); // one second of stereo at 44100 Hz
    samples[100] = -16384;
    samples[101] = 16383;
    samples[102] = 3001;
    spec.region = samplesBytes(samples);
    const std::string source = folder.file("second.wav");
    writeBytes(source, buildWav(spec));
    open();
    openFile(source);
    EXPECT_EQ(label("WavInfo5")->text(), "0:00:01,");

    auto* field = get<QLineEdit>("PercNorm");
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, QStringLiteral("33,33"));
    EXPECT_EQ(field->text(), "33,33") << "the user's own separator is a number, not a repair";
    EXPECT_EQ(context.settings.NormPercent, 33);

    scan();
    click("btnNorm");
    finishPass();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains("Applied amplification: 66,66% (-3,52 dB)\r\n"))
        << messages[0].text.toStdString();
    const Bytes out = readBytes(folder.file("out.wav"));
    ASSERT_EQ(out.size(), readBytes(source).size());
    // The gain is 2 x 33.33 % = 0.6666, not 0.66 as a text cut at the separator would give.
    EXPECT_EQ(get16(out, plainSampleAt(100)), -10922);
    EXPECT_EQ(get16(out, plainSampleAt(101)), 10921);
    EXPECT_EQ(get16(out, plainSampleAt(102)), 2000);
}

TEST_F(WavWindowTest, FailedScanShowsTheReasonAndNoPeaks)
{
    const std::string source = halfScaleFile("source.wav", 1);
    open();
    openFile(source);
    scan();
    ASSERT_TRUE(shown("MinV"));
    ASSERT_EQ(label("MinV")->text(), "-16384");

    context.settings.AutoNorm = true;
    std::filesystem::remove(source);
    scan();
    ASSERT_EQ(messageTexts(), std::vector<QString>{QString::fromStdString("Cannot open the file \"" + source +
                                                                          "\": No such file or directory.")});
    EXPECT_EQ(messages[0].kind, MessageKind::Ok);
    for (const char* visible : {"btnScan", "WavInfo2", "WavInfo5"})
        EXPECT_TRUE(shown(visible)) << visible;
    for (const char* hidden : {"btnNorm", "Cancel", "ProgBar", "Perc", "ETA1", "Label1", "MinV", "MaxV"})
        EXPECT_FALSE(shown(hidden)) << hidden;
    EXPECT_EQ(label("Status")->text(), "");
    EXPECT_TRUE(button("btnOpen")->isEnabled());
    EXPECT_TRUE(button("btnScan")->isEnabled());
}

TEST_F(WavWindowTest, FailedNormalizationShowsOnlyTheReason)
{
    struct Row {
        const char* name;
        bool overwrite;
        std::string target;
        bool removeSource;
        std::string message;
    };
    const std::string source = folder.file("source.wav");
    const std::string missingFolderTarget = folder.file("no-such-folder/out.wav");
    const Row rows[] = {
        {"a target in a folder that does not exist", false, missingFolderTarget, false,
         "Cannot create the file \"" + missingFolderTarget + "\": No such file or directory."},
        {"a target that is a folder", false, folder.path().string(), false,
         "Cannot open the file \"" + folder.path().string() + "\": it is not a regular file."},
        {"a source removed after its scan, in place", true, "", true,
         "Cannot open the file \"" + source + "\": No such file or directory."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        messages.clear();
        halfScaleFile("source.wav", 2);
        context.settings.OverwriteSource = row.overwrite;
        if (!row.overwrite)
            context.settings.TargetPath = row.target;
        if (!window)
            open();
        openFile(source);
        scan();
        if (row.removeSource)
            std::filesystem::remove(source);
        click("btnNorm");
        finishPass();
        ASSERT_EQ(messageTexts(), std::vector<QString>{QString::fromStdString(row.message)});
        for (const char* hidden : {"btnNorm", "Cancel", "ProgBar", "Perc", "ETA1", "MinV"})
            EXPECT_FALSE(shown(hidden)) << hidden;
        EXPECT_TRUE(shown("btnScan"));
        EXPECT_EQ(label("Status")->text(), "");
        EXPECT_TRUE(get<QLineEdit>("PercNorm")->isEnabled());
        EXPECT_TRUE(get<QCheckBox>("Mbuffer")->isEnabled());
        EXPECT_TRUE(button("btnOpen")->isEnabled());
    }
}

TEST_F(WavWindowTest, ClosingTheMainWindowDuringANormalizationAsksTheAbortQuestionFirst)
{
    context.appPath = folder.path() / "program";
    std::filesystem::create_directories(context.appPath);
    MainWindow mainWindow(context); // fills Settings from its file: the defaults
    mainWindow.show();
    context.settings.OverwriteSource = false;
    context.settings.MultiBuffer = false;
    context.settings.TargetPath = folder.file("out.wav");
    const std::string source = halfScaleFile("source.wav", 8);
    const Bytes before = readBytes(source);
    open();
    openFile(source);
    scan();
    normalizeHeldAt(3);

    // No: the program goes on, with the normalizer and its pass.
    answer = [](const MessageRecord&) { return false; };
    EXPECT_FALSE(mainWindow.close());
    EXPECT_EQ(messageTexts(), std::vector<QString>{QString::fromStdString(abortQuestionText(false, "out.wav"))});
    EXPECT_TRUE(mainWindow.isVisible());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->passRunning());

    // Yes: the pass stops as Abort stops it, and every window closes.
    messages.clear();
    answer = [&](const MessageRecord&) {
        clock.release();
        return true;
    };
    EXPECT_TRUE(mainWindow.close());
    EXPECT_EQ(messageTexts(), std::vector<QString>{QString::fromStdString(abortQuestionText(false, "out.wav"))});
    EXPECT_EQ(namesIn(folder.path()), (Names{"program", "source.wav"})) << "the unfinished target is removed";
    EXPECT_EQ(readBytes(source), before);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, kWaitMilliseconds));
}

TEST_F(WavWindowTest, MultiBufferAbortLeavesNoTarget)
{
    context.settings.OverwriteSource = false;
    context.settings.MultiBuffer = true;
    context.settings.TargetPath = folder.file("out.wav");
    const std::string source = halfScaleFile("source.wav", 2 * kGroupBlocks + 1);
    open();
    openFile(source);
    scan();
    normalizeHeldAt(2); // start, then held at the first group's check
    answer = [&](const MessageRecord&) {
        clock.release();
        return true;
    };
    click("Cancel");
    finishPass();
    ASSERT_EQ(messages.size(), 1u) << "the question only, no statistics";
    EXPECT_EQ(messages[0].text.toStdString(), abortQuestionText(false, "out.wav"));
    EXPECT_EQ(namesIn(folder.path()), (Names{"source.wav"})) << "an unfinished target is removed";
    EXPECT_TRUE(get<QCheckBox>("Mbuffer")->isEnabled());
    // The source was only read: its scan stands, and Normalize runs again without a new scan.
    for (const char* kept : {"btnNorm", "MinV", "MaxV", "Overview"})
        EXPECT_TRUE(shown(kept)) << kept;
    answer = {};
    click("btnNorm");
    finishPass();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].text.startsWith("WAV file was successfully normalized.")) << messages[1].text.toStdString();
    EXPECT_EQ(readBytes(folder.file("out.wav")).size(), readBytes(source).size());
}

TEST_F(WavWindowTest, YesToTheAbortQuestionAfterThePassEndedKeepsTheResult)
{
    context.settings.OverwriteSource = false;
    context.settings.MultiBuffer = false;
    context.settings.TargetPath = folder.file("out.wav");
    const std::string source = halfScaleFile("source.wav", 4);
    open();
    openFile(source);
    scan();
    // start, four block checks, then held at the reading that ends the pass (after the tail).
    normalizeHeldAt(6);
    bool stoodAtACheckPoint = true;
    answer = [&](const MessageRecord& record) {
        if (record.kind != MessageKind::YesNo)
            return true;
        clock.release();
        // No check point comes any more: the pass ends while the question is open.
        stoodAtACheckPoint = window->passRunner().waitUntilHeldAtGate(kWaitSeconds);
        return true;
    };
    click("Cancel");
    finishPass();
    EXPECT_FALSE(stoodAtACheckPoint);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].text.startsWith("WAV file was successfully normalized.")) << messages[1].text.toStdString();
    EXPECT_EQ(readBytes(folder.file("out.wav")).size(), readBytes(source).size()) << "the whole file was written";
    EXPECT_FALSE(shown("Cancel"));
    EXPECT_FALSE(shown("btnNorm"));
}

// A mono file at 1000 Hz (2000 bytes a second, so that one block is 32.768 s of track) of `blocks`
// blocks at half scale.
std::string slowHalfScaleFile(const TempFolder& folder, std::size_t blocks)
{
    std::vector<std::int16_t> samples(blocks * kBlockSamples, 1000);
    samples[kMinimumPeakSample] = -16384;
    WavSpec spec;
    spec.channels = 1;
    spec.rate = 1000;
    spec.region = samplesBytes(samples);
    const std::string path = folder.file("slow.wav");
    writeBytes(path, buildWav(spec));
    return path;
}

TEST_F(WavWindowTest, InPlaceFailureSaysUpToWhereTheFileIsNormalized)
{
    struct Row {
        const char* name;
        std::function<void(const std::string& source)> atFirstCheck;
        std::function<std::string(const std::string& source)> message;
    } rows[] = {
        {"the source shrinks",
         [](const std::string& source) { std::filesystem::resize_file(source, kPlainDataStart + kBlockBytes + 1000); },
         [](const std::string& source) {
             return "Cannot read the file \"" + source +
                    "\": it became shorter while it was being normalized.\r\n"
                    "The file is now partly normalized, up to 0:00:32 in the track, and should be restored from a "
                    "copy.";
         }},
        {"the source is deleted", [](const std::string& source) { std::filesystem::remove(source); },
         [](const std::string& source) {
             return "The file \"" + source +
                    "\" was deleted or replaced while it was being normalized: the file now "
                    "under this name does not hold the result.";
         }},
    };
    context.settings.MultiBuffer = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        messages.clear();
        const std::string source = slowHalfScaleFile(folder, 4);
        if (!window)
            open();
        openFile(source);
        scan();
        // Reading 1 starts the pass; reading 2 is the first block's check point.
        clock.holdAt(0);
        clock.atReading = [&](int reading) {
            if (reading == 2)
                row.atFirstCheck(source);
        };
        click("btnNorm");
        finishPass();
        clock.atReading = {};
        EXPECT_EQ(messageTexts(), std::vector<QString>{QString::fromStdString(row.message(source))})
            << "never \"successfully normalized\"";
        EXPECT_FALSE(shown("btnNorm"));
        EXPECT_TRUE(shown("btnScan"));
    }
}

TEST_F(WavWindowTest, SourceCutShortBetweenTheScanAndThePassIsNormalizedAsItNowIs)
{
    const std::string source = halfScaleFile("source.wav", 8);
    open();
    openFile(source);
    scan();
    const std::size_t kept = kPlainDataStart + 3 * kBlockBytes + 100;
    std::filesystem::resize_file(source, kept);
    const Bytes cut = readBytes(source);
    click("btnNorm");
    finishPass();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith("WAV file was successfully normalized.")) << messages[0].text.toStdString();
    const Bytes after = readBytes(source);
    ASSERT_EQ(after.size(), kept) << "the pass takes the bytes that are there";
    EXPECT_TRUE(std::equal(cut.begin(), cut.begin() + kPlainDataStart, after.begin())) << "the header stays";
    EXPECT_EQ(get16(after, kMinimumPeakAt), -32768);
    EXPECT_EQ(get16(after, kept - 2), std::clamp(2 * get16(cut, kept - 2), -32768, 32767)) << "to the last sample";
}

TEST_F(WavWindowTest, DialogsPresetTheRememberedOrTheLastUsedName)
{
    const std::string source = halfScaleFile("source.wav", 1);
    context.settings.RemFolders = true;
    context.settings.LastSource = source;
    context.settings.TargetPath = folder.file("target.wav");
    context.settings.OverwriteSource = false;
    open();
    nextPath.clear();
    click("btnOpen");
    click("Target");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].fileName, QString::fromStdString(source));
    EXPECT_EQ(dialogs[1].fileName, QString::fromStdString(folder.file("target.wav")));

    tick("RemFolders");
    nextPath = QString::fromStdString(folder.file("chosen.wav"));
    click("Target");
    nextPath.clear();
    click("btnOpen");
    ASSERT_EQ(dialogs.size(), 4u);
    EXPECT_EQ(dialogs[3].fileName, QString::fromStdString(folder.file("chosen.wav")))
        << "without remembered folders a dialog keeps the name last used in either";
}

// A file of the format's samples: silence in the first half, then a steady level of 1/8 of full
// scale with the two given extremes in the middle of the loud half.
std::string halfLoudFile(const TempFolder& folder, const std::string& name, const FormatCase& format, double lowest,
                         double highest, std::size_t samples = 40000)
{
    const RefFormat ref = refOf(format.sample);
    const auto size = static_cast<std::size_t>(ref.bytes);
    Bytes region(samples * size);
    const double level = ref.isFloat ? 1.0 / 8 : std::ldexp(1.0, 8 * ref.bytes - 4); // 1/8 of full scale
    for (std::size_t i = 0; i < samples; ++i)
        refStore(ref, region.data() + i * size, i < samples / 2 ? 0 : (i % 2 ? level : -level));
    refStore(ref, region.data() + (3 * samples / 4) * size, lowest);
    refStore(ref, region.data() + (3 * samples / 4 + 1) * size, highest);
    WavSpec spec;
    spec.format = format.body;
    spec.region = region;
    writeBytes(folder.file(name), buildWav(spec));
    return folder.file(name);
}

FormatCase formatNamed(const std::string& name)
{
    for (const FormatCase& format : formatCases()) {
        if (format.name == name)
            return format;
    }
    ADD_FAILURE() << name;
    return formatCases().front();
}

TEST_F(WavWindowTest, OtherFormatsShowTheirDepthPeaksAndDecibelsAndAreNormalized)
{
    struct Row {
        const char* format;
        double lowest, highest;
        const char* depth;
        const char* minText;
        const char* maxText;
        const char* decibels;
    } rows[] = {
        {"u8", -64, 32, "8bit", "-64", "32", "-6.0 dBFS"},
        {"s24", -4194304, 4000000, "24bit", "-4194304", "4000000", "-6.0 dBFS"},
        {"s32", -1000000000, 2000000000, "32bit", "-1000000000", "2000000000", "-0.6 dBFS"},
        {"s24_with_20_valid_bits", -2097152, 1048576, "20bit", "-2097152", "1048576", "-12.0 dBFS"},
        {"f32", -0.5, 0.25, "32bit float", "-0.5", "0.25", "-6.0 dBFS"},
        {"f64_extensible", -0.623456789, 0.25, "64bit float", "-0.623457", "0.25", "-4.1 dBFS"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        const FormatCase format = formatNamed(row.format);
        const std::string path =
            halfLoudFile(folder, std::string(row.format) + ".wav", format, row.lowest, row.highest);
        messages.clear();
        open();
        openFile(path);
        EXPECT_EQ(label("WavInfo3")->text(), row.depth);
        scan();
        EXPECT_EQ(label("MinV")->text(), row.minText);
        EXPECT_EQ(label("MaxV")->text(), row.maxText);
        EXPECT_EQ(label("PeakLevel")->text(), row.decibels);
        for (const char* visible : {"Label1", "MinV", "MaxV", "PeakLevel", "Overview", "btnNorm"})
            EXPECT_TRUE(shown(visible)) << visible;

        // Normalized in place to full scale: the peak that decides the gain reaches its end.
        click("btnNorm");
        finishPass();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.startsWith("WAV file was successfully normalized."))
            << messages[0].text.toStdString();
        const ScanResult after = scanPeaks(path, PassControl{});
        // Float samples are multiplied, not rounded to a step: they reach full scale to within the
        // precision of the product.
        const FullScale scale = fullScaleOf(format.sample);
        const double precision = format.sample.encoding == SampleEncoding::Float ? 1e-6 : 0;
        EXPECT_TRUE(std::fabs(after.minPeak - scale.minimum) <= precision ||
                    std::fabs(after.maxPeak - scale.maximum) <= precision)
            << after.minPeak << " " << after.maxPeak;
        EXPECT_FALSE(shown("Overview")) << "the picture showed the track before the normalization";
        closeWindows(context);
    }
}

TEST_F(WavWindowTest, FloatPeaksGiveTheGainThatTheirLabelsRoundAway)
{
    // The labels show six decimals; the gain comes from the peaks the scan found.
    const FormatCase format = formatNamed("f32");
    const double peak = 0.4000004f;
    const std::string path = halfLoudFile(folder, "float.wav", format, -0.1, peak, 2000);
    context.settings.OverwriteSource = false;
    context.settings.TargetPath = folder.file("out.wav");
    open();
    openFile(path);
    scan();
    EXPECT_EQ(label("MaxV")->text(), "0.4");
    click("btnNorm");
    finishPass();
    const ScanResult out = scanPeaks(folder.file("out.wav"), PassControl{});
    EXPECT_EQ(out.maxPeak, static_cast<double>(static_cast<float>(peak * (1 / peak)))) << out.maxPeak;
    EXPECT_LE(out.maxPeak, 1.0);
}

TEST_F(WavWindowTest, CommaLocaleShowsFloatPeaksAndDecibelsWithItsSeparator)
{
    context.format = NumberFormat{",", "."};
    const std::string path = halfLoudFile(folder, "float.wav", formatNamed("f32"), -0.5, 0.25);
    open();
    openFile(path);
    scan();
    EXPECT_EQ(label("MinV")->text(), "-0,5");
    EXPECT_EQ(label("MaxV")->text(), "0,25");
    EXPECT_EQ(label("PeakLevel")->text(), "-6,0 dBFS");
}

TEST_F(WavWindowTest, SilentFileShowsNoDecibelsAndKeepsItsMessage)
{
    WavSpec spec;
    spec.region = Bytes(4000, 0);
    writeBytes(folder.file("silent.wav"), buildWav(spec));
    open();
    openFile(folder.file("silent.wav"));
    scan();
    EXPECT_EQ(label("MinV")->text(), "0");
    EXPECT_EQ(label("MaxV")->text(), "0");
    EXPECT_EQ(label("PeakLevel")->text(), "") << "never -inf dBFS";
    click("btnNorm");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, kSilentText);
}

// The colour of a pixel of the overview as drawn now.
QColor overviewPixel(TrackOverview* overview, int x, int y)
{
    return overview->grab().toImage().pixelColor(x, y);
}

int brightness(const QColor& colour)
{
    return (colour.red() * 299 + colour.green() * 587 + colour.blue() * 114) / 1000;
}

TEST_F(WavWindowTest, OverviewShowsTheLoudPlacesTheLevelAndFollowsTheSize)
{
    const std::string path = halfLoudFile(folder, "half.wav", formatNamed("s16"), -30000, 30000, 88200);
    open();
    EXPECT_FALSE(shown("Overview"));
    openFile(path);
    EXPECT_FALSE(shown("Overview")) << "no picture before a scan";
    scan();
    auto* overview = get<TrackOverview>("Overview");
    ASSERT_TRUE(overview->isVisible());
    EXPECT_FALSE(overview->toolTip().isEmpty());
    const int width = overview->width();
    const QColor background = overview->palette().color(QPalette::Base);
    // The quiet first half shows only the zero line; the loud second half is filled to 1/8 of full
    // scale, and its loudest place near full scale.
    const int quietX = width / 4;
    const int loudX = width * 5 / 8;
    const int peakX = width * 3 / 4;
    const int steady = overview->rowOf(0.5 / 8);
    EXPECT_EQ(overviewPixel(overview, quietX, steady), background);
    EXPECT_NE(overviewPixel(overview, loudX, steady), background);
    const int nearFull = overview->rowOf(0.85);
    EXPECT_EQ(overviewPixel(overview, loudX, nearFull), background);
    bool peakDrawn = false;
    for (int x = peakX - 2; x <= peakX + 2; ++x)
        peakDrawn = peakDrawn || overviewPixel(overview, x, nearFull) != background;
    EXPECT_TRUE(peakDrawn) << "the loudest place reaches near full scale";

    // The full-scale lines and, dashed, the level of Normalize to.
    EXPECT_NE(overviewPixel(overview, quietX, overview->rowOf(1)), background);
    EXPECT_NE(overviewPixel(overview, quietX, overview->rowOf(-1)), background);
    auto* percent = get<QLineEdit>("PercNorm");
    const int levelRow = overview->rowOf(0.5);
    int drawn = 0;
    const QImage before = overview->grab().toImage();
    for (int x = 1; x < width / 2 - 4; ++x) // inside the border
        drawn += before.pixelColor(x, levelRow) != background;
    EXPECT_EQ(drawn, 0) << "no line at 50 % while the level is 100 %";
    percent->setText(QStringLiteral("50"));
    EXPECT_EQ(overview->levelPercent(), 50);
    drawn = 0;
    const QImage after = overview->grab().toImage();
    for (int x = 1; x < width / 2 - 4; ++x) // inside the border
        drawn += after.pixelColor(x, levelRow) != background;
    EXPECT_GT(drawn, width / 8) << "a dashed line at 50 %";
    EXPECT_LT(drawn, width / 2 - 6) << "dashed, not solid";

    // A wider window gives a wider picture, drawn across its whole width.
    window->resize(window->width() + 300, window->height() + 100);
    QApplication::processEvents();
    EXPECT_EQ(overview->width(), width + 300);
    const int newLoud = overview->width() - 10;
    EXPECT_NE(overviewPixel(overview, newLoud, overview->rowOf(0.5 / 8)), background);

    // A new scan starts without the old picture; a newly opened file has none.
    openFile(fixturePath("stereo16.wav").string());
    EXPECT_FALSE(overview->isVisible());
}

TEST_F(WavWindowTest, OverviewReadsWellInADarkPalette)
{
    const std::string path = halfLoudFile(folder, "half.wav", formatNamed("s16"), -30000, 30000, 88200);
    open();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
    dark.setColor(QPalette::Base, QColor(0x14, 0x14, 0x18));
    dark.setColor(QPalette::Text, QColor(0xE8, 0xE8, 0xE8));
    dark.setColor(QPalette::Highlight, QColor(0x3D, 0x8E, 0xE6));
    dark.setColor(QPalette::Mid, QColor(0x50, 0x50, 0x58));
    window->setPalette(dark);
    openFile(path);
    scan();
    auto* overview = get<TrackOverview>("Overview");
    const QColor background = overviewPixel(overview, overview->width() / 4, overview->rowOf(0.5));
    const QColor fill = overviewPixel(overview, overview->width() * 5 / 8, overview->rowOf(0.25 / 8));
    const QColor fullScale = overviewPixel(overview, overview->width() / 4, overview->rowOf(1));
    EXPECT_EQ(background, dark.color(QPalette::Base));
    EXPECT_GT(brightness(fill) - brightness(background), 60) << "the track stands out from the dark background";
    EXPECT_GT(brightness(fullScale) - brightness(background), 60) << "so do the full-scale lines";
}

// A 16-bit stereo file whose loudest samples reach full scale on both sides `clipped` times each.
std::string fullScaleFile(const TempFolder& folder, const std::string& name, std::size_t clipped = 1)
{
    std::vector<std::int16_t> samples(4 * kBlockSamples, 1000);
    for (std::size_t i = 0; i < clipped; ++i) {
        samples[100 + 2 * i] = -32768;
        samples[101 + 2 * i] = 32767;
    }
    WavSpec spec;
    spec.region = samplesBytes(samples);
    writeBytes(folder.file(name), buildWav(spec));
    return folder.file(name);
}

TEST_F(WavWindowTest, APassInPlaceThatLowersOrInvertsAsksFirst)
{
    struct Row {
        const char* name;
        const char* percent;
        bool inPlace;
        const char* question; // empty: the pass runs without one
    } rows[] = {
        {"1 % in place", "1", true, "This lowers the level of track.wav by 40.0 dB and replaces the original. Go on?"},
        {"-100 % in place", "-100", true, "This inverts the waveform of track.wav and replaces the original. Go on?"},
        {"0 % in place", "0", true, "This silences track.wav and replaces the original. Go on?"},
        {"1 % into a target", "1", false, ""},
    };
    context.settings.MultiBuffer = false;
    context.settings.Tolerance = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string source = fullScaleFile(folder, "track.wav");
        const Bytes before = readBytes(source);
        std::filesystem::remove(folder.file("out.wav"));
        context.settings.OverwriteSource = row.inPlace;
        context.settings.TargetPath = folder.file("out.wav");
        messages.clear();
        open();
        openFile(source);
        // Pasted: typed key by key a leading minus would first read as 0.
        get<QLineEdit>("PercNorm")->setText(QString::fromLatin1(row.percent));
        scan();

        if (*row.question) {
            // No: nothing is written, and the scan stands for another try.
            answer = [](const MessageRecord&) { return false; };
            click("btnNorm");
            finishPass();
            ASSERT_EQ(messageTexts(), std::vector<QString>{QString::fromLatin1(row.question)});
            EXPECT_EQ(messages[0].kind, MessageKind::YesNo);
            EXPECT_EQ(readBytes(source), before);
            EXPECT_TRUE(shown("btnNorm"));
            EXPECT_TRUE(shown("MinV"));
            messages.clear();
        }
        answer = [](const MessageRecord&) { return true; };
        click("btnNorm");
        finishPass();
        const std::size_t questions = *row.question ? 1 : 0;
        ASSERT_EQ(messages.size(), questions + 1);
        EXPECT_TRUE(messages[questions].text.startsWith("WAV file was successfully normalized."))
            << messages[questions].text.toStdString();
        const Bytes out = readBytes(row.inPlace ? source : folder.file("out.wav"));
        const double gain = std::strtod(row.percent, nullptr) / 100;
        EXPECT_EQ(get16(out, plainSampleAt(102)), static_cast<std::int16_t>(std::nearbyint(1000 * gain)));
        closeWindows(context);
    }
}

TEST_F(WavWindowTest, StatisticsGiveTheGainInDecibelsAndCountTheClippedSamples)
{
    context.settings.Tolerance = 0;
    context.settings.OverwriteSource = false;
    context.settings.TargetPath = folder.file("out.wav");
    const std::string source = fullScaleFile(folder, "clipped.wav", 3);
    open();
    openFile(source);
    scan();
    click("btnNorm");
    finishPass();
    ASSERT_EQ(messages.size(), 1u);
    const QString text = messages[0].text;
    EXPECT_TRUE(text.contains("Applied amplification: 100% (0.00 dB)\r\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\r\nWarning: 6 samples were already at full scale: the source is clipped there, and "
                              "no gain restores it."))
        << text.toStdString();
}

TEST_F(WavWindowTest, NotRequiredSaysNothingWasWrittenToTheChosenTarget)
{
    const std::string source = fullScaleFile(folder, "full.wav");
    writeBytes(folder.file("out.wav"), Bytes{'o', 'l', 'd'});
    context.settings.OverwriteSource = false;
    context.settings.TargetPath = folder.file("out.wav");
    open();
    openFile(source);
    scan();
    click("btnNorm");
    EXPECT_EQ(messageTexts(), std::vector<QString>{"Normalization is not required: nothing was written to out.wav."});
    EXPECT_EQ(readBytes(folder.file("out.wav")), (Bytes{'o', 'l', 'd'}));
    choose("Output(0)");
    click("btnNorm");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, "Normalization is not required") << "in place there is no target to name";
}

TEST_F(WavWindowTest, BrowseIsDisabledWhileAPassRuns)
{
    context.settings.OverwriteSource = false;
    context.settings.MultiBuffer = false;
    context.settings.TargetPath = folder.file("out.wav");
    const std::string source = halfScaleFile("source.wav", 4);
    open();
    openFile(source);
    EXPECT_TRUE(button("Target")->isEnabled());
    clock.holdAt(3);
    click("btnScan");
    ASSERT_TRUE(clock.waitUntilHolding());
    EXPECT_FALSE(button("Target")->isEnabled()) << "during the scan";
    choose("Output(0)");
    choose("Output(1)");
    EXPECT_FALSE(button("Target")->isEnabled()) << "choosing the target option does not give it back";
    clock.release();
    finishPass();
    EXPECT_TRUE(button("Target")->isEnabled());

    normalizeHeldAt(3);
    EXPECT_FALSE(button("Target")->isEnabled()) << "during the normalization";
    dialogs.clear();
    click("Target");
    EXPECT_TRUE(dialogs.empty());
    clock.release();
    finishPass();
    EXPECT_TRUE(button("Target")->isEnabled());
}

TEST_F(WavWindowTest, AnAbortInPlaceDropsTheScanOfTheChangedFile)
{
    // Into a target the source stays as scanned (MultiBufferAbortLeavesNoTarget); in place the
    // blocks written make the peaks wrong, so a new scan comes first.
    context.settings.MultiBuffer = false;
    const std::string source = halfScaleFile("source.wav", 8);
    open();
    openFile(source);
    scan();
    normalizeHeldAt(3);
    answer = [&](const MessageRecord&) {
        clock.release();
        return true;
    };
    click("Cancel");
    finishPass();
    EXPECT_FALSE(shown("btnNorm"));
    EXPECT_FALSE(shown("MinV"));
    EXPECT_TRUE(shown("btnScan"));
}

TEST_F(WavWindowTest, FloatPeaksBeyondSixDecimalsShowInScientificNotation)
{
    const std::string path = halfLoudFile(folder, "huge.wav", formatNamed("f64_extensible"), -1e300, 1e300, 2000);
    open();
    openFile(path);
    scan();
    EXPECT_EQ(label("MinV")->text(), "-1e+300");
    EXPECT_EQ(label("MaxV")->text(), "1e+300");
    EXPECT_EQ(label("PeakLevel")->text(), "+6000.0 dBFS");
}

TEST_F(WavWindowTest, AHeaderThatGivesNoDataSaysSo)
{
    WavSpec spec;
    spec.region = samplesBytes({1000, -1000, 2000, -2000});
    spec.dataSize = 0;
    writeBytes(folder.file("nodata.wav"), buildWav(spec));
    open();
    openFile(folder.file("nodata.wav"));
    scan();
    click("btnNorm");
    EXPECT_EQ(messageTexts(), std::vector<QString>{QString::fromUtf8(kNoDataText)}) << "not called silent";
}

// Loudness mode through the window's controls: the figures after a scan, Normalize with the loudness
// gain, the "cannot reach" question with its lower loudness, and the options in their own file.
class WavLoudnessWindowTest : public WavWindowTest {
protected:
    void SetUp() override
    {
        WavWindowTest::SetUp();
        context.appPath = folder.path();
    }
    // A 1 kHz tone at a peak level, 24-bit stereo 48 kHz: its loudness and true peak are that level.
    std::string toneFile(const std::string& name, double dbfs)
    {
        const std::string path = folder.file(name);
        writeBytes(path, wavOfSignal(toneSignal(48000, {{6, dbfs}}, {0, 0}), 48000, "s24"));
        return path;
    }
    void typeInto(QWidget* field, const QString& text)
    {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    }
    void setTarget(const QString& text) { typeInto(get<QComboBox>("LoudTarget")->lineEdit(), text); }
    // Scans and normalizes `path` in place in loudness mode to `target`.
    void normalizeInPlace(const std::string& path, const QString& target)
    {
        openFile(path);
        choose("NormMode(1)");
        choose("Output(0)");
        setTarget(target);
        scan();
        click("btnNorm");
        finishPass();
    }
};

TEST_F(WavLoudnessWindowTest, ShowsTheLoudnessAndNormalizesToTheTarget)
{
    open();
    const std::string path = toneFile("tone.wav", -30);
    struct Row {
        const char* name;
        QString typed;
        double target;
    };
    const Row rows[] = {{"typed_target", QStringLiteral("-20"), -20},
                        {"listed_target", QStringLiteral("-24 LKFS"), -24}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeBytes(path, wavOfSignal(toneSignal(48000, {{6, -30.0}}, {0, 0}), 48000, "s24"));
        const Bytes before = readBytes(path);
        messages.clear();
        openFile(path);
        choose("NormMode(1)");
        choose("Output(0)");
        setTarget(row.typed);
        scan();
        EXPECT_EQ(label("LoudI")->text(), QStringLiteral("\u221230.0 LUFS"));
        EXPECT_EQ(label("LoudRange")->text(), QStringLiteral("0.0 LU"));
        EXPECT_EQ(label("TruePeak")->text(), QStringLiteral("\u221230.0 dBTP"));
        ASSERT_TRUE(shown("btnNorm"));
        click("btnNorm");
        finishPass();
        const LoudnessResult after = measureLoudness(path, PassControl{});
        ASSERT_TRUE(after.integrated && after.truePeak);
        EXPECT_NEAR(*after.integrated, row.target, 0.05);
        EXPECT_LE(*after.truePeak, -1.0);
        const Bytes now = readBytes(path);
        ASSERT_EQ(now.size(), before.size());
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + 44, now.begin()));
    }
}

TEST_F(WavLoudnessWindowTest, ATargetPastTheCeilingAsksForTheReachableLoudness)
{
    open();
    const std::string path = toneFile("loud.wav", -10);
    const Bytes before = readBytes(path);
    // No: nothing is written.
    recorder.answer = false;
    normalizeInPlace(path, QStringLiteral("-0.5"));
    ASSERT_FALSE(messages.empty());
    const QString asked = messages.back().text;
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Cannot reach -0.5 LUFS"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("above the ceiling of -1.0 dBTP"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("Normalize to -1.0 LUFS instead?"))) << asked.toStdString();
    EXPECT_EQ(readBytes(path), before);
    // Yes: the lower loudness, with the true peak at the ceiling.
    recorder.answer = true;
    click("btnNorm");
    finishPass();
    const LoudnessResult after = measureLoudness(path, PassControl{});
    ASSERT_TRUE(after.integrated && after.truePeak);
    EXPECT_NEAR(*after.integrated, -1.0, 0.05);
    EXPECT_LE(*after.truePeak, -1.0 + 0.01);
}

TEST_F(WavLoudnessWindowTest, EachModeShowsOnlyItsOwnControlsAndLevelLines)
{
    open();
    const std::string path = toneFile("tone.wav", -30);
    const char* loudnessOnly[] = {"LoudTarget", "TPCeiling", "LoudI", "LoudRange", "TruePeak"};
    const char* peakOnly[] = {"Label3", "PercNorm", "Label2"};
    const char* tolerance[] = {"Label4", "Toler", "TolerTxt"};
    auto expectMode = [&](bool loudness) {
        for (const char* name : loudnessOnly)
            EXPECT_EQ(shown(name), loudness) << name;
        for (const char* name : peakOnly)
            EXPECT_EQ(shown(name), !loudness) << name;
        for (const char* name : tolerance)
            EXPECT_EQ(get<QWidget>(name)->isEnabled(), !loudness) << name;
    };
    SCOPED_TRACE("peak mode as the window opens");
    EXPECT_TRUE(get<QRadioButton>("NormMode(0)")->isChecked());
    expectMode(false);

    // Peak mode: the dashed lines stand at the percentage.
    openFile(path);
    typeInto(get<QLineEdit>("PercNorm"), QStringLiteral("80"));
    scan();
    auto* overview = get<TrackOverview>("Overview");
    ASSERT_TRUE(overview->isVisible());
    expectMode(false);
    EXPECT_EQ(label("LoudI")->text(), QString()) << "a peak scan measures no loudness";
    EXPECT_DOUBLE_EQ(overview->levelPercent(), 80);

    // Loudness mode: where the largest sample (-30 dBFS) goes with the loudness gain.
    choose("NormMode(1)");
    expectMode(true);
    struct Row {
        const char* name;
        QString target;
        double peakDbfs; // of the largest sample after the gain
    };
    const Row rows[] = {{"reachable", QStringLiteral("-20"), -20.0},
                        {"past the ceiling: the highest reachable", QStringLiteral("-0.5"), -1.0}};
    setTarget(rows[0].target);
    scan();
    ASSERT_FALSE(label("LoudI")->text().isEmpty());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setTarget(row.target);
        EXPECT_NEAR(overview->levelPercent(), 100 * std::pow(10.0, row.peakDbfs / 20), 0.2);
    }
    EXPECT_FALSE(shown("PercNorm"));

    // Back to peak mode: the window as it was, the lines at the percentage again.
    choose("NormMode(0)");
    expectMode(false);
    EXPECT_DOUBLE_EQ(overview->levelPercent(), 80);
}

TEST_F(WavLoudnessWindowTest, TheOptionsGoToTheirOwnKeyedFile)
{
    open();
    choose("NormMode(1)");
    setTarget(QStringLiteral("-16 LUFS"));
    typeInto(get<QLineEdit>("TPCeiling"), QStringLiteral("-2.0"));
    const Bytes bytes = readBytes(folder.file("WavLoudness.ini"));
    const std::string file(bytes.begin(), bytes.end());
    EXPECT_NE(file.find("NormMode=1"), std::string::npos) << file;
    EXPECT_NE(file.find("LoudTarget=-16 LUFS"), std::string::npos) << file;
    EXPECT_NE(file.find("TPCeiling=-2"), std::string::npos) << file;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Quorvel.ini"));
    // A new window reads them back.
    closeWindows(context);
    open();
    EXPECT_TRUE(get<QRadioButton>("NormMode(1)")->isChecked());
    EXPECT_EQ(get<QComboBox>("LoudTarget")->currentText(), QStringLiteral("-16 LUFS"));
    EXPECT_EQ(get<QLineEdit>("TPCeiling")->text(), QStringLiteral("-2"));
}

TEST_F(WavWindowTest, TheStatisticsSayWhenALeftoverOfAKilledPassWasRemoved)
{
    context.settings.OverwriteSource = false;
    context.settings.TargetPath = folder.file("out.wav");
    const std::string leftover = temporaryTargetPath(folder.file("out.wav"));
    writeBytes(leftover, Bytes(70000, 0x55)); // what a killed pass leaves behind
    const std::string source = halfScaleFile("source.wav", 2);
    open();
    openFile(source);
    scan();
    click("btnNorm");
    finishPass();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.endsWith(
        QString::fromStdString("\r\nThe unfinished file \"" + leftover + "\" of an earlier pass was removed.")))
        << messages[0].text.toStdString();
    EXPECT_EQ(namesIn(folder.path()), (Names{"out.wav", "source.wav"}));
}

TEST_F(WavWindowTest, AFileCutShortInItsHeaderIsToldSo)
{
    WavSpec spec;
    spec.region = samplesBytes({1, 2});
    Bytes bytes = buildWav(spec);
    bytes.resize(20);
    writeBytes(folder.file("cut.wav"), bytes);
    open();
    openFile(folder.file("cut.wav"));
    EXPECT_EQ(messageTexts(), std::vector<QString>{"This WAV file is cut short: it ends after 20 bytes, inside its "
                                                   "format description, so it holds no sound."});
    EXPECT_FALSE(shown("btnScan"));
}

} // namespace
