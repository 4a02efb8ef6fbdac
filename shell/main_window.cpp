#include "shell/main_window.h"

#include "shell/about_window.h"
#include "toolkit/app_context.h"
#include "toolkit/artwork.h"
#include "toolkit/controls.h"
#include "shell/defaults_window.h"
#include "core/disabler.h"
#include "shell/disabler_ui.h"
#include "shell/help_window.h"
#include "toolkit/messages.h"
#include "shell/web_update_window.h"
#include "shell/window_catalog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kMakerSite = QStringLiteral(QUORVEL_MAKER_SITE);
constexpr int kPictureSize = 40; // logical pixels of a picture button's drawing

QToolButton* makePictureButton(QWidget* parent, const char* name, const QString& picture, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(artworkIcon(picture));
    button->setIconSize(QSize(kPictureSize, kPictureSize));
    button->setAutoRaise(false);
    button->setToolTip(toolTip);
    button->setEnabled(false); // enabled by the window catalogue once its window exists
    return button;
}

QLabel* makeCaption(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setMinimumWidth(300);
    return label;
}

} // namespace

MainProgWindow::MainProgWindow(AppContext& context, RunRegistry* registry, QWidget* parent)
    : QWidget(parent), m_context(context), m_registry(registry)
{
    setObjectName(QStringLiteral("MainProg"));
    setWindowTitle(QStringLiteral("Morvane's Velloran 2.91 DX"));
    setWindowIcon(artworkIcon(QStringLiteral("program")));
    if (!m_registry) {
        m_ownRegistry = SystemRunRegistry();
        m_registry = m_ownRegistry.get();
    }
    buildControls();
    bindEvents();

    // Loading: the spin timing, the program's folder, then the settings start-up rule.
    m_context.spinRepeatInterval = 0.05f;
    m_context.spinRepeatDelay = 0.5f;
    m_context.format = systemNumberFormat();
    if (m_context.appPath.empty())
        m_context.appPath = QCoreApplication::applicationDirPath().toStdString();
    const LoadOutcome outcome = StartSettings(m_context.settings, m_context.appPath);
    SaveOnExit->setChecked(outcome.saveOnExit == 1);
    if (outcome.error)
        showSettingsError(QStringLiteral("read"), *outcome.error);
}

MainProgWindow::~MainProgWindow() = default;

