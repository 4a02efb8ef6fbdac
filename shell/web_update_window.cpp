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
    setWindowTitle(QStringLiteral("Morvane's VLR 2 : Web Update Panel"));
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 = makeLabel(this, "Label1", QStringLiteral("Update Panel :"));
    makeBold(Label1);
    Label2 = makeLabel(this, "Label2", QStringLiteral("Connect to Morvane's Website and check for program updates."));
    WebBrowser = new QTextBrowser(this);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    WebBrowser->setOpenLinks(false);
    Label3 = makeLabel(this, "Label3", QStringLiteral("Internet connection required"));
    Label3->setStyleSheet(QStringLiteral("color: #5a6472;"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->setSpacing(6);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(WebBrowser, 1);
    layout->addWidget(Label3);
    resize(680, 520);

    bindEvents();

    // Loading navigates the browser to the update page.
    Navigate(address);
}

void WebUpdateWindow::bindEvents()
{
    connect(WebBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { WebBrowser_AnchorClicked(link); });
}

void WebUpdateWindow::WebBrowser_AnchorClicked(const QUrl& link)
{
    const QUrl target = m_address.resolved(link);
    if (isWebAddress(target))
        Navigate(target);
    else
        QDesktopServices::openUrl(target);
}

void WebUpdateWindow::Navigate(const QUrl& address)
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_address = address;
    WebBrowser->setHtml(QStringLiteral("<p>Loading %1 ...</p>").arg(address.toString().toHtmlEscaped()));

    QNetworkRequest request(address);
    request.setTransferTimeout(kTransferTimeoutMilliseconds);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { ShowReply(reply); });
}

void WebUpdateWindow::ShowReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;

    if (reply->error() != QNetworkReply::NoError) {
        WebBrowser->setHtml(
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
        WebBrowser->setPlainText(QString::fromUtf8(body));
    } else {
        QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
        WebBrowser->setHtml(decoder.isValid() ? QString(decoder(body)) : QString::fromUtf8(body));
    }
    emit pageFinished(true);
}
