#include "calc/disk/disk_window.h"

#include "core/cleanup.h"
#include "core/movie_length.h"
#include "toolkit/app_context.h"
#include "toolkit/artwork.h"
#include "toolkit/controls.h"
#include "toolkit/field_events.h"
#include "toolkit/field_table.h"
#include "toolkit/spin_buttons.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <utility>

using namespace disk;

namespace {

// The four fields take at most 8 typed characters, as the movie length does in the other windows.
constexpr int kTypedCharacters = 8;

// The bitrate minus button stops at 1 kbps; a video size may go down to 0.
constexpr double kLowestBitrate = 1;
constexpr double kLowestSize = 0;

constexpr int kLastDivX = 1;
constexpr int kLastVideo = 1;
constexpr int kLastAudio = 2;

const char* const kBitrateTip = "Video bitrate in kbps";
const char* const kSizeTip = "Video-only file size in Megabytes";

// One exclusive group per option array, whatever widget each option sits in.
template <std::size_t N>
void groupOptions(QWidget* owner, const std::array<QRadioButton*, N>& options)
{
    auto* group = new QButtonGroup(owner);
    group->setExclusive(true);
    for (std::size_t i = 0; i < N; ++i)
        group->addButton(options[i], static_cast<int>(i));
}

// The four fields. The three with their own rows clean up on a key release, store what is typed
// and recompute, and get 1 back when they are left empty; MLength's rules are its own (handlers).
std::vector<FieldRow<DiskFields>> fieldRows(AppContext& context)
{
    const NumberFormat* format = &context.format;
    Settings* settings = &context.settings;
    const CleanUpStep clean = [format](std::string_view text) { return cleanField(text, *format); };
    // The release of a press that has cleaned the field already: its repair changes nothing, nor
    // does it recompute.
    const auto typed = [&](std::function<void(double)> store) {
        return FieldRule{.cleanUp = {clean},
                         .refill = "1",
                         .selectOnFocus = true,
                         .mouseUpRecomputes = false,
                         .leave = OnLeave::FillEmptyThenRecompute,
                         .store = [format, store = std::move(store)](const std::string& text) {
                             store(fieldNumber(text, *format));
                         }};
    };
    FieldRule audio = typed([settings](double v) { settings->HdAudioBitrate = v; });
    audio.selectOnFocus = false;
    return {
        {"Video1", member(&DiskFields::Video1), typed([settings](double v) { settings->HdVideoBitrate = v; })},
        {"Video2", member(&DiskFields::Video2), typed([settings](double v) { settings->VideoSize = v; })},
        {"MLength", member(&DiskFields::MLength), {.refill = "1", .bound = false}},
        {"MP2", member(&DiskFields::MP2), audio},
    };
}

} // namespace

DiskWindow::DiskWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("HDCalc"));
    setWindowTitle(suiteWindowTitle("HD Space Calc"));
    buildControls();
    layOut();
    bindEvents();
    load();
}

