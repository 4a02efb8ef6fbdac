// The window toolkit on real widgets: event binding, the replacement rule, focus selection, typing
// limits, spin buttons, message boxes and the window registry.
#include "core/cleanup.h"
#include "toolkit/app_context.h"
#include "toolkit/field_events.h"
#include "toolkit/messages.h"
#include "toolkit/spin_buttons.h"
#include "toolkit/theme_colors.h"

#include "ui_test_support.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using namespace ui_test;

// A window with two fields, a list and a spin button pair.
struct Form {
    QWidget window;
    QLineEdit* first = makeField(&window, "First", "12", "", 8);
    QLineEdit* second = makeField(&window, "Second", "x", "");
    QComboBox* list = makeCombo(&window, "List", true, "");
    QPushButton* plus = new QPushButton("+", &window);
    QStringList log;

    Form()
    {
        window.setObjectName("Form");
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(list);
        layout->addWidget(plus);
        list->addItems({"128", "192"});
        window.show();
        EXPECT_TRUE(activate(&window));
    }
};

TEST(FieldEvents, KeyPressRunsBeforeTheCharacterEntersAndKeyUpAfter)
{
    Form f;
    f.first->setFocus();
    QString seenOnPress;
    QString seenOnRelease;
    bindField(f.first, {.keyPress = [&](int) { seenOnPress = f.first->text(); },
                        .keyUp = [&] { seenOnRelease = f.first->text(); }});
    f.first->setCursorPosition(2);
    QTest::keyClick(f.first, Qt::Key_5);
    EXPECT_EQ(seenOnPress, "12");
    EXPECT_EQ(seenOnRelease, "125");
}

TEST(FieldEvents, TheReleaseOfTheTabThatBroughtTheFocusRunsNoKeyUp)
{
    Form f;
    int firstUps = 0;
    int secondUps = 0;
    bindField(f.first, {.keyUp = [&] { ++firstUps; }});
    bindField(f.second, {.keyUp = [&] { ++secondUps; }});
    f.first->setFocus(Qt::TabFocusReason);
    // The platform delivers the Tab's release to the field that now has the focus.
    QTest::keyPress(f.first, Qt::Key_Tab);
    ASSERT_TRUE(f.second->hasFocus());
    QTest::keyRelease(f.second, Qt::Key_Tab);
    EXPECT_EQ(secondUps, 0);
    EXPECT_EQ(firstUps, 0);
    QTest::keyClick(f.second, Qt::Key_5);
    EXPECT_EQ(secondUps, 1);
}

TEST(FieldEvents, FocusMovesBetweenControlsRunLostAndGotFocus)
{
    Form f;
    bindField(f.first, {.gotFocus = [&] { f.log << "first got"; }, .lostFocus = [&] { f.log << "first lost"; }});
    bindField(f.second, {.gotFocus = [&] { f.log << "second got"; }});
    f.second->setFocus(Qt::TabFocusReason);
    f.log.clear();
    f.first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.first, Qt::Key_Tab);
    EXPECT_EQ(f.log, QStringList({"first got", "first lost", "second got"}));

    // Another window taking the activation runs no focus step.
    f.log.clear();
    QWidget other;
    other.show();
    EXPECT_TRUE(activate(&other));
    EXPECT_TRUE(activate(&f.window));
    EXPECT_TRUE(f.log.isEmpty()) << f.log.join(", ").toStdString();
}

TEST(FieldEvents, MouseButtonsAndListItems)
{
    Form f;
    bindField(f.first, {.mouseDown = [&] { f.log << "down"; }, .mouseUp = [&] { f.log << "up"; }});
    QTest::mouseClick(f.first, Qt::RightButton);
    EXPECT_EQ(f.log, QStringList({"down", "up"}));

    f.log.clear();
    bindField(f.list, {.keyUp = [&] { f.log << "key " + f.list->currentText(); },
                       .click = [&] { f.log << "click " + f.list->currentText(); }});
    chooseItem(f.list, 1);
    f.list->setFocus();
    f.list->lineEdit()->selectAll();
    QTest::keyClicks(f.list, "1");
    EXPECT_EQ(f.log, QStringList({"click 192", "key 1"}));
    // Typed text is kept exactly: no completion, no new item.
    QTest::keyClick(f.list, Qt::Key_Return);
    EXPECT_EQ(f.list->currentText(), "1");
    EXPECT_EQ(f.list->count(), 2);
}

