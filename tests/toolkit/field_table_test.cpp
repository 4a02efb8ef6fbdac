// A window's fields described by a table: the rows' events on real widgets, and the reading and
// writing of the fields struct through the rows' members.
#include "core/cleanup.h"
#include "toolkit/controls.h"
#include "toolkit/field_events.h"
#include "toolkit/field_table.h"

#include "ui_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace {

using namespace ui_test;

struct Inner {
    std::string Hours;
};

struct FormFields {
    std::string Count;
    std::string Note;
    std::string Rate;
    int Unit = 0;
    bool Box = false;
    std::array<std::string, 2> Track;
    Inner time;
    std::string NotInTable = "kept";
};

const NumberFormat kPeriod{".", ","};

// A window with a field of each kind; the table counts its recomputes.
struct Form {
    QWidget window;
    QLineEdit* count = makeField(&window, "Count", "", "");
    QLineEdit* note = makeField(&window, "Note", "", "");
    QComboBox* rate = makeCombo(&window, "Rate", true, "");
    QComboBox* unit = makeCombo(&window, "Unit", false, "");
    QCheckBox* box = makeCheck(&window, "Box", "Box");
    std::array<QLineEdit*, 2> track{makeField(&window, "Track(0)", "", ""), makeField(&window, "Track(1)", "", "")};
    QLineEdit* hours = makeField(&window, "Hours", "", "");
    QLineEdit* other = makeField(&window, "Other", "", "");
    int recomputes = 0;
    std::unique_ptr<FieldTable<FormFields>> table;

    Form()
    {
        window.setObjectName("Form");
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w :
             std::initializer_list<QWidget*>{count, note, rate, unit, box, track[0], track[1], hours, other})
            layout->addWidget(w);
        rate->addItems({"128", "192"});
        unit->addItems({"MB", "MiB"});
        const CleanUpStep repair = [](std::string_view t) { return repairText(t, kPeriod); };
        const CleanUpStep whole = [](std::string_view t) { return absoluteWholeText(t, kPeriod); };
        std::vector<FieldRow<FormFields>> rows{
            {"Count",
             member(&FormFields::Count),
             {.cleanUp = {repair, whole},
              .refill = "1",
              .selectOnFocus = true,
              .leave = OnLeave::FillEmptyThenRecompute}},
            {"Note", member(&FormFields::Note), {.recomputes = false, .leave = OnLeave::Nothing}},
            {"Rate", member(&FormFields::Rate), {.refill = "128", .fillOthersOnFocus = true}},
            {"Unit", member(&FormFields::Unit)},
            {"Box", member(&FormFields::Box)},
            {"Hours", member(&FormFields::time, &Inner::Hours), {.bound = false}},
        };
        for (int i = 0; i < 2; ++i)
            rows.push_back({indexedName("Track", i), member(&FormFields::Track, i), {.selectOnFocus = true}});
        table = std::make_unique<FieldTable<FormFields>>(&window, rows, [this] { ++recomputes; });
        window.show();
        EXPECT_TRUE(activate(&window));
        other->setFocus(Qt::TabFocusReason);
        recomputes = 0;
    }

    FormFields read() const
    {
        FormFields f;
        table->read(f);
        return f;
    }
};