void DiskWindow::buildControls()
{
    m_codecCaption = makeLabel(this, "Label13", QStringLiteral("DivX version :"));
    m_codecVersion[1] = makeOption(this, indexedName("DivX", 1), QStringLiteral("4/5"),
                                   QStringLiteral("DivX 4.xx / 5.xx codec (results are accurate for 2-pass mode)"));
    m_codecVersion[0] = makeOption(this, indexedName("DivX", 0), QStringLiteral("3"),
                                   QStringLiteral("DivX 3.xx codec (results are accurate for low-motion codec)"));

    m_videoFrame = new QGroupBox(QStringLiteral("Video"), this);
    m_videoFrame->setObjectName(QStringLiteral("VideoF"));
    m_bitrateMinus = makeSpinButton(m_videoFrame, "Video1M", QStringLiteral("-"));
    m_bitratePlus = makeSpinButton(m_videoFrame, "Video1P", QStringLiteral("+"));
    m_sizeMinus = makeSpinButton(m_videoFrame, "Video2M", QStringLiteral("-"));
    m_sizePlus = makeSpinButton(m_videoFrame, "Video2P", QStringLiteral("+"));
    m_videoSize =
        makeField(m_videoFrame, "Video2", QStringLiteral("650"), QString::fromLatin1(kSizeTip), kTypedCharacters);
    m_videoBitrate =
        makeField(m_videoFrame, "Video1", QStringLiteral("910"), QString::fromLatin1(kBitrateTip), kTypedCharacters);
    m_videoMode[1] =
        makeOption(m_videoFrame, indexedName("Video", 1), QStringLiteral("Size (MB)"), QString::fromLatin1(kSizeTip));
    m_videoMode[0] = makeOption(m_videoFrame, indexedName("Video", 0), QStringLiteral("Bitrate (kbps)"),
                                QString::fromLatin1(kBitrateTip));

    m_lengthFrame = new QGroupBox(QStringLiteral("Movie Length"), this);
    m_lengthFrame->setObjectName(QStringLiteral("MLengthF"));
    m_lengthMinus = makeSpinButton(m_lengthFrame, "MLengthM", QStringLiteral("-"));
    m_lengthPlus = makeSpinButton(m_lengthFrame, "MLengthP", QStringLiteral("+"));
    m_lengthMinutes = makeField(m_lengthFrame, "MLength", QStringLiteral("100"),
                                QStringLiteral("Movie length in minutes"), kTypedCharacters);
    m_lengthUnit = makeLabel(m_lengthFrame, "Label1", QStringLiteral("minutes"));

    m_audioFrame = new QGroupBox(QStringLiteral("Audio"), this);
    m_audioFrame->setObjectName(QStringLiteral("AudioF"));
    m_audioBitrate = makeCombo(m_audioFrame, "MP2", true, QStringLiteral("AC3/Mp3 audio bitrate in kbps"));
    m_audioBitrate->setEditText(QStringLiteral("224"));
    setTypingLimit(m_audioBitrate, kTypedCharacters);
    m_audioBitrate->lineEdit()->setAlignment(Qt::AlignRight);
    m_audioMode[2] = makeOption(m_audioFrame, indexedName("Audio", 2), QStringLiteral("Other (kbps):"),
                                QStringLiteral("Compressed constant bitrate sound (AC3, mp3...)"));
    m_audioMode[1] = makeOption(m_audioFrame, indexedName("Audio", 1), QStringLiteral("WAV 48kHz"),
                                QStringLiteral("48 kHz uncompressed wave file"));
    m_audioMode[0] = makeOption(m_audioFrame, indexedName("Audio", 0), QStringLiteral("WAV 44.1kHz"),
                                QStringLiteral("44.1 kHz uncompressed wave file"));

    groupOptions(this, m_codecVersion);
    groupOptions(this, m_videoMode);
    groupOptions(this, m_audioMode);

    m_resultPanel = new QFrame(this);
    m_resultPanel->setObjectName(QStringLiteral("Shape1"));
    m_resultPanel->setFrameShape(QFrame::StyledPanel);
    m_resultPanel->setFrameShadow(QFrame::Sunken);
    m_diskSpace = makeLabel(m_resultPanel, "Result", QStringLiteral("Label3"),
                            QStringLiteral("Megabytes of HD space needed for the Audio & Video files"));
    QFont bold = m_diskSpace->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    m_diskSpace->setFont(bold);
    m_diskSpace->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_resultCaption = makeLabel(m_resultPanel, "Label2", QStringLiteral("Hard Disk Space Required (MB) :"));
    m_diskPicture = makeLabel(m_resultPanel, "Label4", QString());
}

