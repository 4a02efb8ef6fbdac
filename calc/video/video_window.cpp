#include "calc/video/video_window.h"

#include "calc/avi_overhead/advanced_window.h"
#include "calc/avi_overhead/overheads.h"
#include "calc/video/video_bitrate.h"
#include "core/cleanup.h"
#include "core/movie_length.h"
#include "toolkit/app_context.h"
#include "toolkit/controls.h"
#include "toolkit/field_events.h"
#include "toolkit/field_table.h"
#include "toolkit/running_time_fields.h"
#include "toolkit/spin_buttons.h"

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
#include <QVBoxLayout>

#include <algorithm>

using namespace video;

namespace {

constexpr double kNoExtra = 0; // MB

// Fields hold at most this many typed characters.
constexpr int kLengthChars = 8;
constexpr int kHoursChars = 2;
constexpr int kMinutesChars = 2;
constexpr int kSecondsChars = 5;
constexpr int kExtraChars = 8;

const QStringList kAudioItems{"0",   "32",  "64",  "96",  "112", "128", "160", "192",
                              "224", "256", "320", "384", "448", "512", "576", "640"};
const QStringList kCDsItems{"1", "2", "3", "4"};
const QStringList kCapacityItems{"648", "650", "654", "700", "800", "880"};

// The texts the fill-empty step gives the empty fields.
const VideoFields& fallbackTexts()
{
    static const VideoFields texts = [] {
        VideoFields f;
        fillEmptyFields(f, kFillAll);
        return f;
    }();
    return texts;
}

// The entry fields. MLength and the time fields keep their own handlers: MLength's key release and
// mouse press refill the other fields before the recompute, and the time fields are RunningTimeFields'.
std::vector<FieldRow<VideoFields>> fieldRows()
{
    const VideoFields& fallback = fallbackTexts();
    const FieldRule own{.bound = false};
    return {
        {"MLength",
         member(&VideoFields::time, &TimeFields::MLength),
         {.refill = fallback.time.MLength.c_str(), .bound = false}},
        {"Time1", member(&VideoFields::time, &TimeFields::Time1), own},
        {"Time2", member(&VideoFields::time, &TimeFields::Time2), own},
        {"Time3", member(&VideoFields::time, &TimeFields::Time3), own},
        {"Audio", member(&VideoFields::Audio), {.refill = fallback.Audio.c_str(), .fillOthersOnFocus = true}},
        {"CDs",
         member(&VideoFields::CDs),
         {.refill = fallback.CDs.c_str(), .fillOthersOnFocus = true, .leave = OnLeave::FillEmptyThenRecompute}},
        {"Capacity",
         member(&VideoFields::Capacity),
         {.refill = fallback.Capacity.c_str(), .fillOthersOnFocus = true, .leave = OnLeave::FillEmptyThenRecompute}},
        // Leaving the extra space is no edit: its key and mouse releases have recomputed already.
        {"Extra",
         member(&VideoFields::Extra),
         {.refill = fallback.Extra.c_str(),
          .selectOnFocus = true,
          .fillOthersOnFocus = true,
          .leave = OnLeave::Nothing}},
        {"Result", member(&VideoFields::Result), own},
    };
}

} // namespace

VideoWindow::~VideoWindow() = default;

VideoWindow::VideoWindow(AppContext& context, QWidget* parent) : AdvancedOpener(parent), m_context(context)
{
    setObjectName(QStringLiteral("BitrateCalc"));
    setWindowTitle(suiteWindowTitle("Video Bitrate Calc"));
    buildControls();
    layOut();
    bindEvents();
    load();
}

