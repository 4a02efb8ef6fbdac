#pragma once
// Colours taken from the palette, so that a dark colour scheme reads as well as a light one: the
// program's own accent where it stands out from the background, the palette's text colour where it
// would not, secondary text between the text and the background, and a way for a window to apply
// them again when the user switches the colour scheme while it is open.

#include <QColor>
#include <QPalette>

#include <functional>

class QLabel;
class QWidget;

// The contrast ratio of two colours (1 to 21), as accessibility guidelines measure it.
double contrastRatio(const QColor& first, const QColor& second);

// The accent when it stands out from the background enough for text (4.5:1), else the text colour.
QColor readableAccent(const QColor& accent, const QColor& background, const QColor& text);

// Secondary text, such as a credit line: the window text colour moved a third of the way towards the
// window's background.
QColor mutedTextColor(const QPalette& palette);

// Runs apply now and again after every change of the widget's palette (a new colour scheme).
void followPalette(QWidget* widget, std::function<void()> apply);

// A label of secondary text (a credit line) in mutedTextColor() of its window, following the palette.
void showAsSecondaryText(QLabel* label);

// A label the user clicks to open an address: the palette's link colour, underlined, the hand cursor.
void showAsLink(QLabel* label);
