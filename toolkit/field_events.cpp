#include "toolkit/field_events.h"

#include "toolkit/app_context.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>

#include <utility>

namespace {

// Set on a field while the user types in it: from a key pressed in it until the mouse is pressed on
// it or the focus moves. A rule's rewrite of such a field leaves the caret at the end of the new
// text, so that typing goes on where the user expects ("12x" rewritten to "12", then "y" lands after
// the 2, not in front of it).
constexpr const char* kTypedInProperty = "quorvelTypedIn";

bool isTypedIn(const QWidget* field)
{
    return field->property(kTypedInProperty).toBool();
}

void setTypedIn(QObject* field, bool typing)
{
    if (field)
        field->setProperty(kTypedInProperty, typing);
}

// The caret after the replacement rule wrote a new text: at the start, or at the end while the user
// types in the field.
void placeCaretAfterRewrite(QLineEdit* edit, const QWidget* field)
{
    edit->setCursorPosition(isTypedIn(field) ? static_cast<int>(edit->text().size()) : 0);
}

// Focus changes caused by window activation or by a list's popup are not moves between controls.
bool movesBetweenControls(const QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// Delivers a field's events to its handlers. Key and mouse events come from the edit widget (for a
// combo box its line edit); focus events from the control that takes the focus.
class FieldEventFilter : public QObject {
public:
    FieldEventFilter(QObject* parent, FieldHandlers handlers, QObject* focusSource)
        : QObject(parent), m_handlers(std::move(handlers)), m_focusSource(focusSource)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A disabled control takes no input: Qt still shows its mouse events to event filters.
        if (auto* widget = qobject_cast<QWidget*>(watched);
            widget && !widget->isEnabled() && event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (watched != m_focusSource)
                break;
            m_pressedKey = static_cast<QKeyEvent*>(event)->key();
            setTypedIn(m_focusSource, true);
            if (m_handlers.keyPress)
                m_handlers.keyPress(m_pressedKey);
            break;
        case QEvent::KeyRelease: {
            if (watched != m_focusSource)
                break;
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->isAutoRepeat())
                break;
            // Only a key pressed in this field: the release of the Tab that moved the focus here
            // belongs to the field it came from, and must not rewrite a text just selected.
            const bool pressedHere = m_pressedKey == key->key();
            m_pressedKey = 0;
            if (m_handlers.keyUp && pressedHere)
                m_handlers.keyUp();
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            setTypedIn(m_focusSource ? m_focusSource : watched->parent(), false);
            if (m_handlers.mouseDown)
                m_handlers.mouseDown();
            break;
        case QEvent::MouseButtonRelease:
            if (m_handlers.mouseUp)
                m_handlers.mouseUp();
            break;
        case QEvent::FocusIn:
            m_pressedKey = 0;
            setTypedIn(m_focusSource, false);
            if (watched == m_focusSource && m_handlers.gotFocus &&
                movesBetweenControls(static_cast<QFocusEvent*>(event)))
                m_handlers.gotFocus();
            break;
        case QEvent::FocusOut:
            setTypedIn(m_focusSource, false);
            if (watched == m_focusSource && m_handlers.lostFocus &&
                movesBetweenControls(static_cast<QFocusEvent*>(event)))
                m_handlers.lostFocus();
            break;
        default: break;
        }
        return false;
    }

private:
    FieldHandlers m_handlers;
    QObject* m_focusSource;
    int m_pressedKey = 0; // the key last pressed while this field had the focus
};

// The typing limit of a field: binds typing and pasting only, so that texts the program writes may be
// longer (QLineEdit's own maximum length would cut those too).
class TypingLimitFilter : public QObject {
public:
    // field: the edit whose text is limited; it sits on the widget that receives the keys (the
    // field itself, or the combo box around it).
    TypingLimitFilter(QObject* owner, QLineEdit* field, int limit) : QObject(owner), m_field(field), m_limit(limit) { }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        QString inserted;
        if (key->matches(QKeySequence::Paste)) {
            inserted = QGuiApplication::clipboard()->text();
            inserted.remove(QLatin1Char('\r'));
            inserted.remove(QLatin1Char('\n'));
            const qsizetype room = roomLeft();
            if (inserted.size() > room) {
                if (room > 0)
                    m_field->insert(inserted.left(room));
                return true;
            }
            return false;
        }
        inserted = key->text();
        if (inserted.isEmpty() || !inserted.at(0).isPrint())
            return false;
        return inserted.size() > roomLeft();
    }

private:
    qsizetype roomLeft() const
    {
        const qsizetype kept = m_field->text().size() - m_field->selectedText().size();
        return std::max<qsizetype>(0, m_limit - kept);
    }

    QLineEdit* m_field;
    int m_limit;
};

} // namespace

void setTypingLimit(QLineEdit* field, int limit)
{
    field->installEventFilter(new TypingLimitFilter(field, field, limit));
    // Pasting through the context menu is limited the same way.
    field->setContextMenuPolicy(Qt::NoContextMenu);
}