void VideoWindow::buildControls()
{
    m_basicFrame = new QGroupBox(QStringLiteral("Basic Settings"), this);
    m_basicFrame->setObjectName(QStringLiteral("Frame1"));
    m_lengthMinutes = makeField(m_basicFrame, "MLength", QStringLiteral("100"),
                                QStringLiteral("Movie length in minutes"), kLengthChars);
    m_lengthMinus = makeSpinButton(m_basicFrame, "MLengthM", QStringLiteral("-"));
    m_lengthPlus = makeSpinButton(m_basicFrame, "MLengthP", QStringLiteral("+"));
    m_hours = makeField(m_basicFrame, "Time1", QStringLiteral("1"), QStringLiteral("Movie running time (Hours)"),
                        kHoursChars);
    m_minutes = makeField(m_basicFrame, "Time2", QStringLiteral("40"), QStringLiteral("Movie running time (Minutes)"),
                          kMinutesChars);
    m_seconds = makeField(m_basicFrame, "Time3", QStringLiteral("00.00"),
                          QStringLiteral("Movie running time (Seconds)"), kSecondsChars);
    m_audioBitrate =
        makeCombo(m_basicFrame, "Audio", true, QStringLiteral("Audio bitrate in kbps (assumes constant bitrate)"));
    m_cdCount = makeCombo(m_basicFrame, "CDs", true, QStringLiteral("Number of CD's to fit the movie on"));

    m_extraFrame = new QGroupBox(QStringLiteral("Extra Settings"), this);
    m_extraFrame->setObjectName(QStringLiteral("Frame2"));
    m_cdCapacity = makeCombo(m_extraFrame, "Capacity", true,
                             QStringLiteral("Size of the storage medium, or AVI target size in Megabytes"));
    m_extraSpace = makeField(m_extraFrame, "Extra", QStringLiteral("0"),
                             QStringLiteral("Reserve diskspace in Megabytes for extra material (Trailers, menus...)"),
                             kExtraChars);
    m_extraMinus = makeSpinButton(m_extraFrame, "ExtraM", QStringLiteral("-"));
    m_extraPlus = makeSpinButton(m_extraFrame, "ExtraP", QStringLiteral("+"));
    m_codecVersion[0] = makeOption(m_extraFrame, "DivX(0)", QStringLiteral("3"),
                                   QStringLiteral("DivX 3.xx codec (results are accurate for low-motion codec)"));
    m_codecVersion[1] = makeOption(m_extraFrame, "DivX(1)", QStringLiteral("4/5"),
                                   QStringLiteral("DivX 4.xx / 5.xx codec (results are accurate for 2-pass mode)"));
    m_interleavingState = makeLabel(m_extraFrame, "Interl", QStringLiteral("ON"),
                                    QStringLiteral("Indicates whether Interleaving is being calculated (Advanced)"));
    m_advancedButton = makeButton(m_extraFrame, "Advance", QStringLiteral("Advanced"),
                                  QStringLiteral("Advanced interleaving settings"));
    m_advancedButton->setAutoDefault(false);

    m_videoBitrate = makeField(this, "Result", QString(),
                               QStringLiteral("Video bitrate setting for DivX 3 (low-motion) or DivX 4/5 (2-pass)"));
    m_videoBitrate->setReadOnly(true);
    m_videoBitrate->setAlignment(Qt::AlignRight);
    m_quality = makeLabel(this, "Qual", QString::fromStdString(m_qualityText),
                          QStringLiteral("Estimated quality is a very coarse estimation for a 640x... resolution"));
    const char* const statTips[3] = {"Total size of the video.", "Total size of the audio.",
                                     "Total size of the AVI overhead."};
    for (int i = 0; i < 3; ++i) {
        m_sizeStats[i] = makeLabel(this, indexedName("Stat", i), QString::fromStdString(m_sizeTexts[i]),
                                   QString::fromLatin1(statTips[i]));
        // A huge figure is cut off rather than widening the window.
        m_sizeStats[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_sizeStats[i]->setMinimumWidth(fieldWidthForDigits(m_sizeStats[i], 7));
    }

    // The lists are filled before the load sequence writes the texts: the first item added to an
    // empty editable list would otherwise replace the text shown.
    m_audioBitrate->addItems(kAudioItems);
    m_cdCount->addItems(kCDsItems);
    m_cdCapacity->addItems(kCapacityItems);

    m_lengthMinutes->setFixedWidth(fieldWidthForDigits(m_lengthMinutes, 9));
    for (QLineEdit* time : {m_hours, m_minutes})
        time->setFixedWidth(fieldWidthForDigits(time, 3));
    m_seconds->setFixedWidth(fieldWidthForDigits(m_seconds, 6));
    for (QComboBox* list : {m_audioBitrate, m_cdCount, m_cdCapacity})
        list->setFixedWidth(fieldWidthForDigits(list, 5) + 24);
    m_extraSpace->setFixedWidth(fieldWidthForDigits(m_extraSpace, 9));
    m_videoBitrate->setFixedWidth(fieldWidthForDigits(m_videoBitrate, 7));

    setTabOrder(m_lengthMinutes, m_hours);
    setTabOrder(m_hours, m_minutes);
    setTabOrder(m_minutes, m_seconds);
    setTabOrder(m_seconds, m_audioBitrate);
    setTabOrder(m_audioBitrate, m_cdCount);
    setTabOrder(m_cdCount, m_cdCapacity);
    setTabOrder(m_cdCapacity, m_extraSpace);
    setTabOrder(m_extraSpace, m_codecVersion[0]);
    setTabOrder(m_codecVersion[0], m_codecVersion[1]);
    setTabOrder(m_codecVersion[1], m_advancedButton);
    setTabOrder(m_advancedButton, m_videoBitrate);
    setTabOrder(m_videoBitrate, m_lengthMinus);
    setTabOrder(m_lengthMinus, m_lengthPlus);
    setTabOrder(m_lengthPlus, m_extraMinus);
    setTabOrder(m_extraMinus, m_extraPlus);
}

void VideoWindow::layOut()
{
    const auto right = Qt::AlignRight | Qt::AlignVCenter;

    auto* basic = new QGridLayout(m_basicFrame);
    basic->addWidget(new QLabel(QStringLiteral("Movie Length (Min) :"), m_basicFrame), 0, 0, right);
    auto* length = new QHBoxLayout;
    length->setSpacing(2);
    length->addWidget(m_lengthMinutes);
    length->addWidget(m_lengthMinus);
    length->addWidget(m_lengthPlus);
    length->addStretch();
    basic->addLayout(length, 0, 1);
    basic->addWidget(new QLabel(QStringLiteral("Hr:Min:Secs :"), m_basicFrame), 1, 0, right);
    auto* time = new QHBoxLayout;
    time->setSpacing(3);
    time->addWidget(m_hours);
    time->addWidget(new QLabel(QStringLiteral(":"), m_basicFrame));
    time->addWidget(m_minutes);
    time->addWidget(new QLabel(QStringLiteral(":"), m_basicFrame));
    time->addWidget(m_seconds);
    time->addStretch();
    basic->addLayout(time, 1, 1);
    basic->addWidget(new QLabel(QStringLiteral("Audio Bitrate (kbps) :"), m_basicFrame), 2, 0, right);
    basic->addWidget(m_audioBitrate, 2, 1, Qt::AlignLeft);
    basic->addWidget(new QLabel(QStringLiteral("No.Of CD's :"), m_basicFrame), 3, 0, right);
    basic->addWidget(m_cdCount, 3, 1, Qt::AlignLeft);
    basic->setColumnStretch(1, 1);

    auto* extra = new QGridLayout(m_extraFrame);
    extra->addWidget(new QLabel(QStringLiteral("CD Capacity (MB) :"), m_extraFrame), 0, 0, right);
    extra->addWidget(m_cdCapacity, 0, 1, Qt::AlignLeft);
    extra->addWidget(new QLabel(QStringLiteral("Extra material (MB) :"), m_extraFrame), 1, 0, right);
    auto* extraRow = new QHBoxLayout;
    extraRow->setSpacing(2);
    extraRow->addWidget(m_extraSpace);
    extraRow->addWidget(m_extraMinus);
    extraRow->addWidget(m_extraPlus);
    extraRow->addStretch();
    extra->addLayout(extraRow, 1, 1);
    extra->addWidget(new QLabel(QStringLiteral("DivX version :"), m_extraFrame), 2, 0, right);
    auto* codec = new QHBoxLayout;
    codec->addWidget(m_codecVersion[0]);
    codec->addWidget(m_codecVersion[1]);
    codec->addStretch();
    extra->addLayout(codec, 2, 1);
    extra->addWidget(new QLabel(QStringLiteral("Interleaving:"), m_extraFrame), 3, 0, right);
    auto* interleave = new QHBoxLayout;
    m_interleavingState->setMinimumWidth(
        QFontMetrics(m_interleavingState->font()).horizontalAdvance(QStringLiteral("OFF")) + 6);
    interleave->addWidget(m_interleavingState);
    interleave->addWidget(m_advancedButton);
    interleave->addStretch();
    extra->addLayout(interleave, 3, 1);
    extra->setColumnStretch(1, 1);

    // The two frames share one label width, so that their fields line up.
    int labelWidth = 0;
    for (QGridLayout* grid : {basic, extra}) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (QLayoutItem* item = grid->itemAtPosition(row, 0))
                labelWidth = std::max(labelWidth, item->sizeHint().width());
        }
    }
    basic->setColumnMinimumWidth(0, labelWidth);
    extra->setColumnMinimumWidth(0, labelWidth);

    // The result area: a shape around the bitrate and quality, a line above the three sizes.
    auto* shape = new QFrame(this);
    shape->setFrameShape(QFrame::Box);
    shape->setFrameShadow(QFrame::Sunken);
    auto* results = new QGridLayout(shape);
    results->addWidget(new QLabel(QStringLiteral("Estimated Video Bitrate :"), shape), 0, 0, right);
    auto* rate = new QHBoxLayout;
    m_videoBitrate->setParent(shape);
    rate->addWidget(m_videoBitrate);
    rate->addWidget(new QLabel(QStringLiteral("kbps"), shape));
    rate->addStretch();
    results->addLayout(rate, 0, 1);
    results->addWidget(new QLabel(QStringLiteral("Estimated Quality :"), shape), 1, 0, right);
    m_quality->setParent(shape);
    results->addWidget(m_quality, 1, 1);
    auto* line = new QFrame(shape);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    results->addWidget(line, 2, 0, 1, 2);
    auto* sizes = new QHBoxLayout;
    const char* const statCaptions[3] = {"Video:", "Audio:", "Overhead:"};
    for (int i = 0; i < 3; ++i) {
        m_sizeStats[i]->setParent(shape);
        sizes->addWidget(new QLabel(QString::fromLatin1(statCaptions[i]), shape));
        sizes->addWidget(m_sizeStats[i], 1);
    }
    results->addLayout(sizes, 3, 0, 1, 2);
    results->setColumnStretch(1, 1);

    auto* window = new QVBoxLayout(this);
    window->addWidget(m_basicFrame);
    window->addWidget(m_extraFrame);
    window->addWidget(shape);
    window->setSizeConstraint(QLayout::SetFixedSize);
}

