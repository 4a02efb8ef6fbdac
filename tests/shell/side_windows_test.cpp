// The shell's side windows on real widgets: the splash wait and what ends it, the about window's
// links, the update panel with and without a page to load, the defaults confirmation, the help
// manual's sections, and the disabler's question and answers.
#include "core/disabler.h"
#include "shell/about_window.h"
#include "shell/build_info.h"
#include "shell/defaults_window.h"
#include "shell/disabler_ui.h"
#include "shell/help_window.h"
#include "shell/splash_window.h"
#include "shell/web_update_window.h"
#include "toolkit/app_context.h"
#include "toolkit/messages.h"

#include "ui_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace ui_test;

// After its wait ended: the splash's clock is stopped, so that the time running out cannot hand over
// a second time (a late tick is run to make sure), and the splash has closed and deleted itself.
[[nodiscard]] bool endedAndClosed(QPointer<SplashWindow>& splash)
{
    if (!splash)
        return false;
    EXPECT_EQ(splash->remainingWaitMilliseconds(), -1) << "the wait still runs";
    splash->runPendingWait();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return splash.isNull();
}

// The share of pixels that are not fully transparent.
double opaqueShare(const QImage& image)
{
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    return image.isNull() ? 0.0 : double(opaque) / (image.width() * image.height());
}

// Each window test has its own context and sees the message boxes instead of opening them.
class SideWindows : public WindowTest {
protected:
    MessageRecorder recorder;
    std::vector<MessageRecord>& messages = recorder.messages;
    bool& answer = recorder.answer; // the Yes/No answer the user gives

    // Opens the confirmation as "Load Defaults" does: through the registry, which makes it delete
    // itself when it closes.
    QWidget* openDefaults(std::function<void()> onYes)
    {
        return context.windows.show(QStringLiteral("DefaultW"),
                                    [&] { return new DefaultsWindow(context, std::move(onYes)); });
    }
};

// --- Splash ---------------------------------------------------------------------------------------

TEST_F(SideWindows, SplashShowsVersionSiteAndPictureWithoutCaption)
{
    QPointer<SplashWindow> splash = new SplashWindow(context, [] {});
    EXPECT_EQ(splash->objectName(), "Splash");
    EXPECT_TRUE(splash->isVisible()) << "the splash shows itself as soon as it is made";
    EXPECT_TRUE(splash->windowTitle().isEmpty());
    expectCaptions(splash, {
                               {"Label1", "Version 2.91 DX", nullptr},
                               {"Label2", QUORVEL_MAKER_SITE, nullptr},
                           });
    EXPECT_FALSE(control<QLabel>(splash, "Label3")->text().isEmpty());
    const QPixmap picture = control<QLabel>(splash, "Image1")->pixmap();
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(opaqueShare(picture.toImage()), 0.1) << "the program picture was not drawn";
    delete splash;
}

TEST_F(SideWindows, SplashLeftAloneHandsOverOnceAfterTwoSeconds)
{
    int handedOver = 0;
    QPointer<SplashWindow> splash = new SplashWindow(context, [&] { ++handedOver; });
    // The wait runs on the clock for 2 seconds; the test ends it with runPendingWait.
    const int remaining = splash->remainingWaitMilliseconds();
    EXPECT_GT(remaining, SplashWindow::kWaitMilliseconds - 500);
    EXPECT_LE(remaining, SplashWindow::kWaitMilliseconds);
    EXPECT_EQ(SplashWindow::kWaitMilliseconds, 2000);
    EXPECT_EQ(handedOver, 0) << "the splash must wait before it hands over";
    splash->runPendingWait();
    EXPECT_EQ(handedOver, 1);
    EXPECT_FALSE(splash->userEndedWait());
    ASSERT_TRUE(endedAndClosed(splash));
    EXPECT_EQ(handedOver, 1);
}

TEST_F(SideWindows, SplashKeyPressEndsTheWaitAtOnce)
{
    int handedOver = 0;
    QPointer<SplashWindow> splash = new SplashWindow(context, [&] { ++handedOver; });
    ASSERT_TRUE(activate(splash));
    QTest::keyClick(splash, Qt::Key_Space);
    EXPECT_EQ(handedOver, 1) << "the main window must open on the key press, not after the wait";
    EXPECT_TRUE(splash->userEndedWait());
    ASSERT_TRUE(endedAndClosed(splash)); // the 2-second wait can no longer hand over a second time
    EXPECT_EQ(handedOver, 1);
}

