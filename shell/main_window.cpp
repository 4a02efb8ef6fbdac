#include "shell/main_window.h"

#include "core/disabler.h"
#include "shell/about_window.h"
#include "shell/application.h"
#include "shell/build_info.h"
#include "shell/defaults_window.h"
#include "shell/disabler_ui.h"
#include "shell/help_window.h"
#include "shell/web_update_window.h"
#include "shell/window_catalog.h"
#include "toolkit/app_context.h"
#include "toolkit/artwork.h"
#include "toolkit/controls.h"
#include "toolkit/messages.h"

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
#include <QShortcut>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Passed along with guarded windows and opened by Webs_Click. The macro has to expand to a string
// literal, since QStringLiteral accepts nothing else.
const QString kMakerSite = QStringLiteral(QUORVEL_MAKER_SITE);
constexpr int kPictureSize = 40; // logical pixels of a picture button's drawing

// accessibleName: what a screen reader says for the button, which has a picture and no caption.
QToolButton* makePictureButton(QWidget* parent, const char* name, const QString& picture, const QString& toolTip,
                               const QString& accessibleName)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(accessibleName);
    button->setIcon(artworkIcon(picture));
    button->setIconSize(QSize(kPictureSize, kPictureSize));
    button->setAutoRaise(false);
    button->setToolTip(toolTip);
    return button;
}

QLabel* makeCaption(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    // A wrapped label can be squeezed very narrow and tall, so the minimum of 300 pixels keeps a
    // caption to a few lines beside its button.
    label->setWordWrap(true);
    label->setMinimumWidth(300);
    return label;
}

} // namespace

MainWindow::MainWindow(AppContext& context, RunRegistry* registry, QWidget* parent)
    : QWidget(parent), m_context(context), m_registry(registry)
{
    setObjectName(QStringLiteral("MainProg"));
    setWindowTitle(QStringLiteral("Morvane's Velloran 2.91 DX"));
    if (!m_registry) {
        m_ownRegistry = systemRunRegistry();
        m_registry = m_ownRegistry.get();
    }
    buildControls();
    bindEvents();

    // Loading: the spin timing, the program's folder, then the settings start-up rule.
    m_context.spinRepeatInterval = 0.05f;
    m_context.spinRepeatDelay = 0.5f;
    m_context.format = systemNumberFormat();
    if (m_context.appPath.empty())
        m_context.appPath = runningProgramSettingsFolder();
    const LoadOutcome outcome = startSettings(m_context.settings, m_context.appPath);
    m_saveOnExit->setChecked(outcome.saveOnExit == 1);
    m_settingsFileKept = outcome.fileKept;
    m_settingsFileReplaceable = outcome.replaceable;
    if (outcome.error) {
        QString consequence = QStringLiteral("The program uses the default settings.");
        if (outcome.fileKept && outcome.replaceable)
            consequence = QStringLiteral("The program uses the default settings and leaves the file as it is: \"Save "
                                         "On Exit\" is off, and \"Save Settings\" asks before it replaces the file.");
        else if (outcome.fileKept)
            consequence = QStringLiteral("The program uses the default settings and keeps it as it is: \"Save On "
                                         "Exit\" is off, and no settings can be saved there while it is not a file.");
        showNotice(this, settingsErrorText(*outcome.error) + QLatin1Char('\n') + consequence);
    }
}

// Defined here and not in the header, where RunRegistry is only forward-declared: unique_ptr needs
// the complete type to delete it.
MainWindow::~MainWindow() = default;