TEST(FieldEvents, ADisabledFieldRunsNoMouseOrKeyHandlers)
{
    Form f;
    bindField(
        f.second,
        {.keyUp = [&] { f.log << "key"; }, .mouseDown = [&] { f.log << "down"; }, .mouseUp = [&] { f.log << "up"; }});
    f.second->setEnabled(false);
    QTest::mouseClick(f.second, Qt::LeftButton);
    QTest::keyClick(f.second, Qt::Key_1);
    EXPECT_TRUE(f.log.isEmpty()) << f.log.join(", ").toStdString();
    f.second->setEnabled(true);
    QTest::mouseClick(f.second, Qt::LeftButton);
    EXPECT_EQ(f.log, QStringList({"down", "up"}));
}

TEST(FieldEvents, TypingLimitOfAnEditableList)
{
    Form f;
    setTypingLimit(f.list, 3);
    f.list->setFocus();
    f.list->lineEdit()->clear();
    QTest::keyClicks(f.list, "12345");
    EXPECT_EQ(f.list->currentText(), "123");
    setFieldText(f.list, "123456"); // the program may write more
    EXPECT_EQ(f.list->currentText(), "123456");
}

TEST(FieldEvents, ReplacementRuleKeepsTheCaretForTheSameText)
{
    Form f;
    f.first->setText("1234");
    f.first->setSelection(1, 2);
    setFieldText(f.first, "1234");
    EXPECT_EQ(f.first->selectionStart(), 1);
    EXPECT_EQ(f.first->selectedText(), "23");
    setFieldText(f.first, "99");
    EXPECT_EQ(f.first->text(), "99");
    EXPECT_EQ(f.first->cursorPosition(), 0);
}

TEST(FieldEvents, ARewriteWhileTheUserTypesLeavesTheCaretAtTheEnd)
{
    // A rule that drops what follows the number, run on every key release as the windows do: the
    // next character typed lands after the number ("12xy3" stays 12; with the caret at the start,
    // "y12" would read as 0), in a field and in an editable list alike.
    Form f;
    const auto setFirst = [&](const std::string& text) { setFieldText(f.first, text); };
    const auto setList = [&](const std::string& text) { setFieldText(f.list, text); };
    bindField(f.first, {.keyUp = [&] { setFirst(plainText(leadingValue(fieldText(f.first)))); }});
    bindField(f.list, {.keyUp = [&] { setList(plainText(leadingValue(fieldText(f.list)))); }});
    struct Row {
        const char* name;
        QWidget* field;
        QLineEdit* edit;
        std::function<void(const std::string&)> rewrite;
    } rows[] = {{"field", f.first, f.first, setFirst}, {"editable list", f.list, f.list->lineEdit(), setList}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.field->setFocus();
        row.edit->clear();
        QTest::keyClicks(row.field, QStringLiteral("12xy3"));
        EXPECT_EQ(row.edit->text(), "123");
        EXPECT_EQ(row.edit->cursorPosition(), 3);
        // Once the focus has moved on, a rewrite from code puts the caret at the start again.
        f.second->setFocus();
        row.rewrite("77");
        EXPECT_EQ(row.edit->cursorPosition(), 0);
    }
}

TEST(FieldEvents, FocusSelectionAndTypingLimit)
{
    Form f;
    f.first->setText("12345678901"); // longer than its typing limit: texts set by code are kept whole
    EXPECT_EQ(f.first->text(), "12345678901");
    focusSelect(f.first);
    EXPECT_EQ(f.first->selectedText(), "1234567890");
    focusSelect(f.first, 20);
    EXPECT_EQ(f.first->selectedText(), "12345678901");

    f.first->setText("1234567");
    f.first->setFocus();
    f.first->setCursorPosition(7);
    QTest::keyClicks(f.first, "890");
    EXPECT_EQ(f.first->text(), "12345678");
}

