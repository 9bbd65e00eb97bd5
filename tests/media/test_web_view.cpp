// The in-app web view: content and title rules, back through history, the group web-menu page's
// buttons, action panel, stored paths, Alipay hand-off and the floating-ball switch of the back
// swipe. Pages are fakes; the web engine stays out of these tests.
#include "engine/NotificationCenterFactory.h"

#include "foundation/Queue.h"
#include "foundation/UserDefaults.h"
#include "media/MX_WebViewController.h"
#include "media/MediaScreens.h"
#include "shell/app/AppWindow.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/MediaRoutes.h"
#include "storage/MeunPathTable.h"
#include "storage/MyDataBase.h"
#include "support/FakeClock.h"
#include "support/FakeWebPage.h"
#include "support/FakeWebViewService.h"
#include "support/QmlHarness.h"
#include "support/TestSupport.h"
#include "ui/QmlBridges.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <QMouseEvent>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Both keys below start with this account's id written out, 10001. Changing kUser means changing
// them too, or the tests would look under keys of another account.
const QString kUser = QStringLiteral("10001");
const QString kFloatKey = QStringLiteral("10001+FloatingBall_ISSHOW_KEY");
const QString kPseudoGroup = QStringLiteral("10001+lastPathID");

// Fixture with a root screen on a stack, fake pages, a fake service and a fake clock.
// Floating-ball notifications are collected in posted, in the order they arrive. Members are
// destroyed in reverse order, so nav goes before the window and the clock that its environment
// refers to.
class WebViewTest : public ::testing::Test {
protected:
    WebViewTest() : clock(std::make_shared<testsupport::FakeClock>()) {
        TimerFactory::setDefaultFactory(clock);
        NotificationCenter::defaultCenter().addObserver(MX_WebViewController::kShowFloatingBall, &observer,
                                                        [this](const QVariant& object, const QVariantMap&) {
                                                            posted << object;
                                                        });
        window = std::make_unique<UIWindow>(clock);
        ScreenEnvironment env;
        env.window = window.get();
        env.timers = clock;
        nav.setEnvironment(env);
    }
    ~WebViewTest() override {
        TimerFactory::setDefaultFactory(nullptr);
    }

    // The account's service (paths recorded), or that of a screen without an account.
    std::shared_ptr<testsupport::FakeWebViewService> services(bool withAccount = true) { return withAccount ? web : noAccount; }
    Toast& toasts() { return *window->toast(); }

    // A screen pushed on a stack over a root, its view loaded (as the navigation view does).
    MX_WebViewController* open(const QString& url, int type, const QString& title = QString(),
                               bool withAccount = true) {
        // Address, type and title are set before viewWillAppear, which starts the page. No group
        // id is given here, so tests that need one set it on the returned screen. The two
        // appearance calls are made by hand because no view is loaded to make them.
        auto* screen = new MX_WebViewController(services(withAccount));
        screen->setWebUrl(url);
        screen->setType(uint(type));
        screen->setTitle(title);
        nav.pushViewController(screen);
        screen->viewWillAppear();
        screen->viewDidAppear();
        return screen;
    }
    // Gives the page made last. After a second open it no longer means the first screen's page, so
    // act on a page before opening the next screen.
    FakeWebPage* page() const { return pages.last(); }

    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<testsupport::FakeClock> clock;
    std::unique_ptr<UIWindow> window;
    NavigationController nav{new PlaceholderViewController(QStringLiteral("Root"), true)};
    FakeWebPages pages;
    QObject observer;
    QVariantList posted;
    std::shared_ptr<testsupport::FakeWebViewService> web = std::make_shared<testsupport::FakeWebViewService>(kUser);
    std::shared_ptr<testsupport::FakeWebViewService> noAccount = std::make_shared<testsupport::FakeWebViewService>(QString(), kUser);
};

TEST_F(WebViewTest, AddressesLoadAndOtherTextsShowAsPlainText) {
    struct Case {
        const char* webUrl;
        bool showsPage;
        const char* plainText;
    };
    const Case cases[] = {
        {"http://example.test/a", true, ""},
        {"https://example.test/b", true, ""},
        {"hello world", false, "hello world"},
        {"www.example.test", false, "www.example.test"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.webUrl);
        MX_WebViewController* screen = open(QString::fromUtf8(c.webUrl), 0);
        // A page object exists even for plain text; what differs is that it receives no load call,
        // which the empty call list below checks.
        ASSERT_TRUE(page());
        EXPECT_EQ(screen->showsPage(), c.showsPage);
        EXPECT_EQ(screen->plainText(), QString::fromUtf8(c.plainText));
        EXPECT_EQ(page()->calls, c.showsPage ? QStringList{"load " + QString::fromUtf8(c.webUrl)} : QStringList());
        nav.popToRootViewControllerAnimated(false);
    }
}

