#pragma once
// Message boxes, all titled "Quorvel": an OK notice, a Yes/No question, and style 6 (Cancel, Try
// Again, Continue; the answer is not used). Tests install a hook that sees each box instead of a
// modal dialog and gives the answer.

#include <QString>

#include <functional>

class QWidget;

enum class MessageKind { Ok, YesNo, CancelRetryContinue };

struct MessageRecord {
    MessageKind kind;
    QString text;
};

void showNotice(QWidget* parent, const QString& text);
bool askYesNo(QWidget* parent, const QString& text); // true for Yes
void showCancelRetryContinue(QWidget* parent, const QString& text);

// With a hook set, no dialog opens: the hook sees the box and returns the answer (true = Yes).
using MessageHook = std::function<bool(const MessageRecord&)>;
void setMessageHook(MessageHook hook);
