#pragma once
// What the window tests share: a context on the default settings, closing the windows a test opened,
// opening a window through the registry as the main window does and making it active (offscreen,
// focus events reach only the active window), finding controls by objectName, reading the text a user
// sees, typing into a field in the three ways the tests type, fixtures made of these, and recording
// the message boxes instead of opening them.

#include "core/settings.h"
#include "toolkit/app_context.h"
#include "toolkit/controls.h"
#include "toolkit/messages.h"
#include "toolkit/spin_buttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

QT_BEGIN_NAMESPACE
// Failures show texts as the user reads them.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace ui_test {

// A context as a fresh start gives it: the default settings, and the period as the decimal point (a
// test of the decimal comma sets its own format afterwards).
inline void resetContext(AppContext& context)
{
    resetSettings(context.settings);
    context.format = NumberFormat{".", ","};
}

// Closes every window opened through the registry and deletes it at once, so that the next test (or
// the next row of a table) starts with none.
inline void closeWindows(AppContext& context)
{
    context.windows.closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Makes a shown window the active one, as a click on it does, and waits until it is. False when it
// did not become active.
[[nodiscard]] inline bool activate(QWidget* window)
{
    // On X11 a window takes the input focus only once it is mapped.
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Opens a window kind through the registry as the main window's button does: created from the
// context on first use, else brought to the front. formName is the window's objectName.
template <typename Window>
QWidget* openWindow(AppContext& context, const char* formName)
{
    return context.windows.show(QString::fromLatin1(formName), [&context] { return new Window(context); });
}

// The window's control of that objectName and type, or nullptr.
template <typename T = QWidget>
T* findControl(const QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromLatin1(name));
}

// The same, and a test failure naming the control when there is none.
template <typename T = QWidget>
T* control(const QWidget* window, const char* name)
{
    T* found = findControl<T>(window, name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The text a user reads in a control: a field's text, a list's current text, a label's text or a
// button's caption. A failure, and the empty text, when there is no such control.
inline QString shownText(const QWidget* window, const char* name)
{
    if (auto* field = findControl<QLineEdit>(window, name))
        return field->text();
    if (auto* list = findControl<QComboBox>(window, name))
        return list->currentText();
    if (auto* label = findControl<QLabel>(window, name))
        return label->text();
    if (auto* button = findControl<QAbstractButton>(window, name))
        return button->text();
    ADD_FAILURE() << "no control " << name;
    return {};
}

// One row of a window's captions and tool tips: the control's objectName, the caption it shows (a
// button's or option's caption, a label's text, a frame's title) and its tool tip ("" for none); a
// null caption or tool tip is not checked.
struct CaptionRow {
    const char* name;
    const char* caption;
    const char* toolTip;
};

// Checks every row against the window's controls, each failure naming its control.
inline void expectCaptions(const QWidget* window, const std::vector<CaptionRow>& rows)
{
    for (const CaptionRow& row : rows) {
        SCOPED_TRACE(row.name);
        const QWidget* shown = control(window, row.name);
        if (!shown)
            continue;
        if (row.toolTip) {
            EXPECT_EQ(shown->toolTip(), QString::fromUtf8(row.toolTip));
        }
        if (!row.caption)
            continue;
        const auto* frame = qobject_cast<const QGroupBox*>(shown);
        const QString caption = frame ? frame->title() : shownText(window, row.name);
        EXPECT_EQ(caption, QString::fromUtf8(row.caption));
    }
}

// The edit part of a field: the field itself, or the line edit of an editable list.
inline QLineEdit* editOf(QWidget* field)
{
    if (auto* list = qobject_cast<QComboBox*>(field))
        return list->lineEdit();
    return qobject_cast<QLineEdit*>(field);
}

// A paste: the focus goes to the field, the text is put in, then a key that changes nothing (End) is
// pressed and released there, so that the field's key handling runs once on the whole text.
inline void pasteInto(QWidget* field, const QString& text, Qt::FocusReason reason = Qt::OtherFocusReason)
{
    field->setFocus(reason);
    editOf(field)->setText(text);
    QTest::keyClick(field, Qt::Key_End);
}

// The user clicks into the field, selects its whole text and types over it; an empty text is typed
// as a Backspace, which empties the field.
inline void typeOver(QWidget* field, const QString& keys, Qt::FocusReason reason = Qt::MouseFocusReason)
{
    field->setFocus(reason);
    editOf(field)->selectAll();
    if (keys.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, keys);
}

// The user moves into the field with the Tab key (the window's focus selection selects its text, so
// that typing replaces it) and types.
inline void tabInAndType(QWidget* field, const QString& keys)
{
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(field, keys);
}

// The spin buttons' repeat of a window, driven tick by tick instead of by the clock: each call runs
// the tick the repeat waits for (the end of the first delay, then one step each). A failure when the
// window has no spin buttons.
inline void runSpinTicks(const QWidget* window, int ticks)
{
    auto* spins = window->findChild<SpinButtons*>();
    ASSERT_NE(spins, nullptr);
    for (int i = 0; i < ticks; ++i)
        spins->runPendingTick();
}

// Makes the spin buttons' waits ten minutes long, so that a held button repeats by runSpinTicks
// alone: the clock's waits never end within a test.
inline void stopSpinClock(AppContext& context)
{
    context.spinRepeatDelay = 600; // seconds
    context.spinRepeatInterval = 600;
}

// A window test: a context of its own on the default settings, and every window opened through the
// registry closed after the test.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { resetContext(context); }
    void TearDown() override { closeWindows(context); }

    // Opens the window kind as the main window does and makes it active; a failure naming the form
    // when it does not become active.
    template <typename Window>
    Window* openActive(const char* formName)
    {
        auto* window = static_cast<Window*>(openWindow<Window>(context, formName));
        EXPECT_TRUE(activate(window)) << formName;
        return window;
    }

    AppContext context;
};

// A window test on one window: the window opened by the test (open() in the fixture, with
// openActive) and its controls found by objectName. A control that is missing fails the test.
template <typename Window = QWidget>
class WindowFixture : public WindowTest {
protected:
    template <typename T = QWidget>
    T* find(const char* name) const
    {
        return control<T>(window, name);
    }
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return find<T>(name.toLatin1().constData());
    }
    QLineEdit* field(const char* name) const { return find<QLineEdit>(name); }
    QComboBox* list(const char* name) const { return find<QComboBox>(name); }
    QLabel* label(const char* name) const { return find<QLabel>(name); }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }
    QCheckBox* box(const char* name) const { return find<QCheckBox>(name); }
    QRadioButton* option(const char* name) const { return find<QRadioButton>(name); }
    // A member of an option array: option("System", 2) is "System(2)".
    QRadioButton* option(const char* array, int index) const { return find<QRadioButton>(indexedName(array, index)); }
    // The text a user reads in the control (see shownText).
    QString text(const char* name) const { return shownText(window, name); }

    QPointer<Window> window;
};

// While it lives, every message box is recorded here instead of opening, and a question gets the
// answer (true is Yes), or the one `answerWith` gives when it is set (a test that acts while a box
// is open).
class MessageRecorder {
public:
    MessageRecorder()
    {
        setMessageHook([this](const MessageRecord& record) {
            messages.push_back(record);
            return answerWith ? answerWith(record) : answer;
        });
    }
    ~MessageRecorder() { setMessageHook({}); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<MessageRecord> messages;
    bool answer = true;
    std::function<bool(const MessageRecord&)> answerWith;
};

} // namespace ui_test