// The opener's title holds only for type 0 with a title that is not empty. With type 0 and no
// title, or with type 1 or 2, the screen observes the page and takes over its title.
TEST_F(WebViewTest, TheOpenersTitleStaysOnAPlainPageAndOtherwiseThePageGivesIt) {
    struct Case {
        int type;
        const char* title;
        const char* shownAfterChange;
        bool observes;
    };
    const Case cases[] = {
        {0, "帮助", "帮助", false},
        {0, "", "Page", true},
        {1, "钱包", "Page", true},
        {2, "菜单", "Page", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        MX_WebViewController* screen = open(QStringLiteral("http://example.test/"), c.type, QString::fromUtf8(c.title));
        EXPECT_EQ(screen->hasTitlteObserver(), c.observes);
        // The title changes after the screen has appeared, so a new value can reach the screen
        // only through the observer.
        page()->setTitle(QStringLiteral("Page"));
        EXPECT_EQ(screen->title(), QString::fromUtf8(c.shownAfterChange));
        nav.popToRootViewControllerAnimated(false);
    }
}

// Starts at /1 and follows a link to /2. The first back returns the page to /1 and leaves the
// depth at 2, root and screen; the second finds no earlier page, logs that and pops the screen,
// which leaves depth 1.
TEST_F(WebViewTest, BackGoesThroughTheHistoryBeforeLeaving) {
    MX_WebViewController* screen = open(QStringLiteral("http://example.test/1"), 0);
    page()->followLink(QUrl(QStringLiteral("http://example.test/2")));
    testsupport::LogCapture log;
    screen->backBtnPressed();
    EXPECT_EQ(page()->url(), QUrl(QStringLiteral("http://example.test/1")));
    EXPECT_EQ(nav.depth(), 2);
    screen->backBtnPressed();
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("已经是第一页了 不能返回了")));
}

TEST_F(WebViewTest, ThePlainTextScreenLeavesOnBackAndCloseLeavesAtOnce) {
    MX_WebViewController* text = open(QStringLiteral("just words"), 0);
    text->backBtnPressed();
    EXPECT_EQ(nav.depth(), 1);

    // This page has an earlier entry in its history, so back would stay on the screen. Close
    // ignores the history and pops at once.
    MX_WebViewController* menu = open(QStringLiteral("http://example.test/1"), 2);
    page()->followLink(QUrl(QStringLiteral("http://example.test/2")));
    menu->close();
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(WebViewTest, TheFactoryMakesTheScreenWithTheOpenersValues) {
    // media::install changes the process-wide routes; the guard puts the earlier ones back when
    // the test ends, including after a failed ASSERT.
    ViewControllerFactory::ScopedRoutes restore;
    media::install();
    ViewControllerFactory::goWebViewController(QStringLiteral("http://example.test/help"), QStringLiteral("帮助"), &nav);
    auto* screen = qobject_cast<MX_WebViewController*>(nav.topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->webUrl(), QStringLiteral("http://example.test/help"));
    EXPECT_EQ(screen->type(), 0);
    // The stack is not on screen here, so the page has to be started by hand before its title can
    // change. The opener's title must then survive, as the type is 0 and the title is not empty.
    screen->viewWillAppear();
    page()->setTitle(QStringLiteral("Other"));
    EXPECT_EQ(screen->title(), QStringLiteral("帮助"));

    // The values are positional: address, type, group id, home address. Two of them are addresses,
    // and a swap would still compile, which is why the checks below use different ones for each.
    ViewControllerFactory::open<Routes::Web>(&nav,
                                             {QStringLiteral("http://example.test/last"), 2, QStringLiteral("g7"),
                                              QStringLiteral("http://example.test/home")});
    auto* menu = qobject_cast<MX_WebViewController*>(nav.topViewController());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->type(), 2);
    EXPECT_EQ(menu->groupId(), QStringLiteral("g7"));
    EXPECT_EQ(menu->homePathUrl(), QStringLiteral("http://example.test/home"));
    EXPECT_EQ(menu->webUrl(), QStringLiteral("http://example.test/last"));
}

// Each visit writes two entries, one under the group and one under the account's pseudo group,
// both joined with the user id. A later visit replaces the earlier, so after /2 and /3 both hold
// /3.
TEST_F(WebViewTest, AGroupMenuPageStoresEachVisitedAddressForTheGroupAndTheWholeApplication) {
    MX_WebViewController* screen = open(QStringLiteral("http://example.test/1"), 2);
    screen->setGroupId(QStringLiteral("g7"));
    screen->setHomePathUrl(QStringLiteral("http://example.test/home"));
    page()->followLink(QUrl(QStringLiteral("http://example.test/2")));
    page()->followLink(QUrl(QStringLiteral("http://example.test/3")));
    EXPECT_EQ(web->stored()["g7|" + kUser], QStringLiteral("http://example.test/3"));
    EXPECT_EQ(web->stored()[kPseudoGroup + "|" + kUser], QStringLiteral("http://example.test/3"));
    // Going home is a navigation like a followed link, so the home address becomes the stored one.
    screen->goWebHome();
    EXPECT_EQ(page()->url(), QUrl(QStringLiteral("http://example.test/home")));
    EXPECT_EQ(web->stored()["g7|" + kUser], QStringLiteral("http://example.test/home"));
}

