#include "toolkit/messages.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace {

const QString kTitle = QStringLiteral("Quorvel");

MessageHook& hook()
{
    static MessageHook instance;
    return instance;
}

} // namespace

void setMessageHook(MessageHook newHook)
{
    hook() = std::move(newHook);
}

void showNotice(QWidget* parent, const QString& text)
{
    if (hook()) {
        hook()({MessageKind::Ok, text});
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, kTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

bool askYesNo(QWidget* parent, const QString& text)
{
    if (hook())
        return hook()({MessageKind::YesNo, text});
    QMessageBox box(QMessageBox::NoIcon, kTitle, text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

void showCancelRetryContinue(QWidget* parent, const QString& text)
{
    if (hook()) {
        hook()({MessageKind::CancelRetryContinue, text});
        return;
    }
    // Cancel, Try Again and Continue; the answer is not used.
    QMessageBox box(QMessageBox::NoIcon, kTitle, text, QMessageBox::NoButton, parent);
    box.addButton(QMessageBox::Cancel);
    box.addButton(QMessageBox::Retry)->setText(QObject::tr("Try Again"));
    box.addButton(QObject::tr("Continue"), QMessageBox::AcceptRole);
    box.exec();
}
