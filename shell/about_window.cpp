#include "shell/about_window.h"

#include "shell/build_info.h"
#include "toolkit/app_context.h"
#include "toolkit/artwork.h"
#include "toolkit/controls.h"
#include "toolkit/messages.h"
#include "toolkit/theme_colors.h"
#include "toolkit/window_keys.h"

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

} // namespace

AboutWindow::AboutWindow(AppContext& context, QWidget* parent, UrlOpener opener)
    : QWidget(parent, Qt::Window), m_context(context),
      m_opener(opener ? std::move(opener) : UrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); }))
{
    setObjectName(QStringLiteral("AboutWin"));
    setWindowTitle(QStringLiteral("About Calculator"));

    m_picture = makeLabel(this, "Image1", QString());
    const QSize pictureSize = artworkSize(QStringLiteral("program"), kPictureWidth);
    showArtwork(m_picture, QStringLiteral("program"), pictureSize);
    m_picture->setAccessibleName(QStringLiteral("Quorvel"));
    m_picture->setAlignment(Qt::AlignCenter);

    m_purpose = makeLabel(this, "Label9",
                          QStringLiteral("Morvane's VLR 2 is a collection of calculators for the various steps of most "
                                         "DVD-to-AVI/xVCD methods."));
    m_purpose->setWordWrap(true);
    m_version = makeLabel(this, "Label8", QStringLiteral("Version 2.91 DX  for Windows 9x/Me/2000/XP"));
    makeBold(m_version);
    m_credit = makeLabel(this, "Label7",
                         QStringLiteral("Created by the Quorvel team, with thanks to everyone who sent in ideas "
                                        "and bug reports."));
    m_credit->setWordWrap(true);
    showAsSecondaryText(m_credit);
    m_licence = makeLabel(this, "License",
                          QStringLiteral("Free software under the GNU General Public License, version 3 or later; it "
                                         "comes with no warranty."));
    m_licence->setWordWrap(true);
    showAsSecondaryText(m_licence);
    m_emailCaption = makeLabel(this, "Label3", QStringLiteral("E-Mail :"));
    m_email = makeLabel(this, "email", kMakerMailAddress);
    m_websiteCaption = makeLabel(this, "Label2", QStringLiteral("URL :"));
    m_website = makeLabel(this, "website", QStringLiteral("URL"));
    showAsLink(m_email);
    showAsLink(m_website);

    auto* addresses = new QGridLayout;
    addresses->setHorizontalSpacing(10);
    addresses->setVerticalSpacing(4);
    addresses->addWidget(m_emailCaption, 0, 0, Qt::AlignRight);
    addresses->addWidget(m_email, 0, 1, Qt::AlignLeft);
    addresses->addWidget(m_websiteCaption, 1, 0, Qt::AlignRight);
    addresses->addWidget(m_website, 1, 1, Qt::AlignLeft);
    addresses->setColumnStretch(1, 1);

    auto* text = new QVBoxLayout;
    text->setSpacing(10);
    text->addWidget(m_purpose);
    text->addWidget(m_version);
    text->addWidget(m_credit);
    text->addWidget(m_licence);
    text->addStretch(1);
    text->addLayout(addresses);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 20, 16);
    layout->setSpacing(18);
    layout->addWidget(m_picture, 0, Qt::AlignTop);
    layout->addLayout(text, 1);

    bindEvents();

    // Loading: the web address replaces its design text.
    m_website->setText(kMakerSiteAddress);
    setMinimumWidth(sizeHint().width());
    resize(640, sizeHint().height());
}

void AboutWindow::bindEvents()
{
    m_email->installEventFilter(this);
    m_website->installEventFilter(this);
    bindWindowKeys(this); // Escape closes; there is no button for Enter
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* label = static_cast<QLabel*>(watched);
        if (label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            if (label == m_email)
                email_Click();
            else if (label == m_website)
                website_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AboutWindow::email_Click()
{
    openAddress(QUrl(QStringLiteral("mailto:") + kMakerMailAddress),
                QStringLiteral("no mail program could be started"));
}

void AboutWindow::website_Click()
{
    openAddress(QUrl(kMakerSiteAddress), QStringLiteral("no web browser could be started"));
}

void AboutWindow::openAddress(const QUrl& address, const QString& failure)
{
    if (!m_opener(address))
        showNotice(this, QStringLiteral("Could not open %1: %2.").arg(address.toString(), failure));
}
