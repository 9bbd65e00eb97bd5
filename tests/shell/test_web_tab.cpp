// The web tab: which address a tab loads, the page's progress bar and title, back, refresh and
// pull-to-refresh, hand-over of payment links, the timer-driven progress line, and the view.
#include "ShellFixture.h"

#include "shell/app/AppWindow.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/tabs/MainTabsViewController.h"
#include "shell/tabs/TabbarWebViewViewController.h"
#include "shell/tabs/WebViewProgressLayer.h"
#include "support/FakeClock.h"
#include "support/FakeWebPage.h"
#include "support/QmlHarness.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// The two addresses differ so that a test can tell which configuration field a tab has read.
const QString kDiscovery = QStringLiteral("https://discovery.example/home");
const QString kExplore = QStringLiteral("https://explore.example/home");

// The fixture builds a whole tab bar whose screens get fake timers, a recording discover service
// and fake web pages. Tests put a screen on a tab, play its appearance by hand, and then steer the
// page or the clock.
class WebTabTest : public ::testing::Test {
protected:
    // The order counts: the clock goes into the stack before environment() is first taken, and the
    // addresses are set before the tab bar and its screens can ask for them.
    WebTabTest() {
        stack.timers = clock;
        config->log = std::make_shared<testsupport::CallLog>();  // the discover service's calls alone
        // A fixed system language makes the tab titles predictable, such as the Chinese title
        // expected for tab 3. The destructor hands back an empty list so that later tests do not
        // inherit it.
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        config->discovery = kDiscovery;
        config->explore = kExplore;
        tabs = std::make_unique<MainTabsViewController>(environment().services);
        // Every tab's screens read the recording discover service and the fake clock.
        for (int i = 0; i < MainTabsViewController::kTabCount; ++i) tabs->tab(i)->setEnvironment(environment());
    }
    ~WebTabTest() override {
        // The tabs go first, while the clock, the services and the fake pages they use are still
        // alive. Draining the main queue next lets work that the teardown queued run inside this
        // test and not in the following one.
        tabs.reset();
        testsupport::drainMainQueue();
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
    }

    ScreenEnvironment environment(bool withDiscover = true) const {
        ScreenEnvironment env = stack.environment();
        if (!withDiscover) {
            auto services = stack.registry();
            // A null entry stands for an application without a discover service; the rest of the
            // environment stays as it was.
            services->set<DiscoverService>(nullptr);
            env.services = services;
        }
        return env;
    }
    static TabbarWebViewViewController* makeScreen() { return new TabbarWebViewViewController(); }
    // A screen on the stack of the tab, the tab selected.
    TabbarWebViewViewController* screenInTab(int index) {
        // The screen is pushed above the tab's own root, so the stack is two deep and a back step
        // has somewhere to go. It is pushed before the tab is selected.
        TabbarWebViewViewController* screen = makeScreen();
        tabs->tab(index)->pushViewController(screen, false);
        tabs->setSelectedIndex(index);
        return screen;
    }
    // No window drives these screens, so the lifecycle calls are made here in their usual order.
    // Calling this twice on one screen also repeats viewDidLoad, which tests use to show that the
    // page is built and loaded once.
    static void appear(TabbarWebViewViewController* screen) {
        screen->viewDidLoad();
        screen->viewWillAppear();
        screen->viewDidAppear();
    }
    // The cast is unchecked and relies on the screen's page being a FakeWebPage. The page can be
    // asked for before the view has loaded, which lets a test hold its loads in time.
    FakeWebPage* pageOf(TabbarWebViewViewController* screen) { return static_cast<FakeWebPage*>(screen->webView()); }

    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    testsupport::ScreenStack stack;
    // This is a reference to the stack's own member, so it must be declared after the stack. A
    // change made through it is what the screens read the next time they ask.
    std::shared_ptr<testsupport::FakeDiscoverService>& config = stack.discover;
    FakeWebPages web;
    std::unique_ptr<MainTabsViewController> tabs;
};

