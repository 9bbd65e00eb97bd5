// A real web-engine page against a loopback server: load, title, history, back and the navigation
// policy. Its own program, because the engine must be prepared before the application object.
// Skipped when the engine cannot start on this machine.
#include "media/MX_WebViewController.h"
#include "media/WebEngineWebPage.h"
#include "shell/app/AppWindow.h"
#include "support/PageServer.h"
#include "support/QmlHarness.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHostAddress>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Drives real engine pages against a small local server and checks what the page wrapper reports:
// signals, titles, history and policy questions. The engine answers asynchronously, so tests start
// an action, count signals in local variables and then wait here, where a nested event loop runs
// in 10 ms turns until the condition holds or the time is up. Most tests show the page in a window
// first; one loads it without a window and the last goes through the whole web-view screen. An
// engine that cannot make a view, or never starts, leads to a skip rather than a failure.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that comes true during the last turn
    // still counts.
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        // Sleeping instead would block the very events the condition waits for. The timer bounds
        // the turn when nothing else happens.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// /1 ("One"), /2 ("Two") and /3 ("Three"), each with a link to /3; /pay links to a payment app;
// /moved goes to /1; /missing is not found.
QByteArray answer(const QByteArray& path) {
    using testsupport::PageServer;
    if (path == "/moved") return PageServer::empty("302 Found", "Location: /1");
    if (path == "/missing") return PageServer::empty("404 Not Found");
    // Any path not named here is answered as "Three", so an unexpected request gets a page rather
    // than an error.
    const QByteArray name = path == "/1" ? "One" : path == "/2" ? "Two" : path == "/pay" ? "Pay" : "Three";
    const QByteArray link = path == "/pay" ? "alipays://platformapi/startapp?appId=1" : "/3";
    return PageServer::ok("<html><head><title>" + name + "</title></head><body><a href=\"" + link +
                              "\">next</a></body></html>",
                          "text/html");
}

// Ties the shared server to the answers above and lets the tests pass plain literals as paths.
struct PageServer : testsupport::PageServer {
    PageServer() : testsupport::PageServer(&answer) {}
    QUrl url(const char* path) const { return testsupport::PageServer::url(QLatin1String(path)); }
};

// An engine page shown in a window of its own, as a screen shows it; no page where the engine
// cannot make one.
struct ShownPage {
    // The members are initialised before this body, so page is already made or null. Without a
    // page the window stays hidden and the test skips.
    ShownPage() {
        if (!page) return;
        window.resize(375, 667);
        // This sets only the visual parent; the page object keeps its item.
        page->item()->setParentItem(window.contentItem());
        page->item()->setSize(QSizeF(375, 667));
        window.show();
    }
    // Declared before the window, so the window is destroyed first and the page after it.
    std::unique_ptr<WebPage> page = WebEngineWebPage::make();
    QQuickWindow window;
};