TEST_F(SideWindows, SplashClickOnPictureOrAnyLabelEndsTheWaitAtOnce)
{
    for (const char* name : {"Image1", "Label1", "Label2", "Label3"}) {
        SCOPED_TRACE(name);
        int handedOver = 0;
        QPointer<SplashWindow> splash = new SplashWindow(context, [&] { ++handedOver; });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(splash));
        QTest::mouseClick(control<QLabel>(splash, name), Qt::LeftButton);
        EXPECT_EQ(handedOver, 1);
        EXPECT_TRUE(splash->userEndedWait());
        ASSERT_TRUE(endedAndClosed(splash));
        EXPECT_EQ(handedOver, 1);
    }
}

TEST_F(SideWindows, SplashClosedFromOutsideStillOpensTheMainWindowOnce)
{
    int handedOver = 0;
    QPointer<SplashWindow> splash = new SplashWindow(context, [&] { ++handedOver; });
    splash->close();
    EXPECT_EQ(handedOver, 1);
    EXPECT_FALSE(splash->userEndedWait());
    ASSERT_TRUE(endedAndClosed(splash));
    EXPECT_EQ(handedOver, 1);
}

// --- About ----------------------------------------------------------------------------------------

TEST_F(SideWindows, AboutShowsVersionAndAddresses)
{
    auto* about = new AboutWindow(context);
    about->show();
    EXPECT_EQ(about->objectName(), "AboutWin");
    EXPECT_EQ(about->windowTitle(), "About Calculator");
    expectCaptions(
        about,
        {
            {"Label8", "Version 2.91 DX  for Windows 9x/Me/2000/XP", nullptr},
            {"Label9",
             "Morvane's VLR 2 is a collection of calculators for the various steps of most DVD-to-AVI/xVCD methods.",
             nullptr},
            {"License",
             "Free software under the GNU General Public License, version 3 or later; it comes with no "
             "warranty.",
             nullptr},
            {"Label3", "E-Mail :", nullptr},
            {"email", QUORVEL_MAKER_MAIL, nullptr},
            {"Label2", "URL :", nullptr},
            {"website", QUORVEL_MAKER_SITE, nullptr},
        });
    EXPECT_FALSE(control<QLabel>(about, "Image1")->pixmap().isNull());
    delete about;
}

TEST_F(SideWindows, AboutLinksOpenTheSiteAndTheMailAddress)
{
    std::vector<QUrl> opened;
    auto* about = new AboutWindow(context, nullptr, [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    about->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    QTest::mouseClick(control<QLabel>(about, "website"), Qt::LeftButton);
    QTest::mouseClick(control<QLabel>(about, "email"), Qt::LeftButton);
    QTest::mouseClick(control<QLabel>(about, "Label9"), Qt::LeftButton); // nothing else reacts
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl(QUORVEL_MAKER_SITE));
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("mailto:") + QUORVEL_MAKER_MAIL));
    EXPECT_TRUE(messages.empty());
    delete about;
}

TEST_F(SideWindows, AboutLinkThatCannotBeOpenedIsReported)
{
    auto* about = new AboutWindow(context, nullptr, [](const QUrl&) { return false; });
    about->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    QTest::mouseClick(control<QLabel>(about, "website"), Qt::LeftButton);
    QTest::mouseClick(control<QLabel>(about, "email"), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, MessageKind::Ok);
    EXPECT_TRUE(messages[0].text.contains(QUORVEL_MAKER_SITE)) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains("browser")) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[1].text.contains(QStringLiteral("mailto:") + QUORVEL_MAKER_MAIL))
        << messages[1].text.toStdString();
    EXPECT_TRUE(messages[1].text.contains("mail program")) << messages[1].text.toStdString();
    delete about;
}

// --- Web update panel -----------------------------------------------------------------------------