TEST_F(WebTabTest, FirstAppearanceLoadsTheAddressOfItsTabAndKeepsIt) {
    struct Case {
        int tab;
        QString expected;
    };
    // Tab 3 takes the discovery address and tab 2 the explore address. Tabs 0 and 1 have none, so
    // their pages must receive no call at all, not even a load of an empty address.
    const Case cases[] = {{3, kDiscovery}, {2, kExplore}, {0, QString()}, {1, QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        TabbarWebViewViewController* screen = screenInTab(c.tab);
        appear(screen);
        EXPECT_EQ(screen->webUrl(), c.expected);
        FakeWebPage* page = pageOf(screen);
        const QStringList firstLoads = c.expected.isEmpty() ? QStringList() : QStringList{"load " + c.expected};
        EXPECT_EQ(page->calls, firstLoads);

        // Later appearances load nothing, also when the configuration changed.
        config->discovery = QStringLiteral("https://discovery.example/other");
        config->explore = QStringLiteral("https://explore.example/other");
        // The second appearance runs against changed addresses, so a screen that read the
        // configuration again would show up both as an extra load and as another webUrl.
        appear(screen);
        EXPECT_EQ(page->calls, firstLoads);
        EXPECT_EQ(screen->webUrl(), c.expected);
        // The addresses are put back because the next case expects the originals: tab 2, for
        // example, is compared with kExplore.
        config->discovery = kDiscovery;
        config->explore = kExplore;
    }
}

TEST_F(WebTabTest, AnUnsetConfigurationAddressLeavesThePageEmptyUntilOneIsSet) {
    // The address is cleared before the screen is made, so its first appearance finds nothing to
    // keep and the question stays open for a later one.
    config->discovery.clear();
    TabbarWebViewViewController* screen = screenInTab(3);
    appear(screen);
    EXPECT_TRUE(screen->webUrl().isEmpty());
    EXPECT_EQ(pageOf(screen)->calls, QStringList());

    // The app config arrives later: the next appearance loads it.
    config->discovery = kDiscovery;
    // Only viewDidAppear is sent, which shows that the late address is picked up on appearing and
    // does not need the view to be loaded again.
    screen->viewDidAppear();
    EXPECT_EQ(pageOf(screen)->calls, QStringList{"load " + kDiscovery});
}

TEST_F(WebTabTest, AScreenWithoutConfigurationOrOutsideTheTabsLoadsNothing) {
    // No discover service.
    tabs->tab(3)->setEnvironment(environment(false));
    auto* screen = new TabbarWebViewViewController();
    tabs->tab(3)->pushViewController(screen, false);
    tabs->setSelectedIndex(3);
    appear(screen);
    EXPECT_TRUE(screen->webUrl().isEmpty());

    // On a stack that is not a tab.
    NavigationController nav(new PlaceholderViewController(QStringLiteral("Root"), true));
    // This environment does have the service and its addresses, so the empty webUrl below comes
    // from the stack not being one of the tabs.
    nav.setEnvironment(environment());
    TabbarWebViewViewController* loose = makeScreen();
    nav.pushViewController(loose, false);
    appear(loose);
    EXPECT_TRUE(loose->webUrl().isEmpty());
    // The loose screen did not even ask the service. The first screen had none to ask, so the log
    // has to be empty after both halves.
    EXPECT_TRUE(config->log->isEmpty());
}

// The address is set before the push, ahead of viewDidLoad. A preset address is kept as given,
// whether or not it can be loaded, and the tab's configured address does not replace it.
TEST_F(WebTabTest, AnAddressSetByTheCreatorLoadsWhenTheViewIsBuiltIfItIsAWebAddress) {
    struct Case {
        QString address;
        bool loads;
    };
    const Case cases[] = {{QStringLiteral("http://a.example/"), true},
                          {QStringLiteral("https://b.example/"), true},
                          {QStringLiteral("www.c.example"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.address));
        TabbarWebViewViewController* screen = makeScreen();
        screen->setWebUrl(c.address);
        tabs->tab(3)->pushViewController(screen, false);
        tabs->setSelectedIndex(3);
        appear(screen);
        appear(screen);  // built once
        EXPECT_EQ(screen->webUrl(), c.address);
        EXPECT_EQ(pageOf(screen)->calls, c.loads ? QStringList{"load " + c.address} : QStringList());
    }
}

TEST_F(WebTabTest, TheScreenKeepsTheNavigationBar) {
    TabbarWebViewViewController* screen = screenInTab(3);
    appear(screen);
    EXPECT_FALSE(screen->navigationItem()->barHidden());
}

TEST_F(WebTabTest, ThePagesTitleBecomesTheScreensTitle) {
    TabbarWebViewViewController* screen = screenInTab(3);
    appear(screen);
    // Nothing is called on the screen between this and the check, so the title has to arrive
    // through the page's own change.
    pageOf(screen)->setTitle(QStringLiteral("发现 - 首页"));
    EXPECT_EQ(screen->title(), QStringLiteral("发现 - 首页"));
    // The tab keeps its own title.
    EXPECT_EQ(tabs->titles().value(3), QStringLiteral("我的"));
}

TEST_F(WebTabTest, BackStepsThroughThePageThenLeavesTheStack) {
    testsupport::LogCapture log;
    TabbarWebViewViewController* screen = screenInTab(3);
    appear(screen);
    FakeWebPage* page = pageOf(screen);
    // Following a link gives the page one step of history, which the first back press is meant to
    // use up.
    page->followLink(QUrl(QStringLiteral("https://discovery.example/2")));
    ASSERT_TRUE(page->canGoBack());

    screen->backBtnPressed();
    EXPECT_EQ(page->url().toString(), kDiscovery);
    // The depth of 2 is the tab's root plus this screen: the page went back and the stack was left
    // alone.
    EXPECT_EQ(tabs->tab(3)->depth(), 2);
    EXPECT_FALSE(log.contains(QStringLiteral("已经是第一页了 不能返回了")));

    screen->backBtnPressed();
    EXPECT_TRUE(log.contains(QStringLiteral("已经是第一页了 不能返回了")));
    // With the history used up, the second press logs that this is the first page and pops the
    // screen, taking the depth from 2 to 1.
    EXPECT_EQ(tabs->tab(3)->depth(), 1);
    EXPECT_TRUE(tabs->tab(3)->lastAnimated());
}

TEST_F(WebTabTest, BackAndCloseOnTheRootOfATabKeepTheScreen) {
    // The screen is itself the root here, so neither going back nor closing has anything to return
    // to. Both must leave the stack one deep.
    NavigationController nav(makeScreen());
    auto* screen = static_cast<TabbarWebViewViewController*>(nav.rootViewController());
    screen->backBtnPressed();
    screen->close();
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(nav.topViewController(), screen);
}

TEST_F(WebTabTest, RefreshButtonAndPullReloadTheCurrentPage) {
    TabbarWebViewViewController* screen = screenInTab(3);
    appear(screen);
    FakeWebPage* page = pageOf(screen);
    page->followLink(QUrl(QStringLiteral("https://discovery.example/2")));
    // The load and the followed link are wiped from the record, so the exact comparison below sees
    // only the two reloads.
    page->calls.clear();

    screen->reload();
    screen->refreshHtml();
    EXPECT_EQ(page->calls, (QStringList{"reload", "reload"}));

    // A held load stays open until finishLoad is called. Without it the reload would end at once
    // and the refreshing state could not be observed.
    page->holdLoads = true;
    screen->pullToRefresh();
    EXPECT_EQ(page->calls.last(), QStringLiteral("reload"));
    EXPECT_TRUE(screen->refreshing());
    page->finishLoad(true);
    EXPECT_FALSE(screen->refreshing());
    EXPECT_EQ(page->url().toString(), QStringLiteral("https://discovery.example/2"));

    // A failed reload also lets the header rest.
    screen->pullToRefresh();
    // Loads are still held, so the second pull is running until this call ends it with a failure.
    page->finishLoad(false);
    EXPECT_FALSE(screen->refreshing());
}

TEST_F(WebTabTest, PullOnAnEmptyPageDoesNotLeaveTheHeaderRefreshing) {
    TabbarWebViewViewController* screen = screenInTab(0);
    appear(screen);
    // Tab 0 has no address, so no load will finish and end the refresh. The pull itself must leave
    // the header at rest or it would spin forever.
    screen->pullToRefresh();
    EXPECT_FALSE(screen->refreshing());
}

TEST_F(WebTabTest, TheProgressBarFollowsThePageUntilTheFirstNavigationFinishes) {
    TabbarWebViewViewController* screen = screenInTab(3);
    FakeWebPage* page = pageOf(screen);
    // The hold is set before the screen appears; otherwise the first load would finish during
    // appear() and the bar would already be gone.
    page->holdLoads = true;
    appear(screen);
    WebProgressBar* bar = screen->progressView();
    EXPECT_TRUE(bar->shown());

    page->setProgress(0.4);
    EXPECT_DOUBLE_EQ(bar->progress(), 0.4);
    EXPECT_TRUE(bar->animated());

    // A failure before the page arrived is no finished navigation.
    page->finishLoad(false);
    EXPECT_TRUE(bar->shown());
    // A failed load still drives the progress to its end. The bar fills and starts its reset delay
    // like after a success, but it stays shown because nothing has finished loading.
    EXPECT_DOUBLE_EQ(bar->progress(), 1.0);
    // The two advances pin the delay exactly: one millisecond short the bar is still full, and at
    // kResetDelayMs it is back at zero. The drop is made without animation.
    clock->advance(WebProgressBar::kResetDelayMs - 1);
    EXPECT_DOUBLE_EQ(bar->progress(), 1.0);
    clock->advance(1);
    EXPECT_DOUBLE_EQ(bar->progress(), 0.0);
    EXPECT_FALSE(bar->animated());

    // The first successful finish removes the bar, even though an earlier load had failed.
    screen->reload();
    page->finishLoad(true);
    EXPECT_FALSE(bar->shown());
    // Later navigations show no bar.
    page->followLink(QUrl(QStringLiteral("https://discovery.example/2")));
    EXPECT_FALSE(bar->shown());
}

TEST_F(WebTabTest, AfterTheContentProcessEndsThePageLoadsAgain) {
    testsupport::LogCapture log;
    TabbarWebViewViewController* screen = screenInTab(3);
    appear(screen);
    FakeWebPage* page = pageOf(screen);
    page->calls.clear();
    page->crashContent();
    // The exact list shows a single reload and no fresh "load", so the page comes back at the
    // address it was on.
    EXPECT_EQ(page->calls, QStringList{"reload"});
    EXPECT_TRUE(log.contains(QStringLiteral("当webView的web内容进程被终止时调用。(iOS 9.0之后)")));
}

TEST_F(WebTabTest, RedirectsAndFailuresOfAnArrivingPageAreOnlyLogged) {
    const QString redirect = QStringLiteral("接收到服务器跳转请求之后再执行");
    const QString failure = QStringLiteral("在提交的主帧中发生错误时调用");
    TabbarWebViewViewController* screen = screenInTab(3);
    appear(screen);
    FakeWebPage* page = pageOf(screen);
    // The title is remembered now so that the end of the test can show that neither the redirect
    // nor the failures replaced it.
    const QString title = screen->title();
    {
        // Each step has a capture of its own, so a line logged by one step cannot satisfy or spoil
        // the check of the next.
        testsupport::LogCapture log;
        page->redirectByServer();
        EXPECT_TRUE(log.contains(redirect));
        EXPECT_FALSE(log.contains(failure));
    }
    {
        // Before the page began to arrive: nothing.
        testsupport::LogCapture log;
        page->failNavigation(false);
        EXPECT_FALSE(log.contains(failure));
    }
    {
        testsupport::LogCapture log;
        // The flag tells whether the page had begun to arrive: false above stays silent, true here
        // logs the failure.
        page->failNavigation(true);
        EXPECT_TRUE(log.contains(failure));
    }
    EXPECT_EQ(screen->title(), title);
    EXPECT_EQ(page->url(), QUrl(kDiscovery));
}

TEST_F(WebTabTest, PaymentLinksAreHandedToTheSystemAndEveryNavigationProceeds) {
    // The capture starts before the screen appears, because the history count of 0 is logged for
    // the very first load.
    testsupport::LogCapture log;
    TabbarWebViewViewController* screen = screenInTab(3);
    appear(screen);
    FakeWebPage* page = pageOf(screen);
    EXPECT_TRUE(log.contains(QStringLiteral("webView.backForwardList.backList.count==0")));

    struct Case {
        QString address;
        bool handedOver;
    };
    const Case cases[] = {{QStringLiteral("alipays://platformapi/startapp?appId=1"), true},
                          {QStringLiteral("alipay://pay?x=1"), true},
                          {QStringLiteral("https://shop.example/alipays://"), false},
                          {QStringLiteral("weixin://pay"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.address));
        // The record is emptied for each case so that a hand-over from the case before is not
        // counted again.
        web.handedOver.clear();
        page->followLink(QUrl(c.address));
        EXPECT_EQ(page->url(), QUrl(c.address));  // allowed
        EXPECT_EQ(web.handedOver, c.handedOver ? QStringList{QUrl(c.address).toString()} : QStringList());
    }
    // The history has grown with the links followed above, so a count of 3 turns up in the log as
    // well.
    EXPECT_TRUE(log.contains(QStringLiteral("webView.backForwardList.backList.count==3")));
}

TEST_F(WebTabTest, ThePagesFrameLeavesRoomForTheBarsOfTheScreen) {
    struct Case {
        double width, height, statusBar, expectedHeight;
    };
    // Beyond the status bar the frame gives up 127 points in the 812 and 896 rows and 93 in the
    // others: 812 - 44 - 127 = 641, and 667 - 20 - 93 = 554. The 811 row, one point short of 812,
    // still loses only 93.
    const Case cases[] = {{375, 812, 44, 641}, {375, 667, 20, 554}, {414, 896, 44, 725}, {320, 811, 20, 698}};
    for (const Case& c : cases) {
        const QRectF frame = TabbarWebViewViewController::webViewFrame(QSizeF(c.width, c.height), c.statusBar);
        EXPECT_EQ(frame, QRectF(0, 0, c.width, c.expectedHeight)) << c.height;
    }
}

TEST_F(WebTabTest, DiscardingTheScreenStopsFollowingThePage) {
    TabbarWebViewViewController* screen = screenInTab(3);
    appear(screen);
    // The QPointer turns null when the page is destroyed, which the raw pointer below cannot show.
    // That raw pointer must not be used after the pop.
    QPointer<WebPage> page = screen->webView();
    FakeWebPage* fake = pageOf(screen);
    fake->setProgress(1);  // the bar's reset is pending
    tabs->tab(3)->popViewControllerAnimated(false);
    // Objects released with deleteLater are destroyed only when their posted event is delivered.
    // No event loop runs here, so those events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    // The pending reset falls due after the screen is gone. There is nothing to compare; the step
    // must simply not reach a deleted bar.
    clock->advance(WebProgressBar::kResetDelayMs);
}

// ---- the progress line ----

TEST_F(WebTabTest, ProgressLineAdvancesFastToEightyPercentThenSlowly) {
    // The line starts its timer when it is constructed, so moving the clock is enough to advance
    // it.
    WebViewProgressLayer line(clock);
    EXPECT_DOUBLE_EQ(line.strokeEnd(), 0);
    EXPECT_DOUBLE_EQ(line.plusWidth(), 0.01);
    EXPECT_DOUBLE_EQ(line.lineWidth(), 2);

    // 79 ticks of 0.01 give 0.79, still below the limit, so the step is unchanged. The sum is
    // compared with a tolerance because repeated adding of 0.01 is not exact in binary.
    clock->advance(79 * WebViewProgressLayer::kTickMs);
    EXPECT_NEAR(line.strokeEnd(), 0.79, 1e-9);
    EXPECT_DOUBLE_EQ(line.plusWidth(), 0.01);
    // The 80th tick reaches 0.8 and cuts the step to 0.002, so the tick after it gives 0.802 and
    // not 0.81.
    clock->advance(WebViewProgressLayer::kTickMs);
    EXPECT_NEAR(line.strokeEnd(), 0.8, 1e-9);
    EXPECT_DOUBLE_EQ(line.plusWidth(), 0.002);
    clock->advance(WebViewProgressLayer::kTickMs);
    EXPECT_NEAR(line.strokeEnd(), 0.802, 1e-9);

    // startLoad fires the timer now.
    line.startLoad();
    // The clock has not moved since 0.802: startLoad itself made one step of 0.002.
    EXPECT_NEAR(line.strokeEnd(), 0.804, 1e-9);
}

TEST_F(WebTabTest, FinishedProgressLineFillsAndGoesAQuarterSecondLater) {
    WebViewProgressLayer line(clock);
    clock->advance(30);
    int removed = 0;
    QObject::connect(&line, &WebViewProgressLayer::removed, [&] { ++removed; });
    // Finishing stops the tick timer and fills the line at once, while the removal waits for a
    // timer of its own.
    line.finishedLoad();
    EXPECT_FALSE(line.timerRunning());
    EXPECT_DOUBLE_EQ(line.strokeEnd(), 1);
    // One millisecond before the removal the line is still visible and full. The next millisecond
    // hides it, marks it removed and sends the signal exactly once.
    clock->advance(WebViewProgressLayer::kRemoveDelayMs - 1);
    EXPECT_FALSE(line.isHidden());
    EXPECT_DOUBLE_EQ(line.strokeEnd(), 1);  // the timer no longer advances it
    clock->advance(1);
    EXPECT_TRUE(line.isHidden());
    EXPECT_TRUE(line.isRemoved());
    EXPECT_EQ(removed, 1);

    // A closed timer cannot be fired.
    line.startLoad();
    // After the finish startLoad must not add another step, which would push the line past 1.
    EXPECT_DOUBLE_EQ(line.strokeEnd(), 1);
}

TEST_F(WebTabTest, DiscardedProgressLineStopsItsTimers) {
    // Other objects of the fixture may hold timers on the same clock, so the counts are compared
    // with this starting value and not with zero.
    const int before = clock->activeTimerCount();
    {
        WebViewProgressLayer line(clock);
        EXPECT_EQ(clock->activeTimerCount(), before + 1);
    }
    EXPECT_EQ(clock->activeTimerCount(), before);
    {
        WebViewProgressLayer line(clock);
        line.finishedLoad();
        // Closing the timer after the finish, which already closed it, must do no harm and must
        // not cancel the pending removal.
        line.closeTimer();
        EXPECT_EQ(clock->activeTimerCount(), before + 1);  // only the removal is pending
    }
    EXPECT_EQ(clock->activeTimerCount(), before);
    // The clock runs well past the removal delay once both lines are destroyed, so a timer left
    // behind would fire into a dead object.
    clock->advance(1000);
}

// ---- the view ----

// A mouse drag in the window from one scene point to another, in steps.
void drag(QQuickWindow& window, QPointF from, QPointF to) {
    // The event goes straight to the window, so the local and scene positions are the same point.
    // `button` is the one that changed with this event and `buttons` are those held after it.
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, at, window.mapToGlobal(at), button, buttons, Qt::NoModifier,
                          QPointingDevice::primaryPointingDevice());
        QGuiApplication::sendEvent(&window, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    constexpr int kSteps = 10;
    // The moves divide the way evenly and the last one lands on the target: a pull of 150 sends
    // moves 15 points apart. The left button stays held, and no button changes until the release.
    for (int i = 1; i <= kSteps; ++i)
        send(QEvent::MouseMove, from + (to - from) * i / kSteps, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

TEST_F(WebTabTest, PullingThePageDownFarEnoughReloadsIt) {
    TabbarWebViewViewController* screen = screenInTab(3);
    appear(screen);
    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("TabbarWebView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("controller"), QVariant::fromValue(screen)}}));
    harness.settle();
    FakeWebPage* page = pageOf(screen);
    page->calls.clear();

    struct Case {
        double dy;
        int reloads;
    };
    // A pull of 30 is too short, a drag of 150 upwards goes the wrong way, and only 150 downwards
    // reloads, exactly once.
    const Case cases[] = {{30, 0}, {-150, 0}, {150, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dy);
        page->calls.clear();
        drag(harness.window(), QPointF(180, 200), QPointF(180, 200 + c.dy));
        harness.settle();
        // The count is exact so that one long pull, which sends several moves past the threshold,
        // cannot start more than one reload.
        EXPECT_EQ(page->calls.count(QStringLiteral("reload")), c.reloads);
        // Loads are not held here, so the reload has ended by now and the header must have gone
        // back out of sight.
        EXPECT_FALSE(harness.find(QStringLiteral("webTabPullHeader"))->isVisible());
    }
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(WebTabTest, ViewShowsThePageAndDrivesTheScreen) {
    TabbarWebViewViewController* screen = makeScreen();
    tabs->tab(3)->pushViewController(screen, false);
    // The tab bar is on screen (the window shows it).
    tabs->viewWillAppear();
    // The tab bar's appearance is played by hand. Tab 3 is not yet the selected one, so its screen
    // must stay without a load until it is chosen.
    tabs->viewDidAppear();
    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("MainTabsView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("controller"), QVariant::fromValue(tabs.get())}}));
    harness.settle();
    FakeWebPage* page = pageOf(screen);
    // Holding the load keeps the progress bar on screen long enough to be found before finishLoad
    // removes it.
    page->holdLoads = true;
    EXPECT_TRUE(page->calls.isEmpty());  // not shown yet

    // Selecting the tab shows the screen: it loads the discovery address.
    tabs->setSelectedIndex(3);
    harness.settle();
    EXPECT_EQ(page->calls, QStringList{"load " + kDiscovery});
    QQuickItem* progress = harness.find(QStringLiteral("webTabProgress"));
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->isVisible());
    page->finishLoad(true);
    harness.settle();
    EXPECT_FALSE(progress->isVisible());

    // The pull header stays while the reload runs.
    screen->pullToRefresh();
    harness.settle();
    QQuickItem* header = harness.find(QStringLiteral("webTabPullHeader"));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isVisible());
    EXPECT_EQ(harness.find(QStringLiteral("webTabPullHeaderText"))->property("text").toString(),
              QStringLiteral("正在刷新数据中..."));
    page->finishLoad(true);
    harness.settle();
    EXPECT_FALSE(header->isVisible());
    // From here on loads finish at once, so the refresh click below leaves nothing running.
    page->holdLoads = false;
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    EXPECT_TRUE(harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/shell-web-tab.png")));

    page->setTitle(QStringLiteral("Discovery"));
    harness.settle();
    EXPECT_EQ(harness.find(QStringLiteral("navigationTitle"))->property("text").toString(), QStringLiteral("Discovery"));

    ASSERT_TRUE(harness.click(QStringLiteral("webTabRefresh")));
    EXPECT_EQ(page->calls.last(), QStringLiteral("reload"));

    // Leaving the tab and coming back loads nothing more.
    tabs->setSelectedIndex(0);
    harness.settle();
    tabs->setSelectedIndex(3);
    harness.settle();
    // The trailing space matters: the filter looks for "load " anywhere in an entry, and the entry
    // "reload" has no space after it. Only real loads are counted.
    EXPECT_EQ(page->calls.filter(QStringLiteral("load ")).size(), 1);

    // No link was followed, so the page has no history and the back button takes the screen off
    // the tab, leaving its root.
    ASSERT_TRUE(harness.click(QStringLiteral("webTabBack")));
    harness.settle();
    EXPECT_EQ(tabs->tab(3)->depth(), 1);
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(WebTabTest, ProgressLineViewFollowsTheLayer) {
    WebViewProgressLayer line(clock);
    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    // The layer is handed over as a property of the outer item, and the view binds to it there.
    // The width of 300 sets the scale for the stroke widths checked below.
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport IMClient.Shell\nItem { width: 300; height: 20;"
                                   " property WebViewProgressLayer line\n"
                                   " WebViewProgressLayerView { progressLayer: parent.line } }",
                                   {{QStringLiteral("line"), QVariant::fromValue(&line)}}));
    clock->advance(50 * WebViewProgressLayer::kTickMs);
    harness.settle();
    QQuickItem* stroke = harness.find(QStringLiteral("webProgressLine"));
    ASSERT_TRUE(stroke);
    // 50 ticks of 0.01 make 0.5, and half of the 300 wide item is 150.
    EXPECT_NEAR(stroke->width(), 150, 1e-6);
    line.finishedLoad();
    harness.settle();
    // Finishing sets the stroke to 1 and so fills the whole width. The view is hidden only after
    // the removal delay.
    EXPECT_NEAR(stroke->width(), 300, 1e-6);
    clock->advance(WebViewProgressLayer::kRemoveDelayMs);
    harness.settle();
    EXPECT_FALSE(stroke->isVisible());
    EXPECT_EQ(harness.warnings(), QStringList());
}

}  // namespace