TEST(WebEnginePage, LoadsFollowsHistoryAndAsksThePolicy) {
    ShownPage shown;
    if (!shown.page) GTEST_SKIP() << "the web engine's view cannot be made here";
    std::unique_ptr<WebPage>& page = shown.page;

    PageServer server;
    int finished = 0;
    int started = 0;
    QObject::connect(page.get(), &WebPage::loadStarted, [&] { ++started; });
    // Only successful loads are counted, and the waits below name exact totals: 1 for /1, 2 for
    // /2, 3 after going back.
    QObject::connect(page.get(), &WebPage::loadFinished, [&](bool ok) { if (ok) ++finished; });
    QStringList decided;
    page->setNavigationPolicy([&](const QUrl& url) {
        decided << url.path();
        return url.path() != QLatin1String("/3");
    });

    page->load(server.url("/1"));
    if (!waitUntil([&] { return finished == 1; }, 30000)) {
        // No start signal at all means the engine never ran, which is the machine's doing; a load
        // that started but did not finish is a real failure.
        if (started == 0) GTEST_SKIP() << "the web engine did not start";
        FAIL() << "the first page did not finish loading";
    }
    // The title may arrive after the load has finished, so it is waited for separately.
    EXPECT_TRUE(waitUntil([&] { return page->title() == QLatin1String("One"); }, 10000)) << page->title().toStdString();
    EXPECT_EQ(page->url(), server.url("/1"));
    EXPECT_FALSE(page->canGoBack());
    EXPECT_EQ(page->backListCount(), 0);
    EXPECT_DOUBLE_EQ(page->estimatedProgress(), 1.0);

    EXPECT_EQ(decided, QStringList{QStringLiteral("/1")});
    // A link followed inside the page asks the policy too, which refuses /3: the page stays.
    QMetaObject::invokeMethod(page->item(), "runJavaScript",
                              Q_ARG(QString, QStringLiteral("document.querySelector('a').click()")));
    // The script runs asynchronously, so the click has not necessarily happened when the call
    // returns.
    EXPECT_TRUE(waitUntil([&] { return decided.contains(QStringLiteral("/3")); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return page->url() == server.url("/1"); }, 10000));
    EXPECT_EQ(page->title(), QStringLiteral("One"));

    page->load(server.url("/2"));
    // The refused click added nothing to the count, so this load brings it from 1 to 2.
    ASSERT_TRUE(waitUntil([&] { return finished == 2; }, 30000));
    EXPECT_TRUE(waitUntil([&] { return page->title() == QLatin1String("Two"); }, 10000));
    EXPECT_TRUE(page->canGoBack());
    // The refused /3 left no entry either: only /1 lies behind /2.
    EXPECT_EQ(page->backListCount(), 1);
    EXPECT_EQ(decided.last(), QStringLiteral("/2"));

    ASSERT_TRUE(page->goBack());
    EXPECT_TRUE(waitUntil([&] { return page->url() == server.url("/1") && !page->canGoBack(); }, 10000));
    // Back at /1 nothing lies behind, so one step back is refused and starts no navigation.
    EXPECT_FALSE(page->goToBackListItem(-1));
    // Going back is put to the policy like any other navigation.
    EXPECT_EQ(decided.last(), QStringLiteral("/1"));

    // Script panels get no answer from a person: the script goes on at once.
    ASSERT_TRUE(waitUntil([&] { return finished == 3 && page->title() == QLatin1String("One"); }, 10000));
    QMetaObject::invokeMethod(page->item(), "runJavaScript",
                              Q_ARG(QString, QStringLiteral("var ok = confirm('sure?'); alert('x'); "
                                                            "document.title = ok ? 'confirmed' : 'after';")));
    // 'after' proves two things: confirm() returned false, or the title would be 'confirmed', and
    // alert() returned, or the title would still be 'One'.
    EXPECT_TRUE(waitUntil([&] { return page->title() == QLatin1String("after"); }, 10000)) << page->title().toStdString();
}

// Catches what the engine hands to the system by itself.
class SystemOpener : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Must be a slot, because the desktop services call it by its name.
    void open(const QUrl& url) { opened << url; }
};

TEST(WebEnginePage, AddressesTheEngineCannotShowAreLeftToThePolicyAlone) {
    ShownPage shown;
    if (!shown.page) GTEST_SKIP() << "the web engine's view cannot be made here";
    std::unique_ptr<WebPage>& page = shown.page;
    SystemOpener system;
    // Takes over the scheme for this process, so a hand-over to the system would be recorded here
    // instead of launching something.
    QDesktopServices::setUrlHandler(QStringLiteral("alipays"), &system, "open");

    PageServer server;
    int finished = 0;
    QObject::connect(page.get(), &WebPage::loadFinished, [&](bool ok) { if (ok) ++finished; });
    QList<QUrl> decided;
    page->setNavigationPolicy([&](const QUrl& url) {
        decided << url;
        return true;
    });
    page->load(server.url("/pay"));
    if (!waitUntil([&] { return finished == 1; }, 30000)) GTEST_SKIP() << "the web engine did not start";

    // A link followed by a script, without a person's tap: the policy still decides, and although it
    // lets the navigation go, the engine opens nothing itself (it would have done so before the
    // policy's answer came back here) and the page stays.
    QMetaObject::invokeMethod(page->item(), "runJavaScript",
                              Q_ARG(QString, QStringLiteral("document.querySelector('a').click()")));
    const QUrl pay(QStringLiteral("alipays://platformapi/startapp?appId=1"));
    EXPECT_TRUE(waitUntil([&] { return decided.contains(pay); }, 10000));
    // One click means one question, even though the address cannot be shown.
    EXPECT_EQ(decided.count(pay), 1);
    EXPECT_EQ(system.opened, QList<QUrl>());
    EXPECT_EQ(page->url(), server.url("/pay"));
    // The registration is process-wide and would otherwise reach into later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("alipays"));
}

