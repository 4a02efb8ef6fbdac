#pragma once
// The confirmation of "Load Defaults": beeps when it opens and asks "Are you sure?". "Yes" runs the
// main window's reset (writeDefaultSettings, which rewrites the settings file at once, and ticks "Save On Exit")
// and closes; "No" or the close box closes without changing anything. It keeps nothing in Settings
// itself and recomputes nothing.

#include <QWidget>

#include <functional>

struct AppContext;
class QLabel;
class QPushButton;

class DefaultsWindow : public QWidget {
    Q_OBJECT
public:
    DefaultsWindow(AppContext& context, std::function<void()> onYes, QWidget* parent = nullptr);

private:
    void bindEvents();

    void loadDefaultsAndClose(); // Command1, "Yes"; "No" (Command2) only closes

    [[maybe_unused]] AppContext& m_context;
    std::function<void()> m_onYes;

    // The controls, named by meaning; the comment gives each one's objectName.
    QLabel* m_question = nullptr;       // Label1: "Are you sure?"
    QPushButton* m_yesButton = nullptr; // Command1
    QPushButton* m_noButton = nullptr;  // Command2
};
