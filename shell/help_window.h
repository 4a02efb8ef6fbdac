#pragma once
// The program's own manual: an introduction and a table of contents, then every section compiled
// into the program under ":/help/" (one HTML fragment per calculator and tool, in file-name order).
// A section marks where each window's text starts with an anchor named like the window's kind
// (<a name="BitrateCalc">), so F1 opens the manual at the active window's place. A search field
// (Ctrl+F) finds text in the manual. It keeps nothing in Settings and recomputes nothing.

#include <QStringList>
#include <QWidget>

struct AppContext;
class QLabel;
class QLineEdit;
class QTextBrowser;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(AppContext& context, QWidget* parent = nullptr);

    // The section files shown, in the order shown (":/help/10_shell.html", ...).
    static QStringList sectionFiles();
    // The whole manual as HTML.
    static QString manualHtml();
    // Whether the manual has a place for the window of this kind (objectName).
    static bool describesWindow(const QString& kind);

    // Shows the place of the window of this kind at the top, or the manual's start when it has none.
    void showWindowSection(const QString& kind);

protected:
    // Enter in the search field finds the next place, rather than the window's Enter key.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Finds the search field's text after the current selection (before it, backwards), going round
    // the manual once; says so when the text is nowhere.
    void findText(bool backwards);

    [[maybe_unused]] AppContext& m_context;

    // The controls, named by meaning; the comment gives each one's objectName.
    QLineEdit* m_search = nullptr;    // Search
    QLabel* m_searchResult = nullptr; // SearchResult
    QTextBrowser* m_manual = nullptr; // Manual
};
