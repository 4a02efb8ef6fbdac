#include "shell/web_update_window.h"

#include "toolkit/app_context.h"
#include "toolkit/controls.h"

#include <QDesktopServices>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

bool isWebAddress(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

} // namespace

WebUpdateWindow::WebUpdateWindow(AppContext& context, QWidget* parent, const QUrl& address)
    : QWidget(parent, Qt::Window), m_context(context), m_network(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("WebUpdate"));
    setWindowTitle(suiteWindowTitle("Web Update Panel"));

    m_title = makeLabel(this, "Label1", QStringLiteral("Update Panel :"));
    makeBold(m_title);
    m_purpose =
        makeLabel(this, "Label2", QStringLiteral("Connect to Morvane's Website and check for program updates."));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("WebBrowser"));
    m_browser->setOpenLinks(false);
    m_networkNote = makeLabel(this, "Label3", QStringLiteral("Internet connection required"));
    m_networkNote->setStyleSheet(QStringLiteral("color: #5a6472;"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->setSpacing(6);
    layout->addWidget(m_title);
    layout->addWidget(m_purpose);
    layout->addWidget(m_browser, 1);
    layout->addWidget(m_networkNote);
    resize(680, 520);

    bindEvents();

    // Loading navigates the browser to the update page.
    navigate(address);
}

void WebUpdateWindow::bindEvents()
{
    connect(m_browser, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { WebBrowser_AnchorClicked(link); });
}

void WebUpdateWindow::WebBrowser_AnchorClicked(const QUrl& link)
{
    const QUrl target = m_address.resolved(link);
    if (isWebAddress(target))
        navigate(target);
    else
        QDesktopServices::openUrl(target);
}

void WebUpdateWindow::navigate(const QUrl& address)
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_address = address;
    m_browser->setHtml(QStringLiteral("<p>Loading %1 ...</p>").arg(address.toString().toHtmlEscaped()));

    QNetworkRequest request(address);
    request.setTransferTimeout(kTransferTimeoutMilliseconds);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { showReply(reply); });
}

void WebUpdateWindow::showReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;

    if (reply->error() != QNetworkReply::NoError) {
        m_browser->setHtml(
            QStringLiteral("<h3>Could not load the update page</h3>"
                           "<p>The address <b>%1</b> could not be loaded: %2.</p>"
                           "<p>Check the internet connection, then close this panel and open it again.</p>")
                .arg(m_address.toString().toHtmlEscaped(), reply->errorString().toHtmlEscaped()));
        emit pageFinished(false);
        return;
    }

    m_address = reply->url(); // after redirections, so relative links resolve against the real page
    const QByteArray body = reply->readAll();
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (type.startsWith(QLatin1String("text/plain"), Qt::CaseInsensitive)) {
        m_browser->setPlainText(QString::fromUtf8(body));
    } else {
        QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
        m_browser->setHtml(decoder.isValid() ? QString(decoder(body)) : QString::fromUtf8(body));
    }
    emit pageFinished(true);
}
