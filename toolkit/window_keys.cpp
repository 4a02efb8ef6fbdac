#include "toolkit/window_keys.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

#include <utility>

void bindWindowKeys(QWidget* window, std::function<void()> escape, QPushButton* defaultButton)
{
    if (!escape)
        escape = [window] { window->close(); };
    auto* escapeKey = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escapeKey->setContext(Qt::WindowShortcut);
    QObject::connect(escapeKey, &QShortcut::activated, window, std::move(escape));

    if (defaultButton)
        defaultButton->setDefault(true);
    const QPointer<QPushButton> fallback(defaultButton);
    const auto pressButton = [window, fallback] {
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        QPushButton* button = focused && focused->window() == window ? focused : fallback.data();
        if (button && button->isEnabled() && button->isVisible())
            button->click();
    };
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enterKey = new QShortcut(QKeySequence(key), window);
        enterKey->setContext(Qt::WindowShortcut);
        QObject::connect(enterKey, &QShortcut::activated, window, pressButton);
    }
}
