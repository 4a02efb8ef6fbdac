#include "calc/audio/audio_window.h"

#include "calc/audio/audio_bitrate.h"
#include "calc/avi_overhead/advanced_window.h"
#include "calc/avi_overhead/overheads.h"
#include "core/cleanup.h"
#include "core/movie_length.h"
#include "toolkit/app_context.h"
#include "toolkit/controls.h"
#include "toolkit/field_events.h"
#include "toolkit/field_table.h"
#include "toolkit/spin_buttons.h"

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

using namespace audio;

namespace {

constexpr int kTypedCharacters = 8; // the three inputs take at most 8 typed characters

constexpr double kLowestStep = 1; // the minus button of the source stops at 1 MB

const char* const kInterleavingTip = "Indicates whether Interleaving is being calculated (Advanced)";

// The three inputs. An edit of one refills the other two; a mouse release only repairs the text, and
// leaving a size changes nothing. MLength keeps its own handlers: it also stores MovieLength, on a
// mouse release and when the focus leaves.
std::vector<FieldRow<AudioFields>> fieldRows(const NumberFormat& format)
{
    const FieldRule size{.cleanUp = {[&format](std::string_view t) { return repairText(t, format); }},
                         .refill = "1",
                         .selectOnFocus = true,
                         .fillOthersOnEdit = true,
                         .mouseUpRecomputes = false,
                         .leave = OnLeave::Nothing};
    return {
        {"MLength",
         member(&AudioFields::MLength),
         {.refillWith = [&format](std::string_view t) { return fillEmptyLengthText(t, format); }, .bound = false}},
        {"Source", member(&AudioFields::Source), size},
        {"Target", member(&AudioFields::Target), size},
    };
}

} // namespace

AudioWindow::~AudioWindow() = default;

AudioWindow::AudioWindow(AppContext& context, QWidget* parent) : AdvancedOpener(parent), m_context(context)
{
    setObjectName(QStringLiteral("AudioCalc"));
    setWindowTitle(suiteWindowTitle("Audio Bitrate Calc"));
    buildControls();
    layOut();
    bindEvents();
    load();
}

void AudioWindow::buildControls()
{
    m_inputFrame = new QGroupBox(QStringLiteral("Settings"), this);
    m_inputFrame->setObjectName(QStringLiteral("Frame1"));

    m_lengthCaption = makeLabel(m_inputFrame, "Label1", QStringLiteral("Movie Length (min) :"));
    m_lengthMinutes = makeField(m_inputFrame, "MLength", QStringLiteral("100"),
                                QStringLiteral("The movie length in minutes"), kTypedCharacters);
    m_lengthMinus = makeSpinButton(m_inputFrame, "MLengthM", QStringLiteral("-"));
    m_lengthPlus = makeSpinButton(m_inputFrame, "MLengthP", QStringLiteral("+"));

    m_sourceCaption = makeLabel(m_inputFrame, "Label3", QStringLiteral("Video Only AVI Size (MB) :"));
    m_sourceSize = makeField(m_inputFrame, "Source", QStringLiteral("550"),
                             QStringLiteral("The size of the video-only file in megabytes"), kTypedCharacters);
    m_sourceMinus = makeSpinButton(m_inputFrame, "SourceM", QStringLiteral("-"));
    m_sourcePlus = makeSpinButton(m_inputFrame, "SourceP", QStringLiteral("+"));

    m_targetCaption = makeLabel(m_inputFrame, "Label2", QStringLiteral("Target AVI Size (MB) :"));
    m_targetSize = makeField(m_inputFrame, "Target", QStringLiteral("650"),
                             QStringLiteral("The target size for the final AVI in Megabytes"), kTypedCharacters);
    m_targetMinus = makeSpinButton(m_inputFrame, "TargetM", QStringLiteral("-"));
    m_targetPlus = makeSpinButton(m_inputFrame, "TargetP", QStringLiteral("+"));

    m_advancedButton =
        makeButton(this, "Command1", QStringLiteral("Advanced"), QStringLiteral("Advanced interleaving settings"));
    m_interleavingCaption =
        makeLabel(this, "Label8", QStringLiteral("Interleaving:"), QString::fromLatin1(kInterleavingTip));
    m_interleavingState = makeLabel(this, "Interl", QStringLiteral("ON"), QString::fromLatin1(kInterleavingTip));
    makeBold(m_interleavingState);

    m_bitrateCaption = makeLabel(this, "Label4", QStringLiteral("Resulting Bitrate :"));
    m_audioBitrate =
        makeField(this, "Result", QString(), QStringLiteral("The maximum bitrate that can be used for the audio"));
    m_audioBitrate->setReadOnly(true);
    m_audioBitrate->setAlignment(Qt::AlignRight);
    makeBold(m_audioBitrate);
    m_bitrateUnit = makeLabel(this, "Label6", QStringLiteral("kbps"));
    m_suggestionCaption = makeLabel(this, "Label7", QStringLiteral("Suggested Bitrate :"));
    m_suggestedBitrate = makeLabel(this, "Qual", QStringLiteral("128kbps (Good)"),
                                   QStringLiteral("Bitrate rounded to the nearest MP3 standard"));
    makeBold(m_suggestedBitrate);
}

