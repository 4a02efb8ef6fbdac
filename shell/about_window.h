#pragma once
// The about window: the program's picture, what it is for, its version, a credit line and the
// maker's e-mail and web addresses. A click on the web address opens it in the user's browser, a
// click on the e-mail address opens the user's mail program; a failure to open either is reported.
// It keeps nothing in Settings and recomputes nothing.

#include <QUrl>
#include <QWidget>

#include <functional>

struct AppContext;
class QLabel;

class AboutWindow : public QWidget {
    Q_OBJECT
public:
    // Opens an address with the platform's browser or mail program; false when nothing could.
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit AboutWindow(AppContext& context, QWidget* parent = nullptr, UrlOpener opener = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindEvents();

    // Handlers, in control-list order.
    void email_Click();
    void website_Click();

    void openAddress(const QUrl& address, const QString& failure);

    [[maybe_unused]] AppContext& m_context;
    UrlOpener m_opener;

    // The controls, named by meaning; the comment gives each one's objectName.
    QLabel* m_picture = nullptr;      // Image1
    QLabel* m_purpose = nullptr;      // Label9
    QLabel* m_version = nullptr;      // Label8
    QLabel* m_credit = nullptr;       // Label7
    QLabel* m_licence = nullptr;      // License
    QLabel* m_emailCaption = nullptr; // Label3
    QLabel* m_email = nullptr;
    QLabel* m_websiteCaption = nullptr; // Label2
    QLabel* m_website = nullptr;
};
