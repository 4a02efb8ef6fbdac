#include "calc/budget/budget_window.h"

#include "core/cleanup.h"
#include "core/movie_length.h"
#include "toolkit/app_context.h"
#include "toolkit/controls.h"
#include "toolkit/field_events.h"
#include "toolkit/field_table.h"
#include "toolkit/messages.h"
#include "toolkit/running_time_fields.h"
#include "toolkit/spin_buttons.h"

#include <algorithm>

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>
#ifdef QUORVEL_MEDIA
#include "calc/budget/budget_source.h"
#include "media/audio_loudness.h"
#include "media/probe_worker.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#endif

using namespace budget;

namespace {

// Room for a list's drop-down arrow beside its text, in logical pixels.
constexpr int kListArrowWidth = 24;

// Fields hold at most this many typed characters.
constexpr int kHoursChars = 2;
constexpr int kMinutesChars = 2;
constexpr int kSecondsChars = 5;
// The widths the number fields show; what is typed or pasted may be longer, up to kTypedChars, so
// that a pasted number is never cut short (its value is then held at the field's limit).
constexpr int kFrameRateChars = 10; // "24000/1001"
constexpr int kPartsChars = 2;
constexpr int kMarginChars = 5;
constexpr int kKeyIntChars = 4;
constexpr int kRateChars = 7;
constexpr int kSizeChars = 10;
constexpr int kPictureChars = 5;
constexpr int kTypedChars = 24;

constexpr int kCommandLines = 4; // lines of the command line shown without scrolling

#ifdef Q_OS_WIN
const char* const kNullDevice = "NUL";
#else
const char* const kNullDevice = "/dev/null";
#endif

const char* const kTargetTip =
    "A preset, or a size in the unit beside it. Presets are exact byte counts: CDs count 2048-byte "
    "sectors (CD 700 MB is 737,280,000 bytes, 703.1 MiB), DVDs and BDs their recordable bytes (DVD-9 "
    "the smaller of the two dual-layer kinds), the FAT32 limit is 4 GiB less one byte, and upload caps "
    "count MB of 1,000,000 bytes.";
const char* const kUnitTip =
    "Unit of a typed size: MB = 1,000,000 bytes, MiB = 1,048,576 bytes, GB = 1,000,000,000 bytes, "
    "GiB = 1,073,741,824 bytes. The window's other sizes follow it: MB with MB and GB, MiB with MiB and GiB.";
const char* const kQualityTip =
    "A very rough word from the bits per pixel for the chosen codec: content, encoder settings, film "
    "grain and bit depth can move the bitrate a picture needs by half or more.";
const char* const kCommandTip =
    "Two-pass ffmpeg command line at this bitrate: replace input.mkv by your source (an opened movie is "
    "named already) and output.* by the file to make. The first pass only writes the encoder's statistics; the second "
    "makes the file.";

QLineEdit* makeNumberField(QWidget* parent, const QString& name, const QString& toolTip, int chars)
{
    const QByteArray latin = name.toLatin1();
    QLineEdit* field = makeField(parent, latin.constData(), QString(), toolTip, kTypedChars);
    field->setAlignment(Qt::AlignRight);
    field->setFixedWidth(fieldWidthForDigits(field, chars + 1));
    return field;
}

QComboBox* makeList(QWidget* parent, const char* name, const QString& toolTip, const char* const* items, int count)
{
    QComboBox* list = makeCombo(parent, name, false, toolTip);
    for (int i = 0; i < count; ++i)
        list->addItem(QString::fromLatin1(items[i]));
    return list;
}

template <std::size_t N>
QComboBox* makeList(QWidget* parent, const char* name, const QString& toolTip, const std::array<const char*, N>& items)
{
    return makeList(parent, name, toolTip, items.data(), static_cast<int>(N));
}

// Every input field but the running time's, whose rules live in RunningTimeFields. An empty rate or
// size means no track or no passthrough, so those two are never refilled.
std::vector<FieldRow<BudgetFields>> fieldRows(const NumberFormat* format)
{
    const auto refilled = [](Refill refill, bool selects = true) {
        return FieldRule{
            .refill = refillText(refill), .selectOnFocus = selects, .leave = OnLeave::FillEmptyThenRecompute};
    };
    const FieldRule timeField{.bound = false};
    // A whole number beyond the limit may still become a fraction's numerator: it is held at the
    // limit only when the field is left.
    FieldRule frameRate = refilled(Refill::FrameRate, false);
    frameRate.leaveCleanUp = {[format](std::string_view text) { return frameRateLeftText(text, *format); }};
    std::vector<FieldRow<BudgetFields>> rows{
        {"Time1", member(&BudgetFields::time, &TimeFields::Time1), timeField},
        {"Time2", member(&BudgetFields::time, &TimeFields::Time2), timeField},
        {"Time3", member(&BudgetFields::time, &TimeFields::Time3), timeField},
        {"FrameRate", member(&BudgetFields::FrameRate), frameRate},
        {"Target", member(&BudgetFields::Target), refilled(Refill::Target, false)},
        // A unit switch converts the typed sizes (BudgetWindow::TargetUnit_Click).
        {"TargetUnit", member(&BudgetFields::TargetUnit), {.bound = false}},
        {"Parts", member(&BudgetFields::Parts), refilled(Refill::Parts)},
        {"Margin", member(&BudgetFields::Margin), refilled(Refill::Margin)},
        {"Container", member(&BudgetFields::Container)},
        {"BFrames", member(&BudgetFields::BFrames)},
        {"KeyInt", member(&BudgetFields::KeyInt), refilled(Refill::KeyInt)},
    };
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        rows.push_back({indexedName("ACodec", i), member(&BudgetFields::ACodec, i)});
        rows.push_back({indexedName("ASource", i), member(&BudgetFields::ASource, i)});
        rows.push_back({indexedName("AChannels", i), member(&BudgetFields::AChannels, i)});
        rows.push_back({indexedName("ARate", i), member(&BudgetFields::ARate, i), {.selectOnFocus = true}});
        rows.push_back({indexedName("ASize", i), member(&BudgetFields::ASize, i), {.selectOnFocus = true}});
        rows.push_back({indexedName("ALoud", i), member(&BudgetFields::ALoud, i)});
    }
    rows.insert(rows.end(), {
                                {"Extras", member(&BudgetFields::Extras), refilled(Refill::Extras)},
                                {"Width", member(&BudgetFields::Width), refilled(Refill::Width)},
                                {"Height", member(&BudgetFields::Height), refilled(Refill::Height)},
                                {"Codec", member(&BudgetFields::Codec)},
                            });
    return rows;
}

