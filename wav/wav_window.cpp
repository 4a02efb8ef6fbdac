#include "wav/wav_window.h"

#include "toolkit/app_context.h"
#include "core/cleanup.h"
#include "toolkit/controls.h"
#include "core/convert.h"
#include "toolkit/field_events.h"
#include "toolkit/messages.h"
#include "wav/wav_reader.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kScanning = QStringLiteral("Scanning...");
const QString kNormalizing = QStringLiteral("Normalizing...");
const QString kFileInfoTip = QStringLiteral("Info on loaded file");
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

} // namespace

void WavNormWindow::setDialogHook(WavDialogHook hook)
{
    dialogHook() = std::move(hook);
}

void WavNormWindow::setPassClock(std::function<double()> clock)
{
    passClock() = std::move(clock);
}

WavNormWindow::WavNormWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("WavNorm"));
    setWindowTitle(QStringLiteral("WAV Normalizer (rev3)"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    layOut();
    bindEvents();
    load();
}

WavNormWindow::~WavNormWindow()
{
    stopPass();
}

void WavNormWindow::buildControls()
{
    Frame3 = new QGroupBox(QStringLiteral("Options"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Mbuffer = makeCheck(Frame3, "Mbuffer", QStringLiteral("Multi-buffering (faster for source/target on the same HDD)"),
                        QStringLiteral("Disable multi-buffering when source and target are on two separate hard disks."));
    AutoNorm = makeCheck(Frame3, "AutoNorm", QStringLiteral("Auto Normalize After Scan"),
                         QStringLiteral("Begin normalization immediately after scanning (no prompt)"));
    RemFolders = makeCheck(Frame3, "RemFolders", QStringLiteral("Remember Folders"),
                           QStringLiteral("Remember last folder/file loaded"));
    const QString toleranceTip = QStringLiteral("Tolerance for determining whether the WAV is already normalized.");
    Toler = new QSlider(Qt::Horizontal, Frame3);
    Toler->setObjectName(QStringLiteral("Toler"));
    Toler->setToolTip(toleranceTip);
    TolerTxt = makeLabel(Frame3, "TolerTxt", QStringLiteral("5%"), toleranceTip);
    Label4 = makeLabel(Frame3, "Label4", QStringLiteral("Normalization tolerance:"), toleranceTip);

    Frame2 = new QGroupBox(QStringLiteral("Save normalized WAV output to:"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Output[0] = makeOption(Frame2, "Output(0)", QStringLiteral("Overwrite existing file (not sug. for 2HDD sys)"),
                           QStringLiteral("Directly normalize existing WAV file"));
    Output[1] = makeOption(Frame2, "Output(1)", QStringLiteral("Target File:"), QStringLiteral(
        "If you have 2 hard disks set the target to a different HD than the source to maximize performance."));
    Target = makeButton(Frame2, "Target", QStringLiteral("Browse..."), QStringLiteral("Select target file for normalized output"));
    TargetFile = makeLabel(Frame2, "TargetFile", QStringLiteral("C:\\output.wav"), QStringLiteral("C:\\output.wav"));

    Frame1 = new QGroupBox(QStringLiteral("File Info"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setToolTip(kFileInfoTip);
    WavInfo2 = makeLabel(Frame1, "WavInfo2", QStringLiteral("Samplerate"));
    WavInfo3 = makeLabel(Frame1, "WavInfo3", QStringLiteral("Sample"));
    WavInfo4 = makeLabel(Frame1, "WavInfo4", QStringLiteral("Mode"));
    WavInfo5 = makeLabel(Frame1, "WavInfo5", QStringLiteral("Duration"));
    WavInfo1 = makeLabel(Frame1, "WavInfo1", QStringLiteral("No File Loaded"));

    PercNorm = makeField(this, "PercNorm", QStringLiteral("100"),
                         QStringLiteral("Normalize to a percentage of the 16bit sample range"));
    btnScan = makeButton(this, "btnScan", QStringLiteral("Scan for Peaks"), QStringLiteral("Scan file for peaks"));
    ProgBar = new QProgressBar(this);
    ProgBar->setObjectName(QStringLiteral("ProgBar"));
    ProgBar->setRange(0, 100);
    ProgBar->setTextVisible(false);
    btnOpen = makeButton(this, "btnOpen", QStringLiteral("Open WAV"), QStringLiteral("Select a 16bit PCM WAV file to normalize"));
    btnNorm = makeButton(this, "btnNorm", QStringLiteral("Normalize"), QStringLiteral("Normalize selected file"));
    Cancel = makeButton(this, "Cancel", QStringLiteral("Abort"), QStringLiteral("Abort task"));
    const QString etaTip = QStringLiteral("Remaining time to complete task (min:secs)");
    ETA2 = makeLabel(this, "ETA2", QString(), etaTip);
    ETA1 = makeLabel(this, "ETA1", QStringLiteral("ETA:"), etaTip);
    Status = makeLabel(this, "Status", QString());
    Label3 = makeLabel(this, "Label3", QStringLiteral("Normalize to:"));
    Label2 = makeLabel(this, "Label2", QStringLiteral("%"));
    Label1 = makeLabel(this, "Label1", QStringLiteral("Peaks:"), QStringLiteral("Detected peaks"));
    Perc = makeLabel(this, "Perc", QStringLiteral("0%"));
    MinV = makeLabel(this, "MinV", QString(), QStringLiteral("Minimum level (peak)"));
    MaxV = makeLabel(this, "MaxV", QString(), QStringLiteral("Maximum level (peak)"));
}

void WavNormWindow::layOut()
{
    const QFontMetrics metrics(font());
    const int digit = metrics.horizontalAdvance(QStringLiteral("0"));

    // File Info: the name across the top, the four facts below it in two columns.
    auto* info = new QGridLayout(Frame1);
    info->addWidget(WavInfo1, 0, 0, 1, 2);
    info->addWidget(WavInfo2, 1, 0);
    info->addWidget(WavInfo3, 1, 1);
    info->addWidget(WavInfo4, 2, 0);
    info->addWidget(WavInfo5, 2, 1);
    info->setColumnStretch(0, 1);
    info->setColumnStretch(1, 1);
    WavInfo1->setMinimumWidth(digit * 36);
    WavInfo1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (QLabel* label : {WavInfo2, WavInfo3, WavInfo4, WavInfo5})
        label->setMinimumWidth(digit * 12);

    // The buttons of the passes, one above the other beside the file.
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {btnOpen, btnScan, btnNorm, Cancel}) {
        button->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("Scan for Peaks")) + 4 * digit);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);

    // Normalize to ... % and the peaks found.
    auto* level = new QHBoxLayout;
    PercNorm->setFixedWidth(digit * 8 + 12);
    PercNorm->setAlignment(Qt::AlignRight);
    Label3->setBuddy(PercNorm);
    level->addWidget(Label3);
    level->addWidget(PercNorm);
    level->addWidget(Label2);
    level->addSpacing(digit * 4);
    level->addWidget(Label1);
    for (QLabel* peak : {MinV, MaxV}) {
        peak->setMinimumWidth(digit * 7);
        peak->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        level->addWidget(peak);
    }
    level->addStretch(1);

    // Options: three boxes, then the tolerance slider with its reading.
    auto* options = new QGridLayout(Frame3);
    options->addWidget(Mbuffer, 0, 0, 1, 3);
    options->addWidget(AutoNorm, 1, 0, 1, 3);
    options->addWidget(RemFolders, 2, 0, 1, 3);
    options->addWidget(Label4, 3, 0);
    options->addWidget(Toler, 3, 1);
    TolerTxt->setMinimumWidth(digit * 5);
    TolerTxt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    options->addWidget(TolerTxt, 3, 2);
    options->setColumnStretch(1, 1);
    Toler->setTickPosition(QSlider::TicksBelow);

    // Output: overwrite, or a target file chosen with Browse...
    auto* output = new QGridLayout(Frame2);
    output->addWidget(Output[0], 0, 0, 1, 2);
    output->addWidget(Output[1], 1, 0);
    output->addWidget(Target, 1, 1, Qt::AlignRight);
    // The path has the whole width of its own line; the tool tip shows it whole.
    output->addWidget(TargetFile, 2, 0, 1, 2);
    output->setColumnStretch(0, 1);
    TargetFile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    TargetFile->setMinimumWidth(digit * 24);

    // Progress: status, bar, percentage and remaining time on one line.
    auto* progress = new QHBoxLayout;
    Status->setMinimumWidth(metrics.horizontalAdvance(kNormalizing) + digit);
    progress->addWidget(Status);
    progress->addWidget(ProgBar, 1);
    Perc->setMinimumWidth(digit * 5);
    Perc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progress->addWidget(Perc);
    progress->addWidget(ETA1);
    ETA2->setMinimumWidth(digit * 6);
    progress->addWidget(ETA2);

    for (QWidget* widget : std::initializer_list<QWidget*>{WavInfo2, WavInfo3, WavInfo4, WavInfo5, btnOpen, btnScan,
                                                           btnNorm, Cancel, Label1, MinV, MaxV, ProgBar, Perc, ETA1, ETA2})
        keepPlace(widget);

    auto* top = new QHBoxLayout;
    top->addWidget(Frame1, 1);
    top->addLayout(buttons);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(level);
    main->addWidget(Frame3);
    main->addWidget(Frame2);
    main->addLayout(progress);
    main->setSizeConstraint(QLayout::SetFixedSize);
}

void WavNormWindow::bindEvents()
{
    bindCheck(Mbuffer, [this] { Mbuffer_Click(); });
    bindCheck(AutoNorm, [this] { AutoNorm_Click(); });
    bindCheck(RemFolders, [this] { RemFolders_Click(); });
    connect(Toler, &QSlider::valueChanged, this, [this] { Toler_Change(); });
    bindOption(Output[0], [this] { Output_Click(0); });
    bindOption(Output[1], [this] { Output_Click(1); });
    connect(Target, &QPushButton::clicked, this, [this] { Target_Click(); });
    FieldHandlers percent;
    percent.change = [this] { PercNorm_Change(); };
    bindField(PercNorm, std::move(percent));
    connect(btnScan, &QPushButton::clicked, this, [this] { btnScan_Click(); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { btnOpen_Click(); });
    connect(btnNorm, &QPushButton::clicked, this, [this] { btnNorm_Click(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { Cancel_Click(); });
}

void WavNormWindow::load()
{
    Settings& settings = m_context.settings;
    Toler->setRange(0, kToleranceMaximum);
    Toler->setTickInterval(kToleranceTicks);
    Toler->setSingleStep(1);
    Toler->setPageStep(kToleranceLargeStep);
    {
        // Placing the slider is not a move: Tolerance keeps a fraction until the user moves it.
        const QSignalBlocker quiet(Toler);
        Toler->setValue(static_cast<int>(std::clamp(NearestWhole(settings.Tolerance), 0.0, double(kToleranceMaximum))));
    }
    setLabelText(TolerTxt, PlainText(settings.Tolerance, m_context.format) + "%");

    btnNorm->hide();
    btnScan->hide();
    showFileControls(false);
    Cancel->hide();
    showPeakLabels(false);
    ETA1->hide();
    Perc->hide();
    ProgBar->hide();
    m_abort = 0;

    setFieldText(PercNorm, PlainText(settings.NormPercent, m_context.format));
    AutoNorm->setChecked(settings.AutoNorm);
    Mbuffer->setChecked(settings.MultiBuffer);
    if (!settings.RemFolders) {
        RemFolders->setChecked(false);
        settings.TargetPath = kDefaultTarget;
        settings.LastSource.clear();
    } else {
        RemFolders->setChecked(true);
    }
    setLabelText(TargetFile, settings.TargetPath);
    TargetFile->setToolTip(toQt(settings.TargetPath));
    chooseOption(settings.OverwriteSource ? Output[0] : Output[1]);
}

// ---------------------------------------------------------------------------------------------
// Options

void WavNormWindow::Mbuffer_Click()
{
    m_context.settings.MultiBuffer = Mbuffer->isChecked();
}

void WavNormWindow::AutoNorm_Click()
{
    m_context.settings.AutoNorm = AutoNorm->isChecked();
}

void WavNormWindow::RemFolders_Click()
{
    m_context.settings.RemFolders = RemFolders->isChecked();
}

void WavNormWindow::Toler_Change()
{
    m_context.settings.Tolerance = static_cast<float>(Toler->value());
    setLabelText(TolerTxt, std::to_string(Toler->value()) + "%");
}

void WavNormWindow::Output_Click(int)
{
    const bool overwrite = Output[0]->isChecked();
    m_context.settings.OverwriteSource = overwrite;
    Target->setEnabled(!overwrite);
    TargetFile->setEnabled(!overwrite);
}

void WavNormWindow::Target_Click()
{
    chooseTarget();
}

bool WavNormWindow::chooseTarget()
{
    Settings& settings = m_context.settings;
    if (settings.RemFolders) {
        m_dialogFileName = toQt(settings.TargetPath);
        // A target written for another system ("C:\Output.wav") becomes that name beside the source.
        if (!IsUsablePath(settings.TargetPath)) {
            const QString name = bareFileName(m_dialogFileName);
            m_dialogFileName = settings.LastSource.empty()
                                   ? name
                                   : QFileInfo(toQt(settings.LastSource)).absoluteDir().filePath(name);
        }
    }
    const QString chosen = askDialog({true, QStringLiteral("Save As"), QStringLiteral("PCM WAV file (*.wav)"), m_dialogFileName});
    if (chosen.isEmpty())
        return false;
    m_dialogFileName = chosen;
    settings.TargetPath = toStd(chosen);
    TargetFile->setText(chosen);
    TargetFile->setToolTip(chosen);
    return true;
}

void WavNormWindow::PercNorm_Change()
{
    const std::string text = fieldText(PercNorm);
    if (text.empty())
        return;
    const NumberFormat& format = m_context.format;
    if (!IsNumeric(text, format)) {
        // Unlike the repair step, the sign stays: a negative percentage inverts the waveform.
        setFieldText(PercNorm, PlainText(LeadingValue(text, format), format));
        return; // the replaced text runs this handler again
    }
    const double value = FieldNumber(text, format);
    if (value > 100) {
        setFieldText(PercNorm, "100");
        return;
    }
    if (value < -32768) {
        // NormPercent is a 16-bit whole number; below its range the text is held at its end.
        setFieldText(PercNorm, "-32768");
        return;
    }
    m_context.settings.NormPercent = ToInteger16(NearestWhole(value));
}

QString WavNormWindow::askDialog(const WavDialogRequest& request)
{
    ++m_boxesOpen;
    QString chosen;
    if (dialogHook()) {
        chosen = dialogHook()(request);
    } else {
        QFileDialog dialog(this, request.title);
        dialog.setNameFilters(request.filter.split(QStringLiteral(";;")));
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The normalization pass asks about an existing target itself.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    --m_boxesOpen;
    return chosen;
}

// ---------------------------------------------------------------------------------------------
// Open WAV

void WavNormWindow::btnOpen_Click()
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
    m_dialogFileName = chosen;
    const InspectOutcome outcome = InspectWav(toStd(chosen), toStd(QFileInfo(chosen).fileName()), m_context.format);
    if (!outcome.ok()) {
        ++m_boxesOpen;
        ShowOk(this, toQt(outcome.message));
        --m_boxesOpen;
        Frame1->setToolTip(kFileInfoTip);
        btnNorm->hide();
        btnScan->hide();
        showFileControls(false);
        Cancel->hide();
        showPeakLabels(false);
        return;
    }
    setLabelText(WavInfo1, outcome.info.WavInfo1);
    setLabelText(WavInfo2, outcome.info.WavInfo2);
    setLabelText(WavInfo3, outcome.info.WavInfo3);
    setLabelText(WavInfo4, outcome.info.WavInfo4);
    setLabelText(WavInfo5, outcome.info.WavInfo5);
    // A header whose data size was not used says so where the file's facts are explained.
    Frame1->setToolTip(outcome.info.sizeNote.empty() ? kFileInfoTip
                                                     : kFileInfoTip + QLatin1Char('\n') + toQt(outcome.info.sizeNote));
    settings.LastSource = toStd(chosen);
    btnScan->show();
    showFileControls(true);
    btnNorm->hide();
    showPeakLabels(false);
}

// ---------------------------------------------------------------------------------------------
// Shared steps

void WavNormWindow::showFileControls(bool visible)
{
    for (QLabel* label : {WavInfo2, WavInfo3, WavInfo4, WavInfo5})
        label->setVisible(visible);
}

void WavNormWindow::showPeakLabels(bool visible)
{
    for (QLabel* label : {Label1, MinV, MaxV})
        label->setVisible(visible);
}

void WavNormWindow::showProgressControls()
{
    ETA1->show();
    ETA2->clear();
    ETA2->show();
    ProgBar->show();
    Perc->show();
}

void WavNormWindow::resetProgressControls()
{
    Perc->setText(QStringLiteral("0"));
    ProgBar->setValue(0);
    ETA1->hide();
    ETA2->hide();
    ProgBar->hide();
    Perc->hide();
    ETA2->clear();
}

void WavNormWindow::showProgress(const ProgressReport& report)
{
    if (!passRunning())
        return;
    // The bar has whole steps; the exact value is kept beside it.
    ProgBar->setValue(std::clamp(static_cast<int>(report.bar), 0, 100));
    ProgBar->setProperty("exactValue", report.bar);
    Perc->setText(QString::number(report.percent) + QStringLiteral("%"));
    if (report.eta)
        ETA2->setText(toQt(*report.eta));
}

void WavNormWindow::setPassButtonsEnabled(bool enabled)
{
    // While a pass runs nothing starts a second one or loads another file.
    btnOpen->setEnabled(enabled);
    btnScan->setEnabled(enabled);
}

PassControl WavNormWindow::makeControl()
{
    PassControl control;
    control.abort = &m_abort;
    control.clock = passClock();
    control.progress = [this](const ProgressReport& report) {
        QMetaObject::invokeMethod(this, [this, report] { showProgress(report); }, Qt::QueuedConnection);
        waitWhileQuestionOpen();
    };
    return control;
}

void WavNormWindow::waitWhileQuestionOpen()
{
    std::unique_lock<std::mutex> lock(m_gateMutex);
    m_gate.wait(lock, [this] { return !m_questionOpen; });
}

// ---------------------------------------------------------------------------------------------
// Scan for Peaks

void WavNormWindow::btnScan_Click()
{
    if (passRunning())
        return;
    btnNorm->hide();
    btnScan->hide();
    showFileControls(false);
    Cancel->show();
    showProgressControls();
    Status->setText(kScanning);
    Cancel->setFocus();
    setPassButtonsEnabled(false);
    MinV->setText(QStringLiteral("0"));
    MaxV->setText(QStringLiteral("0"));

    m_abort = 0;
    m_pass = Pass::Scan;
    m_scanResult = ScanResult{};
    const std::string path = m_context.settings.LastSource;
    m_worker = std::thread([this, path, control = makeControl()] {
        ScanResult result;
        try {
            result = ScanPeaks(path, control);
        } catch (const std::exception& error) {
            result.error = std::string("The scan failed: ") + error.what();
        }
        m_scanResult = result;
        QMetaObject::invokeMethod(this, [this] { scanFinished(); }, Qt::QueuedConnection);
    });
}

void WavNormWindow::scanFinished()
{
    if (m_pass != Pass::Scan)
        return; // already ended by stopPass
    if (m_questionOpen) {
        m_finishPending = true;
        return;
    }
    if (m_worker.joinable())
        m_worker.join();
    m_pass = Pass::None;
    const ScanResult result = m_scanResult;
    resetProgressControls();
    setPassButtonsEnabled(true);
    Cancel->hide();
    Status->clear();
    btnScan->show();
    showFileControls(true);
    if (!result.ok()) {
        // The labels were set to 0 when the scan began; they describe nothing now.
        showPeakLabels(false);
        ++m_boxesOpen;
        ShowOk(this, toQt(result.error));
        --m_boxesOpen;
        return;
    }
    m_scanThroughput = result.throughput;
    MinV->setText(QString::number(result.minPeak));
    MaxV->setText(QString::number(result.maxPeak));
    btnNorm->show();
    showPeakLabels(true);
    // After an aborted scan the peaks are those of a part of the file: no automatic normalization.
    if (m_context.settings.AutoNorm && !result.aborted)
        btnNorm_Click();
}

// ---------------------------------------------------------------------------------------------
// Normalize

void WavNormWindow::btnNorm_Click()
{
    if (passRunning())
        return;
    Settings& settings = m_context.settings;
    const NumberFormat& format = m_context.format;
    const Peaks peaks = PeaksFromTexts(toStd(MinV->text()), toStd(MaxV->text()), format);
    const double percent = LeadingValue(fieldText(PercNorm), format);
    const GainDecision decision = ChooseGain(peaks.minPeak, peaks.maxPeak, percent, settings.Tolerance);
    auto notice = [this](const char* text) {
        ++m_boxesOpen;
        ShowOk(this, QString::fromUtf8(text));
        --m_boxesOpen;
    };
    switch (decision.kind) {
    case GainDecision::NotRequired: notice(kNotRequiredText); return;
    case GainDecision::Silent: notice(kSilentText); return;
    case GainDecision::OutOfRange: notice(kOutOfRangeText); return;
    case GainDecision::Normalize: break;
    }
    // A target that cannot be a place here (the default "C:\Output.wav" outside Windows) is chosen
    // through Browse... first; cancelling leaves the window as it was.
    if (!settings.OverwriteSource && !IsUsablePath(settings.TargetPath)) {
        if (!chooseTarget() || !IsUsablePath(settings.TargetPath))
            return;
    }

    Status->setText(kNormalizing);
    btnNorm->hide();
    Cancel->show();
    Cancel->setFocus();
    PercNorm->setEnabled(false);
    showPeakLabels(false);
    showProgressControls();
    setPassButtonsEnabled(false);

    m_table = std::make_unique<GainTable>();
    BuildGainTable(decision.gain, *m_table);
    m_amplification = decision.amplification;

    std::string target;
    if (!settings.OverwriteSource) {
        const TargetCheck check = CheckTarget(settings.LastSource, settings.TargetPath);
        switch (check.kind) {
        case TargetCheck::SameAsSource:
            settings.OverwriteSource = true;
            chooseOption(Output[0]);
            break;
        case TargetCheck::NonEmpty: {
            ++m_boxesOpen;
            const bool replace = AskYesNo(this, QString::fromUtf8(kOverwriteQuestionText));
            --m_boxesOpen;
            if (!replace) {
                cleanUpNormalize();
                return;
            }
            target = settings.TargetPath;
            break;
        }
        case TargetCheck::Failed:
            ++m_boxesOpen;
            ShowOk(this, toQt("Cannot open the file \"" + check.error.path + "\": " + check.error.reason + "."));
            --m_boxesOpen;
            cleanUpNormalize();
            return;
        case TargetCheck::Unusable: // chosen above
        case TargetCheck::Fresh: target = settings.TargetPath; break;
        }
    }
    Mbuffer->setEnabled(false);

    m_job = NormalizeJob{settings.LastSource, target, settings.MultiBuffer, m_table.get()};
    m_abort = 0;
    m_pass = Pass::Normalize;
    m_normalizeResult = NormalizeResult{};
    m_worker = std::thread([this, job = m_job, control = makeControl()] {
        NormalizeResult result;
        try {
            result = NormalizeFile(job, control);
        } catch (const std::exception& error) {
            result.error = std::string("The normalization failed: ") + error.what();
        }
        m_normalizeResult = result;
        QMetaObject::invokeMethod(this, [this] { normalizeFinished(); }, Qt::QueuedConnection);
    });
}

void WavNormWindow::normalizeFinished()
{
    if (m_pass != Pass::Normalize)
        return; // already ended by stopPass
    if (m_questionOpen) {
        m_finishPending = true;
        return;
    }
    if (m_worker.joinable())
        m_worker.join();
    m_pass = Pass::None;
    const NormalizeResult result = m_normalizeResult;
    if (!result.error.empty()) {
        resetProgressControls();
        ++m_boxesOpen;
        ShowOk(this, toQt(result.error));
        --m_boxesOpen;
    } else if (!result.aborted) {
        resetProgressControls();
        ++m_boxesOpen;
        ShowOk(this, toQt(ShowStats(m_scanThroughput, result.throughput, m_amplification, m_job.multiBuffer,
                                    m_context.format)));
        --m_boxesOpen;
    }
    cleanUpNormalize();
}

void WavNormWindow::cleanUpNormalize()
{
    resetProgressControls();
    Mbuffer->setEnabled(true);
    Cancel->hide();
    PercNorm->setEnabled(true);
    Status->clear();
    btnNorm->hide(); // a new scan comes before the next normalization
    setPassButtonsEnabled(true);
    m_table.reset();
}

// ---------------------------------------------------------------------------------------------
// Abort

void WavNormWindow::Cancel_Click()
{
    if (!passRunning())
        return;
    if (Status->text() == kNormalizing) {
        // The pass waits at its next check point while the question is open, as it would if it ran
        // on this thread.
        {
            std::lock_guard<std::mutex> lock(m_gateMutex);
            m_questionOpen = true;
        }
        QPointer<WavNormWindow> self(this);
        ++m_boxesOpen;
        const bool yes = AskYesNo(this, toQt(AbortQuestionText()));
        if (!self)
            return;
        --m_boxesOpen;
        if (yes && passRunning() && !m_finishPending)
            m_abort = -1;
        {
            std::lock_guard<std::mutex> lock(m_gateMutex);
            m_questionOpen = false;
        }
        m_gate.notify_all();
        if (m_finishPending) {
            m_finishPending = false;
            if (m_pass == Pass::Normalize)
                normalizeFinished();
            else if (m_pass == Pass::Scan)
                scanFinished();
        }
        return;
    }
    m_abort = -1;
}

// ---------------------------------------------------------------------------------------------
// Closing

void WavNormWindow::closeEvent(QCloseEvent* event)
{
    if (m_boxesOpen > 0) {
        // A message box or dialog of this window is open: it is answered first.
        event->ignore();
        return;
    }
    stopPass();
    QWidget::closeEvent(event);
}

void WavNormWindow::stopPass()
{
    if (m_pass == Pass::None) {
        if (m_worker.joinable())
            m_worker.join();
        return;
    }
    // The pass stops at its next check point: the block in hand is written whole, the files closed.
    m_abort = -1;
    {
        std::lock_guard<std::mutex> lock(m_gateMutex);
        m_questionOpen = false;
    }
    m_gate.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    const Pass pass = m_pass;
    m_pass = Pass::None;
    m_abort = 0;
    // A target that was only partly written holds no usable result. A pass in place leaves the
    // source normalized up to the last block written, as an abort does.
    if (pass == Pass::Normalize && !m_normalizeResult.completed() && m_normalizeResult.targetCreated)
        RemoveFile(m_job.targetPath);
}
