#include "calc/disk/disk_window.h"

#include "toolkit/app_context.h"
#include "toolkit/artwork.h"
#include "core/cleanup.h"
#include "toolkit/controls.h"
#include "toolkit/field_events.h"
#include "core/movie_length.h"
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

constexpr short kMLengthMCode = 1;
constexpr short kMLengthPCode = 2;
constexpr short kVideo1MCode = 3;
constexpr short kVideo1PCode = 4;
constexpr short kVideo2MCode = 5;
constexpr short kVideo2PCode = 6;
// The minus buttons stop at 1 minute and 1 kbps; a video size may go down to 0.
constexpr double kLowestLength = 1;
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

} // namespace

HDCalcWindow::HDCalcWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("HDCalc"));
    setWindowTitle(QStringLiteral("Morvane's VLR 2 : HD Space Calc"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    layOut();
    bindEvents();
    load();
}

void HDCalcWindow::buildControls()
{
    Label13 = makeLabel(this, "Label13", QStringLiteral("DivX version :"));
    DivX[1] = makeOption(this, indexedName("DivX", 1), QStringLiteral("4/5"),
                         QStringLiteral("DivX 4.xx / 5.xx codec (results are accurate for 2-pass mode)"));
    DivX[0] = makeOption(this, indexedName("DivX", 0), QStringLiteral("3"),
                         QStringLiteral("DivX 3.xx codec (results are accurate for low-motion codec)"));

    VideoF = new QGroupBox(QStringLiteral("Video"), this);
    VideoF->setObjectName(QStringLiteral("VideoF"));
    Video1M = makeSpinButton(VideoF, "Video1M", QStringLiteral("-"));
    Video1P = makeSpinButton(VideoF, "Video1P", QStringLiteral("+"));
    Video2M = makeSpinButton(VideoF, "Video2M", QStringLiteral("-"));
    Video2P = makeSpinButton(VideoF, "Video2P", QStringLiteral("+"));
    Video2 = makeField(VideoF, "Video2", QStringLiteral("650"), QString::fromLatin1(kSizeTip), kTypedCharacters);
    Video1 = makeField(VideoF, "Video1", QStringLiteral("910"), QString::fromLatin1(kBitrateTip), kTypedCharacters);
    Video[1] = makeOption(VideoF, indexedName("Video", 1), QStringLiteral("Size (MB)"), QString::fromLatin1(kSizeTip));
    Video[0] = makeOption(VideoF, indexedName("Video", 0), QStringLiteral("Bitrate (kbps)"),
                          QString::fromLatin1(kBitrateTip));

    MLengthF = new QGroupBox(QStringLiteral("Movie Length"), this);
    MLengthF->setObjectName(QStringLiteral("MLengthF"));
    MLengthM = makeSpinButton(MLengthF, "MLengthM", QStringLiteral("-"));
    MLengthP = makeSpinButton(MLengthF, "MLengthP", QStringLiteral("+"));
    MLength = makeField(MLengthF, "MLength", QStringLiteral("100"), QStringLiteral("Movie length in minutes"),
                        kTypedCharacters);
    Label1 = makeLabel(MLengthF, "Label1", QStringLiteral("minutes"));

    AudioF = new QGroupBox(QStringLiteral("Audio"), this);
    AudioF->setObjectName(QStringLiteral("AudioF"));
    MP2 = makeCombo(AudioF, "MP2", true, QStringLiteral("AC3/Mp3 audio bitrate in kbps"));
    MP2->setEditText(QStringLiteral("224"));
    setTypingLimit(MP2, kTypedCharacters);
    MP2->lineEdit()->setAlignment(Qt::AlignRight);
    Audio[2] = makeOption(AudioF, indexedName("Audio", 2), QStringLiteral("Other (kbps):"),
                          QStringLiteral("Compressed constant bitrate sound (AC3, mp3...)"));
    Audio[1] = makeOption(AudioF, indexedName("Audio", 1), QStringLiteral("WAV 48kHz"),
                          QStringLiteral("48 kHz uncompressed wave file"));
    Audio[0] = makeOption(AudioF, indexedName("Audio", 0), QStringLiteral("WAV 44.1kHz"),
                          QStringLiteral("44.1 kHz uncompressed wave file"));

    groupOptions(this, DivX);
    groupOptions(this, Video);
    groupOptions(this, Audio);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::StyledPanel);
    Shape1->setFrameShadow(QFrame::Sunken);
    Result = makeLabel(Shape1, "Result", QStringLiteral("Label3"),
                       QStringLiteral("Megabytes of HD space needed for the Audio & Video files"));
    QFont bold = Result->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    Result->setFont(bold);
    Result->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2 = makeLabel(Shape1, "Label2", QStringLiteral("Hard Disk Space Required (MB) :"));
    Label4 = makeLabel(Shape1, "Label4", QString());
}