TEST(FieldEvents, ChoosingAnOptionFromCodeRunsItsHandler)
{
    QWidget w;
    auto* a = new QRadioButton("a", &w);
    auto* b = new QRadioButton("b", &w);
    int clicks = 0;
    bindOption(b, [&] { ++clicks; });
    a->setChecked(true);
    chooseOption(b);
    EXPECT_EQ(clicks, 1);
    chooseOption(b); // already chosen: nothing new happens
    EXPECT_EQ(clicks, 1);
}

// A plus button on the first field, bound up to 700. The repeat runs by runPendingTick alone: the
// clock's waits (a delay of 600 s, then 300 s a step) never end within the test.
class SpinTest : public ::testing::Test {
protected:
    static constexpr int kDelayMilliseconds = 600'000;
    static constexpr int kIntervalMilliseconds = 300'000;

    void SetUp() override
    {
        resetContext(context);
        context.spinRepeatDelay = kDelayMilliseconds / 1000.0f;
        context.spinRepeatInterval = kIntervalMilliseconds / 1000.0f;
        spins = new SpinButtons(context, &form.window);
        bindField(form.first, {.gotFocus = [this] { focusSelect(form.first); }});
        spins->bind(
            form.plus, form.first, [](double v) { return stepUp(v, 700.0); }, [this] { ++recomputes; });
        form.first->setText("100");
        form.second->setFocus();
    }
    void runTicks(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            spins->runPendingTick();
    }
    AppContext context;
    Form form;
    SpinButtons* spins = nullptr;
    int recomputes = 0;
};

TEST_F(SpinTest, AShortClickStepsOnceAndRecomputesOnce)
{
    QTest::mousePress(form.plus, Qt::LeftButton);
    EXPECT_EQ(form.first->text(), "101");
    EXPECT_EQ(recomputes, 1);
    EXPECT_EQ(spins->pendingTickMilliseconds(), kDelayMilliseconds);
    // While the button is held, the field's Up key steps nothing.
    QTest::keyClick(form.first, Qt::Key_Up);
    EXPECT_EQ(form.first->text(), "101");
    QTest::mouseRelease(form.plus, Qt::LeftButton);
    // Released inside the first wait: the repeat is over, and a late tick changes nothing.
    EXPECT_EQ(spins->pendingTickMilliseconds(), -1);
    runTicks(3);
    EXPECT_EQ(form.first->text(), "101");
    EXPECT_EQ(recomputes, 1);
    EXPECT_TRUE(form.first->hasFocus());
}

TEST_F(SpinTest, HoldingRepeatsAfterTheDelayAndRecomputesAtTheEnd)
{
    QTest::mousePress(form.plus, Qt::LeftButton);
    EXPECT_EQ(form.first->text(), "101"); // one step at once
    EXPECT_EQ(spins->pendingTickMilliseconds(), kDelayMilliseconds);
    runTicks(1); // the end of the first wait: no step yet, the repeat starts
    EXPECT_EQ(form.first->text(), "101");
    EXPECT_EQ(spins->pendingTickMilliseconds(), kIntervalMilliseconds);
    runTicks(10); // then one step a tick, no recompute while held
    EXPECT_EQ(form.first->text(), "111");
    EXPECT_EQ(recomputes, 1);
    QTest::mouseRelease(form.plus, Qt::LeftButton);
    runTicks(1); // the step at the end of the current wait, then the recompute
    EXPECT_EQ(form.first->text(), "112");
    EXPECT_EQ(recomputes, 2);
    EXPECT_EQ(spins->pendingTickMilliseconds(), -1);
    runTicks(1);
    EXPECT_EQ(form.first->text(), "112");
    EXPECT_TRUE(form.first->hasFocus());
    EXPECT_EQ(form.first->selectedText(), form.first->text());
}

TEST_F(SpinTest, HeldAtTheBoundStaysThere)
{
    form.first->setText("698.5");
    QTest::mousePress(form.plus, Qt::LeftButton);
    runTicks(1 + 5); // the first delay, then five steps against the bound
    QTest::mouseRelease(form.plus, Qt::LeftButton);
    runTicks(1);
    EXPECT_EQ(form.first->text(), "699.5");
    EXPECT_EQ(recomputes, 2);
}