TEST(FieldTable, WritesEachMemberIntoItsControlAndReadsItBack)
{
    Form form;
    FormFields written;
    written.Count = "3";
    written.Note = "a note";
    written.Rate = "192";
    written.Unit = 1;
    written.Box = true;
    written.Track = {"64", "96"};
    written.time.Hours = "2";
    written.NotInTable = "changed";
    form.table->write(written);

    EXPECT_EQ(form.count->text(), "3");
    EXPECT_EQ(form.note->text(), "a note");
    EXPECT_EQ(form.rate->currentText(), "192");
    EXPECT_EQ(form.unit->currentText(), "MiB");
    EXPECT_TRUE(form.box->isChecked());
    EXPECT_EQ(form.track[0]->text(), "64");
    EXPECT_EQ(form.track[1]->text(), "96");
    EXPECT_EQ(form.hours->text(), "2");
    EXPECT_EQ(form.recomputes, 0) << "writing is not an edit";

    const FormFields read = form.read();
    EXPECT_EQ(read.Count, "3");
    EXPECT_EQ(read.Note, "a note");
    EXPECT_EQ(read.Rate, "192");
    EXPECT_EQ(read.Unit, 1);
    EXPECT_TRUE(read.Box);
    EXPECT_EQ(read.Track[0], "64");
    EXPECT_EQ(read.Track[1], "96");
    EXPECT_EQ(read.time.Hours, "2");
    EXPECT_EQ(read.NotInTable, "kept") << "a member without a row is left alone";
}

TEST(FieldTable, AKeyReleaseRunsTheCleanUpChainInOrderThenOneRecompute)
{
    struct Row {
        const char* name;
        const char* pasted;
        const char* shown;
    };
    const Row rows[] = {
        {"trailing letters are cut", "12x", "12"},
        {"the repair keeps a number, the whole step floors it and drops the sign", "-2.5", "3"},
        {"the repair takes the leading value, the whole step cuts its fraction", "2.5x", "2"},
        {"a plain number stays", "40", "40"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Form form;
        pasteInto(form.count, QString::fromLatin1(row.pasted));
        EXPECT_EQ(form.count->text(), QString::fromLatin1(row.shown));
        EXPECT_EQ(form.recomputes, 1);
    }
}

TEST(FieldTable, OnlyRowsThatRecomputeRecompute)
{
    Form form;
    typeOver(form.note, "ab");
    EXPECT_EQ(form.recomputes, 0);
    form.count->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form.recomputes, 0) << "leaving a field that does not recompute";
    form.unit->setFocus();
    QTest::keyClick(form.unit, Qt::Key_Down);
    EXPECT_EQ(form.unit->currentIndex(), 1);
    form.box->setFocus();
    QTest::keyClick(form.box, Qt::Key_Space);
    EXPECT_TRUE(form.box->isChecked());
    EXPECT_EQ(form.recomputes, 3) << "leaving Count, choosing a unit, clicking the box";
}

TEST(FieldTable, LeavingARefilledFieldRefillsEveryEmptyFieldOfTheTable)
{
    Form form;
    form.rate->lineEdit()->clear();
    typeOver(form.count, "");
    ASSERT_TRUE(form.count->text().isEmpty());
    form.recomputes = 0;
    form.track[0]->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form.count->text(), "1");
    EXPECT_EQ(form.rate->currentText(), "128");
    EXPECT_TRUE(form.track[0]->text().isEmpty()) << "a field without a refill text stays empty";
    EXPECT_TRUE(form.note->text().isEmpty());
    EXPECT_EQ(form.recomputes, 1);

    form.track[1]->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(form.track[0]->text().isEmpty());
    EXPECT_EQ(form.recomputes, 2) << "leaving a field without a refill text still recomputes";
}

TEST(FieldTable, EnteringAFieldThatRefillsTheOthersLeavesItsOwnTextAlone)
{
    Form form;
    form.count->clear();
    form.rate->lineEdit()->clear();
    form.rate->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form.count->text(), "1");
    EXPECT_TRUE(form.rate->currentText().isEmpty());
    EXPECT_EQ(form.recomputes, 0) << "entering a field is no edit";
}

TEST(FieldTable, FillIfEmptyRefillsOnlyThatField)
{
    Form form;
    form.rate->lineEdit()->clear();
    form.table->fillIfEmpty(form.count);
    EXPECT_EQ(form.count->text(), "1");
    EXPECT_TRUE(form.rate->currentText().isEmpty());
}

