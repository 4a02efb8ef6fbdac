#pragma once
// A window's entry fields described as data, one row per control: its objectName, the member of the
// window's fields struct it mirrors, the clean-up chain a key or mouse release runs on its text, the
// text it gets back when it is left empty, whether it selects its text on focus and whether an edit
// recomputes the window. One FieldTable binds every row's events and reads and writes the struct
// through the members, so a new field is one row plus its member. A field whose rule is its own keeps
// a named handler in its window and a row with `bound = false`, so that only its text is mirrored.
//
// The events of a bound row:
// - line edit: key or mouse release: the clean-up chain, then the recompute; focus in: the focus
//   selection and the refill of the other fields, as the rule says; focus out as the rule's `leave`;
//   a mouse press only where the rule refills the other fields on an edit;
// - editable list: as a line edit, with a chosen item for the mouse release;
// - drop-down list and check box: a choice or a change of state: the recompute.
// A label can be a row too (never bound): the table writes it, and reads it back unless the row says not to.

#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class QWidget;

// One member of a fields struct, reached from the struct by member pointers.
template <class Fields, class T>
struct FieldMember {
    std::function<T&(Fields&)> ref;
    std::function<const T&(const Fields&)> cref;
};

template <class Fields, class T>
FieldMember<Fields, T> member(T Fields::*m)
{
    return {[m](Fields& f) -> T& { return f.*m; }, [m](const Fields& f) -> const T& { return f.*m; }};
}

// An element of an array member (the controls ARate(0) to ARate(7) mirror ARate[0] to ARate[7]).
template <class Fields, class T, std::size_t N>
FieldMember<Fields, T> member(std::array<T, N> Fields::*m, int index)
{
    const auto i = static_cast<std::size_t>(index);
    return {[m, i](Fields& f) -> T& { return (f.*m)[i]; }, [m, i](const Fields& f) -> const T& { return (f.*m)[i]; }};
}

// A member of a member struct (the time fields inside a window's fields).
template <class Fields, class Inner, class T>
FieldMember<Fields, T> member(Inner Fields::*outer, T Inner::*inner)
{
    return {[outer, inner](Fields& f) -> T& { return (f.*outer).*inner; },
            [outer, inner](const Fields& f) -> const T& { return (f.*outer).*inner; }};
}

// Text for line edits and editable lists, the chosen index for drop-down lists, the state for check boxes.
template <class Fields>
using FieldRef = std::variant<FieldMember<Fields, std::string>, FieldMember<Fields, int>, FieldMember<Fields, bool>>;

using CleanUpStep = std::function<std::string(std::string_view)>;

// What leaving a field does.
enum class OnLeave {
    Recompute,
    FillEmptyThenRecompute, // the window's fill-empty step first
    Nothing,
};

struct FieldRule {
    std::vector<CleanUpStep> cleanUp = {}; // in order, each on the text the one before left
    const char* refill = nullptr;          // nullptr: the fill-empty step leaves the field empty
    // Where the fill-empty step also rewrites a text that is there (a length of 0 becomes 1): the
    // field's new text from its text; used instead of `refill`.
    CleanUpStep refillWith = {};
    bool selectOnFocus = false;
    bool fillOthersOnFocus = false; // entering the field refills the other empty fields
    bool fillOthersOnEdit = false;  // so do a key release and a mouse press, before the recompute
    bool recomputes = true;         // on a key or mouse release, a chosen item, a change of state
    bool mouseUpRecomputes = true;  // false: a mouse release runs only the clean-up chain
    OnLeave leave = OnLeave::Recompute;
    std::vector<CleanUpStep> leaveCleanUp = {}; // on the text when the focus leaves, before `leave`
    // For a window that keeps each value as it is typed: after the clean-up of a key release, a chosen
    // item or a recomputing mouse release, the text when it is not empty. An emptied field then skips the recompute
    // too, so the result stays that of the last value typed.
    std::function<void(const std::string&)> store = {};
    bool bound = true;    // false: the window binds the field's events itself
    bool readBack = true; // false: only written (a label that shows what the window's state holds)
};

template <class Fields>
struct FieldRow {
    QString name; // the control's objectName
    FieldRef<Fields> ref;
    FieldRule rule = {};
};

namespace field_table_detail {

// The part of a table that does not depend on the fields struct.
class Binding {
public:
    // Finds each control under the window by its name (a missing one is a fault of the window) and
    // binds the rows whose rule says so.
    Binding(QWidget* window, const std::vector<QString>& names, std::vector<FieldRule> rules,
            std::function<void()> recompute);