void MainProgWindow::buildControls()
{
    Calculators = new QGroupBox(QStringLiteral("Calculators"), this);
    Calculators->setObjectName(QStringLiteral("Calculators"));
    VideoBC = makePictureButton(Calculators, "VideoBC", QStringLiteral("video"), {});
    HDC = makePictureButton(Calculators, "HDC", QStringLiteral("disk"), {});
    AudioBC = makePictureButton(Calculators, "AudioBC", QStringLiteral("audio"), {});
    RAR = makePictureButton(Calculators, "RAR", QStringLiteral("resolution"), {});
    AVISplitC = makePictureButton(Calculators, "AVISplitC", QStringLiteral("split"), {});
    QuickCon = makeButton(Calculators, "QuickCon", QStringLiteral("Quick Converter"));
    QuickCon->setEnabled(false);
    WinCalc = makeButton(Calculators, "WinCalc", QStringLiteral("Windows Calculator"));

    auto* calcLayout = new QGridLayout(Calculators);
    const std::pair<QToolButton*, const char*> pictures[] = {
        {VideoBC, "Calculate the DivX bitrate based on movie length and target size."},
        {HDC, "Calculate the space for the AVI and WAV, AC3 or MP3 files."},
        {AudioBC, "Calculate the optimal MP3/WMA bitrate after encoding the video."},
        {RAR, "Calculate a suitable resolution for video based on the Aspect Ratio."},
        {AVISplitC, "Calculate which frames to delete for spliting the AVI to 2 or 3 parts."},
    };
    int row = 0;
    for (const auto& [button, text] : pictures) {
        calcLayout->addWidget(button, row, 0);
        QLabel* label = makeCaption(Calculators, QString::fromLatin1(text));
        label->setBuddy(button);
        calcLayout->addWidget(label, row, 1);
        ++row;
    }
    auto* calcButtons = new QHBoxLayout;
    calcButtons->addWidget(QuickCon);
    calcButtons->addWidget(WinCalc);
    calcLayout->addLayout(calcButtons, row, 0, 1, 2);
    calcLayout->setColumnStretch(1, 1);

    Tools = new QGroupBox(QStringLiteral("Tools"), this);
    Tools->setObjectName(QStringLiteral("Tools"));
    Normalize = makePictureButton(Tools, "Normalize", QStringLiteral("normalize"),
                                  QStringLiteral("Easily normalize any 16bit PCM WAV file"));
    Adremove = makePictureButton(Tools, "Adremove", QStringLiteral("adremove"),
                                 QStringLiteral("Disable DivX 5 pro GAIN spyware"));
    Adremove->setEnabled(true);
    auto* toolsLayout = new QVBoxLayout(Tools);
    toolsLayout->addWidget(Normalize, 0, Qt::AlignHCenter);
    toolsLayout->addWidget(Adremove, 0, Qt::AlignHCenter);
    toolsLayout->addStretch(1);

    Frame1 = new QGroupBox(QStringLiteral("Extra"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    HelpWin = makeButton(Frame1, "HelpWin", QStringLiteral("Help"));
    Update = makeButton(Frame1, "Update", QStringLiteral("Check for Updates"),
                        QStringLiteral("If you are connected to the internet you can check for updates"));
    About = makeButton(Frame1, "About", QStringLiteral("About..."),
                       QStringLiteral("Some basic info on the program and the author"));
    Webs = makeButton(Frame1, "Webs", QStringLiteral("Morvane's Website"), QStringLiteral("Visit morvane's website."));
    SaveSettings = makeButton(Frame1, "SaveSettings", QStringLiteral("Save Settings"),
                              QStringLiteral("Save current settings"));
    Defaults = makeButton(Frame1, "Defaults", QStringLiteral("Load Defaults"), QStringLiteral("Load the default settings"));
    SaveOnExit = makeCheck(Frame1, "SaveOnExit", QStringLiteral("Save On Exit"),
                           QStringLiteral("Save settings upon exiting the program"));
    auto* extraLayout = new QGridLayout(Frame1);
    extraLayout->addWidget(HelpWin, 0, 0);
    extraLayout->addWidget(Update, 0, 1);
    extraLayout->addWidget(About, 0, 2);
    extraLayout->addWidget(Webs, 0, 3);
    extraLayout->addWidget(SaveSettings, 1, 0);
    extraLayout->addWidget(Defaults, 1, 1);
    extraLayout->addWidget(SaveOnExit, 1, 2, 1, 2);

    auto* top = new QHBoxLayout;
    top->addWidget(Calculators, 1);
    top->addWidget(Tools);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Frame1);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    // Tab order follows the control list.
    QWidget* order[] = {VideoBC, HDC, AudioBC, RAR, AVISplitC, QuickCon, WinCalc, Normalize, Adremove,
                        HelpWin, Update, About, Webs, SaveSettings, Defaults, SaveOnExit};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void MainProgWindow::bindEvents()
{
    const QuorvelWindowButtons buttons{VideoBC, HDC, AudioBC, RAR, AVISplitC, QuickCon, Normalize};
    registerCalculatorWindows(buttons, [this](QAbstractButton* button, const QString& kind,
                                              std::function<QWidget*()> create, bool guarded) {
        enableLauncher(button, kind, std::move(create), guarded);
    }, m_context);
    connect(WinCalc, &QPushButton::clicked, this, [this] { WinCalc_Click(); });
    connect(Adremove, &QToolButton::clicked, this, [this] { Adremove_Click(); });
    connect(HelpWin, &QPushButton::clicked, this, [this] { HelpWin_Click(); });
    connect(Update, &QPushButton::clicked, this, [this] { Update_Click(); });
    connect(About, &QPushButton::clicked, this, [this] { About_Click(); });
    connect(Webs, &QPushButton::clicked, this, [this] { Webs_Click(); });
    connect(SaveSettings, &QPushButton::clicked, this, [this] { SaveSettings_Click(); });
    connect(Defaults, &QPushButton::clicked, this, [this] { Defaults_Click(); });
}

void MainProgWindow::enableLauncher(QAbstractButton* button, const QString& kind, std::function<QWidget*()> create,
                                    bool guarded)
{
    button->setEnabled(true);
    connect(button, &QAbstractButton::clicked, this, [this, kind, create = std::move(create), guarded] {
        if (guarded)
            m_context.windows.showGuarded(kind, create, this, kMakerSite);
        else
            m_context.windows.show(kind, create);
    });
}

QString MainProgWindow::systemCalculator()
{
#ifdef Q_OS_WIN
    return QStringLiteral("calc");
#else
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
#endif
}

void MainProgWindow::WinCalc_Click()
{
    const QString program = systemCalculator();
    if (program.isEmpty()) {
        ShowStyle6(this, QStringLiteral("No calculator program was found (looked for gnome-calculator, kcalc, "
                                        "galculator, qalculate-gtk and xcalc)."));
        return;
    }
    if (!QProcess::startDetached(program, {}))
        ShowStyle6(this, QStringLiteral("The calculator could not be started (") + program + QStringLiteral(")."));
}

void MainProgWindow::Adremove_Click()
{
    AdremoveClicked(this, *m_registry);
}

void MainProgWindow::HelpWin_Click()
{
#ifdef Q_OS_WIN
    if (!QProcess::startDetached(QStringLiteral("hh"), {QStringLiteral("Quorvel.chm")}))
        ShowStyle6(this, QStringLiteral("The help viewer could not be started (hh Quorvel.chm)."));
#else
    m_context.windows.show(QStringLiteral("Help"), [this] { return new HelpWindow(m_context); });
#endif
}

void MainProgWindow::Update_Click()
{
    m_context.windows.show(QStringLiteral("WebUpdate"), [this] { return new WebUpdateWindow(m_context); });
}

void MainProgWindow::About_Click()
{
    m_context.windows.show(QStringLiteral("AboutWin"), [this] { return new AboutWindow(m_context); });
}

void MainProgWindow::Webs_Click()
{
    if (!QDesktopServices::openUrl(QUrl(kMakerSite)))
        ShowStyle6(this, QStringLiteral("No web browser could be opened for ") + kMakerSite + QStringLiteral("."));
}

void MainProgWindow::SaveSettings_Click()
{
    if (auto error = WriteSettings(m_context.settings, SaveOnExit->isChecked() ? 1 : 0, m_context.appPath))
        showSettingsError(QStringLiteral("written"), *error);
}

void MainProgWindow::Defaults_Click()
{
    m_context.windows.show(QStringLiteral("DefaultW"), [this] {
        return new DefaultsWindow(m_context, [this] {
            const SettingsResult error = InitDat(m_context.settings, m_context.appPath);
            SaveOnExit->setChecked(true);
            if (error)
                showSettingsError(QStringLiteral("written"), *error);
        });
    });
}

void MainProgWindow::showSettingsError(const QString& action, const SettingsError& error)
{
    const QString file = QString::fromStdString(error.path);
    const QString reason = QString::fromStdString(error.reason);
    if (action == QLatin1String("read"))
        ShowOk(this, QStringLiteral("The settings file ") + file + QStringLiteral(" could not be read: ") + reason +
                         QStringLiteral(".\nThe program uses the default settings; the file is left as it is."));
    else
        ShowOk(this, QStringLiteral("The settings file ") + file + QStringLiteral(" could not be written: ") +
                         reason + QStringLiteral("."));
}

void MainProgWindow::closeEvent(QCloseEvent* event)
{
    if (SaveOnExit->isChecked()) {
        if (auto error = WriteSettings(m_context.settings, 1, m_context.appPath))
            showSettingsError(QStringLiteral("written"), *error);
    }
    m_context.windows.closeAll();
    event->accept();
    QCoreApplication::quit();
}