TEST(FieldTable, FocusSelectsTheTextOnlyOfRowsThatSaySo)
{
    struct Row {
        const char* name;
        int field; // 0 Count, 1 Note, 2 Track(0)
        bool selects;
    };
    const Row rows[] = {{"Count selects", 0, true}, {"Note does not", 1, false}, {"Track(0) selects", 2, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Form form;
        QLineEdit* fields[] = {form.count, form.note, form.track[0]};
        QLineEdit* field = fields[row.field];
        field->setText("12345");
        field->deselect();
        form.other->setFocus(Qt::TabFocusReason);
        field->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(field->hasSelectedText(), row.selects);
        if (row.selects) {
            EXPECT_EQ(field->selectedText(), "12345");
        }
    }
}

TEST(FieldTable, AnUnboundRowIsMirroredButItsEventsAreLeftToTheWindow)
{
    Form form;
    typeOver(form.hours, "7");
    form.other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form.recomputes, 0);
    EXPECT_EQ(form.read().time.Hours, "7");
}

struct PairFields {
    std::string Size;
    std::string Length;
};

// Two fields ruled as in a window where each edit refills the other fields: Size is bound, Length
// only mirrored, and its fill-empty step also mends a length of 0.
struct EditFillForm {
    QWidget window;
    QLineEdit* size = makeField(&window, "Size", "", "");
    QLineEdit* length = makeField(&window, "Length", "", "");
    int recomputes = 0;
    std::unique_ptr<FieldTable<PairFields>> table;

    EditFillForm()
    {
        window.setObjectName("EditFill");
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(size);
        layout->addWidget(length);
        const CleanUpStep repair = [](std::string_view t) { return repairText(t, kPeriod); };
        const CleanUpStep mendLength = [](std::string_view t) {
            return t.empty() || t == "0" ? std::string("1") : std::string(t);
        };
        table = std::make_unique<FieldTable<PairFields>>(
            &window,
            std::vector<FieldRow<PairFields>>{
                {"Size",
                 member(&PairFields::Size),
                 {.cleanUp = {repair},
                  .refill = "1",
                  .fillOthersOnEdit = true,
                  .mouseUpRecomputes = false,
                  .leave = OnLeave::Nothing}},
                {"Length", member(&PairFields::Length), {.refillWith = mendLength, .bound = false}},
            },
            [this] { ++recomputes; });
        window.show();
        EXPECT_TRUE(activate(&window));
        length->setFocus();
        recomputes = 0;
    }
};

