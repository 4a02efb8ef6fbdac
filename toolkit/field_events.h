#pragma once
// The event binding of entry fields, written once for every window. A window declares its handlers
// in one place (named control plus event: MLength_KeyUp, ExtraP_MouseDown) and binds them here:
//   bindField(MLength, {.keyUp = [this] { MLength_KeyUp(); }, .lostFocus = ...});
//
// keyPress runs before the typed character enters the text; keyUp on the release of a key pressed
// in the field (not on auto-repeat, nor for the Tab that moved the focus in); mouseDown/mouseUp for any button over the
// field; a disabled field runs none of them, like a real click on a greyed field; gotFocus/lostFocus only when the
// focus moves between controls of the same window (a window merely losing activation runs nothing);
// change whenever the text changes, by the user or by code; click when a list item is chosen.

#include "core/convert.h"

#include <QString>

#include <functional>
#include <string>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

struct FieldHandlers {
    std::function<void(int key)> keyPress = {};
    std::function<void()> keyUp = {};
    std::function<void()> mouseDown = {};
    std::function<void()> mouseUp = {};
    std::function<void()> gotFocus = {};
    std::function<void()> lostFocus = {};
    std::function<void()> change = {};
    std::function<void()> click = {}; // combo boxes: an item chosen from the list, or from code by chooseItem
};

void bindField(QLineEdit* field, FieldHandlers handlers);
// Editable combo boxes: the edit part's events; they keep exactly what is typed (no completion, no
// new items). Drop-down lists (not editable) use click only.
void bindField(QComboBox* field, FieldHandlers handlers);

// Runs when the option becomes chosen, by the user or by chooseOption.
void bindOption(QRadioButton* option, std::function<void()> click);
// Runs when the box changes state, by the user or by setChecked.
void bindCheck(QCheckBox* box, std::function<void()> click);

// Choosing from code runs the same handler as the user's action.
void chooseOption(QRadioButton* option);
void chooseItem(QComboBox* list, int index);

// Text as the logic sees it (UTF-8) and back.
std::string fieldText(const QLineEdit* field);
std::string fieldText(const QComboBox* field);
std::string toStd(const QString& text);
QString toQt(const std::string& text);

// The replacement rule: setting the text the field already holds leaves caret and selection alone;
// a different text replaces it and puts the caret at the start, or at the end while the user is
// typing in that field (from a key pressed in it until a mouse press on it or a move of the focus).
void setFieldText(QLineEdit* field, const std::string& text);
void setFieldText(QComboBox* field, const std::string& text);
void setLabelText(QLabel* label, const std::string& text);

// Focus selection: select from the first character for the given length (10 in most windows).
void focusSelect(QLineEdit* field, int length = 10);

// The most characters the user may type or paste into the field; texts the program writes may be
// longer. (Use this instead of QLineEdit::setMaxLength, which also cuts texts set by code.)
void setTypingLimit(QLineEdit* field, int limit);
void setTypingLimit(QComboBox* field, int limit); // the edit part of an editable list

// Makers for the window classes: the control carries its name as objectName.
QLineEdit* makeField(QWidget* parent, const char* name, const QString& text, const QString& toolTip, int maxLength = 0);
QComboBox* makeCombo(QWidget* parent, const char* name, bool editable, const QString& toolTip);