void HDCalcWindow::layOut()
{
    const QFontMetrics metrics(font());
    const int fieldWidth = metrics.horizontalAdvance(QStringLiteral("0")) * (kTypedCharacters + 3) + 12;
    for (QLineEdit* field : {Video1, Video2, MLength}) {
        field->setFixedWidth(fieldWidth);
        field->setAlignment(Qt::AlignRight);
    }
    // The list is as wide as a field with one minus or plus button beside it.
    MP2->setFixedWidth(fieldWidth + MLengthM->width());

    auto* codec = new QHBoxLayout;
    codec->addWidget(Label13);
    codec->addSpacing(6);
    codec->addWidget(DivX[1]);
    codec->addWidget(DivX[0]);
    codec->addStretch(1);

    auto* video = new QGridLayout(VideoF);
    video->setHorizontalSpacing(6);
    video->setColumnStretch(0, 1);
    video->addWidget(Video[0], 0, 0);
    video->addWidget(Video1, 0, 1);
    video->addWidget(Video1M, 0, 2);
    video->addWidget(Video1P, 0, 3);
    video->addWidget(Video[1], 1, 0);
    video->addWidget(Video2, 1, 1);
    video->addWidget(Video2M, 1, 2);
    video->addWidget(Video2P, 1, 3);

    auto* length = new QHBoxLayout(MLengthF);
    length->setSpacing(6);
    length->addWidget(MLength);
    length->addWidget(MLengthM);
    length->addWidget(MLengthP);
    length->addWidget(Label1);
    length->addStretch(1);

    auto* audio = new QGridLayout(AudioF);
    audio->setHorizontalSpacing(6);
    audio->setColumnStretch(1, 1);
    audio->addWidget(Audio[0], 0, 0, 1, 2);
    audio->addWidget(Audio[1], 1, 0, 1, 2);
    audio->addWidget(Audio[2], 2, 0);
    audio->addWidget(MP2, 2, 2);
    audio->setRowStretch(3, 1);

    // The disk drawing, the caption and the figure, in a sunken panel of their own.
    const int drawing = metrics.height() * 2 + 8;
    Label4->setPixmap(artworkPixmap(QStringLiteral("disk"), QSize(drawing, drawing), devicePixelRatioF()));
    Label4->setFixedSize(drawing, drawing);
    // Room for eleven digits; an absurd figure is clipped rather than widening the window.
    Result->setMinimumWidth(QFontMetrics(Result->font()).horizontalAdvance(QStringLiteral("0")) * 11);
    Result->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* result = new QHBoxLayout(Shape1);
    result->addWidget(Label4);
    result->addWidget(Label2);
    result->addWidget(Result, 1);

    auto* grid = new QGridLayout(this);
    grid->addLayout(codec, 0, 0, 1, 2);
    grid->addWidget(VideoF, 1, 0);
    grid->addWidget(MLengthF, 2, 0);
    grid->addWidget(AudioF, 1, 1, 2, 1);
    grid->addWidget(Shape1, 3, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void HDCalcWindow::bindEvents()
{
    for (int i = 0; i <= kLastDivX; ++i)
        bindOption(DivX[i], [this, i] { DivX_Click(i); });
    // Mouse events still reach the handlers of a field that its video option disabled; a click on
    // the greyed field must not compute the video from the option that is not chosen.
    const auto whenEnabled = [](QWidget* field, std::function<void()> handler) {
        return [field, handler = std::move(handler)] {
            if (field->isEnabled())
                handler();
        };
    };
    bindField(Video1, {.keyUp = [this] { Video1_KeyUp(); },
                       .mouseDown = whenEnabled(Video1, [this] { Video1_MouseDown(); }),
                       .mouseUp = whenEnabled(Video1, [this] { Video1_MouseUp(); }),
                       .gotFocus = [this] { Video1_GotFocus(); },
                       .lostFocus = [this] { Video1_LostFocus(); }});
    bindField(Video2, {.keyUp = [this] { Video2_KeyUp(); },
                       .mouseDown = whenEnabled(Video2, [this] { Video2_MouseDown(); }),
                       .mouseUp = whenEnabled(Video2, [this] { Video2_MouseUp(); }),
                       .gotFocus = [this] { Video2_GotFocus(); },
                       .lostFocus = [this] { Video2_LostFocus(); }});
    for (int i = 0; i <= kLastVideo; ++i)
        bindOption(Video[i], [this, i] { Video_Click(i); });
    bindField(MLength, {.keyUp = [this] { MLength_KeyUp(); },
                        .mouseDown = [this] { MLength_MouseDown(); },
                        .mouseUp = [this] { MLength_MouseUp(); },
                        .gotFocus = [this] { MLength_GotFocus(); },
                        .lostFocus = [this] { MLength_LostFocus(); }});
    bindField(MP2, {.keyUp = [this] { MP2_KeyUp(); },
                    .lostFocus = [this] { MP2_LostFocus(); },
                    .click = [this] { MP2_Click(); }});
    for (int i = 0; i <= kLastAudio; ++i)
        bindOption(Audio[i], [this, i] { Audio_Click(i); });

    // A spin step recomputes through its field's key release; an emptied field steps from 1.
    m_spins = new SpinButtons(m_context, this);
    const auto up = [](double v) { return StepUp(v, std::nullopt); };
    // The length steps from the exact running time that the field shows rounded.
    m_spins->bind(
        MLengthM, kMLengthMCode, MLength,
        [this](double) {
            return StepLength(fieldText(MLength), m_context.settings.MovieLength, false, kLowestLength,
                              m_context.format);
        },
        [this] { MLength_KeyUp(); }, [this] { fillEmpty(MLength); });
    m_spins->bind(
        MLengthP, kMLengthPCode, MLength,
        [this](double) {
            return StepLength(fieldText(MLength), m_context.settings.MovieLength, true, std::nullopt, m_context.format);
        },
        [this] { MLength_KeyUp(); }, [this] { fillEmpty(MLength); });
    m_spins->bind(Video1M, kVideo1MCode, Video1, [](double v) { return StepDown(v, kLowestBitrate); },
                  [this] { Video1_KeyUp(); }, [this] { fillEmpty(Video1); });
    m_spins->bind(Video1P, kVideo1PCode, Video1, up, [this] { Video1_KeyUp(); }, [this] { fillEmpty(Video1); });
    m_spins->bind(Video2M, kVideo2MCode, Video2, [](double v) { return StepDown(v, kLowestSize); },
                  [this] { Video2_KeyUp(); }, [this] { fillEmpty(Video2); });
    m_spins->bind(Video2P, kVideo2PCode, Video2, up, [this] { Video2_KeyUp(); }, [this] { fillEmpty(Video2); });
}

void HDCalcWindow::load()
{
    Settings& s = m_context.settings;
    s.MovieLength = OpeningMovieLength(s.MovieLength);
    const int videoIndex = OptionIndex(s.HdVideoMode, kLastVideo);
    enableVideoFields(videoIndex);
    const int divXIndex = OptionIndex(s.DivXVersion, kLastDivX);
    chooseOption(DivX[divXIndex]);
    m_space.setCodec(static_cast<short>(divXIndex));
    chooseOption(Audio[OptionIndex(s.HdAudioMode, kLastAudio)]);
    chooseOption(Video[videoIndex]);

    for (const char* item : AudioBitrateItems())
        MP2->addItem(QString::fromLatin1(item));

    setFieldText(MLength, MovieLengthText(s.MovieLength, m_context.format));
    setFieldText(MP2, PlainText(s.HdAudioBitrate, m_context.format));
    setFieldText(Video1, PlainText(s.HdVideoBitrate, m_context.format));
    setFieldText(Video2, PlainText(s.VideoSize, m_context.format));

    // The option handlers above ran on the texts the fields held then; this makes the result agree
    // with what the fields show now.
    const auto audio = static_cast<HdAudio>(OptionIndex(s.HdAudioMode, kLastAudio));
    m_space.audioFrom(audio, number(MP2));
    MP2->setEnabled(audio == HdAudio::Other);
    if (byBitrate())
        videoFromBitrate();
    else
        m_space.videoFromSize(number(Video2));
    recomputeTotal();
    ShowResultForLength();
}

// Helpers

double HDCalcWindow::number(const QLineEdit* field) const
{
    return FieldNumber(fieldText(field), m_context.format);
}

double HDCalcWindow::number(const QComboBox* field) const
{
    return FieldNumber(fieldText(field), m_context.format);
}

void HDCalcWindow::clean(QLineEdit* field)
{
    setFieldText(field, CleanField(fieldText(field), m_context.format));
}

void HDCalcWindow::clean(QComboBox* field)
{
    setFieldText(field, CleanField(fieldText(field), m_context.format));
}

void HDCalcWindow::fillEmpty(QLineEdit* field)
{
    setFieldText(field, FillEmpty(fieldText(field)));
}

void HDCalcWindow::fillEmpty(QComboBox* field)
{
    setFieldText(field, FillEmpty(fieldText(field)));
}

void HDCalcWindow::repair(QLineEdit* field)
{
    setFieldText(field, Repair(fieldText(field), m_context.format));
}

bool HDCalcWindow::byBitrate() const
{
    return Video[0]->isChecked();
}

void HDCalcWindow::videoFromBitrate()
{
    m_space.videoFromBitrate(number(Video1), number(MLength));
}

void HDCalcWindow::storeLength()
{
    m_context.settings.MovieLength = FieldLength(fieldText(MLength), m_context.settings.MovieLength, m_context.format);
}

void HDCalcWindow::recomputeTotal()
{
    m_space.recomputeTotal(number(MLength));
}

void HDCalcWindow::ShowResult()
{
    setLabelText(Result, ResultText(m_space.total, m_context.format));
}

void HDCalcWindow::ShowResultForLength()
{
    setLabelText(Result, ResultTextForLength(m_space.total, fieldText(MLength), m_context.format));
}

void HDCalcWindow::enableVideoFields(int index)
{
    const bool bitrate = index == 0;
    for (QWidget* control : {static_cast<QWidget*>(Video1), static_cast<QWidget*>(Video1M),
                             static_cast<QWidget*>(Video1P)})
        control->setEnabled(bitrate);
    for (QWidget* control : {static_cast<QWidget*>(Video2), static_cast<QWidget*>(Video2M),
                             static_cast<QWidget*>(Video2P)})
        control->setEnabled(!bitrate);
}

// Options

void HDCalcWindow::DivX_Click(int index)
{
    m_context.settings.DivXVersion = static_cast<short>(index);
    m_space.setCodec(m_context.settings.DivXVersion);
    if (byBitrate())
        videoFromBitrate();
    recomputeTotal();
    ShowResult();
}

void HDCalcWindow::Video_Click(int index)
{
    if (index == 0)
        videoFromBitrate();
    else
        m_space.videoFromSize(number(Video2));
    m_context.settings.HdVideoMode = index;
    enableVideoFields(index);
    recomputeTotal();
    ShowResult();
}

void HDCalcWindow::Audio_Click(int index)
{
    const auto audio = static_cast<HdAudio>(index);
    m_space.audioFrom(audio, number(MP2));
    MP2->setEnabled(audio == HdAudio::Other);
    m_context.settings.HdAudioMode = static_cast<short>(index);
    recomputeTotal();
    ShowResult();
}

// Video1: the video bitrate

void HDCalcWindow::Video1_GotFocus()
{
    focusSelect(Video1);
}

void HDCalcWindow::Video1_KeyUp()
{
    clean(Video1);
    if (!Video1->text().isEmpty()) {
        m_context.settings.HdVideoBitrate = number(Video1);
        videoFromBitrate();
    }
    recomputeTotal();
    ShowResult();
}

void HDCalcWindow::Video1_MouseDown()
{
    fillEmpty(MLength);
    clean(Video1);
    if (!Video1->text().isEmpty())
        m_context.settings.HdVideoBitrate = number(Video1);
    videoFromBitrate();
    recomputeTotal();
    ShowResult();
}

void HDCalcWindow::Video1_MouseUp()
{
    repair(Video1);
}

void HDCalcWindow::Video1_LostFocus()
{
    fillEmpty(Video1);
    videoFromBitrate();
    recomputeTotal();
    ShowResult();
}

// Video2: the video-only file size

void HDCalcWindow::Video2_GotFocus()
{
    focusSelect(Video2);
}

void HDCalcWindow::Video2_KeyUp()
{
    clean(Video2);
    if (!Video2->text().isEmpty()) {
        m_context.settings.VideoSize = number(Video2);
        m_space.videoFromSize(number(Video2));
        recomputeTotal();
    }
    ShowResult();
}

void HDCalcWindow::Video2_MouseDown()
{
    fillEmpty(MLength);
    clean(Video2);
    m_space.videoFromSize(number(Video2));
    recomputeTotal();
    ShowResult();
}

void HDCalcWindow::Video2_MouseUp()
{
    repair(Video2);
}

void HDCalcWindow::Video2_LostFocus()
{
    fillEmpty(Video2);
    m_space.videoFromSize(number(Video2));
    recomputeTotal();
    ShowResult();
}

// MLength: the movie length in minutes

void HDCalcWindow::MLength_GotFocus()
{
    focusSelect(MLength);
    fillEmpty(Video1);
    fillEmpty(Video2);
}

void HDCalcWindow::MLength_KeyUp()
{
    clean(MLength);
    if (!MLength->text().isEmpty()) {
        if (byBitrate())
            videoFromBitrate();
        recomputeTotal();
        storeLength();
    }
    ShowResultForLength();
}

void HDCalcWindow::MLength_MouseDown()
{
    fillEmpty(Video2);
    fillEmpty(Video1);
    clean(MLength);
    if (byBitrate())
        videoFromBitrate();
    if (!MLength->text().isEmpty()) {
        recomputeTotal();
        storeLength();
    }
    ShowResult();
}

void HDCalcWindow::MLength_MouseUp()
{
    repair(MLength);
}

void HDCalcWindow::MLength_LostFocus()
{
    fillEmpty(MLength);
    if (byBitrate())
        videoFromBitrate();
    storeLength();
    recomputeTotal();
    ShowResult();
}

// MP2: the other audio bitrate

void HDCalcWindow::MP2_KeyUp()
{
    clean(MP2);
    if (!fieldText(MP2).empty()) {
        m_context.settings.HdAudioBitrate = number(MP2);
        m_space.audioFrom(HdAudio::Other, number(MP2));
    }
    recomputeTotal();
    ShowResult();
}

void HDCalcWindow::MP2_Click()
{
    MP2_KeyUp();
}

void HDCalcWindow::MP2_LostFocus()
{
    fillEmpty(MP2);
    m_space.audioFrom(HdAudio::Other, number(MP2));
    recomputeTotal();
    ShowResult();
}