// Without a group id a type 2 page writes the pseudo group's entry alone, hence the size of 1. A
// type 0 page and a type 2 page without an account write nothing.
TEST_F(WebViewTest, FromTheFloatingBallOnlyTheApplicationsPathIsStoredAndOtherKindsStoreNothing) {
    open(QStringLiteral("http://example.test/1"), 2);
    page()->followLink(QUrl(QStringLiteral("http://example.test/2")));
    EXPECT_EQ(web->stored().size(), 1u);
    EXPECT_EQ(web->stored()[kPseudoGroup + "|" + kUser], QStringLiteral("http://example.test/2"));
    nav.popToRootViewControllerAnimated(false);

    // Clears the calls recorded by the first part; otherwise its path update would be found by the
    // check for no updates.
    web->log->clear();
    open(QStringLiteral("http://example.test/1"), 0);
    page()->followLink(QUrl(QStringLiteral("http://example.test/2")));
    open(QStringLiteral("http://example.test/1"), 2, QString(), false);  // no account: no database
    page()->followLink(QUrl(QStringLiteral("http://example.test/2")));
    EXPECT_TRUE(web->log->callsOf("updatePaths").isEmpty());
    EXPECT_TRUE(noAccount->log->callsOf("updatePaths").isEmpty());
}

TEST_F(WebViewTest, ThePathWriterKeepsTheLastAddressInTheWebMenuTable) {
    MyDataBase db(kUser, QStringLiteral("token"), dataDir.file(QStringLiteral("web.db")));
    ASSERT_TRUE(db.isOpen());
    // The database lives on the stack, so the shared pointer gets a deleter that does nothing; the
    // default one would try to delete a local object.
    auto shared = std::shared_ptr<MyDataBase>(&db, [](MyDataBase*) {});
    auto queue = SerialQueue::create(QStringLiteral("com.im.db.queue"));
    auto* screen = new MX_WebViewController(WebViewService::overDatabase(queue, shared, kUser));
    screen->setWebUrl(QStringLiteral("http://example.test/1"));
    screen->setType(2);
    screen->setGroupId(QStringLiteral("g7"));
    nav.pushViewController(screen);
    screen->viewWillAppear();
    // The second address carries an escaped space. It must come back from the table with %20
    // unchanged, since a decoded form would no longer match the address visited.
    for (const char* address : {"http://example.test/2", "http://example.test/3?q=a%20b"})
        page()->followLink(QUrl(QString::fromLatin1(address)));
    EXPECT_EQ(db.meunPathTable()->getPathWithGroupid(QStringLiteral("g7"), kUser),
              QStringLiteral("http://example.test/3?q=a%20b"));
    EXPECT_EQ(db.meunPathTable()->getPathWithGroupid(kPseudoGroup, kUser), QStringLiteral("http://example.test/3?q=a%20b"));
    // Rows are found by group and user together: the same group under another user gives no value,
    // not this user's path.
    EXPECT_EQ(db.meunPathTable()->getPathWithGroupid(QStringLiteral("g7"), QStringLiteral("other")), std::nullopt);
}