// The keyboard on a field with a minus and a plus button, bound as the windows bind theirs: the
// field's own key handlers first, then the buttons with a lower bound of 1 and an upper one of 700.
class SpinKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetContext(context);
        window.setObjectName("Keys");
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(minus);
        layout->addWidget(plus);
        bindField(field, {.keyUp = [this] { ++keyUps; }});
        spins = new SpinButtons(context, &window);
        spins->bind(
            plus, field, [](double v) { return stepUp(v, 700.0); }, [this] { ++recomputes; });
        spins->bind(
            minus, field, [](double v) { return stepDown(v, 1.0); }, [this] { ++recomputes; });
        field->setText("100");
        window.show();
        ASSERT_TRUE(activate(&window));
    }
    AppContext context;
    QWidget window;
    QLineEdit* field = makeField(&window, "Field", "", "");
    QPushButton* minus = new QPushButton("-", &window);
    QPushButton* plus = new QPushButton("+", &window);
    SpinButtons* spins = nullptr;
    int recomputes = 0;
    int keyUps = 0;
};

TEST_F(SpinKeyboardTest, SpaceOnAButtonStepsOnceAsAClickDoes)
{
    plus->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plus, Qt::Key_Space);
    EXPECT_EQ(field->text(), "101");
    EXPECT_EQ(recomputes, 1);
    EXPECT_TRUE(plus->hasFocus()); // ready for the next Space
    // Held down: the key's repeats add nothing.
    QTest::keyPress(plus, Qt::Key_Space);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(plus, &repeat);
    }
    QTest::keyRelease(plus, Qt::Key_Space);
    EXPECT_EQ(field->text(), "102");
    minus->setFocus(Qt::TabFocusReason);
    QTest::keyClick(minus, Qt::Key_Space);
    EXPECT_EQ(field->text(), "101");
    EXPECT_EQ(recomputes, 3);
}

TEST_F(SpinKeyboardTest, UpAndDownInTheFieldStepAsPlusAndMinusDo)
{
    struct Row {
        const char* name;
        const char* start;
        Qt::Key key;
        const char* after;
    };
    const Row rows[] = {
        {"Up steps as plus", "100", Qt::Key_Up, "101"},
        {"Down steps as minus", "100", Qt::Key_Down, "99"},
        {"Up stops at the plus button's bound", "700", Qt::Key_Up, "700"},
        {"Up below the bound keeps the fraction", "699.5", Qt::Key_Up, "699.5"},
        {"Down stops at the minus button's bound", "1", Qt::Key_Down, "1"},
        {"Down from a fraction", "2.5", Qt::Key_Down, "1.5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        field->setText(row.start);
        field->setFocus(Qt::TabFocusReason);
        recomputes = 0;
        QTest::keyClick(field, row.key);
        EXPECT_EQ(field->text(), row.after);
        EXPECT_EQ(recomputes, 1);
    }
    // A held key steps with each repeat, as a held arrow key moves a caret.
    field->setText("100");
    QTest::keyPress(field, Qt::Key_Up);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(field, &repeat);
    QTest::keyRelease(field, Qt::Key_Up);
    EXPECT_EQ(field->text(), "102");
}

TEST_F(SpinKeyboardTest, ArrowsStepNothingWhileTheButtonOrFieldIsDisabled)
{
    plus->setEnabled(false);
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(field->text(), "100");
    QTest::keyClick(field, Qt::Key_Down); // the minus button is still enabled
    EXPECT_EQ(field->text(), "99");
    field->setReadOnly(true);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(field->text(), "99");
    EXPECT_EQ(recomputes, 1);
}

TEST(ThemeColors, TheAccentOnlyWhereItReads)
{
    const QColor navy(0x1f, 0x3b, 0x5c), white(Qt::white), black(Qt::black), darkGrey(0x2b, 0x2b, 0x2b),
        lightText(0xe6, 0xe6, 0xe6);
    EXPECT_NEAR(contrastRatio(black, white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(navy, navy), 1.0, 1e-9);
    struct Row {
        const char* name;
        QColor background;
        QColor text;
        QColor expected;
    };
    const Row rows[] = {
        {"navy on white stays navy", white, black, navy},
        {"navy on a dark page gives way to the text colour", darkGrey, lightText, lightText},
        {"navy on black gives way too", black, white, white},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(readableAccent(navy, row.background, row.text), row.expected);
    }
    // Secondary text sits between the text and the background, and still reads on both schemes.
    for (const auto& [window, text] : {std::pair{white, black}, {darkGrey, lightText}}) {
        QPalette palette;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::WindowText, text);
        const QColor muted = mutedTextColor(palette);
        EXPECT_LT(contrastRatio(muted, window), contrastRatio(text, window));
        EXPECT_GE(contrastRatio(muted, window), 4.5);
    }
}

TEST(Messages, TheHookSeesEveryBox)
{
    QList<MessageRecord> seen;
    setMessageHook([&](const MessageRecord& r) {
        seen << r;
        return r.kind == MessageKind::YesNo;
    });
    showNotice(nullptr, "a");
    EXPECT_TRUE(askYesNo(nullptr, "b"));
    showCancelRetryContinue(nullptr, "c");
    setMessageHook({});
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].kind, MessageKind::Ok);
    EXPECT_EQ(seen[2].text, "c");
}