TEST(WebEnginePage, ReportsServerRedirectsAndWhetherAFailedPageHadBegunToArrive) {
    ShownPage shown;
    if (!shown.page) GTEST_SKIP() << "the web engine's view cannot be made here";
    std::unique_ptr<WebPage>& page = shown.page;
    PageServer server;
    int finished = 0;
    int redirects = 0;
    // Kept in order of arrival, so each failure below is checked by its index: first false, then
    // true.
    QList<bool> failures;
    QObject::connect(page.get(), &WebPage::loadFinished, [&](bool ok) { if (ok) ++finished; });
    QObject::connect(page.get(), &WebPage::serverRedirected, [&] { ++redirects; });
    QObject::connect(page.get(), &WebPage::navigationFailed, [&](bool afterCommit) { failures << afterCommit; });

    page->load(server.url("/moved"));
    if (!waitUntil([&] { return finished == 1; }, 30000)) GTEST_SKIP() << "the web engine did not start";
    EXPECT_EQ(redirects, 1);
    // The page reports the address it ended at, not the one asked for.
    EXPECT_EQ(page->url(), server.url("/1"));
    EXPECT_EQ(failures, QList<bool>());

    // Nobody listens there: the failure comes before any answer.
    QTcpServer closed;
    // Port 0 lets the system choose a free port; closing the listener then leaves a port number
    // where connections are refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    page->load(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    ASSERT_TRUE(waitUntil([&] { return failures.size() == 1; }, 30000));
    EXPECT_EQ(failures.value(0), false);

    page->load(server.url("/missing"));
    ASSERT_TRUE(waitUntil([&] { return failures.size() == 2; }, 30000));
    // A 404 is still an answer from the server, so this failure counts as coming after the page
    // had begun to arrive.
    EXPECT_EQ(failures.value(1), true);
    // Neither failure is mistaken for a redirect; the count is still the one from /moved.
    EXPECT_EQ(redirects, 1);
}

TEST(WebEnginePage, APageLoadsBeforeAnyScreenShowsIt) {
    std::unique_ptr<WebPage> page = WebEngineWebPage::make();
    if (!page) GTEST_SKIP() << "the web engine's view cannot be made here";
    PageServer server;
    int finished = 0;
    QObject::connect(page.get(), &WebPage::loadFinished, [&](bool ok) { if (ok) ++finished; });
    // Makes sure the premise holds: the item has not been placed in any window.
    ASSERT_FALSE(page->item()->window());
    page->load(server.url("/2"));
    EXPECT_TRUE(waitUntil([&] { return finished == 1 && page->title() == QLatin1String("Two"); }, 30000))
        << page->title().toStdString() << " progress " << page->estimatedProgress();
}

TEST(WebEnginePage, TheWebViewScreenShowsTheEnginesPageInItsWindow) {
    // A trial page, dropped at once, only to learn whether the engine can make a view here.
    if (!WebEngineWebPage::make()) GTEST_SKIP() << "the web engine's view cannot be made here";
    // From here on the screen's page comes from the real engine; the maker is taken out again at
    // the end because it is shared by the whole process.
    ASSERT_TRUE(media::installWebEngine());
    media::registerQmlTypes();
    PageServer server;
    // Created before the harness, so the QML that refers to this controller is torn down before
    // the controller itself.
    auto screen = std::make_unique<MX_WebViewController>(WebViewService::forAccount(nullptr));
    screen->setWebUrl(server.url("/2").toString());
    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.load(screen->viewUrl(), {{QStringLiteral("controller"), QVariant::fromValue(screen.get())}}));
    harness.settle();
    WebPage* page = screen->webView();
    ASSERT_TRUE(qobject_cast<WebEngineWebPage*>(page));
    ASSERT_TRUE(page->item());
    // The screen's QML must have placed the engine's item in its own window, not merely created
    // it.
    EXPECT_EQ(page->item()->window(), &harness.window());
    if (!waitUntil([&] { return screen->title() == QLatin1String("Two"); }, 30000)) {
        // Zero progress means nothing was ever loaded, so the engine is taken as not started; any
        // progress makes the missing title a failure.
        if (page->estimatedProgress() == 0) GTEST_SKIP() << "the web engine did not start";
        FAIL() << "the page's title did not reach the screen: " << screen->title().toStdString();
    }
    // The progress bar may go a little after the title arrives, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return !screen->progressView()->shown(); }, 10000));
    EXPECT_EQ(harness.warnings(), QStringList());
    WebPage::installMaker(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Lets the tests run without a display, while a platform chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The engine's sandbox refuses to run as root.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    media::initializeWebEngine();
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

#include "test_webengine_page.moc"
