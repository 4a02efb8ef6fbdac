#include "toolkit/window_registry.h"

#include "core/cleanup.h"
#include "toolkit/messages.h"

#include <exception>

QWidget* WindowRegistry::find(const QString& kind) const
{
    const auto it = m_windows.constFind(kind);
    return it == m_windows.constEnd() ? nullptr : it->data();
}

QWidget* WindowRegistry::show(const QString& kind, const std::function<QWidget*()>& create)
{
    QWidget* window = find(kind);
    if (!window) {
        window = create();
        window->setAttribute(Qt::WA_DeleteOnClose);
        m_windows.insert(kind, window);
    }
    window->show();
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    return window;
}

QWidget* WindowRegistry::showGuarded(const QString& kind, const std::function<QWidget*()>& create,
                                     QWidget* messageParent, const QString& makerSite)
{
    QString description;
    try {
        return show(kind, create);
    } catch (const std::exception& error) {
        description = QString::fromLocal8Bit(error.what());
    } catch (...) {
        description.clear();
    }
    if (QWidget* window = find(kind)) {
        try {
            window->hide();
        } catch (...) {
        }
    }
    const QString name = QString::fromStdString(quotedName(description.toStdString()));
    showCancelRetryContinue(messageParent, QStringLiteral("You are missing a shared library file (") + name +
                                               QStringLiteral("). Please visit the program homepage\nat : ") +
                                               makerSite +
                                               QStringLiteral(" and download the FULL installation package."));
    return nullptr;
}

bool WindowRegistry::closeAll()
{
    bool allClosed = true;
    // By kind, looked up afresh: closing a window may run events that change the registry.
    const auto kinds = m_windows.keys();
    for (const QString& kind : kinds) {
        QWidget* window = find(kind);
        if (window && !window->close()) {
            allClosed = false;
            continue;
        }
        m_windows.remove(kind);
    }
    return allClosed;
}