void setTypingLimit(QComboBox* field, int limit)
{
    QLineEdit* edit = field->lineEdit();
    if (!edit)
        return;
    // The combo box has the focus and hands its keys on to the edit part.
    field->installEventFilter(new TypingLimitFilter(field, edit, limit));
    edit->installEventFilter(new TypingLimitFilter(edit, edit, limit));
    edit->setContextMenuPolicy(Qt::NoContextMenu);
}

void bindField(QLineEdit* field, FieldHandlers handlers)
{
    if (handlers.change) {
        QObject::connect(field, &QLineEdit::textChanged, field, [fn = handlers.change](const QString&) { fn(); });
    }
    auto* filter = new FieldEventFilter(field, std::move(handlers), field);
    field->installEventFilter(filter);
}

void bindField(QComboBox* field, FieldHandlers handlers)
{
    if (field->isEditable()) {
        field->setInsertPolicy(QComboBox::NoInsert);
        field->setCompleter(nullptr);
        QLineEdit* edit = field->lineEdit();
        if (handlers.change)
            QObject::connect(edit, &QLineEdit::textChanged, field, [fn = handlers.change](const QString&) { fn(); });
        // Key events go to the combo box, which has the focus, and from there to its line edit;
        // mouse events go to the line edit; focus events to the combo box.
        FieldHandlers mouseOnly;
        mouseOnly.mouseDown = handlers.mouseDown;
        mouseOnly.mouseUp = handlers.mouseUp;
        edit->installEventFilter(new FieldEventFilter(edit, std::move(mouseOnly), nullptr));
        handlers.mouseDown = nullptr;
        handlers.mouseUp = nullptr;
    }
    if (handlers.click) {
        QObject::connect(field, &QComboBox::activated, field, [fn = handlers.click](int) { fn(); });
    }
    handlers.click = nullptr;
    handlers.change = nullptr;
    auto* filter = new FieldEventFilter(field, std::move(handlers), field);
    field->installEventFilter(filter);
}

void bindOption(QRadioButton* option, std::function<void()> click)
{
    QObject::connect(option, &QRadioButton::toggled, option, [fn = std::move(click)](bool checked) {
        if (checked)
            fn();
    });
}

void bindCheck(QCheckBox* box, std::function<void()> click)
{
    QObject::connect(box, &QCheckBox::toggled, box, [fn = std::move(click)](bool) { fn(); });
}

void chooseOption(QRadioButton* option)
{
    option->setChecked(true);
}

void chooseItem(QComboBox* list, int index)
{
    list->setCurrentIndex(index);
    // The same handler as a user's choice.
    emit list->activated(index);
}

std::string toStd(const QString& text)
{
    return text.toStdString();
}

QString toQt(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string fieldText(const QLineEdit* field)
{
    return field->text().toStdString();
}

std::string fieldText(const QComboBox* field)
{
    return field->currentText().toStdString();
}

void setFieldText(QLineEdit* field, const std::string& text)
{
    const QString value = QString::fromStdString(text);
    if (field->text() == value)
        return;
    field->setText(value);
    placeCaretAfterRewrite(field, field);
}

void setFieldText(QComboBox* field, const std::string& text)
{
    const QString value = QString::fromStdString(text);
    if (field->currentText() == value)
        return;
    if (QLineEdit* edit = field->lineEdit()) {
        edit->setText(value);
        placeCaretAfterRewrite(edit, field);
    } else {
        field->setCurrentIndex(field->findText(value));
    }
}

void setLabelText(QLabel* label, const std::string& text)
{
    const QString value = QString::fromStdString(text);
    if (label->text() != value)
        label->setText(value);
}

void focusSelect(QLineEdit* field, int length)
{
    field->setSelection(0, std::min<int>(length, static_cast<int>(field->text().size())));
}

QLineEdit* makeField(QWidget* parent, const char* name, const QString& text, const QString& toolTip, int maxLength)
{
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QString::fromLatin1(name));
    if (!toolTip.isEmpty())
        field->setToolTip(toolTip);
    if (maxLength > 0)
        setTypingLimit(field, maxLength);
    field->setCursorPosition(0);
    return field;
}

QComboBox* makeCombo(QWidget* parent, const char* name, bool editable, const QString& toolTip)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(editable);
    if (editable) {
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        combo->lineEdit()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Edit"));
    }
    if (!toolTip.isEmpty())
        combo->setToolTip(toolTip);
    return combo;
}

NumberFormat systemNumberFormat()
{
    const QLocale locale = QLocale::system();
    const QString decimal = locale.decimalPoint().isEmpty() ? QStringLiteral(".") : locale.decimalPoint();
    const QString group = locale.groupSeparator() == decimal ? QString() : locale.groupSeparator();
    return NumberFormat{decimal.toStdString(), group.toStdString()};
}
