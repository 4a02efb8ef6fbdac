#pragma once
// The confirmation of "Load Defaults": beeps when it opens and asks "Are you sure?". "Yes" runs the
// main window's reset (InitDat, which rewrites the settings file at once, and ticks "Save On Exit")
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

    QLabel* Label1; // "Are you sure?"
    QPushButton* Command1;
    QPushButton* Command2;

private:
    void bindEvents();

    // Handlers, in control-list order.
    void Command1_Click();
    void Command2_Click();

    [[maybe_unused]] AppContext& m_context;
    std::function<void()> m_onYes;
};
