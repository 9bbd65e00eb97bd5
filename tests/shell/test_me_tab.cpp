// The me tab and the earlier me page on a stack with the recording services: entries by the wallet
// switch, row heights, the header row and its avatar, what a selection opens, the avatar's
// changes, the navigation bar and their views.
#include "ShellFixture.h"

#include "shell/app/AppWindow.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/routes/MomentsRoutes.h"
#include "shell/routes/WalletRoutes.h"
#include "shell/tabs/MainTabsViewController.h"
#include "shell/tabs/MineViewController.h"
#include "shell/tabs/PersonalViewController.h"
#include "support/QmlHarness.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "ui/AvatarImageProvider.h"

#include <QDir>
#include <map>

namespace {

using shelltest::ShellTest;

// Start of every avatar file address expected below. The user's uid and file name follow it, as in
// "user/42/42.png", and the me tab adds "?timestamp=" with the version when that is above 0.
const QString kBase = QStringLiteral("http://oss.test/");

// The expectations spell these values out, so a change here must be carried into them: uid 42 and
// the file name form "user/42/42.png", while the chat id, not the uid, is what the id label and
// the wallet get. A version of 0 stands for an avatar without a timestamp.
RosterElementEntity demoUser(qint64 avatarVersion = 0) {
    RosterElementEntity u;
    u.user_uid = QStringLiteral("42");
    u.nickname = QStringLiteral("小明");
    u.chatid = QStringLiteral("c42");
    u.user_sex = QStringLiteral("1");
    u.userAvatarFileName = QStringLiteral("42.png");
    u.avatarVersion = avatarVersion;
    return u;
}

// The view's picture is the avatar's address (the view may add the shape it draws it in).
bool pictureShows(testsupport::QmlHarness& harness, const QString& address) {
    // Both sides go through QUrl and back to text, so the non-ASCII nickname in the address is
    // compared in the same form on each side.
    const QString shown = harness.find("avatarPicture")->property("source").toUrl().toString();
    const QString expected = QUrl(address).toString();
    // The '&' must follow directly, so an address that only begins with the same characters does
    // not pass as a match.
    return shown == expected || shown.startsWith(expected + QLatin1Char('&'));
}

// Uid and nickname repeat those of demoUser(), which leaves the version as the only thing a test
// varies.
QString avatarUrl(qint64 version) {
    return ui::AvatarImages::url(ui::AvatarImages::kUser, QStringLiteral("42"), version, QStringLiteral("小明"));
}

// A screen as the root of a stack whose environment holds the recording fakes, the signed-in
// user's record in the profile.
struct MeStack : testsupport::ScreenStack {
    // The record is in place before any screen is built; a test that needs another one replaces it
    // before calling show() or build().
    MeStack() { profile->user = demoUser(); }
    // Asks the top screen's navigation item, not the drawn bar, so a test can check that the two
    // agree.
    bool barShown() const { return !nav->topViewController()->navigationItem()->barHidden(); }
};

// Works for placeholders too: they report the name of the screen they stand in for, which is how
// the selection tests tell them apart.
QString topScreen(const NavigationController& nav) { return ViewControllerFactory::screenClassOf(nav.topViewController()); }

// Runs each switch value on a new stack, then follows a single tab through build, show, hide and
// show again to pin down when the switch is read.
TEST_F(ShellTest, MeTabEntriesAndRowHeightsFollowTheWalletSwitch) {
    struct Case {
        int ob;
        QStringList titles;
        QStringList icons;
        QList<int> heights;  // rows 0 .. count
    };
    const QStringList withWallet{"我的钱包", "相册", "表情", "设置"};
    const QStringList without{"相册", "表情", "设置"};
    const QStringList walletIcons{"my_wallet", "my_photo", "my_bq", "my_set"};
    const QStringList plainIcons{"my_photo", "my_bq", "my_set"};
    // Row 0 is the header, so heights has one item more than titles: with the switch at 1, four
    // entries give five heights, and at 0 three entries give four.
    const Case cases[] = {
        {1, withWallet, walletIcons, {145, 60, 50, 60, 50}},
        {0, without, plainIcons, {145, 60, 50, 50}},
        {2, without, plainIcons, {145, 60, 50, 60}},  // not the wallet, yet row 3 is 60 high
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ob);
        MeStack me;
        me.wallet->ob = c.ob;
        PersonalViewController* tab = me.show(new PersonalViewController());
        EXPECT_EQ(tab->isshow(), c.ob);
        EXPECT_EQ(tab->title(), QStringLiteral("我的"));
        EXPECT_EQ(tab->entries()->titles(), c.titles);
        QStringList icons;
        for (const MeEntry& e : tab->entries()->entries()) icons << e.icon;
        EXPECT_EQ(icons, c.icons);
        // Has to stop the test on a mismatch, since the loop below takes its row count from the
        // tab.
        ASSERT_EQ(tab->numberOfRows(), c.heights.size());
        QList<int> heights;
        for (int r = 0; r < tab->numberOfRows(); ++r) heights << tab->rowHeight(r);
        EXPECT_EQ(heights, c.heights);
        // Row 9 is past the end in every case, and the tab still answers with 50. The earlier me
        // page answers 0 for such a row.
        EXPECT_EQ(tab->rowHeight(9), 50);
    }
    // The switch is read when the tab is first shown, and only then.
    MeStack me;
    me.wallet->ob = 0;
    // build() leaves the tab off screen, so its view is not loaded, it has no entries and the
    // wallet has not been asked yet.
    PersonalViewController* tab = me.build(new PersonalViewController());
    EXPECT_EQ(tab->entries()->count(), 0);
    EXPECT_FALSE(tab->isViewLoaded());
    EXPECT_TRUE(me.wallet->log->isEmpty());
    // The switch changes from 0 to 1 between building and showing. Four entries afterwards prove
    // that the value was read on showing; a read while building would have given three.
    me.wallet->ob = 1;
    me.nav->setShown(true);
    EXPECT_TRUE(tab->isViewLoaded());
    EXPECT_EQ(tab->entries()->count(), 4);
    // Now the other way round: with the switch back at 0, a second appearance must keep the four
    // entries and make no second walletSwitch call.
    me.wallet->ob = 0;
    me.nav->setShown(false);
    me.nav->setShown(true);
    EXPECT_EQ(tab->entries()->count(), 4);
    EXPECT_EQ(me.log->callsOf(QStringLiteral("walletSwitch")).size(), 1);
}

