#include "wav/wav_window.h"

#include "core/cleanup.h"
#include "core/convert.h"
#include "toolkit/app_context.h"
#include "toolkit/controls.h"
#include "toolkit/field_events.h"
#include "toolkit/field_table.h"
#include "toolkit/messages.h"
#include "wav/track_overview.h"
#include "wav/wav_reader.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <string>

namespace {

const QString kScanning = QStringLiteral("Scanning...");
const QString kNormalizing = QStringLiteral("Normalizing...");
const QString kFileInfoTip = QStringLiteral("Info on loaded file");
// Status after an aborted scan: the peaks shown are those of the part read.
const QString kPartialPeaks = QStringLiteral("Partial peaks (scan aborted)");
// The target that a window without remembered folders starts with.
const char* const kDefaultTarget = "C:\\Output.wav";

constexpr int kToleranceMaximum = 30; // percent
constexpr int kToleranceTicks = 3;
constexpr int kToleranceLargeStep = 5;

WavDialogHook& dialogHook()
{
    static WavDialogHook hook;
    return hook;
}

std::function<double()>& passClock()
{
    static std::function<double()> clock;
    return clock;
}

// The target's or ceiling's text with a minus sign typed as U+2212 made a plain one, for its
// leading number ("-23 LUFS (EBU R128)" or a typed "-20,5").
std::string plainMinus(std::string text)
{
    const std::string sign = "\u2212";
    for (std::size_t at = text.find(sign); at != std::string::npos; at = text.find(sign))
        text.replace(at, sign.size(), "-");
    return text;
}

// Controls that come and go keep their place, so that the window does not jump.
void keepPlace(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// The file name of a path written for another system ("C:\Output.wav" gives "Output.wav").
QString bareFileName(const QString& path)
{
    const int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

// The option boxes: a click writes the Settings field of the same meaning at once.
std::vector<FieldRow<WavOptions>> optionRows()
{
    return {
        {QStringLiteral("Mbuffer"), member(&WavOptions::Mbuffer)},
        {QStringLiteral("AutoNorm"), member(&WavOptions::AutoNorm)},
        {QStringLiteral("RemFolders"), member(&WavOptions::RemFolders)},
    };
}

// A file as the questions name it: its name without the folder.
std::string shownName(const std::string& path)
{
    return toStd(bareFileName(toQt(path)));
}

// Counts a message box or dialog of a window as open while it lives (the window refuses to close
// meanwhile); a window deleted while its box was open is left alone.
class CountedWhileOpen {
public:
    CountedWhileOpen(QObject* owner, int& count) : m_owner(owner), m_count(count) { ++m_count; }
    ~CountedWhileOpen()
    {
        if (m_owner)
            --m_count;
    }
    CountedWhileOpen(const CountedWhileOpen&) = delete;
    CountedWhileOpen& operator=(const CountedWhileOpen&) = delete;

private:
    QPointer<QObject> m_owner;
    int& m_count;
};

} // namespace

void WavWindow::setDialogHook(WavDialogHook hook)
{
    dialogHook() = std::move(hook);
}

void WavWindow::setPassClock(std::function<double()> clock)
{
    passClock() = std::move(clock);
}

WavWindow::WavWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_runner(passListener())
{
    setObjectName(QStringLiteral("WavNorm"));
    setWindowTitle(QStringLiteral("WAV Normalizer (rev3)"));
    buildControls();
    layOut();
    bindEvents();
    load();
}

WavWindow::~WavWindow()
{
    // While this window is whole: the worker reports to it until it has stopped.
    m_runner.stop();
}

void WavWindow::buildControls()
{
    m_optionsFrame = new QGroupBox(QStringLiteral("Options"), this);
    m_optionsFrame->setObjectName(QStringLiteral("Frame3"));
    m_multiBuffer = makeCheck(
        m_optionsFrame, "Mbuffer", QStringLiteral("Multi-buffering (faster for source/target on the same HDD)"),
        QStringLiteral("Disable multi-buffering when source and target are on two separate hard disks."));
    m_autoNormalize = makeCheck(m_optionsFrame, "AutoNorm", QStringLiteral("Auto Normalize After Scan"),
                                QStringLiteral("Begin normalization immediately after scanning (no prompt)"));
    m_rememberFolders = makeCheck(m_optionsFrame, "RemFolders", QStringLiteral("Remember Folders"),
                                  QStringLiteral("Remember last folder/file loaded"));
    const QString toleranceTip = QStringLiteral("Tolerance for determining whether the WAV is already normalized.");
    m_tolerance = new QSlider(Qt::Horizontal, m_optionsFrame);
    m_tolerance->setObjectName(QStringLiteral("Toler"));
    m_tolerance->setToolTip(toleranceTip);
    m_toleranceValue = makeLabel(m_optionsFrame, "TolerTxt", QStringLiteral("5%"), toleranceTip);
    m_toleranceCaption = makeLabel(m_optionsFrame, "Label4", QStringLiteral("Normalization tolerance:"), toleranceTip);

    m_outputFrame = new QGroupBox(QStringLiteral("Save normalized WAV output to:"), this);
    m_outputFrame->setObjectName(QStringLiteral("Frame2"));
    m_outputMode[0] =
        makeOption(m_outputFrame, "Output(0)", QStringLiteral("Overwrite existing file (not sug. for 2HDD sys)"),
                   QStringLiteral("Directly normalize existing WAV file"));
    m_outputMode[1] = makeOption(
        m_outputFrame, "Output(1)", QStringLiteral("Target File:"),
        QStringLiteral(
            "If you have 2 hard disks set the target to a different HD than the source to maximize performance."));
    m_browseTarget = makeButton(m_outputFrame, "Target", QStringLiteral("Browse..."),
                                QStringLiteral("Select target file for normalized output"));
    m_targetFile =
        makeLabel(m_outputFrame, "TargetFile", QStringLiteral("C:\\output.wav"), QStringLiteral("C:\\output.wav"));

    m_infoFrame = new QGroupBox(QStringLiteral("File Info"), this);
    m_infoFrame->setObjectName(QStringLiteral("Frame1"));
    m_infoFrame->setToolTip(kFileInfoTip);
    m_sampleRate = makeLabel(m_infoFrame, "WavInfo2", QStringLiteral("Samplerate"));
    m_sampleFormat = makeLabel(m_infoFrame, "WavInfo3", QStringLiteral("Sample"));
    m_channelMode = makeLabel(m_infoFrame, "WavInfo4", QStringLiteral("Mode"));
    m_duration = makeLabel(m_infoFrame, "WavInfo5", QStringLiteral("Duration"));
    m_fileName = makeLabel(m_infoFrame, "WavInfo1", QStringLiteral("No File Loaded"));

    m_percent = makeField(this, "PercNorm", QStringLiteral("100"),
                          QStringLiteral("Normalize to a percentage of the 16bit sample range"));
    m_percent->setAcceptDrops(false); // a file dropped there is for the window, not a text to insert
    m_scanButton = makeButton(this, "btnScan", QStringLiteral("Scan for Peaks"), QStringLiteral("Scan file for peaks"));
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ProgBar"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setTextVisible(false);
    m_openButton = makeButton(this, "btnOpen", QStringLiteral("Open WAV"),
                              QStringLiteral("Select a 16bit PCM WAV file to normalize"));
    m_normalizeButton =
        makeButton(this, "btnNorm", QStringLiteral("Normalize"), QStringLiteral("Normalize selected file"));
    m_abortButton = makeButton(this, "Cancel", QStringLiteral("Abort"), QStringLiteral("Abort task"));
    const QString etaTip = QStringLiteral("Remaining time to complete task (min:secs)");
    m_remainingTime = makeLabel(this, "ETA2", QString(), etaTip);
    m_remainingCaption = makeLabel(this, "ETA1", QStringLiteral("ETA:"), etaTip);
    m_status = makeLabel(this, "Status", QString());
    m_percentCaption = makeLabel(this, "Label3", QStringLiteral("Normalize to:"));
    m_percentUnit = makeLabel(this, "Label2", QStringLiteral("%"));
    m_peaksCaption = makeLabel(this, "Label1", QStringLiteral("Peaks:"), QStringLiteral("Detected peaks"));
    m_progressPercent = makeLabel(this, "Perc", QStringLiteral("0%"));
    m_minPeak = makeLabel(this, "MinV", QString(), QStringLiteral("Minimum level (peak)"));
    m_maxPeak = makeLabel(this, "MaxV", QString(), QStringLiteral("Maximum level (peak)"));
    m_peakLevel = makeLabel(this, "PeakLevel", QString(), QStringLiteral("The larger peak against full scale"));
    m_overview = new TrackOverview(this);

    m_normMode[0] = makeOption(this, "NormMode(0)", QStringLiteral("Peak"),
                               QStringLiteral("Normalize the larger peak to the percentage"));
    m_normMode[1] =
        makeOption(this, "NormMode(1)", QStringLiteral("Loudness"),
                   QStringLiteral("Normalize the integrated loudness to the target, under the true-peak ceiling"));
    // One of the two, whatever else shares the window.
    auto* modes = new QButtonGroup(this);
    modes->setExclusive(true);
    modes->addButton(m_normMode[0]);
    modes->addButton(m_normMode[1]);
    m_loudTarget = new QComboBox(this);
    m_loudTarget->setObjectName(QStringLiteral("LoudTarget"));
    m_loudTarget->setEditable(true);
    m_loudTarget->setInsertPolicy(QComboBox::NoInsert);
    for (const char* target : kLoudnessTargets)
        m_loudTarget->addItem(QString::fromUtf8(target));
    m_loudTarget->setToolTip(QStringLiteral("The integrated loudness to reach, LUFS (choose one or type a value)"));
    m_ceiling = makeField(this, "TPCeiling", QStringLiteral("-1.0"),
                          QStringLiteral("The highest true peak the gain may give, dBTP"));
    m_loudIntegrated = makeLabel(this, "LoudI", QString(), QStringLiteral("Integrated loudness"));
    m_loudRange = makeLabel(this, "LoudRange", QString(), QStringLiteral("Loudness range"));
    m_truePeak = makeLabel(this, "TruePeak", QString(), QStringLiteral("True peak"));
}

void WavWindow::layOut()
{
    const QFontMetrics metrics(font());
    const int digit = metrics.horizontalAdvance(QStringLiteral("0"));

    // File Info: the name across the top, the four facts below it in two columns.
    auto* info = new QGridLayout(m_infoFrame);
    info->addWidget(m_fileName, 0, 0, 1, 2);
    info->addWidget(m_sampleRate, 1, 0);
    info->addWidget(m_sampleFormat, 1, 1);
    info->addWidget(m_channelMode, 2, 0);
    info->addWidget(m_duration, 2, 1);
    info->setColumnStretch(0, 1);
    info->setColumnStretch(1, 1);
    m_fileName->setMinimumWidth(digit * 36);
    m_fileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (QLabel* label : {m_sampleRate, m_sampleFormat, m_channelMode, m_duration})
        label->setMinimumWidth(digit * 12);

    // The buttons of the passes, one above the other beside the file.
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_openButton, m_scanButton, m_normalizeButton, m_abortButton}) {
        button->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("Scan for Peaks")) + 4 * digit);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);

    // Normalize to ... % and the peaks found.
    auto* level = new QHBoxLayout;
    m_percent->setFixedWidth(digit * 8 + 12);
    m_percent->setAlignment(Qt::AlignRight);
    m_percentCaption->setBuddy(m_percent);
    level->addWidget(m_percentCaption);
    level->addWidget(m_percent);
    level->addWidget(m_percentUnit);
    level->addSpacing(digit * 4);
    level->addWidget(m_peaksCaption);
    for (QLabel* peak : {m_minPeak, m_maxPeak}) {
        // Wide enough for a 32-bit peak or a float one with six decimals.
        peak->setMinimumWidth(digit * 11);
        peak->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        level->addWidget(peak);
    }
    level->addSpacing(digit * 2);
    m_peakLevel->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("-100.0 dBFS")) + digit);
    level->addWidget(m_peakLevel);
    level->addStretch(1);

    // The mode, the loudness target and ceiling, and the loudness found.
    auto* loudness = new QHBoxLayout;
    loudness->addWidget(m_normMode[0]);
    loudness->addWidget(m_normMode[1]);
    m_loudTarget->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("-18 LUFS (ReplayGain 2.0)")) + 6 * digit);
    loudness->addWidget(m_loudTarget);
    m_ceiling->setFixedWidth(digit * 6 + 12);
    m_ceiling->setAlignment(Qt::AlignRight);
    loudness->addWidget(m_ceiling);
    m_ceilingUnit = new QLabel(QStringLiteral("dBTP"), this);
    loudness->addWidget(m_ceilingUnit);
    loudness->addSpacing(digit * 2);
    for (QLabel* figure : {m_loudIntegrated, m_loudRange, m_truePeak}) {
        figure->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("\u2212100.0 LUFS")) + digit);
        figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        loudness->addWidget(figure);
    }
    loudness->addStretch(1);

    // Options: three boxes, then the tolerance slider with its reading.
    auto* options = new QGridLayout(m_optionsFrame);
    options->addWidget(m_multiBuffer, 0, 0, 1, 3);
    options->addWidget(m_autoNormalize, 1, 0, 1, 3);
    options->addWidget(m_rememberFolders, 2, 0, 1, 3);
    options->addWidget(m_toleranceCaption, 3, 0);
    options->addWidget(m_tolerance, 3, 1);
    m_toleranceValue->setMinimumWidth(digit * 5);
    m_toleranceValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    options->addWidget(m_toleranceValue, 3, 2);
    options->setColumnStretch(1, 1);
    m_tolerance->setTickPosition(QSlider::TicksBelow);

    // Output: overwrite, or a target file chosen with Browse...
    auto* output = new QGridLayout(m_outputFrame);
    output->addWidget(m_outputMode[0], 0, 0, 1, 2);
    output->addWidget(m_outputMode[1], 1, 0);
    output->addWidget(m_browseTarget, 1, 1, Qt::AlignRight);
    // The path has the whole width of its own line; the tool tip shows it whole.
    output->addWidget(m_targetFile, 2, 0, 1, 2);
    output->setColumnStretch(0, 1);
    m_targetFile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_targetFile->setMinimumWidth(digit * 24);

    // Progress: status, bar, percentage and remaining time on one line.
    auto* progress = new QHBoxLayout;
    m_status->setMinimumWidth(metrics.horizontalAdvance(kNormalizing) + digit);
    // The row keeps the bar's height while the bar is hidden, so that nothing moves when it shows.
    m_status->setMinimumHeight(m_progressBar->sizeHint().height());
    progress->addWidget(m_status);
    progress->addWidget(m_progressBar, 1);
    m_progressPercent->setMinimumWidth(digit * 5);
    m_progressPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progress->addWidget(m_progressPercent);
    progress->addWidget(m_remainingCaption);
    m_remainingTime->setMinimumWidth(digit * 6);
    progress->addWidget(m_remainingTime);

    // The bar alone gives its room back when hidden: a status longer than "Normalizing..." (the
    // partial peaks of an aborted scan) is shown whole between passes.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_sampleRate,    m_sampleFormat,    m_channelMode,    m_duration,        m_openButton,
             m_scanButton,    m_normalizeButton, m_abortButton,    m_peaksCaption,    m_minPeak,
             m_maxPeak,       m_peakLevel,       m_overview,       m_progressPercent, m_remainingCaption,
             m_remainingTime, m_percentCaption,  m_percent,        m_percentUnit,     m_loudTarget,
             m_ceiling,       m_ceilingUnit,     m_loudIntegrated, m_loudRange,       m_truePeak})
        keepPlace(widget);

    auto* top = new QHBoxLayout;
    top->addWidget(m_infoFrame, 1);
    top->addLayout(buttons);

    // The window can be made larger: the picture of the track takes the room.
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(level);
    main->addLayout(loudness);
    main->addWidget(m_overview, 1);
    main->addWidget(m_optionsFrame);
    main->addWidget(m_outputFrame);
    main->addLayout(progress);
    main->setSizeConstraint(QLayout::SetMinimumSize);
}