void MainWindow::buildControls()
{
    m_calculatorsFrame = new QGroupBox(QStringLiteral("Calculators"), this);
    m_calculatorsFrame->setObjectName(QStringLiteral("Calculators"));
    m_toolsFrame = new QGroupBox(QStringLiteral("Tools"), this);
    m_toolsFrame->setObjectName(QStringLiteral("Tools"));
    // The launchers, in the catalogue's order: picture buttons each beside their caption, then the
    // captioned buttons in one row.
    std::vector<QWidget*> calculatorButtons;
    std::vector<QWidget*> toolButtons;
    auto* calcLayout = new QGridLayout(m_calculatorsFrame);
    auto* calcButtons = new QHBoxLayout;
    auto* toolsLayout = new QVBoxLayout(m_toolsFrame);
    int pictureRow = 0;
    for (const WindowEntry& entry : windowCatalog()) {
        const bool calculator = entry.frame == LauncherFrame::Calculators;
        QWidget* frame = calculator ? m_calculatorsFrame : m_toolsFrame;
        QAbstractButton* button = nullptr;
        if (entry.picture) {
            button = makePictureButton(frame, entry.button, QString::fromLatin1(entry.picture),
                                       QString::fromLatin1(entry.toolTip), QString::fromLatin1(entry.accessibleName));
            if (calculator) {
                calcLayout->addWidget(button, pictureRow, 0);
                if (*entry.caption) {
                    QLabel* label = makeCaption(m_calculatorsFrame, QString::fromLatin1(entry.caption));
                    label->setBuddy(button);
                    calcLayout->addWidget(label, pictureRow, 1);
                }
                ++pictureRow;
            } else {
                toolsLayout->addWidget(button, 0, Qt::AlignHCenter);
            }
        } else {
            button =
                makeButton(frame, entry.button, QString::fromLatin1(entry.caption), QString::fromLatin1(entry.toolTip));
            if (calculator)
                calcButtons->addWidget(button);
            else
                toolsLayout->addWidget(button);
        }
        (calculator ? calculatorButtons : toolButtons).push_back(button);
        m_windowButtons.push_back(button);
    }
    m_systemCalculatorButton = makeButton(m_calculatorsFrame, "WinCalc", QStringLiteral("Windows Calculator"));

    calcButtons->addWidget(m_systemCalculatorButton);
    calcLayout->addLayout(calcButtons, pictureRow, 0, 1, 2);
    calcLayout->setColumnStretch(1, 1);

    m_disablerButton = makePictureButton(m_toolsFrame, "Adremove", QStringLiteral("adremove"),
                                         QStringLiteral("Disable DivX 5 pro GAIN spyware"),
                                         QStringLiteral("Advertising component disabler"));
    m_disablerButton->setEnabled(true);
    toolsLayout->addWidget(m_disablerButton, 0, Qt::AlignHCenter);
    toolsLayout->addStretch(1);

    m_extraFrame = new QGroupBox(QStringLiteral("Extra"), this);
    m_extraFrame->setObjectName(QStringLiteral("Frame1"));
    m_helpButton = makeButton(m_extraFrame, "HelpWin", QStringLiteral("Help"));
    m_updateButton = makeButton(m_extraFrame, "Update", QStringLiteral("Check for Updates"),
                                QStringLiteral("If you are connected to the internet you can check for updates"));
    m_aboutButton = makeButton(m_extraFrame, "About", QStringLiteral("About..."),
                               QStringLiteral("Some basic info on the program and the author"));
    m_websiteButton = makeButton(m_extraFrame, "Webs", QStringLiteral("Morvane's Website"),
                                 QStringLiteral("Visit morvane's website."));
    m_saveButton = makeButton(m_extraFrame, "SaveSettings", QStringLiteral("Save Settings"),
                              QStringLiteral("Save current settings"));
    m_defaultsButton = makeButton(m_extraFrame, "Defaults", QStringLiteral("Load Defaults"),
                                  QStringLiteral("Load the default settings"));
    m_saveOnExit = makeCheck(m_extraFrame, "SaveOnExit", QStringLiteral("Save On Exit"),
                             QStringLiteral("Save settings upon exiting the program"));
    auto* extraLayout = new QGridLayout(m_extraFrame);
    extraLayout->addWidget(m_helpButton, 0, 0);
    extraLayout->addWidget(m_updateButton, 0, 1);
    extraLayout->addWidget(m_aboutButton, 0, 2);
    extraLayout->addWidget(m_websiteButton, 0, 3);
    extraLayout->addWidget(m_saveButton, 1, 0);
    extraLayout->addWidget(m_defaultsButton, 1, 1);
    extraLayout->addWidget(m_saveOnExit, 1, 2, 1, 2);

    auto* top = new QHBoxLayout;
    top->addWidget(m_calculatorsFrame, 1);
    top->addWidget(m_toolsFrame);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_extraFrame);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    // Tab order follows the control list: the calculators' launchers and the system calculator, the
    // tools' launchers and the disabler, then the housekeeping buttons.
    std::vector<QWidget*> order = calculatorButtons;
    order.push_back(m_systemCalculatorButton);
    order.insert(order.end(), toolButtons.begin(), toolButtons.end());
    order.insert(order.end(), {m_disablerButton, m_helpButton, m_updateButton, m_aboutButton, m_websiteButton,
                               m_saveButton, m_defaultsButton, m_saveOnExit});
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void MainWindow::bindEvents()
{
    const std::vector<WindowEntry>& catalog = windowCatalog();
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        const WindowEntry& entry = catalog[i];
        connect(m_windowButtons[i], &QAbstractButton::clicked, this, [this, &entry] { openWindow(entry); });
    }
    connect(m_systemCalculatorButton, &QPushButton::clicked, this, [this] { WinCalc_Click(); });
    connect(m_disablerButton, &QToolButton::clicked, this, [this] { Adremove_Click(); });
    connect(m_helpButton, &QPushButton::clicked, this, [this] { HelpWin_Click(); });
    connect(m_updateButton, &QPushButton::clicked, this, [this] { Update_Click(); });
    connect(m_aboutButton, &QPushButton::clicked, this, [this] { About_Click(); });
    connect(m_websiteButton, &QPushButton::clicked, this, [this] { Webs_Click(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { SaveSettings_Click(); });
    connect(m_defaultsButton, &QPushButton::clicked, this, [this] { Defaults_Click(); });

    // Keys that work in every window of the program: F1 the help, Ctrl+W closes the active window
    // (the main window too, which ends the program), Ctrl+Q closes the main window.
    const auto programKey = [this](const QKeySequence& key, std::function<void()> action) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    programKey(QKeySequence(Qt::Key_F1), [this] { showHelpFor(QApplication::activeWindow()); });
    programKey(QKeySequence(Qt::CTRL | Qt::Key_W), [] {
        if (QWidget* active = QApplication::activeWindow())
            active->close();
    });
    programKey(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
}

void MainWindow::openWindow(const WindowEntry& entry)
{
    const QString kind = QString::fromLatin1(entry.kind);
    const auto create = [this, &entry] { return entry.create(m_context); };
    if (entry.guarded)
        m_context.windows.showGuarded(kind, create, this, kMakerSite);
    else
        m_context.windows.show(kind, create);
}

QString MainWindow::systemCalculator()
{
#ifdef Q_OS_WIN
    return QStringLiteral("calc");
#else
    // The order is the preference: with both kcalc and xcalc installed, kcalc is returned. The
    // message in WinCalc_Click repeats these names and has to change with them.
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
#endif
}

void MainWindow::WinCalc_Click()
{
    const QString program = systemCalculator();
    if (program.isEmpty()) {
        showCancelRetryContinue(this,
                                QStringLiteral("No calculator program was found (looked for gnome-calculator, kcalc, "
                                               "galculator, qalculate-gtk and xcalc)."));
        return;
    }
    if (!QProcess::startDetached(program, {}))
        showCancelRetryContinue(this, QStringLiteral("The calculator could not be started (") + program +
                                          QStringLiteral(")."));
}

void MainWindow::Adremove_Click()
{
    // Dereferencing is valid here because the constructor replaced a null registry with the
    // platform's.
    disableAdvertisingComponent(this, *m_registry);
}

void MainWindow::HelpWin_Click()
{
#ifdef Q_OS_WIN
    // True means that the viewer started; it says nothing about whether the viewer found the help
    // file.
    if (!QProcess::startDetached(QStringLiteral("hh"), {QStringLiteral("Quorvel.chm")}))
        showCancelRetryContinue(this, QStringLiteral("The help viewer could not be started (hh Quorvel.chm)."));
#else
    m_context.windows.show(QStringLiteral("Help"), [this] { return new HelpWindow(m_context); });
#endif
}

void MainWindow::showHelpFor(QWidget* active)
{
    QString kind = objectName();
    for (QWidget* window = active; window; window = window->parentWidget()) {
        if (HelpWindow::describesWindow(window->window()->objectName())) {
            kind = window->window()->objectName();
            break;
        }
    }
    // The program's own manual on every system: it is the one that has a place for each window.
    auto* help = static_cast<HelpWindow*>(
        m_context.windows.show(QStringLiteral("Help"), [this] { return new HelpWindow(m_context); }));
    if (!active || active->window()->objectName() != help->objectName())
        help->showWindowSection(kind);
}

void MainWindow::Update_Click()
{
    // No address is given, so the panel uses its default update page, and its constructor begins
    // the download at once.
    m_context.windows.show(QStringLiteral("WebUpdate"), [this] { return new WebUpdateWindow(m_context); });
}

void MainWindow::About_Click()
{
    m_context.windows.show(QStringLiteral("AboutWin"), [this] { return new AboutWindow(m_context); });
}

void MainWindow::Webs_Click()
{
    if (!QDesktopServices::openUrl(QUrl(kMakerSite)))
        showCancelRetryContinue(this, QStringLiteral("No web browser could be opened for ") + kMakerSite +
                                          QStringLiteral("."));
}

void MainWindow::SaveSettings_Click()
{
    // What is no file at all cannot be replaced: the save is tried, and its failure told, without a
    // question that promises otherwise.
    if (m_settingsFileKept && m_settingsFileReplaceable &&
        !askYesNo(
            this,
            QStringLiteral("The settings file ") + QString::fromStdString(settingsPath(m_context.appPath).string()) +
                QStringLiteral(" was not loaded when the program started. Replace it with the current settings?")))
        return;
    saveSettings(m_saveOnExit->isChecked() ? 1 : 0);
}

void MainWindow::Defaults_Click()
{
    m_context.windows.show(QStringLiteral("DefaultW"), [this] {
        // DefaultsWindow receives the actual work as a callback, which keeps the settings file and
        // the "Save On Exit" box in this class's hands. The callback holds this window's pointer,
        // so it must not run after the main window is gone.
        return new DefaultsWindow(m_context, [this] {
            const SettingsResult error = writeDefaultSettings(m_context.settings, m_context.appPath);
            // Ticked before the result is looked at, so the box is on even when the write failed,
            // and closing the program then tries to save again. The flag, by contrast, is cleared
            // only when the file was really written.
            m_saveOnExit->setChecked(true);
            if (error)
                showNotice(this, settingsErrorText(*error));
            else
                m_settingsFileKept = false;
        });
    });
}

void MainWindow::saveSettings(int saveOnExit)
{
    // An empty result means success. On failure m_settingsFileKept keeps its value, so a file that
    // was protected before the attempt still is. The caller chooses the stored box value: closing
    // passes 1, "Save Settings" passes the box's state.
    if (auto error = writeSettings(m_context.settings, saveOnExit, m_context.appPath))
        showNotice(this, settingsErrorText(*error));
    else
        m_settingsFileKept = false;
}

QString MainWindow::settingsErrorText(const SettingsError& error)
{
    // Any step other than Read is worded as a failed save. With path "p", step Read and reason
    // "denied" the text is "The settings file p could not be read: denied."
    return QStringLiteral("The settings file ") + QString::fromStdString(error.path) +
           (error.step == SettingsStep::Read ? QStringLiteral(" could not be read: ")
                                             : QStringLiteral(" could not be saved: ")) +
           QString::fromStdString(error.reason) + QLatin1Char('.');
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A second close while the exit save's message is open (the close box again, Ctrl+Q) is the
    // same action: it saves and reports nothing more.
    if (m_closing) {
        // Ignoring the event keeps the window open for now; the first close, still waiting on its
        // message, finishes the shutdown.
        event->ignore();
        return;
    }
    // A window may keep the program running: the normalizer first asks whether to abort its pass.
    if (!m_context.windows.closeAll()) {
        // Nothing has been saved or marked yet, so after a refusal the launcher stays usable and a
        // later close starts again from the beginning.
        event->ignore();
        return;
    }
    // Set after the other windows have closed, since setting it earlier would block every later
    // close once a window had refused. It has to come before the save, whose message can let
    // another close event in.
    m_closing = true;
    // After a start-up that kept an unreadable file the box is clear, so this runs only when the user
    // ticked it again.
    if (m_saveOnExit->isChecked())
        saveSettings(1);
    event->accept();
    // Ends the event loop explicitly, so the exit does not depend on Qt noticing that the last
    // window has closed.
    QCoreApplication::quit();
}