QString sizeUnitName(int targetUnit)
{
    return QString::fromLatin1(sizeFamilyName(targetUnit));
}

// The source tracks offered until a source file tells the real ones: "1" to "8".
const std::array<const char*, kMaxAudioTracks>& sourceTrackNames()
{
    static const std::array<const char*, kMaxAudioTracks> names{"1", "2", "3", "4", "5", "6", "7", "8"};
    return names;
}

// An editable list opens at the item its text names, not at the first one.
void showAsCurrent(QComboBox* list)
{
    const int index = list->findText(list->currentText());
    if (index >= 0 && index != list->currentIndex()) {
        const QSignalBlocker quiet(list);
        const QString text = list->currentText();
        list->setCurrentIndex(index);
        if (list->currentText() != text) // the same item's text: nothing the user sees changes
            list->setEditText(text);
    }
}

} // namespace

BudgetWindow::BudgetWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("SizeBudget"));
    setWindowTitle(QStringLiteral("Size Budget"));
    buildControls();
    layOut();
    bindEvents();
    load();
}

BudgetWindow::~BudgetWindow()
{
#ifdef QUORVEL_MEDIA
    m_probe.reset(); // the worker ends before the fields it fills
    stopLoudness();
#endif
}

#ifdef QUORVEL_MEDIA
void BudgetWindow::openSource(const QString& path)
{
    m_sourceInfo->setText(QStringLiteral("Reading ") + QFileInfo(path).fileName() + QStringLiteral("..."));
    m_openSource->setEnabled(false);
    m_probe->start(toStd(path));
}

bool BudgetWindow::readingSource() const
{
    return !m_openSource->isEnabled();
}

void BudgetWindow::OpenSource_Click()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open Source"), QString(),
        QStringLiteral("Movies (*.mkv *.webm *.mp4 *.mov *.m4v *.ts *.m2ts *.mts *.avi);;All files (*)"));
    if (!path.isEmpty())
        openSource(path);
}

void BudgetWindow::showSourceTracks(const std::vector<std::string>& labels, BudgetFields& fields)
{
    if (labels.empty())
        return; // a file without audio leaves the plain numbers
    QStringList items;
    for (const std::string& label : labels)
        items << toQt(label);
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        QComboBox* list = m_audioSources[static_cast<std::size_t>(i)];
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(items);
        int& source = fields.ASource[static_cast<std::size_t>(i)];
        source = std::clamp(source, 0, static_cast<int>(labels.size()) - 1);
        list->setCurrentIndex(source);
    }
}

void BudgetWindow::stopLoudness()
{
    m_loudnessAbort = true;
    if (m_loudnessThread.joinable())
        m_loudnessThread.join();
    m_loudnessAbort = false;
    m_measuring = -1;
}

void BudgetWindow::measureLoudnessOf(int sourceTrack)
{
    if (m_loudnessThread.joinable())
        m_loudnessThread.join(); // ended: its result is in
    m_measuring = sourceTrack;
    m_loudnessAbort = false;
    const std::string path = m_sourcePath;
    m_sourceInfo->setText(QStringLiteral("Measuring the loudness of audio track %1...").arg(sourceTrack + 1));
    m_loudnessThread = std::thread([this, path, sourceTrack] {
        int shown = -1;
        const media::AudioLoudnessResult result =
            media::measureAudioLoudness(path, sourceTrack + 1, [this, &shown, sourceTrack](double share) {
                const int percent = static_cast<int>(share * 100);
                if (percent != shown) {
                    shown = percent;
                    QMetaObject::invokeMethod(
                        this,
                        [this, percent, sourceTrack] {
                            m_sourceInfo->setText(QStringLiteral("Measuring the loudness of audio track %1: %2 %")
                                                      .arg(sourceTrack + 1)
                                                      .arg(percent));
                        },
                        Qt::QueuedConnection);
                }
                return !m_loudnessAbort.load();
            });
        if (result.aborted)
            return;
        LoudnessResult figures;
        if (!result.ok())
            figures.error = result.error;
        else if (result.tracks.empty() || !result.tracks[0].error.empty())
            figures.error = result.tracks.empty() ? "no such track" : result.tracks[0].error;
        else
            figures = result.tracks[0].figures;
        QMetaObject::invokeMethod(
            this,
            [this, figures, sourceTrack] {
                m_loudness[sourceTrack] = figures;
                m_measuring = -1;
                m_sourceInfo->setText(m_sourceText);
                recompute();
                emit loudnessMeasured();
            },
            Qt::QueuedConnection);
    });
}