TEST_F(SideWindows, UpdatePanelWithoutNetworkSaysWhichAddressFailedAndWhy)
{
    const QUrl closedPort(QStringLiteral("http://127.0.0.1:9/"));
    auto* panel = new WebUpdateWindow(context, nullptr, closedPort);
    QSignalSpy finished(panel, &WebUpdateWindow::pageFinished);
    panel->show();
    EXPECT_EQ(panel->objectName(), "WebUpdate");
    EXPECT_EQ(panel->windowTitle(), "Morvane's VLR 2 : Web Update Panel");
    EXPECT_TRUE(panel->isLoading()) << "the page is requested when the panel opens";
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    const QString shown = control<QTextBrowser>(panel, "WebBrowser")->toPlainText();
    EXPECT_TRUE(shown.contains("Could not load")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("http://127.0.0.1:9/")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("refused", Qt::CaseInsensitive)) << shown.toStdString();
    expectCaptions(panel, {
                              {"Label1", "Update Panel :", nullptr},
                              {"Label2", "Connect to Morvane's Website and check for program updates.", nullptr},
                              {"Label3", "Internet connection required", nullptr},
                          });
    delete panel;
}

// A one-page web server on the loopback address: every request gets the given page.
class PageServer {
public:
    explicit PageServer(QByteArray page) : m_page(std::move(page))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                m_request += socket->readAll();
                if (!m_request.contains("\r\n\r\n"))
                    return;
                ++requests;
                m_request.clear();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                              QByteArray::number(m_page.size()) + "\r\nConnection: close\r\n\r\n" + m_page);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QUrl url(const QString& path = QStringLiteral("/update.html")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    int requests = 0;

private:
    QTcpServer m_server;
    QByteArray m_page;
    QByteArray m_request;
};

TEST_F(SideWindows, UpdatePanelShowsTheUpdatePage)
{
    PageServer server("<html><body><h1>Quorvel 2.92 is out</h1><p>Caf\xc3\xa9 edition.</p></body></html>");
    auto* panel = new WebUpdateWindow(context, nullptr, server.url());
    QSignalSpy finished(panel, &WebUpdateWindow::pageFinished);
    panel->show();
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    const QString shown = control<QTextBrowser>(panel, "WebBrowser")->toPlainText();
    EXPECT_TRUE(shown.contains("Quorvel 2.92 is out")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8("Caf\xc3\xa9"))) << "the page's own encoding is used";
    EXPECT_EQ(server.requests, 1);
    delete panel;
}

// --- Defaults -------------------------------------------------------------------------------------

TEST_F(SideWindows, DefaultsYesResetsOnceAndCloses)
{
    int resets = 0;
    QPointer<QWidget> confirm = openDefaults([&] { ++resets; });
    EXPECT_EQ(confirm->objectName(), "DefaultW");
    EXPECT_EQ(confirm->windowTitle(), "Load Default Settings");
    expectCaptions(confirm, {
                                {"Label1", "Are you sure?", nullptr},
                                {"Command1", "Yes", nullptr},
                                {"Command2", "No", nullptr},
                            });
    auto* yes = control<QPushButton>(confirm, "Command1");
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    EXPECT_EQ(resets, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(confirm.isNull()) << "Yes must close the window";
}

TEST_F(SideWindows, DefaultsNoOrCloseBoxChangesNothing)
{
    for (const bool useNo : {true, false}) {
        SCOPED_TRACE(useNo ? "No button" : "close box");
        int resets = 0;
        QPointer<QWidget> confirm = openDefaults([&] { ++resets; });
        auto* no = control<QPushButton>(confirm, "Command2");
        ASSERT_NE(no, nullptr);
        if (useNo)
            QTest::mouseClick(no, Qt::LeftButton);
        else
            confirm->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(confirm.isNull());
        EXPECT_EQ(resets, 0);
    }
}

// --- Help -----------------------------------------------------------------------------------------

TEST_F(SideWindows, HelpShowsEverySectionInFileNameOrder)
{
    QStringList expectedFiles;
    for (const QString& name : QDir(":/help").entryList({"*.html"}, QDir::Files, QDir::Name))
        expectedFiles << ":/help/" + name;
    ASSERT_TRUE(expectedFiles.contains(":/help/10_shell.html"));
    EXPECT_EQ(HelpWindow::sectionFiles(), expectedFiles);

    auto* help = new HelpWindow(context);
    help->show();
    EXPECT_EQ(help->objectName(), "Help");
    const QString shown = control<QTextBrowser>(help, "Manual")->toPlainText();
    EXPECT_TRUE(shown.startsWith("Quorvel")) << "the introduction comes first";
    EXPECT_TRUE(shown.contains("Contents"));

    // Each section's heading appears twice (in the contents, then above the section), in file order.
    const QRegularExpression heading("<h2[^>]*>(.*?)</h2>", QRegularExpression::DotMatchesEverythingOption);
    qsizetype lastContents = -1;
    qsizetype lastSection = -1;
    for (const QString& path : expectedFiles) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch match = heading.match(QString::fromUtf8(file.readAll()));
        ASSERT_TRUE(match.hasMatch()) << "a section starts with an <h2> heading";
        QTextDocument plain;
        plain.setHtml(match.captured(1));
        const QString title = plain.toPlainText().simplified();
        const qsizetype inContents = shown.indexOf(title, lastContents + 1);
        ASSERT_GT(inContents, lastContents);
        lastContents = inContents;
        const qsizetype inSection = shown.lastIndexOf(title);
        EXPECT_GT(inSection, lastSection);
        EXPECT_GT(inSection, inContents);
        lastSection = inSection;
    }
    delete help;
}

