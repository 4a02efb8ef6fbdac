#include "calc/video/video_window.h"

#include "toolkit/app_context.h"
#include "core/cleanup.h"
#include "toolkit/controls.h"
#include "toolkit/field_events.h"
#include "core/movie_length.h"
#include "toolkit/spin_buttons.h"
#include "calc/video/advanced_window.h"
#include "calc/video/overheads.h"
#include "core/time_fields.h"
#include "calc/video/video_bitrate.h"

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

namespace {

// Spin codes of the window's minus and plus buttons (HeldSpin).
constexpr short kMLengthPCode = 1;
constexpr short kMLengthMCode = 2;
constexpr short kExtraPCode = 3;
constexpr short kExtraMCode = 4;

constexpr double kShortestLength = 1; // minutes
constexpr double kNoExtra = 0;        // MB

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

// A width that holds the given number of digits with a little room for the frame.
int digitsWidth(const QWidget* widget, int digits)
{
    return QFontMetrics(widget->font()).horizontalAdvance(QString(digits, QLatin1Char('0'))) + 14;
}

} // namespace

BitrateCalcWindow::BitrateCalcWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("BitrateCalc"));
    setWindowTitle(QStringLiteral("Morvane's VLR 2 : Video Bitrate Calc"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    layOut();
    bindEvents();
    load();
}

void BitrateCalcWindow::buildControls()
{
    Frame1 = new QGroupBox(QStringLiteral("Basic Settings"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    MLength = makeField(Frame1, "MLength", QStringLiteral("100"), QStringLiteral("Movie length in minutes"), kLengthChars);
    MLengthM = makeSpinButton(Frame1, "MLengthM", QStringLiteral("-"));
    MLengthP = makeSpinButton(Frame1, "MLengthP", QStringLiteral("+"));
    Time1 = makeField(Frame1, "Time1", QStringLiteral("1"), QStringLiteral("Movie running time (Hours)"), kHoursChars);
    Time2 = makeField(Frame1, "Time2", QStringLiteral("40"), QStringLiteral("Movie running time (Minutes)"), kMinutesChars);
    Time3 = makeField(Frame1, "Time3", QStringLiteral("00.00"), QStringLiteral("Movie running time (Seconds)"),
                      kSecondsChars);
    Audio = makeCombo(Frame1, "Audio", true, QStringLiteral("Audio bitrate in kbps (assumes constant bitrate)"));
    CDs = makeCombo(Frame1, "CDs", true, QStringLiteral("Number of CD's to fit the movie on"));

    Frame2 = new QGroupBox(QStringLiteral("Extra Settings"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Capacity = makeCombo(Frame2, "Capacity", true,
                         QStringLiteral("Size of the storage medium, or AVI target size in Megabytes"));
    Extra = makeField(Frame2, "Extra", QStringLiteral("0"),
                      QStringLiteral("Reserve diskspace in Megabytes for extra material (Trailers, menus...)"),
                      kExtraChars);
    ExtraM = makeSpinButton(Frame2, "ExtraM", QStringLiteral("-"));
    ExtraP = makeSpinButton(Frame2, "ExtraP", QStringLiteral("+"));
    DivX[0] = makeOption(Frame2, "DivX(0)", QStringLiteral("3"),
                         QStringLiteral("DivX 3.xx codec (results are accurate for low-motion codec)"));
    DivX[1] = makeOption(Frame2, "DivX(1)", QStringLiteral("4/5"),
                         QStringLiteral("DivX 4.xx / 5.xx codec (results are accurate for 2-pass mode)"));
    Interl = makeLabel(Frame2, "Interl", QStringLiteral("ON"),
                       QStringLiteral("Indicates whether Interleaving is being calculated (Advanced)"));
    Advance = makeButton(Frame2, "Advance", QStringLiteral("Advanced"),
                         QStringLiteral("Advanced interleaving settings"));
    Advance->setAutoDefault(false);

    Result = makeField(this, "Result", QString(),
                       QStringLiteral("Video bitrate setting for DivX 3 (low-motion) or DivX 4/5 (2-pass)"));
    Result->setReadOnly(true);
    Result->setAlignment(Qt::AlignRight);
    Qual = makeLabel(this, "Qual", QStringLiteral("Medium"),
                     QStringLiteral("Estimated quality is a very coarse estimation for a 640x... resolution"));
    const char* const statTips[3] = {"Total size of the video.", "Total size of the audio.",
                                     "Total size of the AVI overhead."};
    for (int i = 0; i < 3; ++i) {
        Stat[i] = makeLabel(this, indexedName("Stat", i), QString(), QString::fromLatin1(statTips[i]));
        // A huge figure is cut off rather than widening the window.
        Stat[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        Stat[i]->setMinimumWidth(digitsWidth(Stat[i], 7));
    }

    // The lists are filled before the load sequence writes the texts: the first item added to an
    // empty editable list would otherwise replace the text shown.
    Audio->addItems(kAudioItems);
    CDs->addItems(kCDsItems);
    Capacity->addItems(kCapacityItems);

    MLength->setFixedWidth(digitsWidth(MLength, 9));
    for (QLineEdit* time : {Time1, Time2})
        time->setFixedWidth(digitsWidth(time, 3));
    Time3->setFixedWidth(digitsWidth(Time3, 6));
    for (QComboBox* list : {Audio, CDs, Capacity})
        list->setFixedWidth(digitsWidth(list, 5) + 24);
    Extra->setFixedWidth(digitsWidth(Extra, 9));
    Result->setFixedWidth(digitsWidth(Result, 7));

    setTabOrder(MLength, Time1);
    setTabOrder(Time1, Time2);
    setTabOrder(Time2, Time3);
    setTabOrder(Time3, Audio);
    setTabOrder(Audio, CDs);
    setTabOrder(CDs, Capacity);
    setTabOrder(Capacity, Extra);
    setTabOrder(Extra, DivX[0]);
    setTabOrder(DivX[0], DivX[1]);
    setTabOrder(DivX[1], Advance);
    setTabOrder(Advance, Result);
    setTabOrder(Result, MLengthM);
    setTabOrder(MLengthM, MLengthP);
    setTabOrder(MLengthP, ExtraM);
    setTabOrder(ExtraM, ExtraP);
}

void BitrateCalcWindow::layOut()
{
    const auto right = Qt::AlignRight | Qt::AlignVCenter;

    auto* basic = new QGridLayout(Frame1);
    basic->addWidget(new QLabel(QStringLiteral("Movie Length (Min) :"), Frame1), 0, 0, right);
    auto* length = new QHBoxLayout;
    length->setSpacing(2);
    length->addWidget(MLength);
    length->addWidget(MLengthM);
    length->addWidget(MLengthP);
    length->addStretch();
    basic->addLayout(length, 0, 1);
    basic->addWidget(new QLabel(QStringLiteral("Hr:Min:Secs :"), Frame1), 1, 0, right);
    auto* time = new QHBoxLayout;
    time->setSpacing(3);
    time->addWidget(Time1);
    time->addWidget(new QLabel(QStringLiteral(":"), Frame1));
    time->addWidget(Time2);
    time->addWidget(new QLabel(QStringLiteral(":"), Frame1));
    time->addWidget(Time3);
    time->addStretch();
    basic->addLayout(time, 1, 1);
    basic->addWidget(new QLabel(QStringLiteral("Audio Bitrate (kbps) :"), Frame1), 2, 0, right);
    basic->addWidget(Audio, 2, 1, Qt::AlignLeft);
    basic->addWidget(new QLabel(QStringLiteral("No.Of CD's :"), Frame1), 3, 0, right);
    basic->addWidget(CDs, 3, 1, Qt::AlignLeft);
    basic->setColumnStretch(1, 1);

    auto* extra = new QGridLayout(Frame2);
    extra->addWidget(new QLabel(QStringLiteral("CD Capacity (MB) :"), Frame2), 0, 0, right);
    extra->addWidget(Capacity, 0, 1, Qt::AlignLeft);
    extra->addWidget(new QLabel(QStringLiteral("Extra material (MB) :"), Frame2), 1, 0, right);
    auto* extraRow = new QHBoxLayout;
    extraRow->setSpacing(2);
    extraRow->addWidget(Extra);
    extraRow->addWidget(ExtraM);
    extraRow->addWidget(ExtraP);
    extraRow->addStretch();
    extra->addLayout(extraRow, 1, 1);
    extra->addWidget(new QLabel(QStringLiteral("DivX version :"), Frame2), 2, 0, right);
    auto* codec = new QHBoxLayout;
    codec->addWidget(DivX[0]);
    codec->addWidget(DivX[1]);
    codec->addStretch();
    extra->addLayout(codec, 2, 1);
    extra->addWidget(new QLabel(QStringLiteral("Interleaving:"), Frame2), 3, 0, right);
    auto* interleave = new QHBoxLayout;
    Interl->setMinimumWidth(QFontMetrics(Interl->font()).horizontalAdvance(QStringLiteral("OFF")) + 6);
    interleave->addWidget(Interl);
    interleave->addWidget(Advance);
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
    Result->setParent(shape);
    rate->addWidget(Result);
    rate->addWidget(new QLabel(QStringLiteral("kbps"), shape));
    rate->addStretch();
    results->addLayout(rate, 0, 1);
    results->addWidget(new QLabel(QStringLiteral("Estimated Quality :"), shape), 1, 0, right);
    Qual->setParent(shape);
    results->addWidget(Qual, 1, 1);
    auto* line = new QFrame(shape);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    results->addWidget(line, 2, 0, 1, 2);
    auto* sizes = new QHBoxLayout;
    const char* const statCaptions[3] = {"Video:", "Audio:", "Overhead:"};
    for (int i = 0; i < 3; ++i) {
        Stat[i]->setParent(shape);
        sizes->addWidget(new QLabel(QString::fromLatin1(statCaptions[i]), shape));
        sizes->addWidget(Stat[i], 1);
    }
    results->addLayout(sizes, 3, 0, 1, 2);
    results->setColumnStretch(1, 1);

    auto* window = new QVBoxLayout(this);
    window->addWidget(Frame1);
    window->addWidget(Frame2);
    window->addWidget(shape);
    window->setSizeConstraint(QLayout::SetFixedSize);
}

void BitrateCalcWindow::bindEvents()
{
    bindField(MLength, {.keyUp = [this] { MLength_KeyUp(); },
                        .mouseDown = [this] { MLength_MouseDown(); },
                        .gotFocus = [this] { MLength_GotFocus(); },
                        .lostFocus = [this] { MLength_LostFocus(); }});
    m_spins = new SpinButtons(m_context, this);
    const auto recompute = [this] { TempresC(); };
    // The length steps from the exact running time that the field shows rounded.
    m_spins->bind(
        MLengthP, kMLengthPCode, MLength,
        [this](double) {
            return StepLength(fieldText(MLength), m_context.settings.MovieLength, true, std::nullopt, m_context.format);
        },
        recompute, [this] { fillBeforeSpin(MLength, kFillLength); });
    m_spins->bind(
        MLengthM, kMLengthMCode, MLength,
        [this](double) {
            return StepLength(fieldText(MLength), m_context.settings.MovieLength, false, kShortestLength,
                              m_context.format);
        },
        recompute, [this] { fillBeforeSpin(MLength, kFillLength); });
    bindField(Time1, {.keyPress = [this](int) { Time1_KeyPress(); },
                      .keyUp = [this] { Time1_KeyUp(); },
                      .mouseDown = [this] { Time1_MouseDown(); },
                      .gotFocus = [this] { Time1_GotFocus(); },
                      .lostFocus = [this] { Time1_LostFocus(); }});
    bindField(Time2, {.keyPress = [this](int) { Time2_KeyPress(); },
                      .keyUp = [this] { Time2_KeyUp(); },
                      .mouseDown = [this] { Time2_MouseDown(); },
                      .gotFocus = [this] { Time2_GotFocus(); },
                      .lostFocus = [this] { Time2_LostFocus(); }});
    bindField(Time3, {.keyPress = [this](int) { Time3_KeyPress(); },
                      .keyUp = [this] { Time3_KeyUp(); },
                      .mouseDown = [this] { Time3_MouseDown(); },
                      .mouseUp = [this] { Time3_MouseUp(); },
                      .gotFocus = [this] { Time3_GotFocus(); },
                      .lostFocus = [this] { Time3_LostFocus(); }});
    bindField(Audio, {.keyUp = [this] { Audio_KeyUp(); },
                      .gotFocus = [this] { Audio_GotFocus(); },
                      .lostFocus = [this] { Audio_LostFocus(); },
                      .click = [this] { Audio_Click(); }});
    bindField(CDs, {.keyUp = [this] { CDs_KeyUp(); },
                    .gotFocus = [this] { CDs_GotFocus(); },
                    .lostFocus = [this] { CDs_LostFocus(); },
                    .click = [this] { CDs_Click(); }});
    bindField(Capacity, {.keyUp = [this] { Capacity_KeyUp(); },
                         .gotFocus = [this] { Capacity_GotFocus(); },
                         .lostFocus = [this] { Capacity_LostFocus(); },
                         .click = [this] { Capacity_Click(); }});
    bindField(Extra, {.keyUp = [this] { Extra_KeyUp(); },
                      .mouseUp = [this] { Extra_MouseUp(); },
                      .gotFocus = [this] { Extra_GotFocus(); }});
    // The bound is the capacity of one CD, read at each step; a capacity that is not a number sets none.
    m_spins->bind(
        ExtraP, kExtraPCode, Extra,
        [this](double v) {
            SpinBound bound = BoundFromText(fieldText(Capacity), m_context.format);
            if (bound)
                bound = NearestWhole(*bound);
            return StepUp(v, bound);
        },
        recompute, [this] { fillBeforeSpin(Extra, kFillExtra); });
    m_spins->bind(ExtraM, kExtraMCode, Extra, [](double v) { return StepDown(v, kNoExtra); }, recompute,
                  [this] { fillBeforeSpin(Extra, kFillExtra); });
    bindOption(DivX[0], [this] { DivX_Click(); });
    bindOption(DivX[1], [this] { DivX_Click(); });
    connect(Advance, &QPushButton::clicked, this, [this] { Advance_Click(); });
}

void BitrateCalcWindow::load()
{
    Settings& s = m_context.settings;
    const NumberFormat& format = m_context.format;
    m_secondsTyping = 0;
    if (s.MovieLength == 0)
        s.MovieLength = 1;
    setFieldText(MLength, PlainText(s.MovieLength, format));
    setFieldText(Audio, PlainText(s.AudioBitrate, format));
    setFieldText(CDs, PlainText(s.CDCount, format));
    setFieldText(Capacity, PlainText(s.CDCapacity, format));
    setFieldText(Extra, PlainText(s.ExtraMaterial, format));
    setFieldText(MLength, MovieLengthText(s.MovieLength, format));
    // A codec other than DivX 3 (from a hand-edited file) opens as DivX 4/5, which the option stores.
    chooseOption(DivX[s.DivXVersion == 0 ? 0 : 1]);
    m_rateFactor = RateFactor(s.DivXVersion);
    setInterleavingIndicator(QString::fromStdString(IndicatorText(s.VideoOverhead, s.InterleaveOverhead)));
    TempresC();
}

VideoFields BitrateCalcWindow::readFields() const
{
    VideoFields f;
    f.time = {fieldText(Time1), fieldText(Time2), fieldText(Time3), fieldText(MLength)};
    f.Audio = fieldText(Audio);
    f.CDs = fieldText(CDs);
    f.Capacity = fieldText(Capacity);
    f.Extra = fieldText(Extra);
    f.Result = fieldText(Result);
    for (int i = 0; i < 3; ++i)
        f.Stat[i] = toStd(Stat[i]->text());
    f.Qual = toStd(Qual->text());
    return f;
}

void BitrateCalcWindow::writeFields(const VideoFields& f)
{
    setFieldText(Audio, f.Audio);
    setFieldText(Capacity, f.Capacity);
    setFieldText(CDs, f.CDs);
    setFieldText(Extra, f.Extra);
    setFieldText(MLength, f.time.MLength);
    setFieldText(Time1, f.time.Time1);
    setFieldText(Time2, f.time.Time2);
    setFieldText(Time3, f.time.Time3);
    setFieldText(Result, f.Result);
    for (int i = 0; i < 3; ++i)
        setLabelText(Stat[i], f.Stat[i]);
    setLabelText(Qual, f.Qual);
}

void BitrateCalcWindow::TempresC()
{
    VideoFields f = readFields();
    ComputeVideoFields(f, m_context.settings, m_rateFactor, m_secondsTyping == 1, m_context.format);
    writeFields(f);
}

void BitrateCalcWindow::setInterleavingIndicator(const QString& text)
{
    Interl->setText(text);
}

void BitrateCalcWindow::FillEmptyFields(int exempt)
{
    VideoFields f = readFields();
    ::FillEmptyFields(f, exempt);
    writeFields(f);
}

void BitrateCalcWindow::LengthFromTime()
{
    VideoFields f = readFields();
    ::LengthFromTime(f.time, m_context.settings.MovieLength, m_context.format);
    writeFields(f);
    TempresC();
}

void BitrateCalcWindow::CompleteTimeFields(int exempt)
{
    VideoFields f = readFields();
    ::CompleteTimeFields(f.time, exempt, m_context.format);
    writeFields(f);
}

void BitrateCalcWindow::chainIfFilled(const QLineEdit* field)
{
    if (!field->text().isEmpty())
        LengthFromTime();
}

// A spin button on an empty field steps from the field's fallback text.
void BitrateCalcWindow::fillBeforeSpin(QLineEdit* field, int code)
{
    if (!field->text().isEmpty())
        return;
    VideoFields f;
    ::FillEmptyFields(f, kFillAll);
    setFieldText(field, code == kFillLength ? f.time.MLength : f.Extra);
}

void BitrateCalcWindow::MLength_GotFocus()
{
    focusSelect(MLength);
}

void BitrateCalcWindow::MLength_KeyUp()
{
    FillEmptyFields(kFillLength);
    TempresC();
}

void BitrateCalcWindow::MLength_MouseDown()
{
    FillEmptyFields(kFillLength);
    TempresC();
}

void BitrateCalcWindow::MLength_LostFocus()
{
    FillEmptyFields(kFillAll);
    TempresC();
}

void BitrateCalcWindow::Time1_KeyPress()
{
    setFieldText(Time1, HoursKeyPressText(fieldText(Time1), m_context.format));
}

void BitrateCalcWindow::Time1_KeyUp()
{
    FillEmptyFields(kFillLength);
    setFieldText(Time1, HoursKeyUpText(fieldText(Time1), m_context.format));
    chainIfFilled(Time1);
}

void BitrateCalcWindow::Time1_MouseDown()
{
    CompleteTimeFields(kExemptHours);
    FillEmptyFields(kFillLength);
    chainIfFilled(Time1);
}

void BitrateCalcWindow::Time1_GotFocus()
{
    focusSelect(Time1);
}

void BitrateCalcWindow::Time1_LostFocus()
{
    CompleteTimeFields(kExemptNone);
    chainIfFilled(Time1);
}

void BitrateCalcWindow::Time2_KeyPress()
{
    setFieldText(Time2, MinutesKeyPressText(fieldText(Time2), m_context.format));
}

void BitrateCalcWindow::Time2_KeyUp()
{
    FillEmptyFields(kFillLength);
    chainIfFilled(Time2);
}

void BitrateCalcWindow::Time2_MouseDown()
{
    CompleteTimeFields(kExemptMinutes);
    FillEmptyFields(kFillLength);
    chainIfFilled(Time2);
}

void BitrateCalcWindow::Time2_GotFocus()
{
    focusSelect(Time2);
}

void BitrateCalcWindow::Time2_LostFocus()
{
    CompleteTimeFields(kExemptNone);
    chainIfFilled(Time1);
}

void BitrateCalcWindow::Time3_KeyPress()
{
    setFieldText(Time3, SecondsKeyPressText(fieldText(Time3), m_context.format));
}

void BitrateCalcWindow::Time3_KeyUp()
{
    FillEmptyFields(kFillLength);
    m_secondsTyping = 1; // the recompute leaves the seconds as typed
    chainIfFilled(Time3);
    m_secondsTyping = 0;
}

void BitrateCalcWindow::Time3_MouseDown()
{
    CompleteTimeFields(kExemptSeconds);
    FillEmptyFields(kFillLength);
    chainIfFilled(Time3);
}

void BitrateCalcWindow::Time3_MouseUp()
{
    setFieldText(Time3, SecondsMouseUpText(fieldText(Time3), m_context.format));
}

void BitrateCalcWindow::Time3_GotFocus()
{
    focusSelect(Time3);
}

void BitrateCalcWindow::Time3_LostFocus()
{
    CompleteTimeFields(kExemptNone);
    chainIfFilled(Time3);
    setFieldText(Time3, SecondsText(fieldText(Time3), m_context.format));
}

void BitrateCalcWindow::Audio_GotFocus()
{
    FillEmptyFields(kFillAudio);
}

void BitrateCalcWindow::Audio_Click()
{
    TempresC();
}

void BitrateCalcWindow::Audio_KeyUp()
{
    TempresC();
}

void BitrateCalcWindow::Audio_LostFocus()
{
    TempresC();
}

void BitrateCalcWindow::CDs_GotFocus()
{
    FillEmptyFields(kFillCDs);
}

void BitrateCalcWindow::CDs_Click()
{
    TempresC();
}

void BitrateCalcWindow::CDs_KeyUp()
{
    TempresC();
}

void BitrateCalcWindow::CDs_LostFocus()
{
    FillEmptyFields(kFillAll);
    TempresC();
}

void BitrateCalcWindow::Capacity_GotFocus()
{
    FillEmptyFields(kFillCapacity);
}

void BitrateCalcWindow::Capacity_Click()
{
    TempresC();
}

void BitrateCalcWindow::Capacity_KeyUp()
{
    TempresC();
}

void BitrateCalcWindow::Capacity_LostFocus()
{
    FillEmptyFields(kFillAll);
    TempresC();
}

void BitrateCalcWindow::Extra_GotFocus()
{
    focusSelect(Extra);
    FillEmptyFields(kFillExtra);
}

void BitrateCalcWindow::Extra_KeyUp()
{
    TempresC();
}

void BitrateCalcWindow::Extra_MouseUp()
{
    TempresC();
}

void BitrateCalcWindow::DivX_Click()
{
    m_context.settings.DivXVersion = DivX[0]->isChecked() ? 0 : 1;
    m_rateFactor = RateFactor(m_context.settings.DivXVersion);
    TempresC();
}

void BitrateCalcWindow::Advance_Click()
{
    m_context.advancedOpener = 1;
    m_context.windows.show(QStringLiteral("Advanced"), [this] { return new AdvancedWindow(m_context); });
}