void VideoWindow::bindEvents()
{
    m_fields = std::make_unique<FieldTable<VideoFields>>(this, fieldRows(), [this] { recompute(); });
    bindField(m_lengthMinutes, {.keyUp = [this] { MLength_KeyUp(); },
                                .mouseDown = [this] { MLength_MouseDown(); },
                                .gotFocus = [this] { MLength_GotFocus(); },
                                .lostFocus = [this] { MLength_LostFocus(); }});
    m_spins = new SpinButtons(m_context, this);
    const auto recomputeWindow = [this] { recompute(); };
    m_spins->bindMovieLength(m_lengthMinus, m_lengthPlus, m_lengthMinutes, recomputeWindow,
                             [this] { m_fields->fillIfEmpty(m_lengthMinutes); });
    // Time1, Time2, Time3: the running time's events, which rewrite MLength.
    m_runningTime = new RunningTimeFields(
        m_context, m_hours, m_minutes, m_seconds, m_lengthMinutes, [this] { m_fields->fillEmpty(m_lengthMinutes); },
        recomputeWindow, this);
    // The bound is the capacity of one CD, read at each step; a capacity that is not a number sets none.
    m_spins->bind(
        m_extraPlus, m_extraSpace,
        [this](double v) {
            SpinBound bound = boundFromText(fieldText(m_cdCapacity), m_context.format);
            if (bound)
                bound = nearestWhole(*bound);
            return stepUp(v, bound);
        },
        recomputeWindow, [this] { m_fields->fillIfEmpty(m_extraSpace); });
    m_spins->bind(
        m_extraMinus, m_extraSpace, [](double v) { return stepDown(v, kNoExtra); }, recomputeWindow,
        [this] { m_fields->fillIfEmpty(m_extraSpace); });
    bindOption(m_codecVersion[0], [this] { DivX_Click(); });
    bindOption(m_codecVersion[1], [this] { DivX_Click(); });
    connect(m_advancedButton, &QPushButton::clicked, this, [this] { Advance_Click(); });
}