TEST_F(SideWindows, HelpContentsLinkJumpsToItsSection)
{
    auto* help = new HelpWindow(context);
    help->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    auto* manual = control<QTextBrowser>(help, "Manual");
    ASSERT_EQ(manual->verticalScrollBar()->value(), 0);
    // The first occurrence of the heading is its line in the contents.
    QTextCursor link = manual->document()->find("The main window and the settings");
    ASSERT_FALSE(link.isNull());
    link.setPosition(link.selectionStart() + 3);
    QTest::mouseClick(manual->viewport(), Qt::LeftButton, {}, manual->cursorRect(link).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return manual->verticalScrollBar()->value() > 0; }, 2000))
        << "the contents link did not move to its section";
    delete help;
}

TEST_F(SideWindows, ShellHelpSectionExplainsTheSettingsAndFields)
{
    QFile file(":/help/10_shell.html");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    for (const char* topic : {"Quorvel.ini", "Save Settings", "Load Defaults", "Save On Exit", "Quick Converter",
                              "Windows Calculator", "Check for Updates"}) {
        SCOPED_TRACE(topic);
        EXPECT_TRUE(html.contains(topic));
    }
}

// --- Disabler -------------------------------------------------------------------------------------

TEST_F(SideWindows, AdremoveAsksTheThreeLineQuestionThenReportsSuccess)
{
    MemoryRunRegistry registry;
    registry.addValue(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "Trickler");
    disableAdvertisingComponent(nullptr, registry);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, MessageKind::YesNo);
    EXPECT_EQ(messages[0].text, "The program will attempt to disable DivX pro's GAIN spyware by\r\n"
                                "removing it from the registry. It has been tested under Win ME\r\n"
                                "and XP for DivX 5.0 to 5.02. Are you sure you wish to continue?");
    EXPECT_EQ(messages[1].kind, MessageKind::CancelRetryContinue);
    EXPECT_EQ(messages[1].text, "GAIN spyware was successfully disabled.");
    EXPECT_FALSE(
        registry.hasValue(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "Trickler"));
}

TEST_F(SideWindows, AdremoveConfirmedTwiceReportsTheErrorTheSecondTime)
{
    MemoryRunRegistry registry;
    registry.addValue(kGainHive, kGainRunKey, kGainValueName);
    disableAdvertisingComponent(nullptr, registry);
    disableAdvertisingComponent(nullptr, registry);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[1].text, "GAIN spyware was successfully disabled.");
    EXPECT_EQ(messages[3].kind, MessageKind::CancelRetryContinue);
    EXPECT_EQ(messages[3].text, "Error disabling GAIN spyware.");
}

TEST_F(SideWindows, AdremoveAnsweredNoOpensNothing)
{
    answer = false;
    MemoryRunRegistry registry;
    registry.addValue(kGainHive, kGainRunKey, kGainValueName);
    disableAdvertisingComponent(nullptr, registry);
    ASSERT_EQ(messages.size(), 1u) << "no result message after No";
    EXPECT_EQ(messages[0].kind, MessageKind::YesNo);
    EXPECT_EQ(registry.openCount(), 0);
    EXPECT_TRUE(registry.hasValue(kGainHive, kGainRunKey, kGainValueName));
}

TEST_F(SideWindows, AdremoveWithoutAWindowsRegistryReportsTheError)
{
    std::unique_ptr<RunRegistry> registry = std::make_unique<AbsentRunRegistry>();
    disableAdvertisingComponent(nullptr, *registry);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, "Error disabling GAIN spyware.");
}

} // namespace
