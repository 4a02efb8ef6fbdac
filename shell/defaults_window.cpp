#include "shell/defaults_window.h"

#include "toolkit/app_context.h"
#include "toolkit/controls.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

DefaultsWindow::DefaultsWindow(AppContext& context, std::function<void()> onYes, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context), m_onYes(std::move(onYes))
{
    setObjectName(QStringLiteral("DefaultW"));
    setWindowTitle(QStringLiteral("Load Default Settings"));
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 = makeLabel(this, "Label1", QStringLiteral("Are you sure?"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont question = Label1->font();
    question.setPointSizeF(question.pointSizeF() * 1.15);
    Label1->setFont(question);

    Command1 = makeButton(this, "Command1", QStringLiteral("Yes"));
    Command2 = makeButton(this, "Command2", QStringLiteral("No"));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 20, 28, 18);
    layout->setSpacing(16);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    setMinimumWidth(280);
    setFixedHeight(sizeHint().height());

    bindEvents();

    // Loading: the system beep.
    QApplication::beep();
}

void DefaultsWindow::bindEvents()
{
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void DefaultsWindow::Command1_Click()
{
    if (m_onYes)
        m_onYes();
    close();
}

void DefaultsWindow::Command2_Click()
{
    close();
}
