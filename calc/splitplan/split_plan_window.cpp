// The Split Plan window: its controls, the worker that reads the movie, and the plan's table.
#include "calc/splitplan/split_plan_window.h"

#include "calc/budget/budget_source.h"
#include "media/probe_worker.h"
#include "toolkit/app_context.h"
#include "toolkit/controls.h"
#include "toolkit/field_events.h"
#include "toolkit/field_table.h"
#include "toolkit/messages.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

using namespace splitplan;

namespace {

const QStringList kColumns{QStringLiteral("Part"),     QStringLiteral("Start"),  QStringLiteral("End"),
                           QStringLiteral("Duration"), QStringLiteral("Frames"), QStringLiteral("Bytes")};
const char* const kModeNames[] = {"size cap", "parts"};

std::vector<FieldRow<SplitFields>> fieldRows()
{
    return {
        {"SplitMode", member(&SplitFields::SplitMode)},
        {"SplitCap", member(&SplitFields::SplitCap),
         FieldRule{.refill = "FAT32 file limit", .leave = OnLeave::FillEmptyThenRecompute}},
        {"SplitCapUnit", member(&SplitFields::SplitCapUnit)},
        {"SplitParts", member(&SplitFields::SplitParts),
         FieldRule{.refill = "2", .selectOnFocus = true, .leave = OnLeave::FillEmptyThenRecompute}},
        {"SplitTool", member(&SplitFields::SplitTool)},
    };
}

// "1:05:07.320", the hours only when there are any.
QString clockText(double seconds, const NumberFormat& format)
{
    const auto milliseconds = static_cast<long long>(std::llround(std::max(0.0, seconds) * 1000));
    const long long whole = milliseconds / 1000;
    const QString fraction =
        toQt(format.decimal) + QStringLiteral("%1").arg(milliseconds % 1000, 3, 10, QLatin1Char('0'));
    const QString secondsText = QStringLiteral("%1").arg(whole % 60, 2, 10, QLatin1Char('0')) + fraction;
    if (whole >= 3600)
        return QStringLiteral("%1:%2:").arg(whole / 3600).arg((whole / 60) % 60, 2, 10, QLatin1Char('0')) + secondsText;
    return QStringLiteral("%1:").arg(whole / 60) + secondsText;
}

QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

SplitPlanWindow::SplitPlanWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("SplitPlan"));
    setWindowTitle(QStringLiteral("Split Plan"));
    setAcceptDrops(true);
    buildControls();
    layOut();
    bindEvents();
    load();
}

SplitPlanWindow::~SplitPlanWindow()
{
    // The worker ends before the controls it reports to.
    m_probe.reset();
}

void SplitPlanWindow::buildControls()
{
    m_open = makeButton(
        this, "OpenSplitSource", QStringLiteral("Open Movie..."),
        QStringLiteral("Read a movie file (MKV, MP4, TS, M2TS, AVI); a file dropped on the window works too"));
    m_sourceInfo = makeLabel(this, "SplitSourceInfo", QStringLiteral("No movie read yet."));
    m_sourceInfo->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("SplitProgress"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_abort = makeButton(this, "SplitAbort", QStringLiteral("Abort"));
    m_abort->setEnabled(false);

    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("SplitMode"));
    for (const char* name : kModeNames)
        m_mode->addItem(QString::fromLatin1(name));
    m_cap = new QComboBox(this);
    m_cap->setObjectName(QStringLiteral("SplitCap"));
    m_cap->setEditable(true);
    m_cap->setInsertPolicy(QComboBox::NoInsert);
    for (const budget::TargetPreset& preset : capPresets())
        m_cap->addItem(QString::fromLatin1(preset.name));
    m_cap->setToolTip(QStringLiteral("Largest part: a preset, or a size typed in the unit beside"));
    m_capUnit = new QComboBox(this);
    m_capUnit->setObjectName(QStringLiteral("SplitCapUnit"));
    for (int i = 0; i < kCapUnitCount; ++i)
        m_capUnit->addItem(QString::fromLatin1(budget::sizeUnitNames()[static_cast<std::size_t>(i)]));
    m_parts = new QLineEdit(this);
    m_parts->setObjectName(QStringLiteral("SplitParts"));
    setTypingLimit(m_parts, 2);
    m_parts->setFixedWidth(fieldWidthForDigits(m_parts, 3));
    m_tool = new QComboBox(this);
    m_tool->setObjectName(QStringLiteral("SplitTool"));
    for (int i = 0; i < kToolCount; ++i)
        m_tool->addItem(QString::fromLatin1(toolName(static_cast<Tool>(i))));

    m_partsTable = new QTableWidget(0, static_cast<int>(kColumns.size()), this);
    m_partsTable->setObjectName(QStringLiteral("PartsTable"));
    m_partsTable->setHorizontalHeaderLabels(kColumns);
    m_partsTable->verticalHeader()->setVisible(false);
    m_partsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_partsTable->setMinimumHeight(160);
    m_share = makeLabel(this, "SplitShare", QString());
    m_message = makeLabel(this, "SplitMessage", QString());
    m_message->setWordWrap(true);
    m_command = new QPlainTextEdit(this);
    m_command->setObjectName(QStringLiteral("SplitCommand"));
    m_command->setReadOnly(true);
    m_command->setMaximumHeight(m_command->fontMetrics().lineSpacing() * 4);
    m_copyCommand = makeButton(this, "CopySplitCommand", QStringLiteral("Copy"),
                               QStringLiteral("Copy the command line to the clipboard"));
    m_copyCommand->setEnabled(false);
}

