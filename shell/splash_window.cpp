#include "shell/splash_window.h"

#include "shell/build_info.h"
#include "toolkit/app_context.h"
#include "toolkit/artwork.h"
#include "toolkit/controls.h"
#include "toolkit/theme_colors.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kPictureWidth = 400;

} // namespace

SplashWindow::SplashWindow(AppContext& context, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_context(context),
      m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("Splash"));
    setWindowTitle(QString()); // no caption text
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground); // draws the frame of the captionless window
    // The palette's colours, so that a dark colour scheme reads as well as a light one.
    setStyleSheet(QStringLiteral("#Splash { background: palette(window); border: 1px solid palette(mid); }"));

    m_picture = makeLabel(this, "Image1", QString());
    m_picture->setAlignment(Qt::AlignCenter);
    const QSize pictureSize = artworkSize(QStringLiteral("program"), kPictureWidth);
    showArtwork(m_picture, QStringLiteral("program"), pictureSize);
    m_picture->setAccessibleName(QStringLiteral("Quorvel"));

    m_version = makeLabel(this, "Label1", QStringLiteral("Version 2.91 DX"));
    QFont versionFont = m_version->font();
    versionFont.setBold(true);
    versionFont.setPointSizeF(versionFont.pointSizeF() * 1.25);
    m_version->setFont(versionFont);

    m_website = makeLabel(this, "Label2", QStringLiteral("URL"));

    m_credit =
        makeLabel(this, "Label3", QStringLiteral("Created by the Quorvel team, for everyone who puts a DVD on a CD."));
    showAsSecondaryText(m_credit);

    for (QLabel* label : {m_version, m_website, m_credit}) {
        label->setAlignment(Qt::AlignCenter);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(6);
    layout->addWidget(m_picture);
    layout->addSpacing(8);
    layout->addWidget(m_version);
    layout->addWidget(m_website);
    layout->addWidget(m_credit);

    bindEvents();

    // Loading runs the whole start-up wait: the site address, then the window at once, then the clock.
    m_website->setText(QStringLiteral(QUORVEL_MAKER_SITE));
    adjustSize();
    centreOnScreen();
    show();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    m_userEndedWait = false;
    m_wait.start();
}

void SplashWindow::bindEvents()
{
    m_wait.setSingleShot(true);
    m_wait.setTimerType(Qt::PreciseTimer);
    m_wait.setInterval(kWaitMilliseconds);
    connect(&m_wait, &QTimer::timeout, this, &SplashWindow::waitIsOver);
    for (QLabel* control : {m_picture, m_version, m_website, m_credit})
        control->installEventFilter(this);
}

void SplashWindow::centreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void SplashWindow::keyPressEvent(QKeyEvent* event)
{
    userEndsWait();
    event->accept();
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* label = static_cast<QLabel*>(watched);
        // A click: the button goes up over the control it went down on.
        if (label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            userEndsWait();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SplashWindow::closeEvent(QCloseEvent* event)
{
    // Closed from outside (the window manager): the program must still go on to the main window.
    endWait(false);
    event->accept();
}

void SplashWindow::runPendingWait()
{
    if (m_wait.isActive())
        waitIsOver();
}

void SplashWindow::waitIsOver()
{
    endWait(true);
}

void SplashWindow::userEndsWait()
{
    m_userEndedWait = true;
    endWait(true);
}

void SplashWindow::endWait(bool closeWindow)
{
    if (m_ended)
        return;
    m_ended = true;
    m_wait.stop();
    // The hand-over comes first; the caller decides when the main window follows (the program
    // makes it once the splash has closed).
    if (auto onDone = std::exchange(m_onDone, nullptr))
        onDone();
    if (closeWindow)
        close();
}