void BudgetWindow::applyLoudness(BudgetFields& f)
{
    constexpr double kCeilingDbtp = -1.0;
    m_loudnessNotice.clear();
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        f.AGainDb[i].reset();
        const std::optional<double> target = loudnessTargetOf(f.ALoud[i], m_context.format);
        if (!target || m_sourcePath.empty())
            continue;
        const int source = f.ASource[i];
        const auto known = m_loudness.find(source);
        if (known == m_loudness.end()) {
            if (m_measuring < 0)
                measureLoudnessOf(source);
            continue;
        }
        const LoudnessResult& r = known->second;
        if (!r.error.empty()) {
            if (m_loudnessNotice.empty())
                m_loudnessNotice = r.error;
            continue;
        }
        const LoudnessGain plan = planLoudnessGain(r.integrated, r.truePeak, *target, kCeilingDbtp);
        if (plan.kind == LoudnessGain::Normalize)
            f.AGainDb[i] = plan.gainDb;
        else if (m_loudnessNotice.empty())
            m_loudnessNotice = "Audio track " + std::to_string(i + 1) + ": " +
                               loudnessGainMessage(plan, *target, kCeilingDbtp, m_context.format.decimal);
    }
}

void BudgetWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.front().isLocalFile())
        event->acceptProposedAction();
}

void BudgetWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    openSource(urls.front().toLocalFile());
}
#endif