void DiskWindow::layOut()
{
    const QFontMetrics metrics(font());
    const int fieldWidth = fieldWidthForDigits(m_lengthMinutes, kTypedCharacters + 3);
    for (QLineEdit* field : {m_videoBitrate, m_videoSize, m_lengthMinutes}) {
        field->setFixedWidth(fieldWidth);
        field->setAlignment(Qt::AlignRight);
    }
    // The list is as wide as a field with one minus or plus button beside it.
    m_audioBitrate->setFixedWidth(fieldWidth + m_lengthMinus->width());

    auto* codec = new QHBoxLayout;
    codec->addWidget(m_codecCaption);
    codec->addSpacing(6);
    codec->addWidget(m_codecVersion[1]);
    codec->addWidget(m_codecVersion[0]);
    codec->addStretch(1);

    auto* video = new QGridLayout(m_videoFrame);
    video->setHorizontalSpacing(6);
    video->setColumnStretch(0, 1);
    video->addWidget(m_videoMode[0], 0, 0);
    video->addWidget(m_videoBitrate, 0, 1);
    video->addWidget(m_bitrateMinus, 0, 2);
    video->addWidget(m_bitratePlus, 0, 3);
    video->addWidget(m_videoMode[1], 1, 0);
    video->addWidget(m_videoSize, 1, 1);
    video->addWidget(m_sizeMinus, 1, 2);
    video->addWidget(m_sizePlus, 1, 3);

    auto* length = new QHBoxLayout(m_lengthFrame);
    length->setSpacing(6);
    length->addWidget(m_lengthMinutes);
    length->addWidget(m_lengthMinus);
    length->addWidget(m_lengthPlus);
    length->addWidget(m_lengthUnit);
    length->addStretch(1);

    auto* audio = new QGridLayout(m_audioFrame);
    audio->setHorizontalSpacing(6);
    audio->setColumnStretch(1, 1);
    audio->addWidget(m_audioMode[0], 0, 0, 1, 2);
    audio->addWidget(m_audioMode[1], 1, 0, 1, 2);
    audio->addWidget(m_audioMode[2], 2, 0);
    audio->addWidget(m_audioBitrate, 2, 2);
    audio->setRowStretch(3, 1);

    // The disk drawing, the caption and the figure, in a sunken panel of their own.
    const int drawing = metrics.height() * 2 + 8;
    m_diskPicture->setPixmap(artworkPixmap(QStringLiteral("disk"), QSize(drawing, drawing), devicePixelRatioF()));
    m_diskPicture->setFixedSize(drawing, drawing);
    // Room for eleven digits; an absurd figure is clipped rather than widening the window.
    m_diskSpace->setMinimumWidth(QFontMetrics(m_diskSpace->font()).horizontalAdvance(QStringLiteral("0")) * 11);
    m_diskSpace->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* result = new QHBoxLayout(m_resultPanel);
    result->addWidget(m_diskPicture);
    result->addWidget(m_resultCaption);
    result->addWidget(m_diskSpace, 1);

    auto* grid = new QGridLayout(this);
    grid->addLayout(codec, 0, 0, 1, 2);
    grid->addWidget(m_videoFrame, 1, 0);
    grid->addWidget(m_lengthFrame, 2, 0);
    grid->addWidget(m_audioFrame, 1, 1, 2, 1);
    grid->addWidget(m_resultPanel, 3, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void DiskWindow::bindEvents()
{
    for (int i = 0; i <= kLastDivX; ++i)
        bindOption(m_codecVersion[i], [this, i] { DivX_Click(i); });
    for (int i = 0; i <= kLastVideo; ++i)
        bindOption(m_videoMode[i], [this, i] { Video_Click(i); });
    for (int i = 0; i <= kLastAudio; ++i)
        bindOption(m_audioMode[i], [this, i] { Audio_Click(i); });

    m_fields = std::make_unique<FieldTable<DiskFields>>(this, fieldRows(m_context), [this] { recompute(); });
    // A second binding of the two video fields: only their press, which the table leaves alone.
    bindField(m_videoBitrate, {.mouseDown = [this] { Video1_MouseDown(); }});
    bindField(m_videoSize, {.mouseDown = [this] { Video2_MouseDown(); }});
    bindField(
        m_lengthMinutes,
        {.keyUp = [this] { MLength_KeyUp(); },
         .mouseDown = [this] { MLength_MouseDown(); },
         .mouseUp = [this] { setFieldText(m_lengthMinutes, repairText(fieldText(m_lengthMinutes), m_context.format)); },
         .gotFocus =
             [this] {
                 focusSelect(m_lengthMinutes);
                 m_fields->fillIfEmpty(m_videoBitrate);
                 m_fields->fillIfEmpty(m_videoSize);
             },
         .lostFocus = [this] { MLength_LostFocus(); }});

    // A spin step recomputes through its field's key release; an emptied field steps from 1.
    m_spins = new SpinButtons(m_context, this);
    const auto up = [](double v) { return stepUp(v, std::nullopt); };
    const auto edited = [this](QLineEdit* field) { return [this, field] { m_fields->edited(field); }; };
    const auto refill = [this](QLineEdit* field) { return [this, field] { m_fields->fillIfEmpty(field); }; };
    m_spins->bindMovieLength(
        m_lengthMinus, m_lengthPlus, m_lengthMinutes, [this] { MLength_KeyUp(); }, refill(m_lengthMinutes));
    m_spins->bind(
        m_bitrateMinus, m_videoBitrate, [](double v) { return stepDown(v, kLowestBitrate); }, edited(m_videoBitrate),
        refill(m_videoBitrate));
    m_spins->bind(m_bitratePlus, m_videoBitrate, up, edited(m_videoBitrate), refill(m_videoBitrate));
    m_spins->bind(
        m_sizeMinus, m_videoSize, [](double v) { return stepDown(v, kLowestSize); }, edited(m_videoSize),
        refill(m_videoSize));
    m_spins->bind(m_sizePlus, m_videoSize, up, edited(m_videoSize), refill(m_videoSize));
}

void DiskWindow::load()
{
    Settings& s = m_context.settings;
    s.MovieLength = openingMovieLength(s.MovieLength);
    const int videoIndex = optionIndex(s.HdVideoMode, kLastVideo);
    enableVideoFields(videoIndex);
    const int divXIndex = optionIndex(s.DivXVersion, kLastDivX);
    chooseOption(m_codecVersion[divXIndex]);
    chooseOption(m_audioMode[optionIndex(s.HdAudioMode, kLastAudio)]);
    chooseOption(m_videoMode[videoIndex]);

    for (const char* item : audioBitrateItems())
        m_audioBitrate->addItem(QString::fromLatin1(item));

    setFieldText(m_lengthMinutes, movieLengthText(s.MovieLength, m_context.format));
    setFieldText(m_audioBitrate, plainText(s.HdAudioBitrate, m_context.format));
    setFieldText(m_videoBitrate, plainText(s.HdVideoBitrate, m_context.format));
    setFieldText(m_videoSize, plainText(s.VideoSize, m_context.format));

    // The option handlers above ran on the texts the fields held then; this makes the result agree
    // with what the fields show now.
    m_audioBitrate->setEnabled(optionIndex(s.HdAudioMode, kLastAudio) == static_cast<int>(HdAudio::Other));
    m_space.recompute(readFields(), m_context.format);
    showResultForLength();
}

// Helpers

DiskWindow::~DiskWindow() = default;

DiskFields DiskWindow::readFields() const
{
    DiskFields f;
    m_fields->read(f);
    f.DivX = m_codecVersion[1]->isChecked() ? 1 : 0;
    f.Video = m_videoMode[1]->isChecked() ? 1 : 0;
    for (std::size_t i = 0; i < m_audioMode.size(); ++i) {
        if (m_audioMode[i]->isChecked())
            f.Audio = static_cast<HdAudio>(i);
    }
    return f;
}

void DiskWindow::recompute()
{
    m_space.recompute(readFields(), m_context.format);
    showResult();
}

void DiskWindow::clean(QLineEdit* field)
{
    setFieldText(field, cleanField(fieldText(field), m_context.format));
}

void DiskWindow::storeLength()
{
    m_context.settings.MovieLength =
        fieldLength(fieldText(m_lengthMinutes), m_context.settings.MovieLength, m_context.format);
}

void DiskWindow::showResult()
{
    setLabelText(m_diskSpace, resultText(m_space.total, m_context.format));
}

void DiskWindow::showResultForLength()
{
    setLabelText(m_diskSpace, resultTextForLength(m_space.total, fieldText(m_lengthMinutes), m_context.format));
}

void DiskWindow::enableVideoFields(int index)
{
    const bool bitrate = index == 0;
    for (QWidget* control : {static_cast<QWidget*>(m_videoBitrate), static_cast<QWidget*>(m_bitrateMinus),
                             static_cast<QWidget*>(m_bitratePlus)})
        control->setEnabled(bitrate);
    for (QWidget* control :
         {static_cast<QWidget*>(m_videoSize), static_cast<QWidget*>(m_sizeMinus), static_cast<QWidget*>(m_sizePlus)})
        control->setEnabled(!bitrate);
}

// Options

void DiskWindow::DivX_Click(int index)
{
    m_context.settings.DivXVersion = static_cast<short>(index);
    recompute();
}

void DiskWindow::Video_Click(int index)
{
    m_context.settings.HdVideoMode = index;
    enableVideoFields(index);
    recompute();
}

void DiskWindow::Audio_Click(int index)
{
    m_audioBitrate->setEnabled(static_cast<HdAudio>(index) == HdAudio::Other);
    m_context.settings.HdAudioMode = static_cast<short>(index);
    recompute();
}

// Fields

void DiskWindow::Video1_MouseDown()
{
    m_fields->fillIfEmpty(m_lengthMinutes);
    clean(m_videoBitrate);
    if (!m_videoBitrate->text().isEmpty())
        m_context.settings.HdVideoBitrate = fieldNumber(fieldText(m_videoBitrate), m_context.format);
    recompute();
}

void DiskWindow::Video2_MouseDown()
{
    m_fields->fillIfEmpty(m_lengthMinutes);
    clean(m_videoSize);
    recompute();
}

void DiskWindow::MLength_KeyUp()
{
    clean(m_lengthMinutes);
    if (!m_lengthMinutes->text().isEmpty()) {
        m_space.recompute(readFields(), m_context.format);
        storeLength();
    }
    showResultForLength();
}

void DiskWindow::MLength_MouseDown()
{
    m_fields->fillIfEmpty(m_videoSize);
    m_fields->fillIfEmpty(m_videoBitrate);
    clean(m_lengthMinutes);
    if (!m_lengthMinutes->text().isEmpty()) {
        m_space.recompute(readFields(), m_context.format);
        storeLength();
    }
    showResult();
}

void DiskWindow::MLength_LostFocus()
{
    m_fields->fillIfEmpty(m_lengthMinutes);
    storeLength();
    recompute();
}
