// The main tab bar's badges, navigation and the tab bar, the screen factory, the launch advert,
// and every QML view of the shell loaded offscreen without warnings.
#include "ShellFixture.h"

#include "engine/NotificationCenterFactory.h"
#include "foundation/AppPaths.h"
#include "foundation/UserDefaults.h"
#include "foundation/ValuePipe.h"
#include "shell/app/AppWindow.h"
#include "shell/app/LaunchAdvert.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/GroupsRoutes.h"
#include "shell/tabs/DataWebViewController.h"
#include "shell/tabs/FindingsViewController.h"
#include "shell/tabs/MessageViewController.h"
#include "shell/tabs/MineViewController.h"
#include "shell/tabs/PersonalViewController.h"
#include "shell/tabs/TabbarWebViewViewController.h"
#include "shell/tabs/WebFloatView.h"
#include "shell/tabs/WebViewProgressLayer.h"
#include "support/FakeContactsService.h"
#include "support/FakeConversationsService.h"
#include "support/FakeWebPage.h"
#include "support/QmlHarness.h"
#include "support/RouteRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMouseEvent>
#include <map>

namespace {

using shelltest::ShellTest;
using shelltest::signInPlaceholder;

// Tabs over the fakes instead of an account.
struct Tabs {
    // The fakes are held here as well as in the registry, so a test can change their totals, push
    // new counts and read their logs after the controller is built.
    std::shared_ptr<testsupport::FakeConversationsService> conversations =
        std::make_shared<testsupport::FakeConversationsService>();
    std::shared_ptr<testsupport::FakeContactsService> contacts = std::make_shared<testsupport::FakeContactsService>();
    std::unique_ptr<MainTabsViewController> controller;
    // Each fake goes in under its interface type, since the registry gives a service back only by
    // the type it was set as. The controller is made last, because it already loads the unread
    // counts while it is being built.
    Tabs() {
        auto services = std::make_shared<ServiceRegistry>();
        services->set<ConversationsService>(conversations);
        services->set<ContactsService>(contacts);
        controller = std::make_unique<MainTabsViewController>(services);
    }
};

// Both badges follow one rule. A total of zero or below gives an empty text and icon number 0, 1
// to 99 are shown as they are, and from 100 the text stays "99+" while the icon number stays 99.
// So 150 gives "99+" and 99.
TEST_F(ShellTest, TabBadgesFollowTheUnreadAndFriendRequestTotals) {
    struct Case {
        qint64 total;
        const char* badge;
        int iconBadge;
    };
    const Case cases[] = {{0, "", 0}, {99, "99", 99}, {100, "99+", 99}, {150, "99+", 99}, {-3, "", 0}, {1, "1", 1}};
    Tabs tabs;
    // Checked before any case runs: building the controller asks for the counts exactly once and
    // makes no other logged call.
    EXPECT_EQ(tabs.conversations->log->ops(), QStringList{"loadUnReadCount"});  // the counts now
    QVariant posted;
    QObject observer;
    // The callback keeps the last posted object, so each case can compare it with its own total.
    // The variable is declared before the observer and therefore outlives it.
    NotificationCenter::defaultCenter().addObserver(NotificationCenterFactory::AddFrendNum, &observer,
                                                    [&](const QVariant& object, const QVariantMap&) { posted = object; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        // The friend total has to be in place before the counts are pushed. The push is the only
        // signal in this loop, and the checks of both badges follow it directly.
        tabs.contacts->friendRequests = c.total;
        tabs.conversations->counts.putNext(UnreadCounts{c.total, 0});
        EXPECT_EQ(tabs.controller->messageBadge(), QString::fromLatin1(c.badge));
        EXPECT_EQ(tabs.controller->friendBadge(), QString::fromLatin1(c.badge));
        EXPECT_EQ(tabs.controller->applicationIconBadgeNumber(), c.iconBadge);
        // The stored and the posted number are the raw total; only the display is limited. For 150
        // the badge reads "99+" but 150 is stored and posted, and for -3 the badge is empty while
        // -3 is kept.
        EXPECT_EQ(UserDefaults::value(QStringLiteral("frendCount")).toLongLong(), c.total);
        EXPECT_EQ(posted.toLongLong(), c.total);
    }
}

// Whether the bar is hidden depends on the selected tab's stack: it goes away while a pushed
// screen is on top and returns at the root. The first half checks this on the controllers alone,
// the second half through the loaded view.
TEST_F(ShellTest, PushingAScreenHidesTheTabBarAndPoppingToTheRootShowsIt) {
    Tabs tabs;
    MainTabsViewController& c = *tabs.controller;
    ASSERT_EQ(c.count(), 4);
    EXPECT_EQ(c.titles(), (QStringList{QStringLiteral("消息"), QStringLiteral("好友"), QStringLiteral("发现"), QStringLiteral("我的")}));
    NavigationController* nav = c.selectedNavigationController();
    ASSERT_TRUE(nav);
    EXPECT_FALSE(c.tabBarHidden());
    EXPECT_FALSE(nav->gestureRecognizerShouldBegin());  // nothing to go back to

    auto* first = new PlaceholderViewController(QStringLiteral("First"));
    nav->pushViewController(first);
    // The test never sets this flag on the screen; it is true once the push is done, and the tab
    // bar state follows.
    EXPECT_TRUE(first->hidesBottomBarWhenPushed());
    EXPECT_TRUE(c.tabBarHidden());
    EXPECT_TRUE(nav->gestureRecognizerShouldBegin());
    nav->pushViewController(new PlaceholderViewController(QStringLiteral("Second")));
    // The depth counts the root too: root, First and Second make 3.
    EXPECT_EQ(nav->depth(), 3);
    // Another tab is at its root: its bar shows.
    c.setSelectedIndex(2);
    EXPECT_FALSE(c.tabBarHidden());
    // The first tab kept its three screens while another tab was selected, so coming back hides
    // the bar again without a new push.
    c.setSelectedIndex(0);
    EXPECT_TRUE(c.tabBarHidden());

    // One call drops both pushed screens, taking the depth from 3 to 1.
    nav->popToRootViewControllerAnimated(true);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_FALSE(c.tabBarHidden());
    // The root must stay without the flag that pushed screens get, or the bar would not come back
    // here.
    EXPECT_FALSE(nav->rootViewController()->hidesBottomBarWhenPushed());

    // The same through the views: the bar item disappears and comes back.
    testsupport::QmlHarness harness;
    // The engine is prepared before the load, so that the view is created in an engine that is
    // already set up.
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("MainTabsView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("controller"), QVariant::fromValue(&c)}}));
    // The view is bound to the same controller, whose stack was popped to its root above, so it
    // starts with the bar showing.
    EXPECT_TRUE(harness.find(QStringLiteral("tabBar"))->isVisible());
    nav->pushViewController(new PlaceholderViewController(QStringLiteral("Third")));
    // The view gets time to react to the push before its visibility is read.
    harness.settle();
    EXPECT_FALSE(harness.find(QStringLiteral("tabBar"))->isVisible());
    // The pop comes from the view this time: clicking its back button must reach the C++ stack and
    // take the depth from 2 to 1.
    ASSERT_TRUE(harness.click(QStringLiteral("navigationBack")));
    harness.settle();
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_TRUE(harness.find(QStringLiteral("tabBar"))->isVisible());
    EXPECT_EQ(harness.warnings(), QStringList());
}

// The ball is controlled by a notification whose object is a string: "1" shows it and "0" hides
// it. In between, the test drags it with hand-made mouse events.
TEST_F(ShellTest, TheFloatingBallShowsOnTheNotificationAndCanBeDraggedAway) {
    Tabs tabs;
    MainTabsViewController& c = *tabs.controller;
    // The window size fixes the numbers below: the ball is 40 wide, so flush with the right edge
    // its x is 375 - 40 = 335.
    testsupport::QmlHarness harness(QSize(375, 667));
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("MainTabsView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("controller"), QVariant::fromValue(&c)}}));
    harness.settle();
    QQuickItem* ball = harness.find(QStringLiteral("floatingBall"));
    ASSERT_TRUE(ball);
    EXPECT_FALSE(ball->isVisible());
    NotificationCenter::defaultCenter().post(QStringLiteral("__NC_Show_FloatingBall__"), QStringLiteral("1"));
    harness.settle();
    ASSERT_TRUE(ball->isVisible());
    EXPECT_EQ(QRectF(ball->x(), ball->y(), ball->width(), ball->height()), QRectF(335, 150, 40, 40));
    // The ball is translucent at rest, fully opaque while it is dragged, and translucent again
    // after the release.
    EXPECT_DOUBLE_EQ(ball->opacity(), 0.6);

    // Follows Qt's convention for mouse events: a move names no button of its own and reports the
    // held ones in buttons, while a release names the left button and reports none as still held.
    // Settling after each event lets the view handle it before the next one is sent.
    auto mouse = [&](QEvent::Type type, QPointF p, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, p, p, harness.window().mapToGlobal(p), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&harness.window(), &event);
        harness.settle();
    };
    // The press lands on the centre of the ball: 335 + 20 and 150 + 20.
    mouse(QEvent::MouseButtonPress, QPointF(355, 170), Qt::LeftButton);
    // Ten moves of 20 to the left and 20 down lead from (355, 170) to (155, 370). The left button
    // is reported as held throughout, which makes it a drag.
    for (int step = 1; step <= 10; ++step)
        mouse(QEvent::MouseMove, QPointF(355 - 20 * step, 170 + 20 * step), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(ball->opacity(), 1.0);
    mouse(QEvent::MouseButtonRelease, QPointF(155, 370), Qt::NoButton);
    // The limits are loose on purpose of the check: a ball that followed the pointer exactly would
    // be at (135, 350), and one lagging a little behind still passes.
    EXPECT_LT(ball->x(), 200);
    EXPECT_GT(ball->y(), 300);
    EXPECT_DOUBLE_EQ(ball->opacity(), 0.6);

    NotificationCenter::defaultCenter().post(QStringLiteral("__NC_Show_FloatingBall__"), QStringLiteral("0"));
    harness.settle();
    EXPECT_FALSE(ball->isVisible());
    EXPECT_EQ(harness.warnings(), QStringList());
}

// All three conditions are needed: both gesture flags set and a movement above zero. A dx of 0
// counts as no right swipe, so it gives false like -5 does.
TEST_F(ShellTest, BackSwipeRunsWithOtherGesturesOnlyForARightSwipeOfThePopGesture) {
    struct Case {
        bool pop, pan;
        double dx;
        bool expected;
    };
    const Case cases[] = {{true, true, 5, true}, {true, true, -5, false}, {true, true, 0, false},
                          {false, true, 5, false}, {true, false, 5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(NavigationController::shouldRecognizeSimultaneously(c.pop, c.pan, c.dx), c.expected) << c.dx;
}

TEST_F(ShellTest, FactoryPushesRegisteredScreensAndPlaceholdersForMissingOnes) {
    NavigationController nav(new PlaceholderViewController(QStringLiteral("Root"), true));
    // No verification screen is registered here, so the factory pushes a placeholder that carries
    // the name of the screen it stands in for.
    ViewControllerFactory::goVerificationsViewController(&nav);
    // The cast gives null for any other kind of screen, so the assertion also proves that a
    // placeholder was pushed.
    auto* missing = qobject_cast<PlaceholderViewController*>(nav.topViewController());
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->missingScreen(), QStringLiteral("FicatiViController"));
    EXPECT_TRUE(nav.lastAnimated());

    ViewControllerFactory::goOpenRedViewController(&nav, {{"id", "1"}});
    // The animation is chosen by the factory method: the push before this one was animated, this
    // one is not.
    EXPECT_FALSE(nav.lastAnimated());

    {
        // The recorder captures the arguments for this route while the block lasts, and the
        // delegate lives just as long.
        testsupport::RouteRecorder<Routes::GroupMembers> screens;
        QObject delegate;
        BaseViewController* screen =
            ViewControllerFactory::goGroupMemberViewController(&nav, 3, QStringLiteral("g1"), &delegate);
        EXPECT_EQ(nav.topViewController(), screen);
        ASSERT_EQ(screens.count<Routes::GroupMembers>(), 1u);
        // Each argument has to land in its own field: 3 in usedFor, "g1" in gid and the pointer in
        // delegate. The owner flag was not passed, so it must keep its default of false.
        const Routes::GroupMembersArgs& seen = screens.last<Routes::GroupMembers>();
        EXPECT_EQ(seen.usedFor, 3);
        EXPECT_EQ(seen.gid, QStringLiteral("g1"));
        EXPECT_FALSE(seen.isGroupOwner);
        EXPECT_EQ(seen.delegate, &delegate);
    }

    // Without a navigation controller the screen is made and not shown.
    const int depth = nav.depth();
    // No stack holds this screen, so the test takes ownership of it. The unchanged depth shows
    // that it was not pushed on the other stack either.
    std::unique_ptr<BaseViewController> unshown(ViewControllerFactory::open(nullptr, QStringLiteral("X")));
    EXPECT_EQ(nav.depth(), depth);
}

// ---- the launch advert ----

void writeAdverts(const QVariantList& entries) {
    // Writes the file that launchAd reads: a JSON object with the entries under "arr". A failed
    // assertion ends only this helper, not the calling test.
    QFile f(QDir(AppPaths::documentsDir()).filePath(LaunchAdvert::fileName()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument::fromVariant(QVariantMap{{"arr", entries}}).toJson());
}

// Builds one entry in its stored form, where urls is a single string; takeNextEntry gives it back
// as a list.
QVariantMap advert(const QString& urls, int duration) { return {{"urls", urls}, {"duration", duration}}; }

// The stored "adpos" is the index of the entry to show next, and taking an entry moves it on. With
// three entries, position 2 gives "c" and wraps to 0, while 7 is out of range, so "a" is shown and
// 1 stored. An empty list gives nothing and leaves the position alone.
TEST_F(ShellTest, AdvertEntriesAreShownInTurn) {
    const QVariantList three = {advert("a", 3), advert("b", 3), advert("c", 3)};
    struct Case {
        QVariantList entries;
        const char* adpos;
        const char* shownUrl;  // nullptr: nothing shown
        const char* nextAdpos;
    };
    const Case cases[] = {
        {three, "0", "a", "1"},
        {three, "2", "c", "0"},
        {three, "7", "a", "1"},  // the list shrank below the stored position
        {{advert("only", 3)}, "0", "only", "0"},
        {{}, "1", nullptr, "1"},
    };
    for (const Case& c : cases) {
        UserDefaults::setValue(QStringLiteral("adpos"), QString::fromLatin1(c.adpos));
        const auto entry = LaunchAdvert::takeNextEntry(c.entries);
        EXPECT_EQ(entry.has_value(), c.shownUrl != nullptr) << c.adpos;
        // A failed expectation does not stop the test, so the entry is read only if there is one.
        if (entry) {
            EXPECT_EQ(entry->urls.value(0), QString::fromLatin1(c.shownUrl));
        }
        EXPECT_EQ(UserDefaults::stringValue(QStringLiteral("adpos")), QString::fromLatin1(c.nextAdpos));
    }
}

TEST_F(ShellTest, FirstLaunchStoresTheAdvertPositionAndShowsNothing) {
    writeAdverts({advert("a", 3)});
    // With no position stored yet, launchAd writes "0" and stays hidden, although an advert is
    // ready on disk.
    LaunchAdvert ad(clock);
    ad.launchAd();
    EXPECT_FALSE(ad.visible());
    EXPECT_EQ(UserDefaults::stringValue(QStringLiteral("adpos")), QStringLiteral("0"));
    // A second object plays the next launch. The position is kept in the user defaults and not in
    // the object, so this one finds "0" and shows the first entry.
    LaunchAdvert next(clock);
    next.launchAd();
    EXPECT_TRUE(next.visible());
    EXPECT_EQ(next.imageUrl(), QStringLiteral("a"));
}

// For 6 seconds the tick at once finds 6, the later ones find 5, 4, 3 and 2, giving four readings,
// and the one that finds 1 stops the timer. Three images get 2 seconds each, so the position steps
// from 1 to 2 halfway through the readings.
TEST_F(ShellTest, AdvertImagesShareTheDuration) {
    struct Case {
        QString urls;
        int duration;
        // The image shown after each further second while the countdown runs (the first tick
        // runs at once; the one that finds 1 second left ends it).
        QList<int> positions;
    };
    const Case cases[] = {
        {QStringLiteral("a,b,c"), 6, {1, 1, 2, 2}},
        {QStringLiteral("a,b"), 5, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        LaunchAdvert ad(clock);
        // Shows the entry directly, without the file or the stored position.
        ad.show({c.urls.split(','), c.duration});
        ASSERT_TRUE(ad.visible());
        QList<int> seen;
        while (ad.timerActive()) {
            clock->advance(1000);
            // The timer is asked again because the advance may just have ended the countdown, and
            // that last tick must not add a position.
            if (ad.timerActive()) seen << ad.imagePosition();
        }
        EXPECT_EQ(seen, c.positions) << qPrintable(c.urls);
        EXPECT_FALSE(ad.visible());
    }
}

// ---- the views ----

TEST_F(ShellTest, EveryShellViewLoadsWithoutWarnings) {
    // Creates the app that the window view and the sign-in placeholder view are bound to below.
    launch(QStringLiteral("configuration file missing"));
    Tabs tabs;
    auto* placeholder = new PlaceholderViewController(QStringLiteral("FindPalController"));
    // The placeholder is the root of this stack and is also bound to a view of its own, so two
    // entries of the map use it.
    NavigationController nav(placeholder);
    auto messages = std::make_unique<MessageViewController>();
    FakeWebPage page;
    auto webTab = std::make_unique<TabbarWebViewViewController>();
    WebViewProgressLayer progressLine;
    WebFloatView floatTarget(QSizeF(375, 667));
    auto findings = std::make_unique<FindingsViewController>();
    DataWebViewController dataWeb;
    dataWeb.setWebView(&page);
    auto me = std::make_unique<PersonalViewController>();
    auto mine = std::make_unique<MineViewController>();
    // Maps each view's name to the properties it is loaded with. The property name differs by
    // view, and the row needs none. The fake page is cast to its base first, because a QVariant
    // keeps the static type of the pointer it is given.
    const std::map<QString, QVariantMap> views = {
        {QStringLiteral("AppWindowView"), {{QStringLiteral("app"), QVariant::fromValue(app.get())}}},
        {QStringLiteral("ConversationRow"), {}},
        {QStringLiteral("DataWebView"), {{QStringLiteral("controller"), QVariant::fromValue(&dataWeb)}}},
        {QStringLiteral("FindingsView"), {{QStringLiteral("controller"), QVariant::fromValue(findings.get())}}},
        {QStringLiteral("MessageView"), {{QStringLiteral("controller"), QVariant::fromValue(messages.get())}}},
        {QStringLiteral("MainTabsView"), {{QStringLiteral("controller"), QVariant::fromValue(tabs.controller.get())}}},
        {QStringLiteral("MineView"), {{QStringLiteral("controller"), QVariant::fromValue(mine.get())}}},
        {QStringLiteral("NavigationView"), {{QStringLiteral("navigation"), QVariant::fromValue(&nav)}}},
        {QStringLiteral("PersonalView"), {{QStringLiteral("controller"), QVariant::fromValue(me.get())}}},
        {QStringLiteral("PlaceholderView"), {{QStringLiteral("controller"), QVariant::fromValue(placeholder)}}},
        {QStringLiteral("SignInPlaceholderView"), {{QStringLiteral("controller"), QVariant::fromValue(signInPlaceholder(*app))}}},
        {QStringLiteral("WebFloatView"), {{QStringLiteral("view"), QVariant::fromValue(&floatTarget)}}},
        {QStringLiteral("TabbarWebView"), {{QStringLiteral("controller"), QVariant::fromValue(webTab.get())}}},
        {QStringLiteral("WebPageHost"), {{QStringLiteral("page"), QVariant::fromValue(static_cast<WebPage*>(&page))}}},
        {QStringLiteral("WebViewProgressLayerView"), {{QStringLiteral("progressLayer"), QVariant::fromValue(&progressLine)}}},
    };
    testsupport::expectEveryViewLoads(QStringLiteral(IMCLIENT_SOURCE_DIR "/src/shell"), QStringLiteral("IMClient.Shell"), views,
                                      [](QQmlEngine& engine) { shell::setupEngine(engine); });
}

TEST_F(ShellTest, SignInViewShowsTheConfigurationError) {
    // The text given here must reach the label unchanged, path included, which is why it is
    // compared as a whole.
    launch(QStringLiteral("configuration file /x/imclient.conf: not found"));
    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("AppWindowView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("app"), QVariant::fromValue(app.get())}}));
    harness.settle();
    QQuickItem* error = harness.find(QStringLiteral("signInConfigError"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->property("text").toString(), QStringLiteral("configuration file /x/imclient.conf: not found"));
    EXPECT_EQ(harness.find(QStringLiteral("navigationTitle"))->property("text").toString(), QStringLiteral("登录"));
    EXPECT_EQ(harness.warnings(), QStringList());
}

}  // namespace