void WavWindow::bindEvents()
{
    m_options = std::make_unique<FieldTable<WavOptions>>(this, optionRows(), [this] { storeOptions(); });
    connect(m_tolerance, &QSlider::valueChanged, this, [this] { toleranceMoved(); });
    bindOption(m_outputMode[0], [this] { outputChosen(0); });
    bindOption(m_outputMode[1], [this] { outputChosen(1); });
    connect(m_browseTarget, &QPushButton::clicked, this, [this] { chooseTarget(); });
    FieldHandlers percent;
    percent.change = [this] { percentageChanged(); };
    bindField(m_percent, std::move(percent));
    connect(m_scanButton, &QPushButton::clicked, this, [this] { scanForPeaks(); });
    connect(m_openButton, &QPushButton::clicked, this, [this] { openWav(); });
    setAcceptDrops(true);
    connect(m_normalizeButton, &QPushButton::clicked, this, [this] { normalize(); });
    connect(m_abortButton, &QPushButton::clicked, this, [this] { abortPass(); });
    bindOption(m_normMode[0], [this] { normModeChosen(0); });
    bindOption(m_normMode[1], [this] { normModeChosen(1); });
    connect(m_loudTarget, &QComboBox::currentTextChanged, this, [this] { loudnessFieldsChanged(); });
    connect(m_ceiling, &QLineEdit::textChanged, this, [this] { loudnessFieldsChanged(); });
}