QWidget* makeWindow(const char* name, int* created)
{
    ++*created;
    auto* w = new QWidget;
    w->setObjectName(name);
    return w;
}

TEST(WindowRegistry, OneWindowPerKindCreatedAfreshAfterClosing)
{
    WindowRegistry registry;
    int created = 0;
    QWidget* first = registry.show("BitrateCalc", [&] { return makeWindow("BitrateCalc", &created); });
    QWidget* again = registry.show("BitrateCalc", [&] { return makeWindow("BitrateCalc", &created); });
    EXPECT_EQ(first, again);
    EXPECT_EQ(created, 1);
    first->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(registry.find("BitrateCalc"), nullptr);
    QWidget* fresh = registry.show("BitrateCalc", [&] { return makeWindow("BitrateCalc", &created); });
    EXPECT_EQ(created, 2);
    EXPECT_TRUE(fresh->isVisible());
    registry.closeAll();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(registry.find("BitrateCalc"), nullptr);
}

// A window that refuses to close while `refuse` is set, as the normalizer does when the user keeps
// its running pass.
class RefusingWindow : public QWidget {
public:
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (refuse)
            event->ignore();
        else
            QWidget::closeEvent(event);
    }
};

TEST(WindowRegistry, AWindowThatRefusesToCloseStaysOpenAndRegistered)
{
    WindowRegistry registry;
    int created = 0;
    RefusingWindow* busy = nullptr;
    registry.show("WavNorm", [&] {
        busy = new RefusingWindow;
        busy->setObjectName("WavNorm");
        return busy;
    });
    registry.show("BitrateCalc", [&] { return makeWindow("BitrateCalc", &created); });
    EXPECT_FALSE(registry.closeAll());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(registry.find("WavNorm"), busy);
    EXPECT_TRUE(busy->isVisible());
    EXPECT_EQ(registry.find("BitrateCalc"), nullptr) << "the others close";

    busy->refuse = false;
    EXPECT_TRUE(registry.closeAll());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(registry.find("WavNorm"), nullptr);
}

TEST(WindowRegistry, GuardedOpeningNamesTheMissingPart)
{
    WindowRegistry registry;
    MessageRecorder recorder;
    recorder.answer = false;
    const std::vector<MessageRecord>& seen = recorder.messages;
    QWidget* w = registry.showGuarded(
        "AspectRa",
        []() -> QWidget* {
            throw std::runtime_error("Component 'MSCOMCTL.OCX' or one of its dependencies not correctly registered");
        },
        nullptr, "https://example.org/");
    QWidget* w2 = registry.showGuarded(
        "WavNorm", []() -> QWidget* { throw std::runtime_error("no quotes"); }, nullptr, "https://example.org/");
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(w2, nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, MessageKind::CancelRetryContinue);
    EXPECT_EQ(seen[0].text, "You are missing a shared library file (MSCOMCTL.OCX). Please visit the program "
                            "homepage\nat : https://example.org/ and download the FULL installation package.");
    EXPECT_TRUE(seen[1].text.startsWith("You are missing a shared library file ()."));
}

} // namespace