void AudioWindow::layOut()
{
    // Room for the eight typed characters and a little more for the program's longer texts.
    const int fieldWidth = fieldWidthForDigits(m_lengthMinutes, 11);

    auto* inputs = new QGridLayout(m_inputFrame);
    inputs->setHorizontalSpacing(6);
    inputs->setColumnStretch(0, 1);
    const struct {
        QLabel* label;
        QLineEdit* field;
        QPushButton* minus;
        QPushButton* plus;
    } rows[] = {{m_lengthCaption, m_lengthMinutes, m_lengthMinus, m_lengthPlus},
                {m_sourceCaption, m_sourceSize, m_sourceMinus, m_sourcePlus},
                {m_targetCaption, m_targetSize, m_targetMinus, m_targetPlus}};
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
    interleaving->addWidget(m_advancedButton);
    interleaving->addStretch(1);
    interleaving->addWidget(m_interleavingCaption);
    // Room for "OFF", so that the indicator does not shift when it changes.
    m_interleavingState->setMinimumWidth(
        QFontMetrics(m_interleavingState->font()).horizontalAdvance(QStringLiteral("OFF")) + 4);
    interleaving->addWidget(m_interleavingState);

    // The result area sits in a frame of its own, like a panel of read-outs.
    auto* resultFrame = new QFrame(this);
    resultFrame->setFrameShape(QFrame::StyledPanel);
    resultFrame->setFrameShadow(QFrame::Sunken);
    auto* results = new QGridLayout(resultFrame);
    results->setColumnStretch(0, 1);
    m_audioBitrate->setFixedWidth(fieldWidth);
    results->addWidget(m_bitrateCaption, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    results->addWidget(m_audioBitrate, 0, 1);
    results->addWidget(m_bitrateUnit, 0, 2);
    results->addWidget(m_suggestionCaption, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for the longest suggestion, "160kbps (Very Good)", in bold.
    m_suggestedBitrate->setMinimumWidth(
        QFontMetrics(m_suggestedBitrate->font()).horizontalAdvance(QStringLiteral("160kbps (Very Good)")) + 4);
    results->addWidget(m_suggestedBitrate, 1, 1, 1, 2);

    auto* main = new QVBoxLayout(this);
    main->addWidget(m_inputFrame);
    main->addLayout(interleaving);
    main->addWidget(resultFrame);
    main->setSizeConstraint(QLayout::SetFixedSize);
}

void AudioWindow::bindEvents()
{
    m_fields = std::make_unique<FieldTable<AudioFields>>(this, fieldRows(m_context.format), [this] { recompute(); });
    bindField(m_lengthMinutes, {.keyUp = [this] { MLength_KeyUp(); },
                                .mouseDown = [this] { MLength_MouseDown(); },
                                .mouseUp = [this] { MLength_MouseUp(); },
                                .gotFocus = [this] { MLength_GotFocus(); },
                                .lostFocus = [this] { MLength_LostFocus(); }});

    m_spins = new SpinButtons(m_context, this);
    const auto recomputeWindow = [this] { recompute(); };
    m_spins->bindMovieLength(m_lengthMinus, m_lengthPlus, m_lengthMinutes, recomputeWindow,
                             [this] { tidyField(m_lengthMinutes); });
    // The video-only size is not stepped above the target, nor the target below the video-only size.
    m_spins->bind(
        m_sourcePlus, m_sourceSize,
        [this](double v) { return stepUp(v, sizeBound(fieldText(m_targetSize), m_context.format)); }, recomputeWindow,
        [this] { tidyField(m_sourceSize); });
    m_spins->bind(
        m_sourceMinus, m_sourceSize, [](double v) { return stepDown(v, kLowestStep); }, recomputeWindow,
        [this] { tidyField(m_sourceSize); });
    m_spins->bind(
        m_targetPlus, m_targetSize, [](double v) { return stepUp(v, std::nullopt); }, recomputeWindow,
        [this] { tidyField(m_targetSize); });
    m_spins->bind(
        m_targetMinus, m_targetSize,
        [this](double v) { return stepDown(v, sizeBound(fieldText(m_sourceSize), m_context.format)); }, recomputeWindow,
        [this] { tidyField(m_targetSize); });

    // A click on a minus or plus button still takes the focus (so the field's focus-lost rule runs),
    // but the Tab key goes from field to field.
    for (QPushButton* spin : {m_lengthMinus, m_lengthPlus, m_sourceMinus, m_sourcePlus, m_targetMinus, m_targetPlus})
        spin->setFocusPolicy(Qt::ClickFocus);

    connect(m_advancedButton, &QPushButton::clicked, this, [this] { openOverheadWindow(); });
}

void AudioWindow::load()
{
    Settings& s = m_context.settings;
    s.MovieLength = openingMovieLength(s.MovieLength);
    setLabelText(m_interleavingState, indicatorText(s.VideoOverhead, s.InterleaveOverhead));
    setFieldText(m_targetSize, plainText(s.TargetSize, m_context.format));
    setFieldText(m_sourceSize, plainText(s.VideoSize, m_context.format));
    setFieldText(m_lengthMinutes, movieLengthText(s.MovieLength, m_context.format));
    recompute();
}

void AudioWindow::recompute()
{
    AudioFields fields;
    m_fields->read(fields);
    const AudioOutcome out = computeAudioBitrate(fields, m_context.settings.InterleaveOverhead, m_context.format,
                                                 m_context.settings.MovieLength);
    m_fields->write(out.fields);
    m_context.settings.MovieLength = out.MovieLength;
    m_context.settings.VideoSize = out.VideoSize;
    m_context.settings.TargetSize = out.TargetSize;
    setFieldText(m_audioBitrate, out.Result);
    setLabelText(m_suggestedBitrate, out.Qual);
}

void AudioWindow::setInterleavingIndicator(const QString& text)
{
    setLabelText(m_interleavingState, toStd(text));
}

void AudioWindow::tidyField(QLineEdit* field)
{
    setFieldText(field, tidyFieldText(fieldText(field), m_context.format));
}

void AudioWindow::MLength_KeyUp()
{
    m_fields->fillEmpty(m_lengthMinutes);
    recompute();
}

void AudioWindow::MLength_MouseDown()
{
    MLength_KeyUp();
}

void AudioWindow::MLength_MouseUp()
{
    setFieldText(m_lengthMinutes, repairText(fieldText(m_lengthMinutes), m_context.format));
    const std::string text = fieldText(m_lengthMinutes);
    if (!text.empty())
        m_context.settings.MovieLength = fieldLength(text, m_context.settings.MovieLength, m_context.format);
}

void AudioWindow::MLength_GotFocus()
{
    focusSelect(m_lengthMinutes);
}

void AudioWindow::MLength_LostFocus()
{
    m_fields->fillIfEmpty(m_lengthMinutes);
    const std::string text = fieldText(m_lengthMinutes);
    m_context.settings.MovieLength = fieldLength(text, m_context.settings.MovieLength, m_context.format);
}

void AudioWindow::openOverheadWindow()
{
    // The overhead window's OK recomputes the window that opened it last.
    AdvancedWindow::openFor(m_context, *this);
}
