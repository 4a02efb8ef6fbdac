#include "shell/defaults_window.h"

#include "toolkit/app_context.h"
#include "toolkit/controls.h"
#include "toolkit/window_keys.h"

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

    m_question = makeLabel(this, "Label1", QStringLiteral("Are you sure?"));
    m_question->setAlignment(Qt::AlignCenter);
    QFont question = m_question->font();
    question.setPointSizeF(question.pointSizeF() * 1.15);
    m_question->setFont(question);

    m_yesButton = makeButton(this, "Command1", QStringLiteral("Yes"));
    m_noButton = makeButton(this, "Command2", QStringLiteral("No"));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(m_yesButton);
    buttons->addWidget(m_noButton);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 20, 28, 18);
    layout->setSpacing(16);
    layout->addWidget(m_question);
    layout->addLayout(buttons);
    setMinimumWidth(280);
    setFixedHeight(sizeHint().height());

    bindEvents();

    // Loading: the system beep.
    QApplication::beep();
}

void DefaultsWindow::bindEvents()
{
    connect(m_yesButton, &QPushButton::clicked, this, [this] { loadDefaultsAndClose(); });
    connect(m_noButton, &QPushButton::clicked, this, [this] { close(); });
    // Escape answers "No"; Enter presses the focused button, "Yes" when neither has the focus.
    bindWindowKeys(
        this, [this] { close(); }, m_yesButton);
}

void DefaultsWindow::loadDefaultsAndClose()
{
    if (m_onYes)
        m_onYes();
    close();
}
