#pragma once
// Every calculator and tool window the main window opens, one row each, in the order of the main
// window's buttons: the main window builds each launcher button, its caption, tool tip and place in
// the tab order from its row, so a new window is one row here (and its folder and build lines).

#include <QString>

#include <vector>

class QWidget;
struct AppContext;

enum class LauncherFrame { Calculators, Tools };

struct WindowEntry {
    const char* kind;           // the window's objectName, under which the registry keeps it
    const char* button;         // the launcher button's objectName
    LauncherFrame frame;        // where the button sits
    const char* picture;        // the button's artwork, or nullptr for a button captioned with `caption`
    const char* caption;        // beside a picture button (none when empty), or on a captioned button
    const char* toolTip;        // the button's tool tip, empty for none
    const char* accessibleName; // what a screen reader says for a picture button
    // The resolution window and the normalizer use optional platform parts, so a failure to make
    // them is reported instead of ending the program.
    bool guarded;
    QWidget* (*create)(AppContext& context);
};

const std::vector<WindowEntry>& windowCatalog();
