#pragma once
// The web update panel: shows the maker's update page, loaded from its address (the build's
// QUORVEL_UPDATE_PAGE unless one is given) as soon as the panel opens. Links in the page load in the
// panel; other kinds of link (mail) go to the platform. Without a network the panel says that the
// page could not be loaded, naming the address and the reason. It keeps nothing in Settings and recomputes nothing.

#include "shell/build_info.h"

#include <QUrl>
#include <QWidget>

struct AppContext;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QTextBrowser;

class WebUpdateWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTransferTimeoutMilliseconds = 20000; // a silent network gives up after this

    explicit WebUpdateWindow(AppContext& context, QWidget* parent = nullptr,
                             const QUrl& address = QUrl(QStringLiteral(QUORVEL_UPDATE_PAGE)));

    // The address on display or being loaded.
    QUrl address() const { return m_address; }
    // True while a page is being fetched.
    bool isLoading() const { return m_reply != nullptr; }

signals:
    // A page was shown, or the failure text in its place.
    void pageFinished(bool loaded);

private:
    void bindEvents();

    // Handlers.
    void WebBrowser_AnchorClicked(const QUrl& link);

    void navigate(const QUrl& address);
    void showReply(QNetworkReply* reply);

    [[maybe_unused]] AppContext& m_context;
    QNetworkAccessManager* m_network;
    QNetworkReply* m_reply = nullptr;
    QUrl m_address;

    // The controls, named by meaning; the comment gives each one's objectName.
    QLabel* m_title = nullptr;         // Label1: "Update Panel :"
    QLabel* m_purpose = nullptr;       // Label2: what the panel is for
    QTextBrowser* m_browser = nullptr; // WebBrowser
    QLabel* m_networkNote = nullptr;   // Label3: "Internet connection required"
};
