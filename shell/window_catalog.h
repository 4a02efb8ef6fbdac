#pragma once
// Which calculator and tool windows the main window can open, and how each is made. A button whose
// window is listed here is enabled; the others stay disabled with their labels.

#include <QString>

#include <functional>

class QAbstractButton;
class QWidget;
struct AppContext;

struct QuorvelWindowButtons {
    QAbstractButton* video;      // VideoBC
    QAbstractButton* disk;       // HDC
    QAbstractButton* audio;      // AudioBC
    QAbstractButton* resolution; // RAR
    QAbstractButton* split;      // AVISplitC
    QAbstractButton* budget;     // SizeBudgetC
    QAbstractButton* quick;      // QuickCon
    QAbstractButton* normalizer; // Normalize
};

// enable(button, kind, create, guarded) is called once for each window that exists.
using EnableLauncher =
    std::function<void(QAbstractButton* button, const QString& kind, std::function<QWidget*()> create, bool guarded)>;

void registerCalculatorWindows(const QuorvelWindowButtons& buttons, const EnableLauncher& enable, AppContext& context);