void SplitPlanWindow::layOut()
{
    auto* source = new QHBoxLayout;
    source->addWidget(m_open);
    source->addWidget(m_progress, 1);
    source->addWidget(m_abort);

    auto* inputs = new QGridLayout;
    inputs->addWidget(new QLabel(QStringLiteral("Split by:"), this), 0, 0);
    inputs->addWidget(m_mode, 0, 1);
    inputs->addWidget(new QLabel(QStringLiteral("Largest part:"), this), 1, 0);
    inputs->addWidget(m_cap, 1, 1);
    inputs->addWidget(m_capUnit, 1, 2);
    inputs->addWidget(new QLabel(QStringLiteral("Parts:"), this), 2, 0);
    inputs->addWidget(m_parts, 2, 1, Qt::AlignLeft);
    inputs->addWidget(new QLabel(QStringLiteral("Written by:"), this), 3, 0);
    inputs->addWidget(m_tool, 3, 1);
    inputs->setColumnStretch(3, 1);

    auto* command = new QHBoxLayout;
    command->addWidget(m_command, 1);
    command->addWidget(m_copyCommand, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(source);
    layout->addWidget(m_sourceInfo);
    layout->addLayout(inputs);
    layout->addWidget(m_partsTable, 1);
    layout->addWidget(m_share);
    layout->addWidget(m_message);
    layout->addLayout(command);
    resize(640, 480);
}

void SplitPlanWindow::bindEvents()
{
    m_fields = std::make_unique<FieldTable<SplitFields>>(this, fieldRows(), [this] { recompute(); });
    connect(m_open, &QPushButton::clicked, this, [this] { OpenSplitSource_Click(); });
    connect(m_abort, &QPushButton::clicked, this, [this] { SplitAbort_Click(); });
    connect(m_copyCommand, &QPushButton::clicked, this, [this] { CopySplitCommand_Click(); });
    // The worker's reports reach the window through its event loop; the window's destructor ends
    // the worker first, so the window is there for every report.
    SplitPlanWindow* self = this;
    m_probe = std::make_unique<media::ProbeWorker>(
        [self](int percent) {
            QMetaObject::invokeMethod(
                self, [self, percent] { self->m_progress->setValue(percent); }, Qt::QueuedConnection);
        },
        [self](media::ProbeResult result) {
            auto shared = std::make_shared<media::ProbeResult>(std::move(result));
            QMetaObject::invokeMethod(
                self,
                [self, shared] {
                    if (shared->info) {
                        self->m_source = std::move(shared->info);
                        QString text = toQt(budget::sourceInfoText(*self->m_source));
                        for (const std::string& warning : self->m_source->warnings)
                            text += QStringLiteral("\n") + toQt(warning);
                        self->m_sourceInfo->setText(text);
                    } else {
                        self->m_source.reset();
                        self->m_sourceInfo->setText(toQt(shared->error));
                    }
                    self->sourceEnded();
                },
                Qt::QueuedConnection);
        });
}

void SplitPlanWindow::load()
{
    if (!m_context.appPath.empty()) {
        const auto loaded = keyed::loadFile(splitSettingsPath(m_context.appPath), splitSettingsTable());
        m_record = loaded.record;
        m_otherSettingsLines = loaded.otherLines;
        m_settingsFileKept = loaded.fileKept;
        if (loaded.problem)
            showNotice(this, QStringLiteral("The split plan file ") +
                                 QString::fromStdString(splitSettingsPath(m_context.appPath).string()) +
                                 QStringLiteral(" could not be read: ") + QString::fromStdString(*loaded.problem) +
                                 QStringLiteral("."));
    }
    m_fields->write(fieldsFromSettings(m_record, m_context.format));
    recompute();
}

void SplitPlanWindow::closeEvent(QCloseEvent* event)
{
    m_probe->stop();
    if (!m_context.appPath.empty() && !m_settingsFileKept) {
        if (auto error = keyed::writeFile(splitSettingsPath(m_context.appPath), m_record, splitSettingsTable(),
                                          m_otherSettingsLines))
            showNotice(this, QStringLiteral("The split plan file ") +
                                 QString::fromStdString(splitSettingsPath(m_context.appPath).string()) +
                                 QStringLiteral(" could not be written: ") + QString::fromStdString(*error) +
                                 QStringLiteral("."));
    }
    event->accept();
}

void SplitPlanWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.front().isLocalFile())
        event->acceptProposedAction();
}

void SplitPlanWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    openSource(urls.front().toLocalFile());
}

bool SplitPlanWindow::reading() const
{
    return m_probe->running() || m_abort->isEnabled();
}

void SplitPlanWindow::openSource(const QString& path)
{
    m_probe->stop();
    m_source.reset();
    m_record.LastFolder = toStd(QFileInfo(path).absolutePath());
    m_sourceInfo->setText(QStringLiteral("Reading ") + QFileInfo(path).fileName() + QStringLiteral("..."));
    m_progress->setValue(0);
    m_abort->setEnabled(true);
    m_open->setEnabled(false);
    recompute();
    m_probe->start(toStd(path));
}

void SplitPlanWindow::sourceEnded()
{
    m_probe->stop();
    m_abort->setEnabled(false);
    m_open->setEnabled(true);
    m_progress->setValue(m_source ? 100 : 0);
    recompute();
    emit sourceRead();
}

void SplitPlanWindow::recompute()
{
    SplitFields f;
    m_fields->read(f);
    const std::optional<PlanRequest> request = requestFromFields(f, m_record, m_context.format);
    m_fields->write(f);
    m_cap->setEnabled(f.SplitMode == 0);
    m_capUnit->setEnabled(f.SplitMode == 0 && !budget::presetBytes(f.SplitCap));
    m_parts->setEnabled(f.SplitMode == 1);
    m_plan = Plan();
    if (m_source && request)
        m_plan = planSplit(*m_source, *request);
    showPlan();
}

void SplitPlanWindow::showPlan()
{
    m_partsTable->setRowCount(static_cast<int>(m_plan.parts.size()));
    for (std::size_t i = 0; i < m_plan.parts.size(); ++i) {
        const PartPlan& p = m_plan.parts[i];
        const int row = static_cast<int>(i);
        m_partsTable->setItem(row, 0, cell(QString::number(row + 1)));
        m_partsTable->setItem(row, 1, cell(clockText(p.startSeconds, m_context.format)));
        m_partsTable->setItem(row, 2, cell(clockText(p.endSeconds, m_context.format)));
        m_partsTable->setItem(row, 3, cell(clockText(p.endSeconds - p.startSeconds, m_context.format)));
        m_partsTable->setItem(row, 4, cell(QString::number(p.frames)));
        m_partsTable->setItem(row, 5, cell(QString::number(static_cast<qlonglong>(std::ceil(p.bytes)))));
    }
    QString share;
    if (m_plan.planned) {
        const QString percent =
            toQt(patternText(m_plan.largestShare * 100, "#0.0", m_context.format)) + QStringLiteral(" %");
        share = m_plan.capBytes > 0
                    ? QStringLiteral("Largest part: %1 of the cap (%2 kept as margin)")
                          .arg(percent, toQt(patternText(kCapMarginShare * 100, "#0.0", m_context.format)) +
                                            QStringLiteral(" %"))
                    : QStringLiteral("Largest part: %1 of the mean part").arg(percent);
    }
    m_share->setText(share);
    m_message->setText(toQt(m_plan.message));
    const QString command = toQt(m_plan.commandText);
    if (m_command->toPlainText() != command)
        m_command->setPlainText(command);
    m_copyCommand->setEnabled(!command.isEmpty());
}

void SplitPlanWindow::OpenSplitSource_Click()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open Movie"), toQt(m_record.LastFolder),
        QStringLiteral("Movies (*.mkv *.webm *.mp4 *.mov *.m4v *.ts *.m2ts *.mts *.avi);;All files (*)"));
    if (!path.isEmpty())
        openSource(path);
}

void SplitPlanWindow::SplitAbort_Click()
{
    m_probe->requestAbort();
}

void SplitPlanWindow::CopySplitCommand_Click()
{
    QGuiApplication::clipboard()->setText(m_command->toPlainText());
}
