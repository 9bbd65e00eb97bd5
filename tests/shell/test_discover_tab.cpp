// The discover tab and its full-screen web page: the rows from the configured pages, the pages kept
// between openings, the capsule of a minimised page, the page's close, minimise and "刷新", the
// hidden navigation bar, and both views driven through their items.
#include "ShellFixture.h"

#include "foundation/UserDefaults.h"
#include "shell/app/AppWindow.h"
#include "shell/app/ShellScreens.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/routes/MomentsRoutes.h"
#include "shell/routes/ShellRoutes.h"
#include "shell/services/MomentsService.h"
#include "shell/tabs/DataWebViewController.h"
#include "shell/tabs/FindingsViewController.h"
#include "support/FakeWebPage.h"
#include "support/QmlHarness.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "ui/QmlBridges.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <optional>

namespace {

using shelltest::ShellTest;

// A page that refuses the back navigations to the given offsets.
class PickyPage : public FakeWebPage {
public:
    // Offsets are negative, as in the page's history: -1 is the entry before the current one.
    QSet<int> refused;
    // A refused step is logged in the same "back -1" form as a taken one, so backCalls() lists
    // both. The page stays at its address.
    bool goToBackListItem(int offset) override {
        if (refused.contains(offset)) {
            calls << QStringLiteral("back %1").arg(offset);
            return false;
        }
        return FakeWebPage::goToBackListItem(offset);
    }
};

// Gives the list as JSON text, because the configuration carries it as a string: the server test
// below puts this text as a value inside another JSON object.
QString h5config(const QList<std::pair<QString, QString>>& entries) {
    QJsonArray array;
    for (const auto& [title, url] : entries) array.append(QJsonObject{{"title", title}, {"url", url}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

using Page = DiscoverService::Page;
// The two fixed rows come first, so page i is row i + 2 of the tab: row 2 is Games and made[0],
// row 4 is Shop and made[2].
const QList<Page> kThree = {{"Games", "https://games.test/"}, {"News", "https://news.test/"}, {"Shop", "https://shop.test/"}};

QStringList backCalls(const FakeWebPage& page) {
    QStringList out;
    for (const QString& c : page.calls)
        if (c.startsWith(QLatin1String("back"))) out << c;
    return out;
}

// Processing events normally can leave deleteLater() objects alive until control returns to an
// outer event loop. Sending these events directly deletes a popped screen at once.
void deletePopped() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The tab registered with the screen factory for the life of a test.
struct RegisteredTab : testsupport::InstalledRoutes<Routes::Findings> {
    // Has to exist before the app is launched or the route is created, or the real tab is not
    // found.
    RegisteredTab() : InstalledRoutes(shell::install) {}
};

class DiscoverTest : public ShellTest {
protected:
    DiscoverTest() {
        // The caller gets ownership and made keeps plain pointers in order of creation. They are
        // valid only as long as the page's owner keeps it.
        WebPage::installMaker([this] {
            auto page = std::make_unique<FakeWebPage>();
            made.push_back(page.get());
            return page;
        });
    }
    // The makers are shared by the whole process, and the one installed above captures this
    // fixture, so both are emptied before it goes.
    ~DiscoverTest() override {
        WebPage::installMaker({});
        WebPage::installExternalOpener({});
    }

    // The discover tab as the root of its navigation stack, with the recording services.
    FindingsViewController* makeTab() {
        // The clock is set before the screen is built, so the page's scroll delay runs on fake
        // time.
        stack.timers = clock;
        return stack.build(new FindingsViewController());
    }
    // Null when the top screen is not a web page, which is why tests assert it after opening one.
    DataWebViewController* top() const { return qobject_cast<DataWebViewController*>(nav->topViewController()); }
    // Only the top screen's navigation item hides the bar.
    bool barHidden() const { return nav->topViewController()->navigationItem()->barHidden(); }

    // The references below bind to members of stack, so it must be declared before them.
    testsupport::ScreenStack stack;
    std::shared_ptr<testsupport::FakeDiscoverService>& discover = stack.discover;
    std::shared_ptr<testsupport::FakeMomentsService>& moments = stack.moments;
    // This is the fake service's own list: assigning to it changes what the next reading of the
    // configuration returns.
    QList<Page>& config = discover->configuredPages;
    // Nothing is removed from it, so its size shows whether pages were made a second time.
    std::vector<FakeWebPage*> made;
    std::unique_ptr<NavigationController>& nav = stack.nav;
};

TEST(DiscoverConfig, KeepsTheUsableEntriesOfTheConfiguration) {
    struct Case {
        const char* name;
        QString text;
        QStringList titles;
    };
    // Text that is not a JSON array gives no pages. In the last case the entries fall out one by
    // one: a number, a string, a missing url, a missing title, a title that is not a string, then
    // the file and javascript schemes. Only the http page is left.
    const Case cases[] = {
        {"empty", QString(), {}},
        {"blank", QStringLiteral("  "), {}},
        {"not JSON", QStringLiteral("[{\"title\":"), {}},
        {"an object", QStringLiteral("{\"title\":\"A\",\"url\":\"https://a.test\"}"), {}},
        {"empty array", QStringLiteral("[]"), {}},
        {"three", h5config({{"Games", "https://games.test/"}, {"News", "https://news.test/"}, {"Shop", "https://shop.test/"}}),
         {"Games", "News", "Shop"}},
        {"unusable entries skipped",
         QStringLiteral("[1, \"x\", {\"title\":\"NoUrl\"}, {\"url\":\"https://n.test\"}, {\"title\":5,\"url\":\"https://n.test\"},"
                        "{\"title\":\"File\",\"url\":\"file:///etc/passwd\"}, {\"title\":\"Js\",\"url\":\"javascript:alert(1)\"},"
                        "{\"title\":\"Ok\",\"url\":\"http://ok.test/p?q=1\"}]"),
         {"Ok"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList titles;
        for (const auto& entry : DiscoverService::parseH5Config(c.text)) titles << entry.title;
        EXPECT_EQ(titles, c.titles);
    }
}

TEST_F(DiscoverTest, WithoutPagesEveryAppearanceReadsTheConfigurationAgain) {
    FindingsViewController* tab = makeTab();
    tab->viewWillAppear();
    EXPECT_EQ(tab->dataList(), (QStringList{"朋友圈", "扫一扫"}));
    EXPECT_EQ(tab->iconList(), (QStringList{"find_friend", "find_sys"}));
    EXPECT_EQ(tab->webPageCount(), 0);
    EXPECT_TRUE(made.empty());

    // The log adds up, so the second appearance makes it two readings.
    EXPECT_EQ(discover->log->ops(), QStringList{"pages"});
    tab->viewWillAppear();
    EXPECT_EQ(tab->dataList().size(), 2);
    EXPECT_EQ(discover->log->ops(), (QStringList{"pages", "pages"}));

    // The tab has no pages yet, so its next appearance reads this list and appends its rows after
    // the fixed ones.
    config = kThree;
    tab->viewWillAppear();
    EXPECT_EQ(tab->dataList(), (QStringList{"朋友圈", "扫一扫", "Games", "News", "Shop"}));
    EXPECT_EQ(tab->iconList().mid(2), (QStringList{"groupIcon", "groupIcon", "groupIcon"}));
    // Every configured page is made and starts loading before any is opened.
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->calls, QStringList{"load https://games.test/"});
    EXPECT_EQ(made[2]->url(), QUrl("https://shop.test/"));
    EXPECT_EQ(tab->webPageAt(1), made[1]);

    // Once pages exist the content stays: a changed configuration shows only in a later tab bar.
    config = {{"Other", "https://other.test/"}};
    tab->viewWillAppear();
    EXPECT_EQ(tab->dataList().size(), 5);
    // Still three, and the first is the same object, so the open pages keep their history.
    EXPECT_EQ(made.size(), 3u);
    EXPECT_EQ(tab->webPageAt(0), made[0]);
}

TEST_F(DiscoverTest, ClosingStepsThePageOneBackAndTheNextOpeningShowsIt) {
    config = kThree;
    FindingsViewController* tab = makeTab();
    tab->viewWillAppear();
    tab->selectRow(2);

    // The pointer turns null when the screen is deleted, which shows further down that closing
    // deletes the screen while its page lives on.
    QPointer<DataWebViewController> web = top();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->webView(), made[0]);
    // The title is taken over on opening, while the capsule is still hidden, so a later minimise
    // has it ready.
    EXPECT_EQ(tab->capsuleTitle(), QStringLiteral("Games"));
    EXPECT_EQ(tab->webView(), made[0]);
    EXPECT_EQ(tab->capsuleState(), FindingsViewController::CapsuleHidden);
    EXPECT_TRUE(barHidden());
    EXPECT_TRUE(nav->lastAnimated());
    EXPECT_TRUE(nav->hidesBottomBar());

    made[0]->followLink(QUrl("https://games.test/a"));
    made[0]->followLink(QUrl("https://games.test/b"));
    // A title change of the page has to reach the open screen.
    made[0]->setTitle(QStringLiteral("Level B"));
    EXPECT_EQ(web->title(), QStringLiteral("Level B"));

    // The history is the start page, /a and /b. Closing steps back by one, so the page rests on /a
    // while its screen is popped.
    web->popBtnCilck();
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_FALSE(barHidden());
    EXPECT_TRUE(nav->lastAnimated());
    EXPECT_EQ(made[0]->url(), QUrl("https://games.test/a"));
    deletePopped();
    EXPECT_FALSE(web);

    // The same page object, where the close left it.
    tab->selectRow(2);
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->webView(), made[0]);
    EXPECT_EQ(top()->webView()->url(), QUrl("https://games.test/a"));
    EXPECT_EQ(made.size(), 3u);
}

TEST_F(DiscoverTest, MinimisedPageComesBackThroughTheCapsuleUnchanged) {
    config = kThree;
    FindingsViewController* tab = makeTab();
    tab->viewWillAppear();
    tab->selectRow(3);
    made[1]->followLink(QUrl("https://news.test/story"));
    // A copy of the log. Finding it equal after the minimise and after the reopening shows that
    // the page was neither stepped back nor loaded again.
    const QStringList callsBefore = made[1]->calls;

    top()->moreBtnCilck();
    EXPECT_TRUE(top()->bottomViewShown());
    // Minimising pops the screen as closing does, but leaves the page's history alone.
    top()->packupBtnCilck();
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_FALSE(barHidden());
    EXPECT_EQ(made[1]->calls, callsBefore);  // not stepped back, not reloaded
    // The inset is how much of the capsule shows at the right edge: 45 while peeking, 160 when
    // expanded.
    EXPECT_EQ(tab->capsuleState(), FindingsViewController::CapsulePeeking);
    EXPECT_EQ(tab->capsuleInset(), 45);
    EXPECT_FALSE(tab->isShow());
    EXPECT_EQ(tab->capsuleTitle(), QStringLiteral("News"));

    // The same method acts by state: from peeking it expands, from expanded it opens the page.
    // Opening a minimised page therefore takes two calls.
    tab->recoverBtnCilck();  // expands over the list
    EXPECT_EQ(tab->capsuleState(), FindingsViewController::CapsuleExpanded);
    EXPECT_EQ(tab->capsuleInset(), 160);
    EXPECT_TRUE(tab->isShow());
    EXPECT_TRUE(tab->capsuleAnimated());
    EXPECT_EQ(nav->depth(), 1);

    tab->recoverBtnCilck();  // opens the kept page
    EXPECT_EQ(tab->capsuleState(), FindingsViewController::CapsuleHidden);
    EXPECT_FALSE(tab->isShow());
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->webView(), made[1]);
    EXPECT_EQ(made[1]->url(), QUrl("https://news.test/story"));
    EXPECT_EQ(made[1]->calls, callsBefore);

    // Minimised again, expanded, then closed: nothing opens and the page stays as it was.
    top()->packupBtnCilck();
    tab->recoverBtnCilck();
    // Hides the capsule without opening or touching the page, so row 3 shows the story again.
    tab->closeBtnCilck();
    EXPECT_EQ(tab->capsuleState(), FindingsViewController::CapsuleHidden);
    EXPECT_FALSE(tab->isShow());
    EXPECT_EQ(nav->depth(), 1);
    tab->selectRow(3);
    EXPECT_EQ(top()->webView()->url(), QUrl("https://news.test/story"));
}

TEST_F(DiscoverTest, AnotherWebRowMovesTheCapsuleToItsPage) {
    config = kThree;
    FindingsViewController* tab = makeTab();
    tab->viewWillAppear();
    tab->selectRow(2);
    top()->packupBtnCilck();
    ASSERT_EQ(tab->capsuleState(), FindingsViewController::CapsulePeeking);

    // There is a single capsule. Choosing row 4 hides it and gives it the Shop page, and the Games
    // page is no longer reached through it.
    tab->selectRow(4);
    EXPECT_EQ(tab->capsuleState(), FindingsViewController::CapsuleHidden);  // any state -> hidden
    EXPECT_EQ(tab->capsuleTitle(), QStringLiteral("Shop"));
    top()->packupBtnCilck();
    // The first call expands the capsule, the second opens the page that was minimised last.
    tab->recoverBtnCilck();
    tab->recoverBtnCilck();
    EXPECT_EQ(top()->webView(), made[2]);

    // A minimise after the tab has gone does nothing.
    auto packup = tab->packupCallback();
    // The callback was taken while the tab lived. Resetting the navigation deletes the tab, so the
    // call below passes if it notices that and does not crash.
    nav.reset();
    packup();
}

TEST_F(DiscoverTest, FixedRowsOpenTheirScreensByNameThroughTheFactory) {
    FindingsViewController* tab = makeTab();
    tab->viewWillAppear();

    {
        // The recorder must exist before the row is chosen, and its count is read while it is
        // still alive.
        testsupport::RouteRecorder<Routes::CircleFriends> screens;
        tab->selectRow(0);
        EXPECT_EQ(screens.count<Routes::CircleFriends>(), 1u);
    }
    EXPECT_TRUE(nav->lastAnimated());
    // Back to the tab, so that the next row opens from the root and the final depth of 1 means
    // that nothing more was pushed.
    nav->popViewControllerAnimated(false);

    {
        testsupport::RouteRecorder<Routes::ScanQRCode> screens;
        tab->selectRow(1);
        EXPECT_EQ(screens.count<Routes::ScanQRCode>(), 1u);
    }
    EXPECT_EQ(ViewControllerFactory::screenClassOf(nav->topViewController()), QStringLiteral("ScanQRCodeViewController"));
    EXPECT_FALSE(barHidden());
    nav->popViewControllerAnimated(false);

    // No pages are configured here, so the rows end at 1. An index past the end or below 0 is
    // ignored.
    tab->selectRow(2);  // no such row
    tab->selectRow(-1);
    EXPECT_EQ(nav->depth(), 1);

    // Off any stack nothing opens.
    FindingsViewController loose;
    loose.viewWillAppear();
    // The controller has no navigation stack, so both fixed rows must return without pushing
    // anything.
    loose.selectRow(0);
    loose.selectRow(1);
}

TEST_F(DiscoverTest, WithoutTheWebEngineARowOpensItsPageInTheBrowserOnlyWhenTapped) {
    // Replaces the maker from the fixture, so no fake page is made in this test.
    WebPage::installMaker({});  // the system-browser fallback
    QList<QUrl> opened;
    // Returning true reports the address as opened.
    WebPage::installExternalOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    config = kThree;
    FindingsViewController* tab = makeTab();
    tab->viewWillAppear();
    EXPECT_EQ(tab->dataList().size(), 5);
    EXPECT_EQ(opened, QList<QUrl>());  // nothing is handed over while the content is built

    tab->selectRow(3);
    // One address only, the News page of row 3: the other two pages must not reach the browser.
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://news.test/")});
    EXPECT_EQ(nav->depth(), 1);  // no empty page screen
    EXPECT_EQ(tab->capsuleState(), FindingsViewController::CapsuleHidden);
}

TEST_F(DiscoverTest, SteppingBackFallsBackToEarlierEntries) {
    struct Case {
        const char* name;
        // Loading n addresses leaves the page on index n - 1 of its history, with n - 1 entries
        // behind it.
        int loads;
        QSet<int> refused;
        QStringList calls;
        int finalPage;  // index of the load the page ends on
    };
    // With three loads the page is on index 2. If -1 is refused, -2 leads to index 0. If both are
    // refused, -3 would lie before the first entry, so it is not tried and the page stays on 2.
    // With two loads only -1 exists, so one refusal ends the attempt.
    const Case cases[] = {
        {"no history", 1, {}, {}, 0},
        {"one back", 3, {}, {"back -1"}, 1},
        {"back refused, -2 taken", 3, {-1}, {"back -1", "back -2"}, 0},
        {"two refused, -3 taken", 4, {-1, -2}, {"back -1", "back -2", "back -3"}, 0},
        {"all refused", 3, {-1, -2}, {"back -1", "back -2"}, 2},
        {"only -1 in the list", 2, {-1}, {"back -1"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each case, since history and logged calls would otherwise add up.
        PickyPage page;
        page.refused = c.refused;
        for (int i = 0; i < c.loads; ++i) page.load(QUrl(QStringLiteral("https://p.test/%1").arg(i)));
        // Static and given the page directly, so no screen has to be open.
        DataWebViewController::stepBack(page);
        EXPECT_EQ(backCalls(page), c.calls);
        EXPECT_EQ(page.url(), QUrl(QStringLiteral("https://p.test/%1").arg(c.finalPage)));
    }
}

TEST_F(DiscoverTest, RefreshStepsBackClosesThePanelAndScrollsToTheTopLater) {
    config = kThree;
    FindingsViewController* tab = makeTab();
    tab->viewWillAppear();
    tab->selectRow(2);
    DataWebViewController* web = top();
    int panelChanges = 0;
    // Counts announcements, not taps: opening an open panel must not emit the signal again.
    QObject::connect(web, &DataWebViewController::bottomViewChanged, [&panelChanges] { ++panelChanges; });
    web->moreBtnCilck();
    web->moreBtnCilck();  // a second tap changes nothing
    EXPECT_EQ(panelChanges, 1);
    web->cencalBtnCilck();
    EXPECT_FALSE(web->bottomViewShown());

    // Without history: only the panel closes and the page scrolls to its top 0.45 s later.
    web->moreBtnCilck();
    // The start page has nothing behind it, so there is no step back to log.
    web->refreshBtnCilck();
    EXPECT_FALSE(web->bottomViewShown());
    EXPECT_EQ(backCalls(*made[0]), QStringList());
    EXPECT_EQ(made[0]->url(), QUrl("https://games.test/"));
    // One millisecond short of the delay nothing has scrolled; the next one triggers it. This pins
    // the exact delay.
    clock->advance(DataWebViewController::kScrollDelayMs - 1);
    EXPECT_EQ(made[0]->scrolledToTop, 0);
    clock->advance(1);
    EXPECT_EQ(made[0]->scrolledToTop, 1);
    // The refresh does not reload the page, whatever its name suggests.
    EXPECT_EQ(made[0]->calls.filter("reload"), QStringList());

    // With history it steps back, and the scroll still comes when the screen has gone meanwhile.
    made[0]->followLink(QUrl("https://games.test/x"));
    // Steps from /x back to the start page and starts a second scroll delay.
    web->refreshBtnCilck();
    EXPECT_EQ(made[0]->url(), QUrl("https://games.test/"));
    // The page is already at its first entry, so closing only pops the screen. The tab keeps the
    // page, and the pending scroll still has something to act on.
    web->popBtnCilck();
    deletePopped();
    testsupport::drainMainQueue();
    clock->advance(DataWebViewController::kScrollDelayMs);
    // One scroll from the first refresh and one from this one.
    EXPECT_EQ(made[0]->scrolledToTop, 2);
    testsupport::drainMainQueue();
    // The queue is drained first, so that finished work can release its timers before they are
    // counted.
    EXPECT_EQ(clock->activeTimerCount(), 0);
}

TEST_F(DiscoverTest, BarComesBackForAnyOtherScreen) {
    config = kThree;
    FindingsViewController* tab = makeTab();
    tab->viewWillAppear();
    tab->selectRow(2);
    ASSERT_TRUE(barHidden());
    // A screen pushed over the page (none of the tab's rows does it, but any screen counts).
    nav->pushViewController(new PlaceholderViewController(QStringLiteral("X")), false);
    EXPECT_FALSE(barHidden());
    // The push above was made without animation, and the controller reports that for the latest
    // change.
    EXPECT_FALSE(nav->lastAnimated());
    // Whether the bar is hidden follows from the top screen, so uncovering the page hides it again
    // without a new call.
    nav->popViewControllerAnimated(true);
    EXPECT_TRUE(barHidden());
    top()->popBtnCilck();
    deletePopped();
    EXPECT_FALSE(barHidden());
    tab->selectRow(0);
    EXPECT_FALSE(barHidden());
}

TEST(DiscoverWebPage, GeometryOfTallAndShortScreens) {
    struct Case {
        double height;
        int capsuleTop;
        int panelInset;
    };
    // The limit is a height of 812, which already counts as tall; 811 is still short.
    const Case cases[] = {{812, 64, 20}, {896, 64, 20}, {811, 40, 0}, {667, 40, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(DataWebViewController::capsuleTopFor(c.height), c.capsuleTop) << c.height;
        EXPECT_EQ(DataWebViewController::panelBottomInsetFor(c.height), c.panelInset) << c.height;
    }
    // Four columns of 56 share the width, with an equal gap on both sides of each: (375 - 4 * 56)
    // / 8 = 18.875, and (320 - 4 * 56) / 8 = 12. Column 1 has three gaps and one column before it,
    // so at 375 it starts at 112.625.
    EXPECT_DOUBLE_EQ(DataWebViewController::panelColumnXFor(375, 0), 18.875);
    EXPECT_DOUBLE_EQ(DataWebViewController::panelColumnXFor(375, 1), 3 * 18.875 + 56);
    EXPECT_DOUBLE_EQ(DataWebViewController::panelColumnXFor(320, 1), 3 * 12 + 56);
}

// ---- the views ----

using testsupport::NoAnimations;

TEST_F(DiscoverTest, ViewsOpenMinimiseAndReopenAPage) {
    // Kept for the whole test, so positions read after settle() are end positions and not points
    // on the way.
    NoAnimations still;
    config = kThree;
    FindingsViewController* tab = makeTab();
    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    // The tab gets its appearance from being shown here, so the test does not call
    // viewWillAppear() itself.
    nav->setShown(true);
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("NavigationView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("navigation"), QVariant::fromValue(nav.get())}}));
    harness.settle();
    // The screen's appearance built the content.
    QStringList titles;
    for (QQuickItem* t : harness.findAll(QStringLiteral("disclosureTitle"))) titles << t->property("text").toString();
    EXPECT_EQ(titles, (QStringList{"朋友圈", "扫一扫", "Games", "News", "Shop"}));
    QQuickItem* capsule = harness.find(QStringLiteral("findingsCapsule"));
    ASSERT_TRUE(capsule);
    // A hidden capsule stands just past the right edge, at the full width, rather than being made
    // invisible.
    EXPECT_EQ(capsule->x(), harness.root()->width());

    // Row 3 is the News page, made[1].
    ASSERT_TRUE(harness.click(QStringLiteral("findingsRow3")));
    harness.settle();
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->webView(), made[1]);
    EXPECT_FALSE(harness.find(QStringLiteral("navigationBar"))->isVisible());
    EXPECT_FALSE(harness.find(QStringLiteral("dataWebPanel"))->isVisible());
    EXPECT_EQ(harness.find(QStringLiteral("dataWebCapsule"))->y(), 40);

    ASSERT_TRUE(harness.click(QStringLiteral("dataWebMore")));
    harness.settle();
    EXPECT_TRUE(harness.find(QStringLiteral("dataWebPanel"))->isVisible());
    ASSERT_TRUE(harness.click(QStringLiteral("dataWebPackup")));
    harness.settle();
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_TRUE(harness.find(QStringLiteral("navigationBar"))->isVisible());

    capsule = harness.find(QStringLiteral("findingsCapsule"));
    // Capsule and overlay positions are measured from this edge, so the checks do not depend on
    // the harness's width.
    const double right = harness.root()->width();
    EXPECT_EQ(capsule->x(), right - 45);
    EXPECT_EQ(harness.find(QStringLiteral("capsuleTitle"))->property("text").toString(), QStringLiteral("News"));
    // While peeking the close button lies beyond the edge: a tap there closes nothing.
    harness.click(QStringLiteral("capsuleClose"));
    // The result of the click is not asserted, since the button may not be reachable; what counts
    // is the unchanged state.
    EXPECT_EQ(tab->capsuleState(), FindingsViewController::CapsulePeeking);

    ASSERT_TRUE(harness.click(QStringLiteral("capsuleOpen")));
    harness.settle();
    // Expanded, the capsule shows 160, and the overlay moves in from the right edge to x 0 to
    // cover the list.
    EXPECT_EQ(capsule->x(), right - 160);
    EXPECT_EQ(harness.find(QStringLiteral("findingsOverlay"))->x(), 0);
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    EXPECT_TRUE(harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/shell-discover-tab.png")));
    // The overlay keeps taps from the list.
    harness.click(QStringLiteral("findingsRow0"));
    // Row 0 would have pushed a screen, so a depth of 1 shows that the tap did not reach it.
    EXPECT_EQ(nav->depth(), 1);

    // A tap on the capsule's title opens the page as well, once the capsule is expanded.
    ASSERT_TRUE(harness.click(QStringLiteral("capsuleTitle")));
    harness.settle();
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->webView(), made[1]);

    ASSERT_TRUE(harness.click(QStringLiteral("dataWebClose")));
    harness.settle();
    EXPECT_EQ(nav->depth(), 1);
    // After the close, capsule and overlay are both back beyond the right edge.
    EXPECT_EQ(harness.find(QStringLiteral("findingsCapsule"))->x(), right);
    EXPECT_EQ(harness.find(QStringLiteral("findingsOverlay"))->x(), right);
    // QML reports faulty bindings and missing properties as warnings without failing, so an empty
    // list is asserted.
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(DiscoverTest, TheListsGreyFillsTheViewBelowTheRowsAndTheFootersBetweenThem) {
    FindingsViewController* tab = makeTab();
    tab->viewWillAppear();
    testsupport::QmlHarness harness(QSize(375, 667));
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("FindingsView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("controller"), QVariant::fromValue(tab)}}));
    const QImage image = harness.grab();
    ASSERT_FALSE(image.isNull());
    // The grabbed image can have more pixels than the view has units. On a screen with a ratio of
    // 2 it is 750 wide, and the point (300, 25) is read at (600, 50).
    const qreal ratio = image.width() / 375.0;
    auto pixel = [&](double x, double y) { return image.pixelColor(int(x * ratio), int(y * ratio)).name(); };
    // Two rows of 50 with a footer of 9 after each.
    EXPECT_EQ(pixel(300, 25), QStringLiteral("#ffffff"));
    // The first row covers 0 to 50 and its footer 50 to 59, so 54 lies in the footer. The second
    // row covers 59 to 109 with its middle at 84, and its footer ends at 118. Everything below,
    // such as 400, is the list's own background.
    EXPECT_EQ(pixel(300, 54), QStringLiteral("#ededed"));
    EXPECT_EQ(pixel(300, 84), QStringLiteral("#ffffff"));
    EXPECT_EQ(pixel(300, 400), QStringLiteral("#ededed"));
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(DiscoverTest, PanelOfATallScreenSitsAboveTheBottomInset) {
    NoAnimations still;
    config = kThree;
    FindingsViewController* tab = makeTab();
    tab->viewWillAppear();
    tab->selectRow(2);
    // The panel is opened before the view exists, so the view has to read the controller's state
    // when it loads and not only follow its signal.
    top()->moreBtnCilck();
    testsupport::QmlHarness harness(QSize(375, 812));
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("DataWebView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("controller"), QVariant::fromValue(top())}}));
    harness.settle();
    // At a height of 812 the tall values apply: 64 for the capsule and 20 for the panel.
    EXPECT_EQ(harness.find(QStringLiteral("dataWebCapsule"))->y(), 64);
    EXPECT_EQ(harness.find(QStringLiteral("dataWebCapsule"))->x(), 375 - 26 - 94);
    QQuickItem* panel = harness.find(QStringLiteral("dataWebPanel"));
    ASSERT_TRUE(panel->isVisible());
    // The panel's lower edge is at 792, which leaves the inset free.
    EXPECT_EQ(panel->y() + panel->height(), 812 - 20);
    EXPECT_EQ(harness.find(QStringLiteral("dataWebStatusStrip"))->height(), 20);
    // The page starts where the status strip ends, so the strip covers none of it.
    EXPECT_EQ(harness.find(QStringLiteral("dataWebPage"))->y(), 20);
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    EXPECT_TRUE(harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/shell-discover-page.png")));
    ASSERT_TRUE(harness.click(QStringLiteral("dataWebCancel")));
    // Checked without settling: the click changes the controller's state directly.
    EXPECT_FALSE(top()->bottomViewShown());
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(DiscoverTest, BackgroundChangeGoesToTheFriendCircle) {
    FindingsViewController* tab = makeTab();
    // Empty means not answered yet, which a plain bool could not tell from a failure.
    std::optional<bool> stored;
    tab->changeBackground(QStringLiteral("https://bg.test/two.png"), [&stored](bool ok) { stored = ok; });
    ASSERT_EQ(moments->log->ops(), QStringList{"changeBackground"});
    EXPECT_EQ(moments->log->calls[0].value("address").toString(), QStringLiteral("https://bg.test/two.png"));
    // The request is logged, but the callback must wait for the service's answer.
    EXPECT_FALSE(stored.has_value());
    moments->answer(true);
    EXPECT_EQ(stored, std::optional<bool>(true));

    // Off a stack there is no friend circle: not stored.
    FindingsViewController loose;
    // Emptied first, so the false below can only come from the new call.
    stored.reset();
    loose.changeBackground(QStringLiteral("https://bg.test/three.png"), [&stored](bool ok) { stored = ok; });
    EXPECT_EQ(stored, std::optional<bool>(false));
    // Still the one call from before: without a stack the answer is given at once and the service
    // is not asked.
    EXPECT_EQ(moments->log->calls.size(), 1);
}

// ---- with the local server ----

TEST_F(DiscoverTest, ConfiguredPagesArriveWithTheAppConfigOfTheServer) {
    // Registered before launch(), so that the app's third tab is the real discover tab and the
    // cast below succeeds.
    RegisteredTab registered;
    startServer();
    // A failed assertion inside startServer() ends only that function, so the test has to check
    // for it and stop here.
    ASSERT_FALSE(HasFatalFailure());
    {
        // The block ends the file's life, which writes out and closes it before the app starts and
        // asks for the configuration. The page list goes in as a string value, so it is JSON text
        // inside JSON.
        QFile f(QDir(server->dataDir()).filePath(QStringLiteral("app_config.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"h5config", h5config({{"Games", "https://games.test/"},
                                                                 {"News", "https://news.test/"}})}})
                    .toJson());
    }
    const auto [uid, token] = session(QStringLiteral("demo1"));
    archiveUser(uid, token, QStringLiteral("Demo One"));
    launch();
    MainTabsViewController* tabs = app->mainViewController();
    ASSERT_TRUE(tabs);
    auto* tab = qobject_cast<FindingsViewController*>(tabs->tab(2)->rootViewController());
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->title(), QStringLiteral("发现"));

    // The configuration arrives some time after the launch. Continuing earlier would leave the tab
    // with its two fixed rows.
    ASSERT_TRUE(testsupport::waitUntil([this] { return !app->sharedContext()->ipServer()->h5config.isEmpty(); }));
    tabs->setSelectedIndex(2);
    // The tab may have appeared earlier without pages. As long as it has none, another appearance
    // reads the configuration again, now with the server's pages.
    tab->viewWillAppear();
    EXPECT_EQ(tab->dataList(), (QStringList{"朋友圈", "扫一扫", "Games", "News"}));
    // Two pages in all, so selecting the tab and the extra appearance did not make them twice.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1]->url(), QUrl("https://news.test/"));
    tab->selectRow(2);
    // The app has its own navigation stack for each tab, so the page is looked up there and not
    // through the fixture's nav.
    EXPECT_EQ(qobject_cast<DataWebViewController*>(tabs->tab(2)->topViewController())->webView(), made[0]);
    EXPECT_TRUE(tabs->tabBarHidden());
}

TEST_F(DiscoverTest, FactoryMakesThePlaceholderWithoutAnAccount) {
    RegisteredTab registered;
    // The route is registered, but the empty context carries no account. The factory still returns
    // a screen, so a caller does not have to deal with null here.
    std::unique_ptr<BaseViewController> screen(ViewControllerFactory::create<Routes::Findings>({}));
    EXPECT_TRUE(qobject_cast<PlaceholderViewController*>(screen.get()));
}

}  // namespace