void VideoWindow::load()
{
    Settings& s = m_context.settings;
    const NumberFormat& format = m_context.format;
    s.MovieLength = openingMovieLength(s.MovieLength);
    setFieldText(m_lengthMinutes, plainText(s.MovieLength, format));
    setFieldText(m_audioBitrate, plainText(s.AudioBitrate, format));
    setFieldText(m_cdCount, plainText(s.CDCount, format));
    setFieldText(m_cdCapacity, plainText(s.CDCapacity, format));
    setFieldText(m_extraSpace, plainText(s.ExtraMaterial, format));
    setFieldText(m_lengthMinutes, movieLengthText(s.MovieLength, format));
    // A codec other than DivX 3 (from a hand-edited file) opens as DivX 4/5, which the option stores.
    chooseOption(m_codecVersion[s.DivXVersion == 0 ? 0 : 1]);
    m_rateFactor = rateFactorFor(s.DivXVersion);
    setInterleavingIndicator(QString::fromStdString(indicatorText(s.VideoOverhead, s.InterleaveOverhead)));
    recompute();
}

VideoFields VideoWindow::readFields() const
{
    VideoFields f;
    m_fields->read(f);
    f.Stat = m_sizeTexts;
    f.Qual = m_qualityText;
    return f;
}

void VideoWindow::writeFields(const VideoFields& f)
{
    m_fields->write(f);
    m_sizeTexts = f.Stat;
    m_qualityText = f.Qual;
    for (std::size_t i = 0; i < m_sizeStats.size(); ++i)
        setLabelText(m_sizeStats[i], m_sizeTexts[i]);
    setLabelText(m_quality, m_qualityText);
}

void VideoWindow::recompute()
{
    VideoFields f = readFields();
    computeVideoFields(f, m_context.settings, m_rateFactor, m_runningTime->secondsTyping(), m_context.format);
    writeFields(f);
}

void VideoWindow::setInterleavingIndicator(const QString& text)
{
    m_interleavingState->setText(text);
}

void VideoWindow::MLength_GotFocus()
{
    focusSelect(m_lengthMinutes);
}

void VideoWindow::MLength_KeyUp()
{
    m_fields->fillEmpty(m_lengthMinutes);
    recompute();
}

void VideoWindow::MLength_MouseDown()
{
    m_fields->fillEmpty(m_lengthMinutes);
    recompute();
}

void VideoWindow::MLength_LostFocus()
{
    m_fields->fillEmpty();
    recompute();
}

void VideoWindow::DivX_Click()
{
    m_context.settings.DivXVersion = m_codecVersion[0]->isChecked() ? 0 : 1;
    m_rateFactor = rateFactorFor(m_context.settings.DivXVersion);
    recompute();
}

void VideoWindow::Advance_Click()
{
    AdvancedWindow::openFor(m_context, *this);
}
