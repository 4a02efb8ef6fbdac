#include "shell/about_window.h"

#include "toolkit/app_context.h"
#include "toolkit/artwork.h"
#include "toolkit/controls.h"
#include "toolkit/messages.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kPictureWidth = 240;

const QString kMakerSiteAddress = QStringLiteral(QUORVEL_MAKER_SITE);
const QString kMakerMailAddress = QStringLiteral(QUORVEL_MAKER_MAIL);

// An address the user clicks on: drawn as a link, with the hand cursor.
void makeLink(QLabel* label)
{
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
}

} // namespace

AboutWindow::AboutWindow(AppContext& context, QWidget* parent, UrlOpener opener)
    : QWidget(parent, Qt::Window),
      m_context(context),
      m_opener(opener ? std::move(opener) : UrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); }))
{
    setObjectName(QStringLiteral("AboutWin"));
    setWindowTitle(QStringLiteral("About Calculator"));
    setAttribute(Qt::WA_DeleteOnClose);

    Image1 = makeLabel(this, "Image1", QString());
    const QSize pictureSize = artworkSize(QStringLiteral("program"), kPictureWidth);
    Image1->setPixmap(artworkPixmap(QStringLiteral("program"), pictureSize, devicePixelRatioF()));
    Image1->setMinimumSize(pictureSize);
    Image1->setAlignment(Qt::AlignCenter);

    Label9 = makeLabel(this, "Label9",
                       QStringLiteral("Morvane's VLR 2 is a collection of calculators for the various steps of most "
                                      "DVD-to-AVI/xVCD methods."));
    Label9->setWordWrap(true);
    Label8 = makeLabel(this, "Label8", QStringLiteral("Version 2.91 DX  for Windows 9x/Me/2000/XP"));
    makeBold(Label8);
    Label7 = makeLabel(this, "Label7",
                       QStringLiteral("Created by the Quorvel team, with thanks to everyone who sent in ideas "
                                      "and bug reports."));
    Label7->setWordWrap(true);
    Label7->setStyleSheet(QStringLiteral("color: #5a6472;"));
    Label3 = makeLabel(this, "Label3", QStringLiteral("E-Mail :"));
    email = makeLabel(this, "email", kMakerMailAddress);
    Label2 = makeLabel(this, "Label2", QStringLiteral("URL :"));
    website = makeLabel(this, "website", QStringLiteral("URL"));
    makeLink(email);
    makeLink(website);

    auto* addresses = new QGridLayout;
    addresses->setHorizontalSpacing(10);
    addresses->setVerticalSpacing(4);
    addresses->addWidget(Label3, 0, 0, Qt::AlignRight);
    addresses->addWidget(email, 0, 1, Qt::AlignLeft);
    addresses->addWidget(Label2, 1, 0, Qt::AlignRight);
    addresses->addWidget(website, 1, 1, Qt::AlignLeft);
    addresses->setColumnStretch(1, 1);

    auto* text = new QVBoxLayout;
    text->setSpacing(10);
    text->addWidget(Label9);
    text->addWidget(Label8);
    text->addWidget(Label7);
    text->addStretch(1);
    text->addLayout(addresses);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 20, 16);
    layout->setSpacing(18);
    layout->addWidget(Image1, 0, Qt::AlignTop);
    layout->addLayout(text, 1);

    bindEvents();

    // Loading: the web address replaces its design text.
    website->setText(kMakerSiteAddress);
    setMinimumWidth(sizeHint().width());
    resize(640, sizeHint().height());
}

void AboutWindow::bindEvents()
{
    email->installEventFilter(this);
    website->installEventFilter(this);
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* label = static_cast<QLabel*>(watched);
        if (label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            if (label == email)
                email_Click();
            else if (label == website)
                website_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AboutWindow::email_Click()
{
    OpenAddress(QUrl(QStringLiteral("mailto:") + kMakerMailAddress),
                QStringLiteral("no mail program could be started"));
}

void AboutWindow::website_Click()
{
    OpenAddress(QUrl(kMakerSiteAddress), QStringLiteral("no web browser could be started"));
}

void AboutWindow::OpenAddress(const QUrl& address, const QString& failure)
{
    if (!m_opener(address))
        ShowOk(this, QStringLiteral("Could not open %1: %2.").arg(address.toString(), failure));
}
