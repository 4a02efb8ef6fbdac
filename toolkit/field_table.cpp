#include "toolkit/field_table.h"

#include "toolkit/field_events.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>

namespace field_table_detail {

Binding::Binding(QWidget* window, const std::vector<QString>& names, std::vector<FieldRule> rules,
                 std::function<void()> recompute)
    : m_rules(std::move(rules)), m_recompute(std::move(recompute))
{
    for (const QString& name : names) {
        auto* control = window->findChild<QWidget*>(name);
        if (!control)
            qFatal("The window %s has no field %s", qPrintable(window->objectName()), qPrintable(name));
        m_controls.push_back(control);
    }
    for (std::size_t row = 0; row < m_controls.size(); ++row) {
        if (m_rules[row].bound)
            bindRow(row);
    }
}

void Binding::bindRow(std::size_t row)
{
    QWidget* control = m_controls[row];
    const auto release = [this, row] { onRelease(row, false); };
    const auto mouseRelease = [this, row] { onRelease(row, true); };
    const auto enter = [this, row] { onEnter(row); };
    const auto leave = [this, row] { onLeave(row); };
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        FieldHandlers handlers{.keyUp = release, .mouseUp = mouseRelease, .gotFocus = enter, .lostFocus = leave};
        if (m_rules[row].fillOthersOnEdit)
            handlers.mouseDown = [this, row] { onPress(row); };
        bindField(edit, std::move(handlers));
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        if (list->isEditable())
            bindField(list, {.keyUp = release, .gotFocus = enter, .lostFocus = leave, .click = release});
        else
            bindField(list, {.click = release});
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        bindCheck(box, release);
    } else {
        qFatal("The field %s is neither an entry field, a list nor a check box", qPrintable(control->objectName()));
    }
}

void Binding::onRelease(std::size_t row, bool mouse) const
{
    const FieldRule& rule = m_rules[row];
    if (!rule.cleanUp.empty()) {
        std::string cleaned = text(m_controls[row]);
        for (const CleanUpStep& step : rule.cleanUp)
            cleaned = step(cleaned);
        setText(m_controls[row], cleaned);
    }
    if (mouse && !rule.mouseUpRecomputes)
        return;
    if (rule.store) {
        const std::string stored = text(m_controls[row]);
        if (stored.empty())
            return;
        rule.store(stored);
    }
    if (rule.fillOthersOnEdit && !mouse)
        fillEmpty(m_controls[row]);
    if (rule.recomputes)
        m_recompute();
}

void Binding::onPress(std::size_t row) const
{
    fillEmpty(m_controls[row]);
    if (m_rules[row].recomputes)
        m_recompute();
}

void Binding::onEnter(std::size_t row) const
{
    const FieldRule& rule = m_rules[row];
    if (rule.selectOnFocus) {
        auto* list = qobject_cast<QComboBox*>(m_controls[row]);
        auto* edit = list ? list->lineEdit() : qobject_cast<QLineEdit*>(m_controls[row]);
        if (edit)
            focusSelect(edit);
    }
    if (rule.fillOthersOnFocus)
        fillEmpty(m_controls[row]);
}

void Binding::onLeave(std::size_t row) const
{
    if (!m_rules[row].leaveCleanUp.empty()) {
        std::string cleaned = text(m_controls[row]);
        for (const CleanUpStep& step : m_rules[row].leaveCleanUp)
            cleaned = step(cleaned);
        setText(m_controls[row], cleaned);
    }
    switch (m_rules[row].leave) {
    case OnLeave::FillEmptyThenRecompute: fillEmpty(nullptr); [[fallthrough]];
    case OnLeave::Recompute: m_recompute(); break;
    case OnLeave::Nothing: break;
    }
}

void Binding::fillEmpty(const QWidget* except) const
{
    for (const QWidget* control : m_controls) {
        if (control != except)
            fillIfEmpty(control);
    }
}

void Binding::edited(const QWidget* control) const
{
    for (std::size_t row = 0; row < m_controls.size(); ++row) {
        if (m_controls[row] == control)
            onRelease(row, false);
    }
}

void Binding::fillIfEmpty(const QWidget* control) const
{
    for (std::size_t row = 0; row < m_controls.size(); ++row) {
        if (m_controls[row] != control)
            continue;
        const FieldRule& rule = m_rules[row];
        if (rule.refillWith)
            setText(m_controls[row], rule.refillWith(text(control)));
        else if (rule.refill && text(control).empty())
            setText(m_controls[row], rule.refill);
    }
}

std::string Binding::text(const QWidget* control)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return fieldText(edit);
    if (auto* list = qobject_cast<const QComboBox*>(control))
        return fieldText(list);
    if (auto* label = qobject_cast<const QLabel*>(control))
        return toStd(label->text());
    return {};
}

void Binding::setText(QWidget* control, const std::string& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        setFieldText(edit, text);
    else if (auto* list = qobject_cast<QComboBox*>(control))
        setFieldText(list, text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        setLabelText(label, text);
}

void Binding::setEditedText(QWidget* control, const std::string& text)
{
    const bool changed = Binding::text(control) != text;
    setText(control, text);
    auto* list = qobject_cast<QComboBox*>(control);
    QLineEdit* edit = list ? list->lineEdit() : qobject_cast<QLineEdit*>(control);
    if (changed && edit)
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

int Binding::index(const QWidget* control)
{
    auto* list = qobject_cast<const QComboBox*>(control);
    return list ? list->currentIndex() : -1;
}

void Binding::setIndex(QWidget* control, int index)
{
    if (auto* list = qobject_cast<QComboBox*>(control))
        list->setCurrentIndex(index);
}

bool Binding::checked(const QWidget* control)
{
    auto* box = qobject_cast<const QCheckBox*>(control);
    return box && box->isChecked();
}

void Binding::setChecked(QWidget* control, bool checked)
{
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        const QSignalBlocker quiet(box);
        box->setChecked(checked);
    }
}

} // namespace field_table_detail