// Two things decide the hand-over: the page must be of type 2 and the link's scheme must be alipay
// or alipays. The https link shows that the host name does not count.
TEST_F(WebViewTest, AlipayLinksOfAGroupMenuPageAreHandedToTheSystem) {
    struct Case {
        int type;
        const char* link;
        bool handed;
    };
    const Case cases[] = {
        {2, "alipays://platformapi/startapp?x=1", true},
        {2, "alipay://pay", true},
        {2, "https://alipay.com/", false},
        {0, "alipays://platformapi/startapp?x=1", false},
        {1, "alipay://pay", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // The list of handed-over links belongs to the shared pages object, so it is emptied for
        // each case; otherwise links of earlier cases would be compared too.
        pages.handedOver.clear();
        open(QStringLiteral("http://example.test/1"), c.type);
        testsupport::LogCapture log;
        page()->followLink(QUrl(QString::fromLatin1(c.link)));
        EXPECT_EQ(pages.handedOver, c.handed ? QStringList{QString::fromLatin1(c.link)} : QStringList());
        // Every navigation proceeds, the handed-over one included.
        EXPECT_EQ(page()->url(), QUrl(QString::fromLatin1(c.link)));
        EXPECT_TRUE(log.contains(QStringLiteral("webView.backForwardList.backList.count==0")));
        nav.popToRootViewControllerAnimated(false);
    }
}

TEST_F(WebViewTest, TheProgressBarFollowsThePageUntilTheFirstNavigationFinishes) {
    MX_WebViewController* screen = nullptr;
    {
        auto* s = new MX_WebViewController(services());
        s->setWebUrl(QStringLiteral("http://example.test/1"));
        nav.pushViewController(s);
        screen = s;
    }
    // The load is held before viewWillAppear starts it, so the bar can be examined while the page
    // is still loading. For the same reason the screen is pushed without open, which would run the
    // appearance calls itself.
    pages.holdLoads = true;
    screen->viewWillAppear();
    WebProgressBar* bar = screen->progressView();
    EXPECT_TRUE(bar->shown());
    EXPECT_DOUBLE_EQ(bar->progress(), 0.1);
    page()->setProgress(0.6);
    EXPECT_DOUBLE_EQ(bar->progress(), 0.6);
    page()->finishLoad(true);
    // Finishing fills the bar and hides it in the same step. The value drops back to 0 only after
    // the reset delay, so the bar is not seen running backwards.
    EXPECT_DOUBLE_EQ(bar->progress(), 1.0);
    EXPECT_FALSE(bar->shown());
    clock->advance(WebProgressBar::kResetDelayMs);
    EXPECT_DOUBLE_EQ(bar->progress(), 0.0);
}

// Appearing posts "0", which hides the ball. Disappearing posts whatever is stored under the
// switch's key, and an empty QVariant when nothing is stored. The stored value itself decides, so
// "0" keeps the ball hidden after the page has gone.
TEST_F(WebViewTest, AGroupMenuPageHidesTheBallWhileShownAndHandsTheStoredSwitchOnWhenItGoes) {
    struct Case {
        const char* stored;  // nullptr: nothing stored
        QVariant afterwards;
    };
    const Case cases[] = {{nullptr, QVariant()}, {"0", QStringLiteral("0")}, {"1", QStringLiteral("1")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        if (c.stored) UserDefaults::setValue(kFloatKey, QString::fromLatin1(c.stored));
        else UserDefaults::remove(kFloatKey);
        posted.clear();
        MX_WebViewController* screen = open(QStringLiteral("http://example.test/1"), 2);
        // Exactly one post is expected although open makes two appearance calls, so only one of
        // them may announce the hiding.
        EXPECT_EQ(posted, QVariantList{QStringLiteral("0")});
        screen->viewDidDisappear();
        ASSERT_EQ(posted.size(), 2);
        EXPECT_EQ(posted[1], c.afterwards);
        nav.popToRootViewControllerAnimated(false);
    }
    // A type 0 page neither hides the ball nor hands anything on, so the list stays empty through
    // its appearance and disappearance.
    posted.clear();
    MX_WebViewController* plain = open(QStringLiteral("http://example.test/1"), 0);
    plain->viewDidDisappear();
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(WebViewTest, TheFloatItemReadsAndFlipsTheStoredSwitch) {
    struct Case {
        const char* stored;
        const char* title;
        const char* afterTap;
    };
    // Only "1" counts as on. Nothing stored, "0" and an empty string all read as off: the item
    // offers 悬浮 and a tap stores "1". From "1" it offers 取消悬浮 and a tap stores "0".
    const Case cases[] = {{nullptr, "悬浮", "1"}, {"0", "悬浮", "1"}, {"", "悬浮", "1"}, {"1", "取消悬浮", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        if (c.stored) UserDefaults::setValue(kFloatKey, QString::fromLatin1(c.stored));
        else UserDefaults::remove(kFloatKey);
        MX_WebViewController* screen = open(QStringLiteral("http://example.test/1"), 2);
        screen->doAddFriends();
        EXPECT_TRUE(screen->panelOpen());
        EXPECT_EQ(screen->floatTitle(), QString::fromUtf8(c.title));
        screen->floatClick();
        EXPECT_EQ(UserDefaults::stringValue(kFloatKey), QString::fromLatin1(c.afterTap));
        // A tap closes the panel in two stages: panelClosing is set at once, and panelOpen turns
        // false after the animation time has passed on the fake clock.
        EXPECT_TRUE(screen->panelClosing());
        clock->advance(MX_WebViewController::kPanelAnimationMs);
        EXPECT_FALSE(screen->panelOpen());
        nav.popToRootViewControllerAnimated(false);
    }
}

TEST_F(WebViewTest, RefreshReloadsAndCopyTakesTheOpenedAddress) {
    MX_WebViewController* screen = open(QStringLiteral("http://example.test/1"), 2);
    page()->followLink(QUrl(QStringLiteral("http://example.test/2")));
    screen->appearClick();
    screen->refreshClick();
    EXPECT_EQ(page()->calls.last(), QStringLiteral("reload"));
    // Lets the panel finish closing before it is opened again for the copy.
    clock->advance(MX_WebViewController::kPanelAnimationMs);

    screen->appearClick();
    screen->copyClick();
    // The page is at /2 by now, but the copy takes the address the screen was opened with, /1.
    EXPECT_EQ(web->copied(), QStringList{QStringLiteral("http://example.test/1")});
    EXPECT_EQ(toasts().texts(), QStringList{QStringLiteral("复制成功")});
    EXPECT_EQ(toasts().kinds(), QList<Toast::Kind>{Toast::CheckMark});
    EXPECT_TRUE(screen->panelClosing());

    web->clipboardAvailable = false;
    // Moves the clock on far enough for the success toast to go, so the list below holds the
    // failure text alone.
    clock->advance(5000);
    screen->appearClick();
    screen->copyClick();
    EXPECT_EQ(toasts().texts(), QStringList{QStringLiteral("复制失败")});
}

// The copy itself still happens without an account; only the message about it is left out.
TEST_F(WebViewTest, AScreenWithoutAnAccountShowsNoToast) {
    MX_WebViewController* screen = open(QStringLiteral("http://example.test/1"), 2, QString(), false);
    screen->appearClick();
    screen->copyClick();
    EXPECT_EQ(noAccount->copied(), QStringList{QStringLiteral("http://example.test/1")});
    EXPECT_EQ(toasts().count(), 0);
}

// After the content process has gone, the screen writes a log line and stays on top of the stack;
// it does not pop itself.
TEST_F(WebViewTest, ABrokenContentProcessIsOnlyLogged) {
    MX_WebViewController* screen = open(QStringLiteral("http://example.test/1"), 0);
    testsupport::LogCapture log;
    page()->crashContent();
    EXPECT_TRUE(log.contains(QStringLiteral("当webView的web内容进程被终止时调用。(iOS 9.0之后)")));
    EXPECT_EQ(nav.topViewController(), screen);
}

// ---- drag-to-float ----

class EdgeSwipe : public WebViewTest {
protected:
    // Width and height of the screen in the swipe tests. The positions below and the expected
    // numbers, such as 250 = 375 - 125 and 687 = 812 - 125, depend on them.
    static constexpr double W = 375;
    static constexpr double H = 812;
    // The resting target: 125 points square at (250, 687); its quarter circle is centred on (375, 812).
    const QPointF inside{360, 800};
    // The point inside lies 15 and 12 points from the corner, a distance of about 19. This one
    // lies 275 and 412 away, about 495, far beyond the target's 125.
    const QPointF outside{100, 400};

    MX_WebViewController* menu() {
        MX_WebViewController* screen = open(QStringLiteral("http://example.test/1"), 2);
        // No view is loaded to report its size, so it is set by hand; the target's resting place
        // is computed from it.
        screen->setScreenSize(QSizeF(W, H));
        return screen;
    }
    void frame() { clock->advance(MX_WebViewController::kFrameMs); }
    // Sends one swipe position and lets one frame pass. tx is the distance swiped to the right and
    // decides how far the target slides in; p is the finger's place and decides whether it is
    // inside the circle. The tests choose them independently.
    void move(MX_WebViewController* s, double tx, QPointF p) {
        s->edgePanChanged(tx, p);
        frame();
    }
};

TEST_F(EdgeSwipe, TheTargetSlidesInDiagonallyWithTheSwipe) {
    MX_WebViewController* s = menu();
    EXPECT_TRUE(s->beginEdgeSwipe(true));
    ASSERT_TRUE(s->floatView());
    EXPECT_TRUE(s->linkRunning());
    EXPECT_EQ(s->normalRect(), QRectF(250, 687, 125, 125));
    // The target starts with its top left corner on the screen's bottom right corner, so none of
    // it is visible yet.
    EXPECT_EQ(s->floatView()->frame().topLeft(), QPointF(W, H));
    s->edgePanBegan(QPointF(5, 300));
    frame();
    EXPECT_EQ(s->floatView()->frame().topLeft(), QPointF(W, H));

    struct Case {
        double tx;
        QPointF origin;
    };
    // The target moves in by d = tx * 125 / (0.3 W) * 0.5 on both axes.
    auto slid = [](double tx) {
        // At 0.3 W this gives 62.5, so the origin is (312.5, 749.5). At 0.6 W it gives the full
        // 125, which is the resting place (250, 687), so the slide ends there without a jump.
        const double d = tx * 125 / (0.3 * W) * 0.5;
        return QPointF(W - d, H - d);
    };
    // Below 0.2 W the target waits in the corner; at 0.2 W it is already in by about 41.7. The
    // last case goes back from 0.6 W to 0.19 W and expects the corner again, so the place follows
    // the present distance and not the farthest one.
    const Case cases[] = {
        {0.1 * W, {W, H}},
        {0.2 * W, slid(0.2 * W)},
        {0.3 * W, slid(0.3 * W)},
        {0.5 * W, slid(0.5 * W)},
        {0.6 * W, {250, 687}},
        {0.19 * W, {W, H}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tx);
        move(s, c.tx, QPointF(c.tx, 300));
        EXPECT_NEAR(s->floatView()->frame().x(), c.origin.x(), 1e-9);
        EXPECT_NEAR(s->floatView()->frame().y(), c.origin.y(), 1e-9);
        EXPECT_EQ(s->floatView()->frame().size(), QSizeF(125, 125));
    }
    // The swipe ends without a pop: the target is removed, the frame link stops and the screen
    // stays above the root.
    s->edgePanEnded(false);
    EXPECT_FALSE(s->floatView());
    EXPECT_FALSE(s->linkRunning());
    EXPECT_EQ(nav.depth(), 2);
}

TEST_F(EdgeSwipe, ReleasingInsideTheCircleSwitchesTheBallOnAndThePoppedPageHandsItOver) {
    MX_WebViewController* s = menu();
    QPointer<MX_WebViewController> guard(s);
    s->beginEdgeSwipe(true);
    s->edgePanBegan(QPointF(5, 300));
    frame();
    move(s, 0.7 * W, inside);
    EXPECT_TRUE(s->isContains());
    // The target grows to 1.1 while the finger is inside the circle, which shows that a release
    // now would switch the ball on.
    EXPECT_DOUBLE_EQ(s->floatView()->scale(), 1.1);
    // Drops the "0" posted when the page appeared, so that only the hand-over remains in the list.
    posted.clear();
    s->edgePanEnded(true);
    EXPECT_EQ(UserDefaults::stringValue(kFloatKey), QStringLiteral("1"));
    EXPECT_EQ(nav.depth(), 1);
    // Disappearing posts the value that the release has just stored, so the switch must be written
    // before this call. The ball then shows once the page has gone.
    s->viewDidDisappear();
    EXPECT_EQ(posted, QVariantList{QStringLiteral("1")});
}

TEST_F(EdgeSwipe, ReleasesOutsideTheCircleOrBeforeAFifthLeaveTheSwitchAlone) {
    struct Case {
        const char* name;
        QList<std::pair<double, QPointF>> moves;
    };
    // The second case swipes far enough but keeps the finger away from the corner. The third
    // enters the circle and then leaves it at (230, 500), about 344 from the corner, so it is the
    // last position that counts and not an earlier entry.
    const Case cases[] = {
        {"below a fifth", {{0.1 * W, QPointF(40, 300)}}},
        {"never inside", {{0.7 * W, QPointF(270, 300)}}},
        {"entered and left", {{0.7 * W, QPointF(360, 800)}, {0.6 * W, QPointF(230, 500)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a stored "0", so that a switch wrongly turned on would show as "1".
        UserDefaults::setValue(kFloatKey, QStringLiteral("0"));
        MX_WebViewController* s = menu();
        s->beginEdgeSwipe(true);
        s->edgePanBegan(QPointF(5, 300));
        frame();
        for (const auto& [tx, p] : c.moves) move(s, tx, p);
        s->edgePanEnded(false);
        EXPECT_EQ(UserDefaults::stringValue(kFloatKey), QStringLiteral("0"));
        nav.popToRootViewControllerAnimated(false);
    }
}

// One tap is given when the finger enters the circle. More frames and moves inside give none;
// leaving resets the scale and hadAnimal, and the next entry taps again, which makes two.
TEST_F(EdgeSwipe, TheHapticTapComesOncePerEntryIntoTheCircle) {
    MX_WebViewController* s = menu();
    s->beginEdgeSwipe(true);
    s->edgePanBegan(QPointF(5, 300));
    move(s, 0.7 * W, inside);
    EXPECT_EQ(web->impacts(), 1);
    // Frames with the finger still inside give no further tap.
    frame();
    frame();
    move(s, 0.71 * W, QPointF(365, 805));
    EXPECT_EQ(web->impacts(), 1);
    move(s, 0.6 * W, outside);
    EXPECT_DOUBLE_EQ(s->floatView()->scale(), 1.0);
    EXPECT_FALSE(s->hadAnimal());
    move(s, 0.7 * W, inside);
    EXPECT_EQ(web->impacts(), 2);
    s->edgePanEnded(false, true);
}

// The target needs a type 2 page, a pan from the screen's edge and another screen below. In each
// of the three cases one of these is missing; beginEdgeSwipe still returns true, so its result
// does not tell whether a target was made.
TEST_F(EdgeSwipe, OnlyAGroupMenuPageAboveAnotherScreenBringsTheTarget) {
    MX_WebViewController* plain = open(QStringLiteral("http://example.test/1"), 0);
    EXPECT_TRUE(plain->beginEdgeSwipe(true));
    EXPECT_FALSE(plain->floatView());
    EXPECT_FALSE(plain->linkRunning());
    nav.popToRootViewControllerAnimated(false);

    MX_WebViewController* s = menu();
    EXPECT_TRUE(s->beginEdgeSwipe(false));  // not a screen-edge pan
    EXPECT_FALSE(s->floatView());

    // Alone on its stack (nothing to go back to).
    NavigationController alone(new MX_WebViewController(services()));
    auto* root = static_cast<MX_WebViewController*>(alone.rootViewController());
    root->setType(2);
    EXPECT_TRUE(root->beginEdgeSwipe(true));
    EXPECT_FALSE(root->floatView());
    EXPECT_EQ(alone.gestureRecognizerShouldBegin(), true);
}

TEST_F(EdgeSwipe, ANewSwipeDoesNotInheritTheLastOnesPosition) {
    MX_WebViewController* s = menu();
    s->beginEdgeSwipe(true);
    s->edgePanBegan(QPointF(5, 300));
    move(s, 0.7 * W, inside);
    // The switch goes on although the swipe does not pop the page: the finger's place at the
    // release decides, not the argument.
    s->edgePanEnded(false);
    EXPECT_EQ(UserDefaults::stringValue(kFloatKey), QStringLiteral("1"));
    // Put back to "0" so that the second swipe can be judged alone. If the position inside the
    // circle were kept from the first, its release would store "1" again and might tap once more.
    UserDefaults::setValue(kFloatKey, QStringLiteral("0"));
    const int tapsBefore = web->impacts();
    // A swipe that ends before any move.
    s->beginEdgeSwipe(true);
    s->edgePanBegan(QPointF(5, 300));
    frame();
    s->edgePanEnded(false);
    EXPECT_EQ(UserDefaults::stringValue(kFloatKey), QStringLiteral("0"));
    EXPECT_EQ(web->impacts(), tapsBefore);
}

// ---- the view ----

TEST_F(WebViewTest, TheViewShowsThePlainTextAndTheGroupMenusPanel) {
    media::registerQmlTypes();
    // Starts with the ball on, so the panel's label must read 取消悬浮 and a tap on it must store "0".
    UserDefaults::setValue(kFloatKey, QStringLiteral("1"));
    struct Case {
        const char* url;
        int type;
    };
    const Case cases[] = {{"http://example.test/1", 0}, {"scanned words", 0}, {"http://example.test/1", 2}};
    // Through the navigation view, which draws the screen's bar buttons; the stack is on screen.
    nav.setShown(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto* screen = new MX_WebViewController(services());
        screen->setWebUrl(QString::fromLatin1(c.url));
        screen->setType(uint(c.type));
        nav.pushViewController(screen);
        testsupport::QmlHarness harness(QSize(375, 812));
        shell::setupEngine(harness.engine());
        ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("NavigationView"), QStringLiteral("IMClient.Shell")),
                                 {{QStringLiteral("navigation"), QVariant::fromValue(&nav)}}));
        harness.settle();
        // Here the loaded view supplies the size; it must match the harness window, since the
        // swipe target is placed by it.
        EXPECT_EQ(screen->screenSize(), QSizeF(375, 812));
        QQuickItem* text = harness.find(QStringLiteral("webPlainText"));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->isVisible(), !screen->showsPage());
        EXPECT_EQ(text->property("text").toString(), screen->plainText());
        for (const char* button : {"webCloseButton", "webHomeButton", "webMoreButton"}) {
            // A missing button counts as hidden, so the check holds whether the view leaves the
            // buttons out or makes them invisible for types 0 and 1.
            QQuickItem* item = harness.find(QString::fromLatin1(button));
            EXPECT_EQ(item && item->isVisible(), c.type == 2) << button;
        }
        if (c.type == 2) {
            ASSERT_TRUE(harness.click(QStringLiteral("webMoreButton")));
            harness.settle();
            EXPECT_TRUE(screen->panelOpen());
            EXPECT_TRUE(harness.find(QStringLiteral("webActionPanel"))->isVisible());
            EXPECT_EQ(harness.find(QStringLiteral("webPanelFloatLabel"))->property("text").toString(),
                      QStringLiteral("取消悬浮"));
            ASSERT_TRUE(harness.click(QStringLiteral("webPanelFloat")));
            EXPECT_EQ(UserDefaults::stringValue(kFloatKey), QStringLiteral("0"));
            // The clock ends the panel's closing time and settle lets the view take up the change.
            // Both come before the bar's buttons are clicked.
            clock->advance(MX_WebViewController::kPanelAnimationMs);
            harness.settle();
            EXPECT_FALSE(harness.find(QStringLiteral("webActionPanel"))->isVisible());
            ASSERT_TRUE(harness.click(QStringLiteral("webHomeButton")));
            // Close pops the screen, so it has to be the last click of this round; the buttons
            // belong to the screen being left.
            ASSERT_TRUE(harness.click(QStringLiteral("webCloseButton")));
            EXPECT_EQ(nav.depth(), 1);
        }
        EXPECT_EQ(harness.warnings(), QStringList());
        nav.popToRootViewControllerAnimated(false);
    }
}

TEST_F(WebViewTest, TheViewOpensWithoutWarningsWhileAnimationsRun) {
    media::registerQmlTypes();
    MX_WebViewController* screen = open(QStringLiteral("http://example.test/1"), 0);
    testsupport::QmlHarness harness(QSize(375, 812));
    // The harness turns animations off; the application runs with them, and the progress bar's
    // animation reads its bar only then.
    UiSettings::setAnimationsEnabled(true);
    shell::setupEngine(harness.engine());
    QQuickItem* view = harness.load(screen->viewUrl(), {{QStringLiteral("controller"), QVariant::fromValue(screen)}});
    // Switched off again before the ASSERT, so that a failed load does not leave the process-wide
    // setting on for later tests.
    UiSettings::setAnimationsEnabled(false);
    ASSERT_TRUE(view);
    harness.settle();
    page()->setProgress(0.5);
    harness.settle();
    EXPECT_EQ(harness.warnings(), QStringList());
    harness.clearWarnings();
}

TEST_F(WebViewTest, TheActionPanelComesInFromBelowItsPlaceAndLeavesDownwards) {
    media::registerQmlTypes();
    MX_WebViewController* screen = open(QStringLiteral("http://example.test/1"), 2);
    testsupport::QmlHarness harness(QSize(375, 812));
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.load(screen->viewUrl(), {{QStringLiteral("controller"), QVariant::fromValue(screen)}}));
    harness.settle();
    QQuickItem* panel = harness.find(QStringLiteral("webPanel"));
    ASSERT_TRUE(panel);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        screen->appearClick();
        // Read before settling, so this is the starting place: 872, which is 200 below the resting
        // 672. After settling the panel rests at 672 with a height of 145.
        EXPECT_EQ(panel->y(), 812 - 140 + 200);
        harness.settle();
        EXPECT_EQ(QRectF(panel->x(), panel->y(), panel->width(), panel->height()), QRectF(0, 812 - 140, 375, 375 - 230));
        screen->exitClick();
        // On leaving, the panel heads for 1047, which is 375 below its resting place and past the
        // 812 high window, and fades to 0.2. It stays visible until the closing time has passed on
        // the clock. The second round shows that place and opacity are set up anew on each
        // opening.
        EXPECT_EQ(panel->y(), 812 - 140 + 375);
        EXPECT_DOUBLE_EQ(panel->opacity(), 0.2);
        clock->advance(MX_WebViewController::kPanelAnimationMs);
        harness.settle();
        EXPECT_FALSE(harness.find(QStringLiteral("webActionPanel"))->isVisible());
    }
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(WebViewTest, TheNavigationBarsBackButtonGoesBackThroughThePageFirst) {
    media::registerQmlTypes();
    MX_WebViewController* screen = open(QStringLiteral("http://example.test/1"), 0);
    page()->followLink(QUrl(QStringLiteral("http://example.test/2")));
    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("NavigationView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("navigation"), QVariant::fromValue(&nav)}}));
    harness.settle();
    // The bar's button asks the screen first. With /2 open, the first click returns the page to /1
    // and the screen stays; the second finds no history and pops it.
    ASSERT_TRUE(harness.click(QStringLiteral("navigationBack")));
    EXPECT_EQ(page()->url(), QUrl(QStringLiteral("http://example.test/1")));
    EXPECT_EQ(nav.topViewController(), screen);
    ASSERT_TRUE(harness.click(QStringLiteral("navigationBack")));
    harness.settle();
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(EdgeSwipe, TheCornerTargetFollowsTheSwipeInTheView) {
    media::registerQmlTypes();
    MX_WebViewController* s = menu();
    testsupport::QmlHarness harness(QSize(375, 812));
    shell::setupEngine(harness.engine());
    // The screen's own view is loaded without the navigation view, so the swipe is fed to the
    // screen by direct calls and only the drawing of the target is tested.
    ASSERT_TRUE(harness.load(s->viewUrl(), {{QStringLiteral("controller"), QVariant::fromValue(s)}}));
    harness.settle();
    s->beginEdgeSwipe(true);
    s->edgePanBegan(QPointF(5, 300));
    // 0.7 W is past the 0.6 W at which the slide is complete, so the item must be at its resting
    // place, enlarged because the finger is inside.
    move(s, 0.7 * W, inside);
    harness.settle();
    QQuickItem* target = harness.find(QStringLiteral("webFloatView"));
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->isVisible());
    EXPECT_EQ(QPointF(target->x(), target->y()), QPointF(250, 687));
    EXPECT_DOUBLE_EQ(target->scale(), 1.1);
    s->edgePanEnded(false);
    harness.settle();
    EXPECT_FALSE(harness.find(QStringLiteral("webFloatView"))->isVisible());
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(EdgeSwipe, ASwipeFromTheViewsLeftEdgeDrivesTheTargetAndPops) {
    media::registerQmlTypes();
    // The switch starts off, so a "1" at the end can come only from this swipe.
    UserDefaults::setValue(kFloatKey, QStringLiteral("0"));
    MX_WebViewController* s = menu();
    // The back swipe is the navigation view's; the screen follows it.
    testsupport::QmlHarness harness(QSize(375, 812));
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("NavigationView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("navigation"), QVariant::fromValue(&nav)}}));
    harness.settle();
    ulong timestamp = 1000;
    // Sends one mouse event to the window and lets the view settle. button is the one that
    // changed, which is none for a move; buttons are those held after the event, so the release
    // passes NoButton.
    auto mouse = [&](QEvent::Type type, QPointF p, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, p, p, harness.window().mapToGlobal(p), button, buttons, Qt::NoModifier);
        // Drag handlers take only events that move on in time.
        event.setTimestamp(timestamp += 16);
        QCoreApplication::sendEvent(&harness.window(), &event);
        harness.settle();
    };
    mouse(QEvent::MouseButtonPress, QPointF(5, 300), Qt::LeftButton);
    // A press alone is no swipe yet; the first move past the drag distance starts it.
    EXPECT_FALSE(s->floatView());
    mouse(QEvent::MouseMove, QPointF(25, 300), Qt::LeftButton);
    EXPECT_EQ(s->edgeState(), MX_WebViewController::Began);
    ASSERT_TRUE(s->floatView());
    frame();
    mouse(QEvent::MouseMove, QPointF(120, 500), Qt::LeftButton);
    // The finger has gone well over 0.6 W = 225 to the right, so the target is at rest, and (365,
    // 805) is about 12 from the corner. The move before it ended outside the circle, so this is
    // the first entry and gives one tap.
    mouse(QEvent::MouseMove, QPointF(365, 805), Qt::LeftButton);
    frame();
    EXPECT_TRUE(s->isContains());
    EXPECT_EQ(s->floatView()->frame().topLeft(), QPointF(250, 687));
    EXPECT_EQ(web->impacts(), 1);
    QPointer<MX_WebViewController> guard(s);
    // The release inside the circle does two things: it stores "1" and completes the back swipe,
    // which leaves the root alone on the stack.
    mouse(QEvent::MouseButtonRelease, QPointF(365, 805), Qt::NoButton);
    EXPECT_EQ(UserDefaults::stringValue(kFloatKey), QStringLiteral("1"));
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(harness.warnings(), QStringList());
}

}  // namespace
