#pragma once
// MainProg, the launcher: one picture button per calculator, the two tools, and the housekeeping
// buttons. Loading it sets the spin timing and the program's folder and runs the settings start-up
// rule, so no other window opens before Settings is filled. It owns the settings file: "Save
// Settings", "Load Defaults" and closing with "Save On Exit" ticked write it (line 12 is the box);
// after a start-up that could not load the file, nothing writes it until the user asks.
// Closing it closes every other window and ends the program.

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class RunRegistry;
struct AppContext;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // registry: where the disabler deletes its value (the platform's when null).
    MainWindow(AppContext& context, RunRegistry* registry = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The program that "Windows Calculator" starts here: "calc" on Windows, elsewhere the first
    // calculator found on PATH (empty when none).
    static QString systemCalculator();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void bindEvents();
    // Opens a catalogue window, or brings it to the front.
    void openWindow(const struct WindowEntry& entry);
    // Writes the settings file and shows a failure.
    void saveSettings(int saveOnExit);
    // "The settings file ... could not be read: ..." or "... could not be saved: ...".
    static QString settingsErrorText(const struct SettingsError& error);
    // F1: the manual at the place of the active window (or of the window a message box belongs to).
    void showHelpFor(QWidget* active);

    // Event handlers, in the order of the controls.
    void WinCalc_Click();
    void Adremove_Click();
    void HelpWin_Click();
    void Update_Click();
    void About_Click();
    void Webs_Click();
    void SaveSettings_Click();
    void Defaults_Click();

    AppContext& m_context;
    bool m_closing = false; // the shutdown has begun
    std::unique_ptr<RunRegistry> m_ownRegistry;
    RunRegistry* m_registry;

    // The controls, named by meaning; the comment gives each one's objectName.
    QGroupBox* m_calculatorsFrame;                 // Calculators
    std::vector<QAbstractButton*> m_windowButtons; // one per catalogue row, named by the row
    QPushButton* m_systemCalculatorButton;         // WinCalc
    QGroupBox* m_toolsFrame;                       // Tools
    QToolButton* m_disablerButton;                 // Adremove
    QGroupBox* m_extraFrame;                       // Frame1
    QPushButton* m_helpButton;                     // HelpWin
    QPushButton* m_updateButton;                   // Update
    QPushButton* m_aboutButton;                    // About
    QPushButton* m_websiteButton;                  // Webs
    QPushButton* m_saveButton;                     // SaveSettings
    QPushButton* m_defaultsButton;                 // Defaults
    QCheckBox* m_saveOnExit;                       // SaveOnExit

    // The settings file could not be loaded at start-up and was left as it is: "Save Settings" asks
    // before it replaces the file, until a save or "Load Defaults" has replaced it.
    bool m_settingsFileKept = false;
    // Kept and no file at all (a folder, a device, a pipe): no question offers to replace it.
    bool m_settingsFileReplaceable = true;
};