TEST(WalletSwitch, IsTheNumberTheTextStartsWith) {
    struct Case {
        const char* ob;
        int value;
    };
    // Empty text and text without a number count as 0, so the wallet stays off. A number too large
    // for int stops at 2147483647 instead of wrapping round to some other value.
    const Case cases[] = {{"1", 1}, {"0", 0}, {"2", 2}, {"", 0}, {"abc", 0}, {"99999999999", 2147483647}};
    for (const Case& c : cases) EXPECT_EQ(WalletService::switchOf(QString::fromLatin1(c.ob)), c.value) << c.ob;
}

// Selects each row in turn and compares the screen on top with the list, where the index is the
// row. With the switch at 1 the wallet takes row 1 and moves the album to row 2; at 0 the album is
// row 1.
TEST_F(ShellTest, MeTabSelectionOpensTheScreensByName) {
    struct Case {
        int ob;
        QStringList opened;  // rows 0 .. count
    };
    const Case cases[] = {
        {1, {"UserViewController", "MyWalletViewController", "PhotoAlbumViewController", "EmojiViewController",
             "SettingViewController"}},
        {0, {"UserViewController", "PhotoAlbumViewController", "EmojiViewController", "SettingViewController"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ob);
        // None of these screens exists yet: each opens as a placeholder naming it.
        MeStack me;
        // Must come before show(), because the tab does not read the switch again later.
        me.wallet->ob = c.ob;
        PersonalViewController* tab = me.show(new PersonalViewController());
        NavigationController& nav = *me.nav;
        for (int row = 0; row < c.opened.size(); ++row) {
            tab->didSelectRow(row);
            ASSERT_EQ(nav.depth(), 2) << row;
            EXPECT_EQ(topScreen(nav), c.opened[row]) << row;
            EXPECT_TRUE(qobject_cast<PlaceholderViewController*>(nav.topViewController()));
            EXPECT_TRUE(nav.lastAnimated());
            // Back to the root before the next row, or the depth check of 2 would fail from the
            // second row on. Without animation, so that lastAnimated() has to be set anew by the
            // next push.
            nav.popToRootViewControllerAnimated(false);
        }
        // Rows that do not exist open nothing.
        tab->didSelectRow(int(c.opened.size()));
        // opened.size() is the first row past the end: 5 with the wallet, 4 without. Together with
        // -1 it covers both sides of the valid range.
        tab->didSelectRow(-1);
        EXPECT_EQ(nav.depth(), 1);
    }
}

TEST_F(ShellTest, MeTabHandsTheWalletTheHeaderValues) {
    // Records the arguments these two routes are opened with. Declared before the stack, it is
    // destroyed after it and so outlives the screens.
    testsupport::RouteRecorder<Routes::Wallet, Routes::PhotoAlbum> screens;
    MeStack me;
    me.profile->user = demoUser(1700);
    PersonalViewController* tab = me.show(new PersonalViewController());
    // Relies on the wallet fake's default switch showing the wallet entry, which puts the wallet
    // at row 1 and the album at row 2.
    tab->didSelectRow(1);
    ASSERT_EQ(screens.count<Routes::Wallet>(), 1u);
    const Routes::WalletArgs& wallet = screens.last<Routes::Wallet>();
    EXPECT_EQ(wallet.avatarpath, kBase + "user/42/42.png?timestamp=1700");
    EXPECT_EQ(wallet.username, QStringLiteral("小明"));
    EXPECT_EQ(wallet.chat_id, QStringLiteral("c42"));
    // The wallet's screen has not been popped, so the check goes by the recorder's count and not
    // by the depth of the stack.
    tab->didSelectRow(2);
    EXPECT_EQ(screens.count<Routes::PhotoAlbum>(), 1u);
}

TEST_F(ShellTest, MeTabHeaderShowsTheSignedInUser) {
    struct Case {
        qint64 version;
        bool certified;
        const char* sex;
        QString avatarpath;
        qint64 shownVersion;
    };
    // Versions 0 and -5 both give an address without a timestamp and a provider version of 0; 1 is
    // the smallest that adds one. 1700000000123 does not fit in 32 bits, so a narrowing anywhere
    // on the way would show up in the address.
    const Case cases[] = {
        {0, true, "1", kBase + "user/42/42.png", 0},
        {1700000000123, false, "0", kBase + "user/42/42.png?timestamp=1700000000123", 1700000000123},
        {-5, false, "", kBase + "user/42/42.png", 0},
        {1, false, "1", kBase + "user/42/42.png?timestamp=1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        MeStack me;
        me.profile->user = demoUser(c.version);
        me.profile->user.user_sex = QString::fromLatin1(c.sex);
        me.profile->certified = c.certified;
        PersonalViewController* tab = me.show(new PersonalViewController());
        EXPECT_EQ(tab->avatarpath(), c.avatarpath);
        EXPECT_EQ(tab->avatarSource(), avatarUrl(c.shownVersion));
        EXPECT_EQ(tab->certified(), c.certified);
        // Only the text "1" makes sex() true; "0" and the empty text both give false.
        EXPECT_EQ(tab->sex(), QLatin1String(c.sex) == QLatin1String("1"));
        EXPECT_EQ(tab->username(), QStringLiteral("小明"));
        EXPECT_EQ(tab->userIdText(), QStringLiteral("用户ID:c42"));

        // The view: the sex icon sits 2 points right of the certification icon (0 wide without one).
        testsupport::QmlHarness harness;
        shell::setupEngine(harness.engine());
        ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("PersonalView"), QStringLiteral("IMClient.Shell")),
                                 {{QStringLiteral("controller"), QVariant::fromValue(tab)}}));
        harness.settle();
        EXPECT_EQ(harness.find("certIcon")->width(), c.certified ? 16 : 0);
        // The certification icon starts at 100, so the sex icon lands at 100 + 16 + 2 = 118 with
        // it and at 100 + 0 + 2 = 102 without.
        EXPECT_EQ(harness.find("sexIcon")->x(), c.certified ? 118 : 102);
        EXPECT_EQ(harness.find("nickname")->property("text").toString(), QStringLiteral("小明"));
        EXPECT_EQ(harness.find("userIdLabel")->property("text").toString(), QStringLiteral("用户ID:c42"));
        EXPECT_TRUE(pictureShows(harness, avatarUrl(c.shownVersion)));
        EXPECT_EQ(harness.warnings(), QStringList());
    }
}