TEST(FieldTable, AnEditThatRefillsTheOthersRunsTheirFillStepsBeforeTheRecompute)
{
    struct Row {
        const char* name;
        const char* length;
        const char* lengthAfter;
    };
    const Row rows[] = {
        {"an empty length gets its refill", "", "1"},
        {"a length of 0 is mended too", "0", "1"},
        {"a length is left as it is", "95", "95"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditFillForm form;
        form.length->setText(row.length);
        pasteInto(form.size, "12x");
        EXPECT_EQ(form.size->text(), "12");
        EXPECT_EQ(form.length->text(), row.lengthAfter);
        EXPECT_EQ(form.recomputes, 1);
    }
}

TEST(FieldTable, AMousePressRefillsAndRecomputesAndTheReleaseOnlyCleansUp)
{
    EditFillForm form;
    form.size->setText("7y");
    QTest::mousePress(form.size, Qt::LeftButton);
    EXPECT_EQ(form.length->text(), "1");
    EXPECT_EQ(form.recomputes, 1);
    EXPECT_EQ(form.size->text(), "7y") << "the press cleans up nothing";
    QTest::mouseRelease(form.size, Qt::LeftButton);
    EXPECT_EQ(form.size->text(), "7");
    EXPECT_EQ(form.recomputes, 1);
    form.length->setFocus();
    EXPECT_EQ(form.recomputes, 1) << "leaving Size does nothing";
}

// A field whose value is kept as it is typed, as the disk space window keeps its bitrates.
struct StoreForm {
    QWidget window;
    QLineEdit* rate = makeField(&window, "Rate", "", "");
    QLineEdit* other = makeField(&window, "Other", "", "");
    std::vector<std::string> stored;
    int recomputes = 0;
    std::unique_ptr<FieldTable<PairFields>> table;

    StoreForm()
    {
        window.setObjectName("StoreForm");
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(rate);
        layout->addWidget(other);
        const CleanUpStep repair = [](std::string_view t) { return repairText(t, kPeriod); };
        table = std::make_unique<FieldTable<PairFields>>(
            &window,
            std::vector<FieldRow<PairFields>>{
                {"Rate",
                 member(&PairFields::Size),
                 {.cleanUp = {repair},
                  .refill = "1",
                  .leave = OnLeave::FillEmptyThenRecompute,
                  .store = [this](const std::string& text) { stored.push_back(text); }}},
            },
            [this] { ++recomputes; });
        window.show();
        EXPECT_TRUE(activate(&window));
        other->setFocus();
        recomputes = 0;
    }
};

TEST(FieldTable, AStoringFieldStoresEachCleanedTextAndAnEmptiedOneNeitherStoresNorRecomputes)
{
    StoreForm form;
    pasteInto(form.rate, "96k");
    EXPECT_EQ(form.stored, std::vector<std::string>{"96"});
    EXPECT_EQ(form.recomputes, 1);

    typeOver(form.rate, "");
    EXPECT_EQ(form.rate->text(), "");
    EXPECT_EQ(form.stored.size(), 1U) << "an emptied field keeps the stored value";
    EXPECT_EQ(form.recomputes, 1) << "nor does it recompute";

    form.other->setFocus();
    EXPECT_EQ(form.rate->text(), "1");
    EXPECT_EQ(form.stored.size(), 1U) << "the refill of a field left empty is no typed value";
    EXPECT_EQ(form.recomputes, 2);
}

TEST(FieldTable, EditedRunsTheKeyReleaseOfTheFieldsRow)
{
    StoreForm form;
    form.rate->setText("128x");
    form.table->edited(form.rate);
    EXPECT_EQ(form.rate->text(), "128");
    EXPECT_EQ(form.stored, std::vector<std::string>{"128"});
    EXPECT_EQ(form.recomputes, 1);
    form.table->edited(form.other);
    EXPECT_EQ(form.recomputes, 1) << "a control without a row has no key release";
}

TEST(FieldTable, TheEditedFieldGetsTheCaretAtTheEndOfARewrittenTextAlsoAfterAMousePress)
{
    struct Row {
        const char* name;
        bool edited;
        const char* text;
        int caret;
    };
    const Row rows[] = {
        {"the edited field, rewritten", true, "250", 3},
        {"another field, rewritten", false, "250", 0},
        {"the edited field, unchanged", true, "12345", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Form form;
        form.count->setFocus();
        form.count->setText("12345");
        QTest::mouseClick(form.count, Qt::LeftButton); // no longer typing in it
        form.count->setCursorPosition(2);
        FormFields f = form.read();
        f.Count = row.text;
        form.table->write(f, row.edited ? form.count : form.note);
        EXPECT_EQ(form.count->text(), QString::fromLatin1(row.text));
        EXPECT_EQ(form.count->cursorPosition(), row.caret);
    }
}

// A label row is written and, when it says so, never read back.
TEST(FieldTable, AWriteOnlyLabelRowIsShownButNotReadBack)
{
    QWidget window;
    window.setObjectName("Labels");
    makeField(&window, "Size", "", "");
    QLabel* shown = makeLabel(&window, "Length", "");
    FieldTable<PairFields> table(&window,
                                 {{"Size", member(&PairFields::Size), {.bound = false}},
                                  {"Length", member(&PairFields::Length), {.bound = false, .readBack = false}}},
                                 [] {});
    table.write({.Size = "3", .Length = "1:40"});
    EXPECT_EQ(shown->text(), "1:40");
    shown->setText("changed");
    PairFields f{.Size = "", .Length = "state"};
    table.read(f);
    EXPECT_EQ(f.Size, "3");
    EXPECT_EQ(f.Length, "state");
}

} // namespace