void WavWindow::load()
{
    Settings& settings = m_context.settings;
    m_tolerance->setRange(0, kToleranceMaximum);
    m_tolerance->setTickInterval(kToleranceTicks);
    m_tolerance->setSingleStep(1);
    m_tolerance->setPageStep(kToleranceLargeStep);
    {
        // Placing the slider is not a move: Tolerance keeps a fraction until the user moves it.
        const QSignalBlocker quiet(m_tolerance);
        m_tolerance->setValue(
            static_cast<int>(std::clamp(nearestWhole(settings.Tolerance), 0.0, double(kToleranceMaximum))));
    }
    setLabelText(m_toleranceValue, plainText(settings.Tolerance, m_context.format) + "%");

    m_normalizeButton->hide();
    m_scanButton->hide();
    showFileControls(false);
    m_abortButton->hide();
    showPeakLabels(false);
    m_remainingCaption->hide();
    m_progressPercent->hide();
    m_progressBar->hide();

    setFieldText(m_percent, plainText(settings.NormPercent, m_context.format));
    m_options->write(WavOptions{settings.MultiBuffer, settings.AutoNorm, settings.RemFolders});
    if (!settings.RemFolders) {
        settings.TargetPath = kDefaultTarget;
        settings.LastSource.clear();
    }
    setLabelText(m_targetFile, settings.TargetPath);
    m_targetFile->setToolTip(toQt(settings.TargetPath));
    chooseOption(settings.OverwriteSource ? m_outputMode[0] : m_outputMode[1]);

    // Without a settings folder (a window made by itself) the defaults stand and nothing is stored.
    if (!m_context.appPath.empty()) {
        keyed::FileLoad<LoudnessSettings> loaded =
            keyed::loadFile(loudnessSettingsPath(m_context.appPath), loudnessSettingsTable());
        m_loudnessSettings = loaded.record;
        m_loudnessOtherLines = std::move(loaded.otherLines);
        m_loudnessFileKept = loaded.fileKept;
    }
    {
        const QSignalBlocker quietTarget(m_loudTarget);
        const QSignalBlocker quietCeiling(m_ceiling);
        m_loudTarget->setCurrentText(toQt(m_loudnessSettings.LoudTarget));
        m_ceiling->setText(toQt(plainText(m_loudnessSettings.TPCeiling, m_context.format)));
    }
    chooseOption(m_normMode[m_loudnessSettings.NormMode == 1 ? 1 : 0]);
    showLoudness(std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// Options

void WavWindow::storeOptions()
{
    WavOptions options;
    m_options->read(options);
    Settings& settings = m_context.settings;
    settings.MultiBuffer = options.Mbuffer;
    settings.AutoNorm = options.AutoNorm;
    settings.RemFolders = options.RemFolders;
}

void WavWindow::toleranceMoved()
{
    m_context.settings.Tolerance = static_cast<float>(m_tolerance->value());
    setLabelText(m_toleranceValue, std::to_string(m_tolerance->value()) + "%");
}

void WavWindow::outputChosen(int)
{
    const bool overwrite = m_outputMode[0]->isChecked();
    m_context.settings.OverwriteSource = overwrite;
    m_browseTarget->setEnabled(!overwrite && !passRunning());
    m_targetFile->setEnabled(!overwrite);
}

bool WavWindow::chooseTarget()
{
    Settings& settings = m_context.settings;
    if (settings.RemFolders) {
        m_dialogFileName = toQt(settings.TargetPath);
        // A target written for another system ("C:\Output.wav") becomes that name beside the source.
        if (!isUsablePath(settings.TargetPath)) {
            const QString name = bareFileName(m_dialogFileName);
            m_dialogFileName =
                settings.LastSource.empty() ? name : QFileInfo(toQt(settings.LastSource)).absoluteDir().filePath(name);
        }
    }
    const QString chosen =
        askDialog({true, QStringLiteral("Save As"), QStringLiteral("PCM WAV file (*.wav)"), m_dialogFileName});
    if (chosen.isEmpty())
        return false;
    m_dialogFileName = chosen;
    settings.TargetPath = toStd(chosen);
    m_targetFile->setText(chosen);
    m_targetFile->setToolTip(chosen);
    return true;
}

void WavWindow::percentageChanged()
{
    const std::string text = fieldText(m_percent);
    if (text.empty())
        return;
    const NumberFormat& format = m_context.format;
    if (!isNumeric(text, format)) {
        // Unlike the repair step, the sign stays: a negative percentage inverts the waveform.
        setFieldText(m_percent, plainText(leadingValue(text, format), format));
        return; // the replaced text runs this handler again
    }
    const double value = fieldNumber(text, format);
    if (value > 100) {
        setFieldText(m_percent, "100");
        return;
    }
    if (value < -32768) {
        // NormPercent is a 16-bit whole number; below its range the text is held at its end.
        setFieldText(m_percent, "-32768");
        return;
    }
    m_context.settings.NormPercent = toInteger16(nearestWhole(value));
    showLevelLines();
}

QString WavWindow::askDialog(const WavDialogRequest& request)
{
    const CountedWhileOpen open(this, m_boxesOpen);
    if (dialogHook())
        return dialogHook()(request);
    QFileDialog dialog(this, request.title);
    dialog.setNameFilters(request.filter.split(QStringLiteral(";;")));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The normalization pass asks about an existing target itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        return dialog.selectedFiles().constFirst();
    return {};
}

void WavWindow::notice(const QString& text)
{
    const CountedWhileOpen open(this, m_boxesOpen);
    showNotice(this, text);
}

bool WavWindow::question(const QString& text)
{
    const CountedWhileOpen open(this, m_boxesOpen);
    return askYesNo(this, text);
}

// ---------------------------------------------------------------------------------------------
// Open WAV

void WavWindow::openWav()
{
    if (passRunning())
        return; // a running pass keeps its file
    Settings& settings = m_context.settings;
    if (settings.RemFolders)
        m_dialogFileName = toQt(settings.LastSource);
    const QString chosen = askDialog({false, QStringLiteral("Select Files"),
                                      QStringLiteral("WAV files (*.wav);;All Files (*.*)"), m_dialogFileName});
    if (chosen.isEmpty())
        return;
    openChosenFile(chosen);
}

void WavWindow::openChosenFile(const QString& chosen)
{
    m_dialogFileName = chosen;
    const InspectOutcome outcome = inspectWav(toStd(chosen), toStd(QFileInfo(chosen).fileName()), m_context.format);
    // The peaks shown, whole or partial, belonged to the file before.
    m_peaksOfWholeFile = false;
    m_status->clear();
    if (!outcome.ok()) {
        notice(toQt(outcome.message));
        m_infoFrame->setToolTip(kFileInfoTip);
        m_normalizeButton->hide();
        m_scanButton->hide();
        showFileControls(false);
        m_abortButton->hide();
        showPeakLabels(false);
        return;
    }
    setLabelText(m_fileName, outcome.info.WavInfo1);
    setLabelText(m_sampleRate, outcome.info.WavInfo2);
    setLabelText(m_sampleFormat, outcome.info.WavInfo3);
    setLabelText(m_channelMode, outcome.info.WavInfo4);
    setLabelText(m_duration, outcome.info.WavInfo5);
    // A header whose data size was not used says so where the file's facts are explained.
    m_infoFrame->setToolTip(
        outcome.info.sizeNote.empty() ? kFileInfoTip : kFileInfoTip + QLatin1Char('\n') + toQt(outcome.info.sizeNote));
    m_context.settings.LastSource = toStd(chosen);
    m_scanButton->show();
    showFileControls(true);
    m_normalizeButton->hide();
    showPeakLabels(false);
}

// ---------------------------------------------------------------------------------------------
// A file dropped onto the window

QString WavWindow::droppableWavFile(const QMimeData* data) const
{
    if (passRunning() || !data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    const QString path = urls.front().toLocalFile();
    if (!path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
        return {};
    return path;
}

void WavWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppableWavFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void WavWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (!droppableWavFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void WavWindow::dropEvent(QDropEvent* event)
{
    const QString path = droppableWavFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    openChosenFile(QDir::toNativeSeparators(path));
}

// ---------------------------------------------------------------------------------------------
// Shared steps

void WavWindow::showFileControls(bool visible)
{
    for (QLabel* label : {m_sampleRate, m_sampleFormat, m_channelMode, m_duration})
        label->setVisible(visible);
}

void WavWindow::showPeakLabels(bool visible)
{
    for (QLabel* label : {m_peaksCaption, m_minPeak, m_maxPeak, m_peakLevel})
        label->setVisible(visible);
    m_overview->setVisible(visible);
}

void WavWindow::showProgressControls()
{
    m_remainingCaption->show();
    m_remainingTime->clear();
    m_remainingTime->show();
    m_progressBar->show();
    m_progressPercent->show();
}

void WavWindow::resetProgressControls()
{
    m_progressPercent->setText(QStringLiteral("0"));
    m_progressBar->setValue(0);
    m_remainingCaption->hide();
    m_remainingTime->hide();
    m_progressBar->hide();
    m_progressPercent->hide();
    m_remainingTime->clear();
}

void WavWindow::showProgress(const ProgressReport& report)
{
    if (!passRunning())
        return;
    // The bar has whole steps; the exact value is kept beside it.
    m_progressBar->setValue(std::clamp(static_cast<int>(report.bar), 0, 100));
    m_progressBar->setProperty("exactValue", report.bar);
    m_progressPercent->setText(QString::number(report.percent) + QStringLiteral("%"));
    if (report.eta)
        m_remainingTime->setText(toQt(*report.eta));
}

void WavWindow::setPassButtonsEnabled(bool enabled)
{
    // While a pass runs nothing starts a second one, loads another file or moves the target.
    m_openButton->setEnabled(enabled);
    m_scanButton->setEnabled(enabled);
    m_browseTarget->setEnabled(enabled && !m_context.settings.OverwriteSource);
}

void WavWindow::beginPass(const QString& status)
{
    m_status->setText(status);
    m_abortButton->show();
    m_abortButton->setFocus();
    showProgressControls();
    setPassButtonsEnabled(false);
    m_runner.setClock(passClock());
}

void WavWindow::endPass()
{
    resetProgressControls();
    m_abortButton->hide();
    m_status->clear();
    setPassButtonsEnabled(true);
}

WavPassRunner::Listener WavWindow::passListener()
{
    // Both run on the worker thread: they only queue the work for this window's thread.
    return {
        [this](const ProgressReport& report) {
            QMetaObject::invokeMethod(
                this, [this, report] { showProgress(report); }, Qt::QueuedConnection);
        },
        [this] {
            QMetaObject::invokeMethod(
                this, [this] { passEnded(); }, Qt::QueuedConnection);
        },
    };
}

void WavWindow::passEnded()
{
    // Nothing while the Abort question is open (its answer comes first), nor for a pass that
    // closing the window has already stopped.
    std::optional<WavPassRunner::Outcome> outcome = m_runner.collect();
    if (!outcome)
        return;
    endPass();
    if (outcome->pass == WavPassRunner::Pass::Scan)
        scanEnded(outcome->scan, outcome->loudness);
    else
        normalizeEnded(outcome->normalize);
}

// ---------------------------------------------------------------------------------------------
// Scan for Peaks

void WavWindow::scanForPeaks()
{
    if (passRunning())
        return;
    m_normalizeButton->hide();
    m_scanButton->hide();
    showFileControls(false);
    beginPass(kScanning);
    m_minPeak->setText(QStringLiteral("0"));
    m_maxPeak->setText(QStringLiteral("0"));
    m_peakLevel->clear();
    m_overview->setColumns({});
    m_overview->hide();
    m_peaksOfWholeFile = false;
    m_lastScan = ScanResult{};
    m_lastLoudness.reset();
    showLoudness(std::nullopt);
    m_runner.startScan(m_context.settings.LastSource, loudnessMode());
}

void WavWindow::scanEnded(const ScanResult& result, const std::optional<LoudnessResult>& loudness)
{
    m_scanButton->show();
    showFileControls(true);
    if (!result.ok()) {
        // The labels were set to 0 when the scan began; they describe nothing now.
        showPeakLabels(false);
        notice(toQt(result.error));
        return;
    }
    m_lastScan = result;
    m_scanThroughput = result.throughput;
    const NumberFormat& numbers = m_context.format;
    setLabelText(m_minPeak, peakText(result.minPeak, result.format, numbers));
    setLabelText(m_maxPeak, peakText(result.maxPeak, result.format, numbers));
    setLabelText(m_peakLevel, decibelText(result.minPeak, result.maxPeak, result.format, numbers));
    m_overview->setColumns(result.overview);
    showLevelLines();
    showPeakLabels(true);
    if (result.aborted) {
        // The loudest samples may lie in the part not read: the peaks are shown for what they are,
        // and only a scan of the whole file leads to Normalize (nor does AutoNorm follow).
        m_status->setText(kPartialPeaks);
        return;
    }
    if (loudness && !loudness->error.empty()) {
        notice(toQt(loudness->error));
        return;
    }
    if (loudness && loudness->aborted) {
        m_status->setText(kPartialPeaks);
        return;
    }
    if (loudness) {
        m_lastLoudness = loudness;
        showLoudness(loudness);
        showLevelLines();
    }
    m_peaksOfWholeFile = true;
    m_normalizeButton->show();
    if (m_context.settings.AutoNorm)
        normalize();
}

// ---------------------------------------------------------------------------------------------
// Normalize

void WavWindow::normalize()
{
    if (passRunning() || !m_peaksOfWholeFile)
        return;
    if (loudnessMode()) {
        normalizeToLoudness();
        return;
    }
    // The peaks of the last scan as it found them: the labels may show float peaks rounded.
    const ScanResult& scanned = m_lastScan;
    const double percent = leadingValue(fieldText(m_percent), m_context.format);
    const GainDecision decision = chooseGain(scanned.minPeak, scanned.maxPeak, percent, m_context.settings.Tolerance,
                                             fullScaleOf(scanned.format));
    if (decision.kind == GainDecision::Silent && scanned.data.size == 0 &&
        scanned.data.fileLength > scanned.data.dataStart) {
        notice(QString::fromUtf8(kNoDataText));
        return;
    }
    normalizeWithGain(decision);
}

void WavWindow::normalizeWithGain(const GainDecision& decision)
{
    if (passRunning() || !m_peaksOfWholeFile)
        return;
    Settings& settings = m_context.settings;
    switch (decision.kind) {
    case GainDecision::NotRequired: {
        const bool toTarget = !settings.OverwriteSource && isUsablePath(settings.TargetPath) &&
                              checkTarget(settings.LastSource, settings.TargetPath).kind != TargetCheck::SameAsSource;
        notice(toQt(notRequiredText(toTarget ? shownName(settings.TargetPath) : std::string())));
        return;
    }
    case GainDecision::Silent: notice(QString::fromUtf8(kSilentText)); return;
    case GainDecision::OutOfRange: notice(QString::fromUtf8(kOutOfRangeText)); return;
    case GainDecision::Normalize: break;
    }
    // A target that cannot be a place here (the default "C:\Output.wav" outside Windows) is chosen
    // through Browse... first; cancelling leaves the window as it was.
    if (!settings.OverwriteSource && !isUsablePath(settings.TargetPath)) {
        if (!chooseTarget() || !isUsablePath(settings.TargetPath))
            return;
    }
    // Where the output goes is settled before anything changes: a No to either question keeps the
    // scan, so that Normalize can be clicked again.
    std::string target;
    if (!settings.OverwriteSource) {
        const TargetCheck check = checkTarget(settings.LastSource, settings.TargetPath);
        switch (check.kind) {
        case TargetCheck::SameAsSource:
            settings.OverwriteSource = true;
            chooseOption(m_outputMode[0]);
            break;
        case TargetCheck::NonEmpty:
            if (!question(toQt(overwriteQuestionText(shownName(settings.TargetPath)))))
                return;
            target = settings.TargetPath;
            break;
        case TargetCheck::Failed:
            notice(toQt("Cannot open the file \"" + check.error.path + "\": " + check.error.reason + "."));
            cleanUpNormalize(false);
            return;
        case TargetCheck::Unusable: // chosen above
        case TargetCheck::Fresh: target = settings.TargetPath; break;
        }
    }
    const bool inPlace = target.empty();
    if (inPlace) {
        const std::string warning =
            destructiveQuestionText(decision.gain, shownName(settings.LastSource), m_context.format);
        if (!warning.empty() && !question(toQt(warning)))
            return;
    }

    m_normalizeButton->hide();
    beginPass(kNormalizing);
    m_percent->setEnabled(false);
    showPeakLabels(false);
    m_multiBuffer->setEnabled(false);
    m_running = RunningNormalization{decision.amplification, settings.MultiBuffer, inPlace,
                                     shownName(inPlace ? settings.LastSource : target)};
    m_runner.startNormalize(NormalizeJob{settings.LastSource, target, settings.MultiBuffer},
                            std::make_unique<SampleMapping>(m_lastScan.format, decision.gain));
}

void WavWindow::normalizeEnded(const NormalizeResult& result)
{
    if (!result.error.empty()) {
        notice(toQt(result.error));
    } else if (!result.aborted) {
        PassStatistics statistics;
        statistics.scanThroughput = m_scanThroughput;
        statistics.normalizeThroughput = result.throughput;
        statistics.amplification = m_running.amplification;
        statistics.multiBuffer = m_running.multiBuffer;
        statistics.fullScaleSamples = m_lastScan.fullScaleSamples;
        statistics.notes = result.notes;
        notice(toQt(statisticsText(statistics, m_context.format)));
    }
    // An abort that left the source as it was leaves the scan standing.
    cleanUpNormalize(result.aborted && !result.sourceChanged);
}

void WavWindow::cleanUpNormalize(bool keepScan)
{
    endPass();
    m_multiBuffer->setEnabled(true);
    m_percent->setEnabled(true);
    if (keepScan) {
        showPeakLabels(true);
        m_normalizeButton->show();
        return;
    }
    showPeakLabels(false);
    m_normalizeButton->hide(); // a new scan comes before the next normalization
    m_peaksOfWholeFile = false;
}

// ---------------------------------------------------------------------------------------------
// Abort

void WavWindow::abortPass()
{
    if (m_runner.running() == WavPassRunner::Pass::Normalize)
        askAbortQuestion();
    else
        m_runner.requestAbort(); // a scan stops at once, without a question
}

bool WavWindow::askAbortQuestion()
{
    // The pass waits at its next check point while the question is open, as it would if it ran
    // on this thread.
    m_runner.hold();
    QPointer<WavWindow> self(this);
    const bool yes = question(toQt(abortQuestionText(m_running.inPlace, m_running.outputName)));
    if (!self)
        return true;
    if (m_runner.answer(yes))
        passEnded(); // it ended while the question was open: its result stands
    return yes || !passRunning();
}

// ---------------------------------------------------------------------------------------------
// Closing

void WavWindow::closeEvent(QCloseEvent* event)
{
    if (m_boxesOpen > 0) {
        // A message box or dialog of this window is open: it is answered first.
        event->ignore();
        return;
    }
    // Closing is never the silent way round the Abort question: No keeps the window and the pass.
    if (m_runner.running() == WavPassRunner::Pass::Normalize && !askAbortQuestion()) {
        event->ignore();
        return;
    }
    // A scan stops at once, as Abort stops it; a normalization stops at its next check point (the
    // block in hand is written whole, an unfinished target is removed by the pass itself).
    const WavPassRunner::Outcome stopped = m_runner.stop();
    if (stopped.pass == WavPassRunner::Pass::Normalize && !stopped.normalize.error.empty())
        notice(toQt(stopped.normalize.error));
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Loudness

bool WavWindow::loudnessMode() const
{
    return m_normMode[1]->isChecked();
}

void WavWindow::normModeChosen(int index)
{
    m_loudnessSettings.NormMode = static_cast<short>(index);
    storeLoudnessSettings();
    showModeControls(index == 1);
    showLevelLines();
    // A scan in the other mode has not measured the loudness: Normalize waits for a new scan.
    if (index == 1 && !m_lastLoudness && m_peaksOfWholeFile) {
        m_peaksOfWholeFile = false;
        m_normalizeButton->hide();
    }
}

void WavWindow::loudnessFieldsChanged()
{
    m_loudnessSettings.LoudTarget = fieldText(m_loudTarget);
    m_loudnessSettings.TPCeiling = leadingValue(fieldText(m_ceiling), m_context.format);
    storeLoudnessSettings();
    showLevelLines();
}

void WavWindow::showModeControls(bool loudness)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{m_loudTarget, m_ceiling, m_ceilingUnit, m_loudIntegrated,
                                                           m_loudRange, m_truePeak})
        widget->setVisible(loudness);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_percentCaption, m_percent, m_percentUnit})
        widget->setVisible(!loudness);
    // The loudness gain is applied as planned: no tolerance decides about it.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_toleranceCaption, m_tolerance, m_toleranceValue})
        widget->setEnabled(!loudness);
}

void WavWindow::showLevelLines()
{
    if (!loudnessMode()) {
        m_overview->setLevelPercent(leadingValue(fieldText(m_percent), m_context.format));
        return;
    }
    if (!m_lastLoudness || !m_lastLoudness->samplePeak) {
        m_overview->setLevelPercent(0);
        return;
    }
    const double target = leadingValue(plainMinus(fieldText(m_loudTarget)), m_context.format);
    const double ceiling = leadingValue(plainMinus(fieldText(m_ceiling)), m_context.format);
    const LoudnessResult& measured = *m_lastLoudness;
    LoudnessGain plan = planLoudnessGain(measured.integrated, measured.truePeak, target, ceiling);
    if (plan.kind == LoudnessGain::AboveCeiling)
        plan =
            planLoudnessGain(measured.integrated, measured.truePeak, shownReachable(*plan.highestReachable), ceiling);
    if (plan.kind != LoudnessGain::Normalize) {
        m_overview->setLevelPercent(0);
        return;
    }
    m_overview->setLevelPercent(100 * std::pow(10.0, (*measured.samplePeak + plan.gainDb) / 20));
}

void WavWindow::storeLoudnessSettings()
{
    if (m_loudnessFileKept || m_context.appPath.empty())
        return;
    keyed::writeFile(loudnessSettingsPath(m_context.appPath), m_loudnessSettings, loudnessSettingsTable(),
                     m_loudnessOtherLines);
}

void WavWindow::showLoudness(const std::optional<LoudnessResult>& result)
{
    const std::string decimal = m_context.format.decimal;
    const std::string minus = "\u2212";
    if (!result) {
        for (QLabel* label : {m_loudIntegrated, m_loudRange, m_truePeak})
            label->clear();
        return;
    }
    const LoudnessAbsence absence = result->loudnessAbsence();
    setLabelText(m_loudIntegrated, loudnessFigureText(result->integrated, "LUFS", absence, decimal, minus));
    setLabelText(m_loudRange, loudnessFigureText(result->range, "LU", absence, decimal, minus));
    setLabelText(m_truePeak, loudnessFigureText(result->truePeak, "dBTP",
                                                result->truePeak ? LoudnessAbsence::None : LoudnessAbsence::Silent,
                                                decimal, minus));
}

void WavWindow::normalizeToLoudness()
{
    if (!m_lastLoudness)
        return;
    const double target = leadingValue(plainMinus(fieldText(m_loudTarget)), m_context.format);
    const double ceiling = leadingValue(plainMinus(fieldText(m_ceiling)), m_context.format);
    const LoudnessResult& measured = *m_lastLoudness;
    const LoudnessGain plan = planLoudnessGain(measured.integrated, measured.truePeak, target, ceiling);
    const std::string decimal = m_context.format.decimal;
    switch (plan.kind) {
    case LoudnessGain::NoLoudness: notice(toQt(loudnessGainMessage(plan, target, ceiling, decimal))); return;
    case LoudnessGain::Normalize: normalizeWithGain(decideGain(plan.gain, 0)); return;
    case LoudnessGain::AboveCeiling: break;
    }
    const double reachable = shownReachable(*plan.highestReachable);
    const std::string question_ = loudnessGainMessage(plan, target, ceiling, decimal) + "\n\nNormalize to " +
                                  loudnessFigureText(reachable, "LUFS", LoudnessAbsence::None, decimal) + " instead?";
    if (!question(toQt(question_)))
        return;
    const LoudnessGain lower = planLoudnessGain(measured.integrated, measured.truePeak, reachable, ceiling);
    if (lower.kind == LoudnessGain::Normalize)
        normalizeWithGain(decideGain(lower.gain, 0));
}