void BudgetWindow::buildControls()
{
    m_movieFrame = new QGroupBox(QStringLiteral("Movie"), this);
    m_movieFrame->setObjectName(QStringLiteral("MovieF"));
    m_hours = makeField(m_movieFrame, "Time1", QString(), QStringLiteral("Movie running time (Hours)"), kHoursChars);
    m_minutes =
        makeField(m_movieFrame, "Time2", QString(), QStringLiteral("Movie running time (Minutes)"), kMinutesChars);
    m_seconds =
        makeField(m_movieFrame, "Time3", QString(), QStringLiteral("Movie running time (Seconds)"), kSecondsChars);
    m_frameRate = makeCombo(m_movieFrame, "FrameRate", true,
                            QStringLiteral("Frames per second of the video (23.976 film, 25 PAL, 29.97 NTSC), or a "
                                           "fraction as ffprobe gives it (24000/1001)"));
    for (const char* item : frameRateItems())
        m_frameRate->addItem(QString::fromLatin1(item));
    setTypingLimit(m_frameRate, kTypedChars);

    m_targetFrame = new QGroupBox(QStringLiteral("Target"), this);
    m_targetFrame->setObjectName(QStringLiteral("TargetF"));
    m_target = makeCombo(m_targetFrame, "Target", true, QString::fromLatin1(kTargetTip));
    setTypingLimit(m_target, kTypedChars);
    for (const TargetPreset& preset : targetPresets()) {
        m_target->addItem(QString::fromLatin1(preset.name));
        m_target->setItemData(
            m_target->count() - 1,
            QStringLiteral("%1 bytes").arg(QLocale::system().toString(static_cast<qlonglong>(preset.bytes))),
            Qt::ToolTipRole);
    }
    m_targetUnit = makeList(m_targetFrame, "TargetUnit", QString::fromLatin1(kUnitTip), sizeUnitNames());
    m_parts = makeNumberField(
        m_targetFrame, QStringLiteral("Parts"),
        QStringLiteral("Number of discs or parts the movie is spread over, each of the target size"), kPartsChars);
    m_partsDown = makeSpinButton(m_targetFrame, "PartsM", QStringLiteral("-"));
    m_partsUp = makeSpinButton(m_targetFrame, "PartsP", QStringLiteral("+"));
    m_margin = makeNumberField(m_targetFrame, QStringLiteral("Margin"),
                               QStringLiteral("Space kept free, in percent of the whole target (encoders miss by a "
                                              "percent or two)"),
                               kMarginChars);
    m_marginDown = makeSpinButton(m_targetFrame, "MarginM", QStringLiteral("-"));
    m_marginUp = makeSpinButton(m_targetFrame, "MarginP", QStringLiteral("+"));

    m_containerFrame = new QGroupBox(QStringLiteral("Container"), this);
    m_containerFrame->setObjectName(QStringLiteral("ContainerF"));
    m_container =
        makeList(m_containerFrame, "Container",
                 QStringLiteral("The file format; each adds an overhead of its own (MPEG-TS and M2TS the most)"),
                 containerNames());
    m_bFrames = makeCheck(m_containerFrame, "BFrames", QStringLiteral("B-frames"),
                          QStringLiteral("Reordered frames: MP4 and the transport streams keep a second time stamp "
                                         "for every frame"));
    m_keyInterval = makeNumberField(
        m_containerFrame, QStringLiteral("KeyInt"),
        QStringLiteral("Frames between key frames (the encoder's -g); scene cuts add a few more"), kKeyIntChars);

    m_audioFrame = new QGroupBox(QStringLiteral("Audio and extras"), this);
    m_audioFrame->setObjectName(QStringLiteral("AudioF"));
    m_passthroughHeader = makeLabel(m_audioFrame, "ASizeHeader", QString());
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        const QString number = QString::number(i + 1);
        const QByteArray codecName = indexedName("ACodec", i).toLatin1();
        m_audioCodecs[i] =
            makeList(m_audioFrame, codecName.constData(),
                     QStringLiteral("Codec of audio track %1 (its frame length is taken at 48 kHz)").arg(number),
                     audioCodecNames());
        const QByteArray sourceName = indexedName("ASource", i).toLatin1();
        m_audioSources[i] = makeList(m_audioFrame, sourceName.constData(),
                                     QStringLiteral("The source's audio track that track %1 is made from").arg(number),
                                     sourceTrackNames());
        const QByteArray loudName = indexedName("ALoud", i).toLatin1();
        m_audioLoudness[i] = makeCombo(m_audioFrame, loudName.constData(), true,
                                       QStringLiteral("Loudness of audio track %1 when it is encoded: none, or a "
                                                      "target in LUFS reached by one gain (the source track is "
                                                      "measured once; the true peak stays under -1 dBTP)")
                                           .arg(number));
        m_audioLoudness[i]->addItems({QStringLiteral("none"), QStringLiteral("-23"), QStringLiteral("-24"),
                                      QStringLiteral("-16"), QStringLiteral("-14")});
        const QByteArray channelsName = indexedName("AChannels", i).toLatin1();
        m_audioChannels[i] = makeList(m_audioFrame, channelsName.constData(),
                                      QStringLiteral("Channels of audio track %1 when it is encoded: as the source "
                                                     "track has them, or mixed to stereo or 5.1 (-ac)")
                                          .arg(number),
                                      channelChoiceNames());
        m_audioRates[i] =
            makeNumberField(m_audioFrame, indexedName("ARate", i),
                            QStringLiteral("Bitrate of audio track %1 in kbps (1000 bits per second); empty "
                                           "for no track")
                                .arg(number),
                            kRateChars);
        m_audioSizes[i] =
            makeNumberField(m_audioFrame, indexedName("ASize", i),
                            QStringLiteral("Size of audio track %1 when it is passed through (the demuxed "
                                           "track's size); a size wins over the bitrate. FLAC has no bitrate: "
                                           "its size depends on the material, so give it here; PCM is "
                                           "estimated from the running time and its channels unless given")
                                .arg(number),
                            kSizeChars);
    }
    m_extrasCaption = makeLabel(m_audioFrame, "ExtrasLabel", QString());
    m_extras = makeNumberField(m_audioFrame, QStringLiteral("Extras"),
                               QStringLiteral("Space for subtitles, chapters, menus and other extras"), kSizeChars);
    m_extrasDown = makeSpinButton(m_audioFrame, "ExtrasM", QStringLiteral("-"));
    m_extrasUp = makeSpinButton(m_audioFrame, "ExtrasP", QStringLiteral("+"));

    m_videoFrame = new QGroupBox(QStringLiteral("Video"), this);
    m_videoFrame->setObjectName(QStringLiteral("VideoF"));
    m_width = makeNumberField(m_videoFrame, QStringLiteral("Width"), QStringLiteral("Picture width in pixels"),
                              kPictureChars);
    m_height = makeNumberField(m_videoFrame, QStringLiteral("Height"), QStringLiteral("Picture height in pixels"),
                               kPictureChars);
    m_codec = makeList(m_videoFrame, "Codec",
                       QStringLiteral("Video codec: the encoder of the command line and the scale of the quality word"),
                       videoCodecNames());

    m_resultFrame = new QGroupBox(QStringLiteral("Budget"), this);
    m_resultFrame->setObjectName(QStringLiteral("ResultF"));
    m_videoBitrate =
        makeField(m_resultFrame, "VBitrate", QString(),
                  QStringLiteral("Video bitrate for the encoder in kbps (1000 bits per second), rounded down"));
    m_videoBitrate->setReadOnly(true);
    m_videoBitrate->setAlignment(Qt::AlignRight);
    makeBold(m_videoBitrate);
    m_videoBitrate->setFixedWidth(fieldWidthForDigits(m_videoBitrate, 9));
    m_videoSize = makeLabel(m_resultFrame, "VSize", QString(), QStringLiteral("Size of the video stream"));
    m_audioTotal = makeLabel(m_resultFrame, "ATotal", QString(), QStringLiteral("Size of every audio track together"));
    m_overhead = makeLabel(m_resultFrame, "Overhead", QString(),
                           QStringLiteral("The container's own bytes: headers, indexes, packet and frame headers"));
    m_total = makeLabel(m_resultFrame, "Total", QString(),
                        QStringLiteral("Video, audio, extras and overhead together: the size of all parts"));
    m_bitsPerPixel =
        makeLabel(m_resultFrame, "Bpp", QString(),
                  QStringLiteral("Bits per pixel: the video bitrate divided by width x height x frame rate"));
    m_quality = makeLabel(m_resultFrame, "Quality", QString(), QString::fromLatin1(kQualityTip));
    makeBold(m_quality);
    makeBold(m_total);
    for (QLabel* figure : {m_videoSize, m_audioTotal, m_overhead, m_total, m_bitsPerPixel, m_quality}) {
        // Room for a BD-100 in MiB; an absurd figure is cut off rather than widening the window.
        figure->setMinimumWidth(fieldWidthForText(figure, QStringLiteral("9999999.99 MiB")));
        figure->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        figure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_command = new QPlainTextEdit(m_resultFrame);
    m_command->setObjectName(QStringLiteral("Command"));
    m_command->setToolTip(QString::fromLatin1(kCommandTip));
    m_command->setReadOnly(true);
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_command->setTabChangesFocus(true);
    m_command->setFixedHeight(QFontMetrics(m_command->font()).lineSpacing() * kCommandLines + 12);
    m_notice = makeLabel(m_resultFrame, "Notice", QString());
    m_notice->setWordWrap(true);
    makeBold(m_notice);
    m_copyCommand = makeButton(m_resultFrame, "CopyCommand", QStringLiteral("Copy"),
                               QStringLiteral("Copy the command line to the clipboard"));
    m_copyCommand->setAutoDefault(false);
}