// Follows one avatar change from the profile through the tab to the drawn picture, then destroys
// the screen to check that it no longer listens.
TEST_F(ShellTest, MeTabHeaderFollowsTheAvatar) {
    MeStack me;
    PersonalViewController* tab = me.show(new PersonalViewController());
    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("PersonalView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("controller"), QVariant::fromValue(tab)}}));
    harness.settle();
    // The avatar provider's address, never a picture's data.
    const QString first = harness.find("avatarPicture")->property("source").toUrl().toString();
    EXPECT_TRUE(first.startsWith(QStringLiteral("image://avatar/user/42?v=0"))) << first.toStdString();
    // The tab is the single observer even with its view loaded: the view gets changes through the
    // controller and does not subscribe itself.
    EXPECT_EQ(me.profile->observerCount(), 1);

    // A new version: the header shows it, and the wallet gets its address.
    me.profile->user.avatarVersion = 5;
    // Changing the record tells nobody; this call notifies the observers. It has to come after the
    // new version is set, since the tab reads the record when notified.
    me.profile->changeAvatar();
    harness.settle();
    EXPECT_TRUE(pictureShows(harness, avatarUrl(5)));
    EXPECT_TRUE(tab->avatarSource().startsWith(QStringLiteral("image://avatar/user/42?v=5")));
    EXPECT_EQ(tab->avatarpath(), kBase + "user/42/42.png?timestamp=5");
    EXPECT_EQ(harness.warnings(), QStringList());

    // The avatar opens full screen on the screen's window.
    tab->fingerTappedUserAvatar();
    const auto shown = me.profile->log->callsOf(QStringLiteral("showAvatarFullScreen"));
    ASSERT_EQ(shown.size(), 1);
    // The pointers are compared as void*, the type under which the recorded call holds the window.
    EXPECT_EQ(shown[0].value(QStringLiteral("window")).value<void*>(), static_cast<void*>(tab->context().window()));

    // The screen gone, so is its subscription.
    me.nav.reset();
    // Objects released with deleteLater() go away only when this event is delivered. No event loop
    // runs here, so without the flush the tab could still be counted as an observer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(me.profile->observerCount(), 0);
    // A notification after the screen is gone: a subscription left behind would call into a
    // destroyed tab here.
    me.profile->changeAvatar();
}

TEST_F(ShellTest, MeTabHidesTheNavigationBarWhileOnScreen) {
    MeStack me;
    me.profile->user.user_sex = QStringLiteral("0");
    // Built but not shown, so the check below proves that the bar is hidden from the start and not
    // only once the screen appears.
    PersonalViewController* tab = me.build(new PersonalViewController());
    NavigationController& nav = *me.nav;
    // The tab's navigation item hides the bar; the screen itself never touches it.
    EXPECT_TRUE(tab->navigationItem()->barHidden());

    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    nav.setShown(true);
    EXPECT_FALSE(tab->sex());
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("NavigationView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("navigation"), QVariant::fromValue(&nav)}}));
    harness.settle();
    EXPECT_FALSE(harness.find("navigationBar")->isVisible());
    // Counts the entries alone; the header is a separate item, so the default wallet switch gives
    // 4 and not 5.
    EXPECT_EQ(harness.findAll("entryRow").size(), 4);

    // A pushed screen gets the bar back, popping hides it again; coming back reads the sex again.
    me.profile->user.user_sex = QStringLiteral("1");
    // The sex was changed just above without any notification. The tab picks it up only when it
    // appears again after the pop, so the order change, push, pop matters.
    ASSERT_TRUE(harness.click("headerRowArea"));
    harness.settle();
    EXPECT_EQ(topScreen(nav), QStringLiteral("UserViewController"));
    EXPECT_TRUE(harness.find("navigationBar")->isVisible());
    EXPECT_TRUE(me.barShown());
    // Not built yet: the placeholder's title says so, without the class name.
    EXPECT_EQ(harness.find("navigationTitle")->property("text").toString(), QStringLiteral("敬请期待"));

    ASSERT_TRUE(harness.click("navigationBack"));
    harness.settle();
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_FALSE(harness.find("navigationBar")->isVisible());
    EXPECT_FALSE(me.barShown());
    EXPECT_TRUE(tab->sex());

    ASSERT_TRUE(harness.click("avatarArea"));
    EXPECT_EQ(me.profile->log->callsOf(QStringLiteral("showAvatarFullScreen")).size(), 1);
    // A tap on the avatar must not also count as a tap on the header row, which would push the
    // user screen and make the depth 2.
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(ShellTest, MeTabsBarHidesAndComesBackWithTheTab) {
    MeStack me;
    // Without an account the tab roots are placeholders: the me tab goes in by hand.
    MainTabsViewController tabs(me.registry());
    auto* tab = new PersonalViewController();
    tabs.tab(3)->setViewControllers({tab});
    // No window drives these tabs, so the appearance calls are made by hand, after the me tab has
    // been put in place.
    tabs.viewWillAppear();
    tabs.viewDidAppear();

    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("MainTabsView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("controller"), QVariant::fromValue(&tabs)}}));
    harness.settle();
    // The tree can hold a navigation bar for more than one tab, so the visible ones are added up.
    // A single find() could return the bar of a tab that is not selected.
    auto barsShown = [&harness] {
        int shown = 0;
        for (QQuickItem* bar : harness.findAll(QStringLiteral("navigationBar"))) shown += bar->isVisible();
        return shown;
    };
    EXPECT_EQ(barsShown(), 1);  // the messages tab's

    struct Step {
        int tab;
        int barsShown;
    };
    // Returns to the me tab three times, twice from the messages tab and once from tab 2, so a bar
    // that hides only on the first visit, or does not come back on leaving, is caught.
    const Step steps[] = {{3, 0}, {0, 1}, {3, 0}, {2, 1}, {3, 0}};
    for (const Step& s : steps) {
        tabs.setSelectedIndex(s.tab);
        harness.settle();
        EXPECT_EQ(barsShown(), s.barsShown) << s.tab;
    }
    EXPECT_TRUE(tab->isViewLoaded());
    EXPECT_EQ(harness.find(QStringLiteral("nickname"))->property("text").toString(), QStringLiteral("小明"));
    EXPECT_EQ(harness.warnings(), QStringList());
}

// ---- the earlier me page ----

TEST_F(ShellTest, MinePageListsItsFourEntries) {
    MeStack me;
    MineViewController* page = me.show(new MineViewController());
    EXPECT_EQ(page->title(), QStringLiteral("我的"));
    EXPECT_TRUE(page->hasBackButton());
    EXPECT_EQ(page->entries()->titles(), (QStringList{"钱包", "相册", "表情", "设置"}));
    QStringList icons;
    QList<int> heights;
    for (int r = 0; r < page->entries()->count(); ++r) {
        icons << page->entries()->entries().at(r).icon;
        heights << page->rowHeight(r);
    }
    EXPECT_EQ(icons, (QStringList{"mine_wallet", "mine_album", "mine_bq", "mine_set"}));
    // This page has no header row in its count: row 0 is already the wallet, and the heights line
    // up with the titles one to one.
    EXPECT_EQ(heights, (QList<int>{70, 60, 70, 60}));
    EXPECT_EQ(page->rowHeight(4), 0);
    EXPECT_EQ(page->username(), QStringLiteral("小明"));
    EXPECT_EQ(page->userIdText(), QStringLiteral("用户ID:c42"));
}

TEST_F(ShellTest, MinePageSelectionAndQrCode) {
    testsupport::RouteRecorder<Routes::Wallet, Routes::QRCode> screens;
    MeStack me;
    me.profile->user = demoUser(1700);
    MineViewController* page = me.show(new MineViewController());
    NavigationController& nav = *me.nav;
    struct Case {
        int row;
        const char* opened;  // nullptr: nothing
    };
    // Row 1, the album, is listed on this page but opens nothing, just like the rows outside the
    // range, 4 and -1.
    const Case cases[] = {{0, "MyWalletViewController"}, {1, nullptr}, {2, "EmojiViewController"},
                          {3, "SettingViewController"}, {4, nullptr}, {-1, nullptr}};
    for (const Case& c : cases) {
        page->didSelectRow(c.row);
        if (c.opened) {
            ASSERT_EQ(nav.depth(), 2) << c.row;
            EXPECT_EQ(topScreen(nav), QString::fromLatin1(c.opened));
            nav.popToRootViewControllerAnimated(false);
        } else {
            EXPECT_EQ(nav.depth(), 1) << c.row;
        }
    }
    // Counted over the whole loop: of the six selections only row 0 leads to the wallet.
    ASSERT_EQ(screens.count<Routes::Wallet>(), 1u);
    const Routes::WalletArgs& wallet = screens.last<Routes::Wallet>();
    // The earlier page builds the address without the version.
    EXPECT_EQ(wallet.avatarpath, kBase + "user/42/42.png");
    EXPECT_EQ(wallet.username, QStringLiteral("小明"));
    EXPECT_EQ(wallet.chat_id, QStringLiteral("c42"));

    page->qrcodeClick();
    EXPECT_EQ(topScreen(nav), QStringLiteral("QRCodeViewController"));
    ASSERT_EQ(screens.count<Routes::QRCode>(), 1u);
    EXPECT_EQ(screens.last<Routes::QRCode>().type, QStringLiteral("user"));
    EXPECT_TRUE(nav.lastAnimated());
}

TEST_F(ShellTest, MinePageAvatarNeedsAnAvatarFileName) {
    {
        testsupport::RouteRecorder<Routes::Wallet> screens;
        MeStack me;
        // A name made of blanks counts as no name: both addresses come out empty instead of
        // pointing at a file called "  ".
        me.profile->user.userAvatarFileName = QStringLiteral("  ");
        MineViewController* page = me.show(new MineViewController());
        EXPECT_TRUE(page->avatarpath().isEmpty());
        EXPECT_TRUE(page->avatarSource().isEmpty());
        // The wallet still opens without an avatar; it is handed an empty address.
        page->didSelectRow(0);
        ASSERT_EQ(screens.count<Routes::Wallet>(), 1u);
        EXPECT_TRUE(screens.last<Routes::Wallet>().avatarpath.isEmpty());
    }
    MeStack me;
    me.profile->user = demoUser(1700);
    MineViewController* page = me.show(new MineViewController());
    EXPECT_EQ(page->avatarpath(), kBase + "user/42/42.png");
    // The picture of the avatar file, without the version, through the avatar provider.
    EXPECT_EQ(page->avatarSource(), avatarUrl(0));

    // A new avatar file shows once the avatar changes.
    me.profile->user.userAvatarFileName.clear();
    // The cleared file name reaches the page through this notification, after which the picture's
    // address is empty again.
    me.profile->changeAvatar();
    EXPECT_TRUE(page->avatarSource().isEmpty());
    // Showing the avatar full screen does not depend on the file name: the request is still passed
    // on to the profile.
    page->fingerTappedUserAvatar();
    EXPECT_EQ(me.profile->log->callsOf(QStringLiteral("showAvatarFullScreen")).size(), 1);
}

TEST_F(ShellTest, MinePageViewShowsTheHeaderAndRows) {
    MeStack me;
    MineViewController* page = me.show(new MineViewController());
    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("MineView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("controller"), QVariant::fromValue(page)}}));
    harness.settle();
    EXPECT_EQ(harness.find("nickname")->property("text").toString(), QStringLiteral("小明"));
    EXPECT_EQ(harness.find("userIdLabel")->property("text").toString(), QStringLiteral("用户ID:c42"));
    QStringList titles;
    for (QQuickItem* t : harness.findAll("disclosureTitle")) titles << t->property("text").toString();
    EXPECT_EQ(titles, (QStringList{"钱包", "相册", "表情", "设置"}));
    int bands = 0, lines = 0;
    // Hidden bands and separators are found as well, so the visible ones are counted, each adding
    // 1.
    for (QQuickItem* b : harness.findAll("entryBand")) bands += b->isVisible();
    for (QQuickItem* l : harness.findAll("disclosureSeparator")) lines += l->isVisible();
    EXPECT_EQ(bands, 2);
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(harness.find("avatarPicture")->isVisible());
    EXPECT_TRUE(pictureShows(harness, avatarUrl(0)));
    // The folder may not exist yet, and grabbing to a file needs it. SCREENSHOT_DIR has to be a
    // string literal, because the next line joins it to the file name at compile time.
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    EXPECT_TRUE(harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/mine-page.png")));
    // The avatar was made tappable by the basic tool.
    ASSERT_TRUE(harness.click("avatarTap"));
    EXPECT_EQ(me.profile->log->callsOf(QStringLiteral("showAvatarFullScreen")).size(), 1);
    EXPECT_EQ(harness.warnings(), QStringList());
}

}  // namespace
