#pragma once
// The program's own manual: an introduction and a table of contents, then every section compiled
// into the program under ":/help/" (one HTML fragment per calculator and tool, in file-name order).
// It keeps nothing in Settings and recomputes nothing.

#include <QStringList>
#include <QWidget>

struct AppContext;
class QTextBrowser;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(AppContext& context, QWidget* parent = nullptr);

    // The section files shown, in the order shown (":/help/10_shell.html", ...).
    static QStringList sectionFiles();
    // The whole manual as HTML.
    static QString manualHtml();

private:
    [[maybe_unused]] AppContext& m_context;

    // The controls, named by meaning; the comment gives each one's objectName.
    QTextBrowser* m_manual = nullptr; // Manual
};
