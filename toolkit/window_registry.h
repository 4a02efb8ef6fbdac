#pragma once
// Every window kind exists at most once and is shown modeless. A kind is the window's form name
// ("BitrateCalc"), which is also its objectName. Windows delete themselves on close, so the next
// request creates the kind afresh and its load sequence runs again.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class WindowRegistry {
public:
    // The open window of this kind, or nullptr.
    QWidget* find(const QString& kind) const;

    // Creates the window on first use (create() must return a top-level widget whose objectName is
    // the kind), otherwise brings the existing one to the front. Returns the window.
    QWidget* show(const QString& kind, const std::function<QWidget*()>& create);

    // The guarded opening of the windows that need optional platform parts: a failure while
    // creating or showing the window (an exception) hides what was made and shows the "missing
    // shared library" message, naming the part between the first two single quotes of the error's
    // text. Returns the window, or nullptr after a failure.
    QWidget* showGuarded(const QString& kind, const std::function<QWidget*()>& create, QWidget* messageParent,
                         const QString& makerSite);

    // Closes every registered window (the main window's shutdown). A window may refuse (the
    // normalizer, when the user keeps its running pass): it stays open and registered, and the
    // result is false.
    bool closeAll();

private:
    QHash<QString, QPointer<QWidget>> m_windows;
};
