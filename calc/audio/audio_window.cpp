#include "calc/audio/audio_window.h"

#include "toolkit/app_context.h"
#include "core/cleanup.h"
#include "toolkit/controls.h"
#include "calc/video/overheads.h"
#include "toolkit/field_events.h"
#include "core/movie_length.h"
#include "toolkit/spin_buttons.h"
#include "calc/audio/audio_bitrate.h"
#include "calc/video/advanced_window.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kTypedCharacters = 8; // the three inputs take at most 8 typed characters

constexpr short kMLengthPCode = 1;
constexpr short kMLengthMCode = 2;
constexpr short kSourcePCode = 3;
constexpr short kSourceMCode = 4;
constexpr short kTargetPCode = 5;
constexpr short kTargetMCode = 6;
constexpr double kLowestStep = 1; // the minus buttons of the length and the source stop at 1
constexpr short kAudioOpener = 2; // AppContext::advancedOpener of this window (the video window is 1)

const char* const kInterleavingTip = "Indicates whether Interleaving is being calculated (Advanced)";

} // namespace

AudioCalcWindow::AudioCalcWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("AudioCalc"));
    setWindowTitle(QStringLiteral("Morvane's VLR 2 : Audio Bitrate Calc"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    layOut();
    bindEvents();
    load();
}

void AudioCalcWindow::buildControls()
{
    Frame1 = new QGroupBox(QStringLiteral("Settings"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));

    Label1 = makeLabel(Frame1, "Label1", QStringLiteral("Movie Length (min) :"));
    MLength = makeField(Frame1, "MLength", QStringLiteral("100"), QStringLiteral("The movie length in minutes"),
                        kTypedCharacters);
    MLengthM = makeSpinButton(Frame1, "MLengthM", QStringLiteral("-"));
    MLengthP = makeSpinButton(Frame1, "MLengthP", QStringLiteral("+"));

    Label3 = makeLabel(Frame1, "Label3", QStringLiteral("Video Only AVI Size (MB) :"));
    Source = makeField(Frame1, "Source", QStringLiteral("550"),
                       QStringLiteral("The size of the video-only file in megabytes"), kTypedCharacters);
    SourceM = makeSpinButton(Frame1, "SourceM", QStringLiteral("-"));
    SourceP = makeSpinButton(Frame1, "SourceP", QStringLiteral("+"));

    Label2 = makeLabel(Frame1, "Label2", QStringLiteral("Target AVI Size (MB) :"));
    Target = makeField(Frame1, "Target", QStringLiteral("650"),
                       QStringLiteral("The target size for the final AVI in Megabytes"), kTypedCharacters);
    TargetM = makeSpinButton(Frame1, "TargetM", QStringLiteral("-"));
    TargetP = makeSpinButton(Frame1, "TargetP", QStringLiteral("+"));

    Command1 = makeButton(this, "Command1", QStringLiteral("Advanced"), QStringLiteral("Advanced interleaving settings"));
    Label8 = makeLabel(this, "Label8", QStringLiteral("Interleaving:"), QString::fromLatin1(kInterleavingTip));
    Interl = makeLabel(this, "Interl", QStringLiteral("ON"), QString::fromLatin1(kInterleavingTip));
    makeBold(Interl);

    Label4 = makeLabel(this, "Label4", QStringLiteral("Resulting Bitrate :"));
    Result = makeField(this, "Result", QString(), QStringLiteral("The maximum bitrate that can be used for the audio"));
    Result->setReadOnly(true);
    Result->setAlignment(Qt::AlignRight);
    makeBold(Result);
    Label6 = makeLabel(this, "Label6", QStringLiteral("kbps"));
    Label7 = makeLabel(this, "Label7", QStringLiteral("Suggested Bitrate :"));
    Qual = makeLabel(this, "Qual", QStringLiteral("128kbps (Good)"), QStringLiteral("Bitrate rounded to the nearest MP3 standard"));
    makeBold(Qual);
}

void AudioCalcWindow::layOut()
{
    const QFontMetrics metrics(font());
    // Room for the eight typed characters and a little more for the program's longer texts.
    const int fieldWidth = metrics.horizontalAdvance(QStringLiteral("0")) * 11 + 12;

    auto* inputs = new QGridLayout(Frame1);
    inputs->setHorizontalSpacing(6);
    inputs->setColumnStretch(0, 1);
    const struct {
        QLabel* label;
        QLineEdit* field;
        QPushButton* minus;
        QPushButton* plus;
    } rows[] = {{Label1, MLength, MLengthM, MLengthP},
                {Label3, Source, SourceM, SourceP},
                {Label2, Target, TargetM, TargetP}};
    int row = 0;
    for (const auto& r : rows) {
        r.label->setBuddy(r.field);
        r.field->setFixedWidth(fieldWidth);
        r.field->setAlignment(Qt::AlignRight);
        inputs->addWidget(r.label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        inputs->addWidget(r.field, row, 1);
        inputs->addWidget(r.minus, row, 2);
        inputs->addWidget(r.plus, row, 3);
        ++row;
    }

    auto* interleaving = new QHBoxLayout;
    interleaving->addWidget(Command1);
    interleaving->addStretch(1);
    interleaving->addWidget(Label8);
    // Room for "OFF", so that the indicator does not shift when it changes.
    Interl->setMinimumWidth(QFontMetrics(Interl->font()).horizontalAdvance(QStringLiteral("OFF")) + 4);
    interleaving->addWidget(Interl);

    // The result area sits in a frame of its own, like a panel of read-outs.
    auto* resultFrame = new QFrame(this);
    resultFrame->setFrameShape(QFrame::StyledPanel);
    resultFrame->setFrameShadow(QFrame::Sunken);
    auto* results = new QGridLayout(resultFrame);
    results->setColumnStretch(0, 1);
    Result->setFixedWidth(fieldWidth);
    results->addWidget(Label4, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    results->addWidget(Result, 0, 1);
    results->addWidget(Label6, 0, 2);
    results->addWidget(Label7, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for the longest suggestion, "160kbps (Very Good)", in bold.
    Qual->setMinimumWidth(QFontMetrics(Qual->font()).horizontalAdvance(QStringLiteral("160kbps (Very Good)")) + 4);
    results->addWidget(Qual, 1, 1, 1, 2);

    auto* main = new QVBoxLayout(this);
    main->addWidget(Frame1);
    main->addLayout(interleaving);
    main->addWidget(resultFrame);
    main->setSizeConstraint(QLayout::SetFixedSize);
}

void AudioCalcWindow::bindEvents()
{
    FieldHandlers length;
    length.keyUp = [this] { MLength_KeyUp(); };
    length.mouseDown = [this] { MLength_MouseDown(); };
    length.mouseUp = [this] { MLength_MouseUp(); };
    length.gotFocus = [this] { MLength_GotFocus(); };
    length.lostFocus = [this] { MLength_LostFocus(); };
    bindField(MLength, std::move(length));

    FieldHandlers source;
    source.keyUp = [this] { Source_KeyUp(); };
    source.mouseDown = [this] { Source_MouseDown(); };
    source.mouseUp = [this] { Source_MouseUp(); };
    source.gotFocus = [this] { Source_GotFocus(); };
    bindField(Source, std::move(source));

    FieldHandlers target;
    target.keyUp = [this] { Target_KeyUp(); };
    target.mouseDown = [this] { Target_MouseDown(); };
    target.mouseUp = [this] { Target_MouseUp(); };
    target.gotFocus = [this] { Target_GotFocus(); };
    bindField(Target, std::move(target));

    m_spins = new SpinButtons(m_context, this);
    const auto recompute = [this] { TempresC(); };
    // The length steps from the exact running time that the field shows rounded.
    m_spins->bind(
        MLengthP, kMLengthPCode, MLength,
        [this](double) {
            return StepLength(fieldText(MLength), m_context.settings.MovieLength, true, std::nullopt, m_context.format);
        },
        recompute, [this] { tidyField(MLength); });
    m_spins->bind(
        MLengthM, kMLengthMCode, MLength,
        [this](double) {
            return StepLength(fieldText(MLength), m_context.settings.MovieLength, false, kLowestStep, m_context.format);
        },
        recompute, [this] { tidyField(MLength); });
    // The video-only size is not stepped above the target, nor the target below the video-only size.
    m_spins->bind(SourceP, kSourcePCode, Source,
                  [this](double v) { return StepUp(v, SizeBound(fieldText(Target), m_context.format)); }, recompute,
                  [this] { tidyField(Source); });
    m_spins->bind(SourceM, kSourceMCode, Source, [](double v) { return StepDown(v, kLowestStep); }, recompute,
                  [this] { tidyField(Source); });
    m_spins->bind(TargetP, kTargetPCode, Target, [](double v) { return StepUp(v, std::nullopt); }, recompute,
                  [this] { tidyField(Target); });
    m_spins->bind(TargetM, kTargetMCode, Target,
                  [this](double v) { return StepDown(v, SizeBound(fieldText(Source), m_context.format)); }, recompute,
                  [this] { tidyField(Target); });

    // A click on a minus or plus button still takes the focus (so the field's focus-lost rule runs),
    // but the Tab key goes from field to field.
    for (QPushButton* spin : {MLengthM, MLengthP, SourceM, SourceP, TargetM, TargetP})
        spin->setFocusPolicy(Qt::ClickFocus);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void AudioCalcWindow::load()
{
    Settings& s = m_context.settings;
    s.MovieLength = OpeningMovieLength(s.MovieLength);
    setLabelText(Interl, IndicatorText(s.VideoOverhead, s.InterleaveOverhead));
    setFieldText(Target, PlainText(s.TargetSize, m_context.format));
    setFieldText(Source, PlainText(s.VideoSize, m_context.format));
    setFieldText(MLength, MovieLengthText(s.MovieLength, m_context.format));
    TempresC();
}

void AudioCalcWindow::TempresC()
{
    const AudioOutcome out = ComputeAudioBitrate({fieldText(MLength), fieldText(Source), fieldText(Target)},
                                                 m_context.settings.InterleaveOverhead, m_context.format,
                                                 m_context.settings.MovieLength);
    setFieldText(MLength, out.fields.MLength);
    setFieldText(Source, out.fields.Source);
    setFieldText(Target, out.fields.Target);
    m_context.settings.MovieLength = out.MovieLength;
    m_context.settings.VideoSize = out.VideoSize;
    m_context.settings.TargetSize = out.TargetSize;
    setFieldText(Result, out.Result);
    setLabelText(Qual, out.Qual);
}

void AudioCalcWindow::setInterleavingIndicator(const QString& text)
{
    setLabelText(Interl, toStd(text));
}

void AudioCalcWindow::fillEmptySource()
{
    setFieldText(Source, FillEmptySize(fieldText(Source)));
}

void AudioCalcWindow::fillEmptyTarget()
{
    setFieldText(Target, FillEmptySize(fieldText(Target)));
}

void AudioCalcWindow::fillEmptyLength()
{
    setFieldText(MLength, FillEmptyLength(fieldText(MLength), m_context.format));
}

void AudioCalcWindow::tidyField(QLineEdit* field)
{
    setFieldText(field, TidyField(fieldText(field), m_context.format));
}

void AudioCalcWindow::MLength_KeyUp()
{
    fillEmptyTarget();
    fillEmptySource();
    TempresC();
}

void AudioCalcWindow::MLength_MouseDown()
{
    MLength_KeyUp();
}

void AudioCalcWindow::MLength_MouseUp()
{
    setFieldText(MLength, Repair(fieldText(MLength), m_context.format));
    const std::string text = fieldText(MLength);
    if (!text.empty())
        m_context.settings.MovieLength = FieldLength(text, m_context.settings.MovieLength, m_context.format);
}

void AudioCalcWindow::MLength_GotFocus()
{
    focusSelect(MLength);
}

void AudioCalcWindow::MLength_LostFocus()
{
    fillEmptyLength();
    const std::string text = fieldText(MLength);
    m_context.settings.MovieLength = FieldLength(text, m_context.settings.MovieLength, m_context.format);
}

void AudioCalcWindow::Source_KeyUp()
{
    fillEmptyTarget();
    fillEmptyLength();
    TempresC();
}

void AudioCalcWindow::Source_MouseDown()
{
    Source_KeyUp();
}

void AudioCalcWindow::Source_MouseUp()
{
    setFieldText(Source, Repair(fieldText(Source), m_context.format));
}

void AudioCalcWindow::Source_GotFocus()
{
    focusSelect(Source);
}

void AudioCalcWindow::Target_KeyUp()
{
    fillEmptySource();
    fillEmptyLength();
    TempresC();
}

void AudioCalcWindow::Target_MouseDown()
{
    Target_KeyUp();
}

void AudioCalcWindow::Target_MouseUp()
{
    setFieldText(Target, Repair(fieldText(Target), m_context.format));
}

void AudioCalcWindow::Target_GotFocus()
{
    focusSelect(Target);
}

void AudioCalcWindow::Command1_Click()
{
    // The overhead window's OK recomputes the window that opened it last.
    m_context.advancedOpener = kAudioOpener;
    m_context.windows.show(QStringLiteral("Advanced"), [this] { return new AdvancedWindow(m_context); });
}
