#pragma once
// The small controls that every window builds: labels, push buttons, options, check boxes, the
// minus and plus buttons beside a field, and bold captions. Each maker gives the control its name
// as objectName (a literal "Label1" or a built name such as "DivX(1)") and sets the tool tip only
// when one is given; anything a single window adds (a width, an alignment, a focus policy) stays
// with that window.

#include "core/tv_systems.h"

#include <QAnyStringView>
#include <QString>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

// The caption of a window of the suite: the suite's name, " : " and the window's own name
// ("Morvane's VLR 2 : Video Bitrate Calc").
QString suiteWindowTitle(const char* name);

// The name of a member of a control array: indexedName("DivX", 1) is "DivX(1)".
QString indexedName(const char* name, int index);

QLabel* makeLabel(QWidget* parent, QAnyStringView name, const QString& text, const QString& toolTip = {});
QPushButton* makeButton(QWidget* parent, QAnyStringView name, const QString& caption, const QString& toolTip = {});
QRadioButton* makeOption(QWidget* parent, QAnyStringView name, const QString& caption, const QString& toolTip = {});
QCheckBox* makeCheck(QWidget* parent, QAnyStringView name, const QString& caption, const QString& toolTip = {});

// The video-system options System(0) to System(2), captioned and described from the systems' table.
std::array<QRadioButton*, kTvSystems.size()> makeTvSystemOptions(QWidget* parent);

// A minus or plus button: a square as high as a line of its caption's font plus a small frame, so
// that it sits beside its field at any font. It is never a dialog's default button.
QPushButton* makeSpinButton(QWidget* parent, QAnyStringView name, const QString& caption);

// The width of an entry field that shows the given number of digits, or the given text, in its own
// font, with room for its frame and inner margins. Every window sizes its fields through these.
int fieldWidthForDigits(const QWidget* field, int digits);
int fieldWidthForText(const QWidget* field, const QString& text);

// The widget's own font, made bold (its family and size are kept).
void makeBold(QWidget* widget);