    void fillEmpty(const QWidget* except) const;
    void fillIfEmpty(const QWidget* control) const;
    void edited(const QWidget* control) const;
    QWidget* control(std::size_t row) const { return m_controls[row]; }
    bool readsBack(std::size_t row) const { return m_rules[row].readBack; }

    static std::string text(const QWidget* control);
    static void setText(QWidget* control, const std::string& text);
    // The replacement rule, and a changed text puts the caret at its end even after a mouse press.
    static void setEditedText(QWidget* control, const std::string& text);
    static int index(const QWidget* control);
    static void setIndex(QWidget* control, int index);
    static bool checked(const QWidget* control);
    static void setChecked(QWidget* control, bool checked); // set, not clicked: no handler runs

private:
    void bindRow(std::size_t row);
    void onRelease(std::size_t row, bool mouse) const;
    void onPress(std::size_t row) const;
    void onEnter(std::size_t row) const;
    void onLeave(std::size_t row) const;

    std::vector<QWidget*> m_controls;
    std::vector<FieldRule> m_rules;
    std::function<void()> m_recompute;
};

} // namespace field_table_detail

template <class Fields>
class FieldTable {
public:
    FieldTable(QWidget* window, std::vector<FieldRow<Fields>> rows, std::function<void()> recompute)
        : m_refs(refsOf(rows)), m_binding(window, namesOf(rows), rulesOf(rows), std::move(recompute))
    {
    }

    // The mirrored members from the controls; the others, and those of write-only rows, keep what
    // `into` holds.
    void read(Fields& into) const
    {
        for (std::size_t i = 0; i < m_refs.size(); ++i) {
            if (!m_binding.readsBack(i))
                continue;
            const QWidget* c = m_binding.control(i);
            std::visit(
                [&](const auto& m) {
                    using T = std::decay_t<decltype(m.ref(into))>;
                    if constexpr (std::is_same_v<T, std::string>)
                        m.ref(into) = Binding::text(c);
                    else if constexpr (std::is_same_v<T, int>)
                        m.ref(into) = Binding::index(c);
                    else
                        m.ref(into) = Binding::checked(c);
                },
                m_refs[i]);
        }
    }

    // The controls from the mirrored members, through the replacement rule (an unchanged text keeps
    // its caret and selection). A changed text of `edited`, the field the user is working in, gets
    // the caret at its end.
    void write(const Fields& from, const QWidget* edited = nullptr) const
    {
        for (std::size_t i = 0; i < m_refs.size(); ++i) {
            QWidget* c = m_binding.control(i);
            std::visit(
                [&](const auto& m) {
                    using T = std::decay_t<decltype(m.cref(from))>;
                    if constexpr (std::is_same_v<T, std::string>) {
                        if (c == edited)
                            Binding::setEditedText(c, m.cref(from));
                        else
                            Binding::setText(c, m.cref(from));
                    } else if constexpr (std::is_same_v<T, int>)
                        Binding::setIndex(c, m.cref(from));
                    else
                        Binding::setChecked(c, m.cref(from));
                },
                m_refs[i]);
        }
    }

    // The window's fill-empty step: every empty field of a row with a refill text gets that text,
    // except the given control (none when null).
    void fillEmpty(const QWidget* except = nullptr) const { m_binding.fillEmpty(except); }
    // Only this control's refill (before a spin button steps an emptied field).
    void fillIfEmpty(const QWidget* control) const { m_binding.fillIfEmpty(control); }
    // The control's key-release handling, for a change that is no key (a spin step).
    void edited(const QWidget* control) const { m_binding.edited(control); }

private:
    using Binding = field_table_detail::Binding;

    static std::vector<FieldRef<Fields>> refsOf(const std::vector<FieldRow<Fields>>& rows)
    {
        std::vector<FieldRef<Fields>> refs;
        for (const auto& row : rows)
            refs.push_back(row.ref);
        return refs;
    }
    static std::vector<QString> namesOf(const std::vector<FieldRow<Fields>>& rows)
    {
        std::vector<QString> names;
        for (const auto& row : rows)
            names.push_back(row.name);
        return names;
    }
    static std::vector<FieldRule> rulesOf(const std::vector<FieldRow<Fields>>& rows)
    {
        std::vector<FieldRule> rules;
        for (const auto& row : rows)
            rules.push_back(row.rule);
        return rules;
    }

    std::vector<FieldRef<Fields>> m_refs;
    Binding m_binding;
};