void BudgetWindow::layOut()
{
    for (QLineEdit* time : {m_hours, m_minutes})
        time->setFixedWidth(fieldWidthForDigits(time, 3));
    m_seconds->setFixedWidth(fieldWidthForDigits(m_seconds, 6));
    for (QLineEdit* time : {m_hours, m_minutes, m_seconds})
        time->setAlignment(Qt::AlignRight);
    m_frameRate->setFixedWidth(fieldWidthForDigits(m_frameRate, 7) + kListArrowWidth);
    m_target->setMinimumWidth(fieldWidthForText(m_target, QStringLiteral("FAT32 file limit")) + kListArrowWidth);

    const auto label = [](QWidget* parent, const char* name, const char* text, QWidget* buddy) {
        QLabel* caption = makeLabel(parent, name, QString::fromUtf8(text));
        caption->setBuddy(buddy);
        return caption;
    };

    auto* movie = new QGridLayout(m_movieFrame);
    movie->addWidget(label(m_movieFrame, "TimeLabel", "Running time (h:m:s):", m_hours), 0, 0);
    auto* time = new QHBoxLayout;
    time->setSpacing(2);
    time->addWidget(m_hours);
    time->addWidget(new QLabel(QStringLiteral(":"), m_movieFrame));
    time->addWidget(m_minutes);
    time->addWidget(new QLabel(QStringLiteral(":"), m_movieFrame));
    time->addWidget(m_seconds);
    time->addStretch(1);
    movie->addLayout(time, 0, 1);
    movie->addWidget(label(m_movieFrame, "FrameRateLabel", "Frame rate (fps):", m_frameRate), 1, 0);
    movie->addWidget(m_frameRate, 1, 1, Qt::AlignLeft);
    movie->setColumnStretch(1, 1);

    auto* target = new QGridLayout(m_targetFrame);
    target->addWidget(label(m_targetFrame, "TargetLabel", "Target size:", m_target), 0, 0);
    auto* size = new QHBoxLayout;
    size->addWidget(m_target, 1);
    size->addWidget(m_targetUnit);
    target->addLayout(size, 0, 1, 1, 4);
    target->addWidget(label(m_targetFrame, "PartsLabel", "Discs or parts:", m_parts), 1, 0);
    target->addWidget(m_parts, 1, 1);
    target->addWidget(m_partsDown, 1, 2);
    target->addWidget(m_partsUp, 1, 3);
    target->addWidget(label(m_targetFrame, "MarginLabel", "Safety margin (%):", m_margin), 2, 0);
    target->addWidget(m_margin, 2, 1);
    target->addWidget(m_marginDown, 2, 2);
    target->addWidget(m_marginUp, 2, 3);
    target->setColumnStretch(4, 1);

    auto* container = new QGridLayout(m_containerFrame);
    container->addWidget(label(m_containerFrame, "ContainerLabel", "Format:", m_container), 0, 0);
    container->addWidget(m_container, 0, 1, Qt::AlignLeft);
    container->addWidget(m_bFrames, 0, 2);
    container->addWidget(label(m_containerFrame, "KeyIntLabel", "Key-frame interval (frames):", m_keyInterval), 1, 0, 1,
                         2);
    container->addWidget(m_keyInterval, 1, 2, Qt::AlignLeft);
    container->setColumnStretch(3, 1);

    auto* video = new QGridLayout(m_videoFrame);
    video->addWidget(label(m_videoFrame, "PictureLabel", "Picture (pixels):", m_width), 0, 0);
    auto* picture = new QHBoxLayout;
    picture->addWidget(m_width);
    picture->addWidget(new QLabel(QStringLiteral("\u00d7"), m_videoFrame));
    picture->addWidget(m_height);
    picture->addStretch(1);
    video->addLayout(picture, 0, 1);
    video->addWidget(label(m_videoFrame, "CodecLabel", "Codec:", m_codec), 1, 0);
    video->addWidget(m_codec, 1, 1, Qt::AlignLeft);
    video->setColumnStretch(1, 1);

    auto* audio = new QGridLayout(m_audioFrame);
    audio->setHorizontalSpacing(6);
    audio->addWidget(makeLabel(m_audioFrame, "TrackHeader", QStringLiteral("Track")), 0, 0);
    audio->addWidget(makeLabel(m_audioFrame, "ACodecHeader", QStringLiteral("Codec")), 0, 1);
    audio->addWidget(makeLabel(m_audioFrame, "ASourceHeader", QStringLiteral("From")), 0, 2);
    audio->addWidget(makeLabel(m_audioFrame, "AChannelsHeader", QStringLiteral("Channels")), 0, 3);
    audio->addWidget(makeLabel(m_audioFrame, "ARateHeader", QStringLiteral("kbps")), 0, 4, Qt::AlignRight);
    audio->addWidget(m_passthroughHeader, 0, 5, 1, 3, Qt::AlignLeft);
    audio->addWidget(makeLabel(m_audioFrame, "ALoudHeader", QStringLiteral("Loudness")), 0, 8);
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        QLabel* number = makeLabel(m_audioFrame, indexedName("TrackLabel", i), QString::number(i + 1));
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        audio->addWidget(number, i + 1, 0);
        audio->addWidget(m_audioCodecs[i], i + 1, 1);
        audio->addWidget(m_audioSources[i], i + 1, 2);
        audio->addWidget(m_audioChannels[i], i + 1, 3);
        audio->addWidget(m_audioRates[i], i + 1, 4);
        audio->addWidget(m_audioSizes[i], i + 1, 5);
        audio->addWidget(m_audioLoudness[i], i + 1, 8);
    }
    m_extrasCaption->setBuddy(m_extras);
    audio->addWidget(m_extrasCaption, kMaxAudioTracks + 1, 0, 1, 5);
    audio->addWidget(m_extras, kMaxAudioTracks + 1, 5);
    audio->addWidget(m_extrasDown, kMaxAudioTracks + 1, 6);
    audio->addWidget(m_extrasUp, kMaxAudioTracks + 1, 7);
    audio->setRowStretch(kMaxAudioTracks + 2, 1);

    auto* results = new QGridLayout(m_resultFrame);
    results->addWidget(label(m_resultFrame, "VBitrateLabel", "Video bitrate:", m_videoBitrate), 0, 0);
    auto* bitrate = new QHBoxLayout;
    bitrate->addWidget(m_videoBitrate);
    bitrate->addWidget(new QLabel(QStringLiteral("kbps"), m_resultFrame));
    bitrate->addStretch(1);
    results->addLayout(bitrate, 0, 1);
    results->addWidget(label(m_resultFrame, "QualityLabel", "Quality:", m_quality), 0, 2);
    results->addWidget(m_quality, 0, 3);
    results->addWidget(label(m_resultFrame, "BppLabel", "Bits per pixel:", m_bitsPerPixel), 0, 4);
    results->addWidget(m_bitsPerPixel, 0, 5);
    results->addWidget(label(m_resultFrame, "VSizeLabel", "Video:", m_videoSize), 1, 0);
    results->addWidget(m_videoSize, 1, 1);
    results->addWidget(label(m_resultFrame, "ATotalLabel", "Audio:", m_audioTotal), 1, 2);
    results->addWidget(m_audioTotal, 1, 3);
    results->addWidget(label(m_resultFrame, "OverheadLabel", "Overhead:", m_overhead), 1, 4);
    results->addWidget(m_overhead, 1, 5);
    results->addWidget(label(m_resultFrame, "TotalLabel", "Total:", m_total), 2, 4);
    results->addWidget(m_total, 2, 5);
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(label(m_resultFrame, "CommandLabel", "ffmpeg (two passes; AV1 one):", m_command));
    commandRow->addStretch(1);
    commandRow->addWidget(m_copyCommand);
    results->addWidget(m_notice, 3, 0, 1, 6);
    results->addLayout(commandRow, 4, 0, 1, 6);
    results->addWidget(m_command, 5, 0, 1, 6);
    for (int column : {1, 3, 5})
        results->setColumnStretch(column, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(m_movieFrame);
    left->addWidget(m_targetFrame);
    left->addWidget(m_containerFrame);
    left->addWidget(m_videoFrame);
    left->addStretch(1);
    // The controls sit in a scroll area, so that the window never grows past a small screen (or a
    // large scale factor): it takes the size of its contents, or of the screen when that is less.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("BudgetContent"));
    auto* grid = new QGridLayout(content);
#ifdef QUORVEL_MEDIA
    // The movie the inputs are read from, above them.
    m_openSource =
        makeButton(content, "OpenSource", QStringLiteral("Open Source..."),
                   QStringLiteral("Fill the inputs from a movie file (a file dropped on the window works too)"));
    m_sourceInfo = makeLabel(content, "SourceInfo", QString());
    auto* source = new QHBoxLayout;
    source->addWidget(m_openSource);
    source->addWidget(m_sourceInfo, 1);
    grid->addLayout(source, 0, 0, 1, 2);
    setAcceptDrops(true);
#endif
    grid->addLayout(left, 1, 0);
    grid->addWidget(m_audioFrame, 1, 1);
    grid->addWidget(m_resultFrame, 2, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("BudgetScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    // Tab order follows the columns: the left one down (movie, target, container, video), then the
    // audio table row by row, then the results; spin buttons last.
    std::vector<QWidget*> order{m_hours,  m_minutes,   m_seconds, m_frameRate,   m_target, m_targetUnit, m_parts,
                                m_margin, m_container, m_bFrames, m_keyInterval, m_width,  m_height,     m_codec};
    for (int i = 0; i < kMaxAudioTracks; ++i)
        order.insert(order.end(),
                     {m_audioCodecs[i], m_audioSources[i], m_audioChannels[i], m_audioRates[i], m_audioSizes[i]});
    order.insert(order.end(), {m_extras, m_videoBitrate, m_command, m_copyCommand, m_partsDown, m_partsUp, m_marginDown,
                               m_marginUp, m_extrasDown, m_extrasUp});
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void BudgetWindow::bindEvents()
{
    m_fields = std::make_unique<FieldTable<BudgetFields>>(this, fieldRows(&m_context.format), [this] { recompute(); });
    bindField(m_targetUnit, {.click = [this] { TargetUnit_Click(); }});
    // Time1, Time2, Time3: the running time's events. The window keeps its own length (any from a
    // second, zero while typed); the shared MovieLength takes it from one second on.
    m_runningTime = new RunningTimeFields(
        m_context, m_hours, m_minutes, m_seconds, nullptr, [this] { m_fields->fillEmpty(); }, [this] { recompute(); },
        this);
    m_runningTime->keepOwnLength([this](double minutes) { m_lengthMinutes = minutes; }, kShortestBudgetMinutes);
    connect(m_copyCommand, &QPushButton::clicked, this, [this] { CopyCommand_Click(); });
#ifdef QUORVEL_MEDIA
    connect(m_openSource, &QPushButton::clicked, this, [this] { OpenSource_Click(); });
    // The worker's reports reach the window through its event loop; the window's destructor ends
    // the worker first.
    m_probe = std::make_unique<media::ProbeWorker>(
        [](int) {},
        [this](media::ProbeResult result) {
            auto shared = std::make_shared<media::ProbeResult>(std::move(result));
            QMetaObject::invokeMethod(
                this,
                [this, shared] {
                    m_probe->stop();
                    m_openSource->setEnabled(true);
                    BudgetFields f = readFields();
                    double minutes = m_lengthMinutes;
                    const std::string refused =
                        shared->info ? fillFromSource(f, minutes, *shared->info, m_context.format) : shared->error;
                    if (refused.empty()) {
                        m_sourcePath = f.SourcePath;
                        m_sourceSubtitles = f.SourceSubtitles;
                        m_lengthMinutes = minutes;
                        m_context.settings.MovieLength = minutes;
                        showSourceTracks(sourceTrackLabels(*shared->info), f);
                        m_fields->write(f);
                        stopLoudness();
                        m_loudness.clear();
                        m_sourceText = toQt(sourceInfoText(*shared->info));
                        m_sourceInfo->setText(m_sourceText);
                        recompute();
                    } else {
                        m_sourceInfo->setText(toQt(refused));
                    }
                    emit sourceRead();
                },
                Qt::QueuedConnection);
        });
#endif

    // Each step recomputes; an emptied field steps from its fallback.
    m_spins = new SpinButtons(m_context, this);
    const auto recomputeNow = [this] { recompute(); };
    m_spins->bind(
        m_partsUp, m_parts, [](double v) { return stepUp(v, kPartsLimit); }, recomputeNow,
        [this] { m_fields->fillIfEmpty(m_parts); });
    m_spins->bind(
        m_partsDown, m_parts, [](double v) { return stepDown(v, 1.0); }, recomputeNow,
        [this] { m_fields->fillIfEmpty(m_parts); });
    m_spins->bind(
        m_marginUp, m_margin, [](double v) { return stepUp(v, kMarginLimit); }, recomputeNow,
        [this] { m_fields->fillIfEmpty(m_margin); });
    m_spins->bind(
        m_marginDown, m_margin, [](double v) { return stepDown(v, 0.0); }, recomputeNow,
        [this] { m_fields->fillIfEmpty(m_margin); });
    m_spins->bind(
        m_extrasUp, m_extras, [](double v) { return stepUp(v, kSizeLimit); }, recomputeNow,
        [this] { m_fields->fillIfEmpty(m_extras); });
    m_spins->bind(
        m_extrasDown, m_extras, [](double v) { return stepDown(v, 0.0); }, recomputeNow,
        [this] { m_fields->fillIfEmpty(m_extras); });
}

QSize BudgetWindow::sizeHint() const
{
    const QWidget* content = m_scroll->widget();
    QSize size = content->sizeHint();
    if (const QScreen* shown = screen()) {
        // Room for the window's frame and title, and for a scroll bar where one is needed.
        constexpr int kFrameAllowance = 48;
        const QSize room = shown->availableGeometry().size() - QSize(kFrameAllowance / 2, kFrameAllowance);
        const int bar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        if (size.height() > room.height())
            size.rwidth() += bar;
        if (size.width() > room.width())
            size.rheight() += bar;
        size = size.boundedTo(room);
    }
    return size;
}

void BudgetWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_sized) {
        m_sized = true;
        resize(sizeHint());
        setMaximumSize(m_scroll->widget()->sizeHint() +
                       QSize(m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                             m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
    }
}

void BudgetWindow::load()
{
    Settings& s = m_context.settings;
    s.MovieLength = openingMovieLength(s.MovieLength);
    // No folder is known only where a test or tool builds the window without a main window.
    if (!m_context.appPath.empty()) {
        const BudgetLoad loaded = loadBudgetSettings(m_context.appPath);
        m_record = loaded.settings;
        m_otherSettingsLines = loaded.otherLines;
        m_settingsFileKept = loaded.fileKept;
        if (loaded.problem) {
            showNotice(this, QStringLiteral("The size budget file ") +
                                 QString::fromStdString(budgetSettingsPath(m_context.appPath).string()) +
                                 QStringLiteral(" could not be read: ") + QString::fromStdString(*loaded.problem) +
                                 (loaded.fileKept
                                      ? QStringLiteral(".\nThe window uses the defaults and does not write the file "
                                                       "when it closes.")
                                      : QStringLiteral(".\nThe window uses the default for what could not be read; "
                                                       "the file is written again when the window closes.")));
        }
    }
    m_lengthMinutes = s.MovieLength;
    m_fields->write(fieldsFromSettings(m_record, s.MovieLength, s.HorzRes, s.VertRes, m_context.format));
    recompute();
}

void BudgetWindow::closeEvent(QCloseEvent* event)
{
    if (!m_context.appPath.empty() && !m_settingsFileKept) {
        if (auto error = writeBudgetSettings(m_record, m_context.appPath, m_otherSettingsLines)) {
            showNotice(this, QStringLiteral("The size budget file ") +
                                 QString::fromStdString(budgetSettingsPath(m_context.appPath).string()) +
                                 QStringLiteral(" could not be written: ") + QString::fromStdString(*error) +
                                 QStringLiteral("."));
        }
    }
    event->accept();
}

// Texts in and out

BudgetFields BudgetWindow::readFields() const
{
    BudgetFields f;
    m_fields->read(f);
    f.time.MLength = movieLengthText(m_lengthMinutes, m_context.format);
    f.SourcePath = m_sourcePath;
    f.SourceSubtitles = m_sourceSubtitles;
    return f;
}

void BudgetWindow::writeResults(const BudgetFields& f)
{
    const QString unit = sizeUnitName(f.TargetUnit);
    setLabelText(m_passthroughHeader, toStd(QStringLiteral("Passed through (%1)").arg(unit)));
    setLabelText(m_extrasCaption, toStd(QStringLiteral("Subtitles and extras (%1):").arg(unit)));
    setFieldText(m_videoBitrate, f.VBitrate);
    setLabelText(m_videoSize, f.VSize);
    setLabelText(m_audioTotal, f.ATotal);
    setLabelText(m_overhead, f.Overhead);
    setLabelText(m_total, f.Total);
    setLabelText(m_bitsPerPixel, f.Bpp);
    setLabelText(m_quality, f.Quality);
    const QString command = toQt(f.Command);
    if (m_command->toPlainText() != command)
        m_command->setPlainText(command);
    m_copyCommand->setEnabled(!command.isEmpty());
    setLabelText(m_notice, f.Notice);
    m_notice->setVisible(!f.Notice.empty());
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        // A rate that counts for nothing (a size wins, or the codec is lossless) is shown inactive; it
        // keeps its text for when it counts again.
        m_audioRates[i]->setEnabled(!f.ARateUnused[i]);
        m_audioSizes[i]->setPlaceholderText(toQt(f.ASizeHint[i]));
    }
    showAsCurrent(m_target);
    showAsCurrent(m_frameRate);
}

void BudgetWindow::recompute()
{
    BudgetFields f = readFields();
#ifdef QUORVEL_MEDIA
    applyLoudness(f);
#endif
    recomputeBudget(f, m_record, m_lengthMinutes, m_runningTime->secondsTyping(), m_context.format, kNullDevice);
#ifdef QUORVEL_MEDIA
    if (f.Notice.empty() && !m_loudnessNotice.empty())
        f.Notice = m_loudnessNotice;
#endif
    m_fields->write(f);
    writeResults(f);
}

void BudgetWindow::TargetUnit_Click()
{
    // The list shows the new unit already; the record still holds the one the sizes were typed in.
    BudgetFields f = readFields();
    const int newUnit = f.TargetUnit;
    f.TargetUnit = m_record.TargetUnit;
    switchTargetUnit(f, newUnit, m_context.format);
    m_fields->write(f);
    recompute();
}

void BudgetWindow::CopyCommand_Click()
{
    QGuiApplication::clipboard()->setText(m_command->toPlainText());
}
