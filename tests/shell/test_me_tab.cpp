// The me tab and the earlier me page: entries by the wallet switch, row heights, the header row,
// what a selection opens, the avatar notification, the navigation bar and their views.
#include "ShellFixture.h"

#include "engine/NotificationCenterFactory.h"
#include "foundation/UserDefaults.h"
#include "shell/app/AppWindow.h"
#include "shell/tabs/MineViewController.h"
#include "shell/tabs/PersonalViewController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "storage/DocumentImageCache.h"
#include "support/QmlHarness.h"
#include "support/RouteRecorder.h"

#include <QDir>
#include <map>
#include <thread>

namespace {

using shelltest::ShellTest;

const QString kBase = QStringLiteral("http://oss.test/");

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

QImage redImage() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// A signed-in user and app config for the me tab, with an avatar loader that answers when told.
struct MeTab {
    RosterElementEntity user = demoUser();
    QString ob = QStringLiteral("1");
    int avatarTaps = 0;
    struct Load {
        QString url;
        std::function<void(const QImage&)> done;
    };
    QList<Load> loads;

    PersonalViewController::Inputs inputs() {
        PersonalViewController::Inputs in;
        in.loginRostoer = [this] { return user; };
        in.ob = [this] { return ob; };
        in.avatarBase = [] { return kBase; };
        in.loadImage = [this](const QString& url, std::function<void(const QImage&)> done) {
            loads.append({url, std::move(done)});
        };
        in.showAvatar = [this] { ++avatarTaps; };
        return in;
    }
};


QString topScreen(const NavigationController& nav) { return ViewControllerFactory::screenClassOf(nav.topViewController()); }

TEST_F(ShellTest, MeTabEntriesAndRowHeightsFollowTheWalletSwitch) {
    struct Case {
        const char* ob;
        int isshow;
        QStringList titles;
        QStringList icons;
        QList<int> heights;  // rows 0 .. count
    };
    const QStringList withWallet{"我的钱包", "相册", "表情", "设置"};
    const QStringList without{"相册", "表情", "设置"};
    const QStringList walletIcons{"my_wallet", "my_photo", "my_bq", "my_set"};
    const QStringList plainIcons{"my_photo", "my_bq", "my_set"};
    const Case cases[] = {
        {"1", 1, withWallet, walletIcons, {145, 60, 50, 60, 50}},
        {"0", 0, without, plainIcons, {145, 60, 50, 50}},
        {"2", 2, without, plainIcons, {145, 60, 50, 60}},  // not the wallet, yet row 3 is 60 high
        {"", 0, without, plainIcons, {145, 60, 50, 50}},
        {"abc", 0, without, plainIcons, {145, 60, 50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ob);
        MeTab me;
        me.ob = QString::fromLatin1(c.ob);
        PersonalViewController tab(me.inputs());
        tab.loadViewIfNeeded();
        EXPECT_EQ(tab.isshow(), c.isshow);
        EXPECT_EQ(tab.title(), QStringLiteral("我的"));
        EXPECT_EQ(tab.entries()->titles(), c.titles);
        QStringList icons;
        for (const MeEntry& e : tab.entries()->entries()) icons << e.icon;
        EXPECT_EQ(icons, c.icons);
        ASSERT_EQ(tab.numberOfRows(), c.heights.size());
        QList<int> heights;
        for (int r = 0; r < tab.numberOfRows(); ++r) heights << tab.rowHeight(r);
        EXPECT_EQ(heights, c.heights);
        EXPECT_EQ(tab.rowHeight(9), 50);
    }
    // The switch is read when the tab is first shown, and only then.
    MeTab me;
    me.ob = QStringLiteral("0");
    PersonalViewController tab(me.inputs());
    EXPECT_EQ(tab.entries()->count(), 0);
    EXPECT_TRUE(me.loads.isEmpty());
    me.ob = QStringLiteral("1");
    tab.viewWillAppear();
    EXPECT_TRUE(tab.isViewLoaded());
    EXPECT_EQ(tab.entries()->count(), 4);
    me.ob = QStringLiteral("0");
    tab.viewWillDisappear();
    tab.viewWillAppear();
    EXPECT_EQ(tab.entries()->count(), 4);
}

TEST_F(ShellTest, MeTabSelectionOpensTheScreensByName) {
    struct Case {
        const char* ob;
        QStringList opened;  // rows 0 .. count
    };
    const Case cases[] = {
        {"1", {"UserViewController", "MyWalletViewController", "PhotoAlbumViewController", "EmojiViewController",
               "SettingViewController"}},
        {"0", {"UserViewController", "PhotoAlbumViewController", "EmojiViewController", "SettingViewController"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ob);
        // None of these screens exists yet: each opens as a placeholder naming it.
        MeTab me;
        me.ob = QString::fromLatin1(c.ob);
        auto* tab = new PersonalViewController(me.inputs());
        tab->loadViewIfNeeded();
        NavigationController nav(tab);
        for (int row = 0; row < c.opened.size(); ++row) {
            tab->didSelectRow(row);
            ASSERT_EQ(nav.depth(), 2) << row;
            EXPECT_EQ(topScreen(nav), c.opened[row]) << row;
            EXPECT_TRUE(qobject_cast<PlaceholderViewController*>(nav.topViewController()));
            EXPECT_TRUE(nav.lastAnimated());
            nav.popToRootViewControllerAnimated(false);
        }
        // Rows that do not exist open nothing.
        tab->didSelectRow(int(c.opened.size()));
        tab->didSelectRow(-1);
        EXPECT_EQ(nav.depth(), 1);
    }
}

TEST_F(ShellTest, MeTabHandsTheWalletTheHeaderValues) {
    testsupport::RouteRecorder<Routes::Wallet, Routes::PhotoAlbum> screens;
    MeTab me;
    me.user = demoUser(1700);
    auto* tab = new PersonalViewController(me.inputs());
    tab->loadViewIfNeeded();
    NavigationController nav(tab);
    tab->didSelectRow(1);
    ASSERT_EQ(screens.count<Routes::Wallet>(), 1u);
    const Routes::WalletArgs& wallet = screens.last<Routes::Wallet>();
    EXPECT_EQ(wallet.avatarpath, kBase + "user/42/42.png?timestamp=1700");
    EXPECT_EQ(wallet.username, QStringLiteral("小明"));
    EXPECT_EQ(wallet.chat_id, QStringLiteral("c42"));
    tab->didSelectRow(2);
    EXPECT_EQ(screens.count<Routes::PhotoAlbum>(), 1u);
}

TEST_F(ShellTest, MeTabHeaderShowsTheSignedInUser) {
    struct Case {
        qint64 version;
        const char* isCert;  // nullptr: not stored
        const char* sex;
        QString avatarpath;
        bool certified;
        const char* sexIcon;
    };
    const Case cases[] = {
        {0, "1", "1", kBase + "user/42/42.png", true, "myqrcode_boy"},
        {1700000000123, "0", "0", kBase + "user/42/42.png?timestamp=1700000000123", false, "myqrcode_girl"},
        {-5, nullptr, "", kBase + "user/42/42.png", false, "myqrcode_girl"},
        {1, "true", "1", kBase + "user/42/42.png?timestamp=1", false, "myqrcode_boy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        if (c.isCert) UserDefaults::setValue(QStringLiteral("isCert"), QString::fromLatin1(c.isCert));
        else UserDefaults::remove(QStringLiteral("isCert"));
        MeTab me;
        me.user = demoUser(c.version);
        me.user.user_sex = QString::fromLatin1(c.sex);
        PersonalViewController tab(me.inputs());
        tab.loadViewIfNeeded();
        EXPECT_EQ(tab.avatarpath(), c.avatarpath);
        EXPECT_EQ(tab.certified(), c.certified);
        EXPECT_EQ(tab.sexIcon(), QString::fromLatin1(c.sexIcon));
        EXPECT_EQ(tab.username(), QStringLiteral("小明"));
        EXPECT_EQ(tab.userIdText(), QStringLiteral("用户ID:c42"));
        ASSERT_FALSE(me.loads.isEmpty());
        EXPECT_EQ(me.loads.last().url, c.avatarpath);

        // The view: the sex icon sits 2 points right of the certification icon (0 wide without one).
        testsupport::QmlHarness harness;
        shell::setupEngine(harness.engine());
        ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("PersonalView"), QStringLiteral("IMClient.Shell")),
                                 {{QStringLiteral("controller"), QVariant::fromValue(&tab)}}));
        harness.settle();
        EXPECT_EQ(harness.find("certIcon")->width(), c.certified ? 16 : 0);
        EXPECT_EQ(harness.find("sexIcon")->x(), c.certified ? 118 : 102);
        EXPECT_EQ(harness.find("nickname")->property("text").toString(), QStringLiteral("小明"));
        EXPECT_EQ(harness.find("userIdLabel")->property("text").toString(), QStringLiteral("用户ID:c42"));
        EXPECT_EQ(harness.warnings(), QStringList());
    }
}

TEST_F(ShellTest, MeTabShowsTheAvatarOfTheCurrentAddressOnly) {
    MeTab me;
    PersonalViewController tab(me.inputs());
    tab.loadViewIfNeeded();
    ASSERT_EQ(me.loads.size(), 1);
    EXPECT_TRUE(tab.avatarSource().isEmpty());  // the placeholder until the picture is there

    // The avatar changes before the first picture arrives: the late picture is not shown.
    me.user.avatarVersion = 5;
    tab.reloadData();
    ASSERT_EQ(me.loads.size(), 2);
    me.loads[0].done(redImage());
    EXPECT_TRUE(tab.avatarSource().isEmpty());
    me.loads[1].done(QImage());  // a failed download keeps the placeholder
    EXPECT_TRUE(tab.avatarSource().isEmpty());
    tab.reloadData();
    me.loads.last().done(redImage());
    EXPECT_TRUE(tab.avatarSource().startsWith(QStringLiteral("data:image/png;base64,")));

    tab.fingerTappedUserAvatar();
    EXPECT_EQ(me.avatarTaps, 1);
}

TEST_F(ShellTest, MeTabReloadsOnlyForTheSignedInUsersAvatar) {
    MeTab me;
    PersonalViewController tab(me.inputs());
    tab.loadViewIfNeeded();
    const int reloads = tab.reloadCount();
    me.user.avatarVersion = 99;

    for (const QVariant& other : {QVariant(QStringLiteral("43")), QVariant(), QVariant(QStringLiteral("")), QVariant(420)}) {
        NotificationCenter::defaultCenter().post(NotificationCenter::K_MsgType_UPDATE_AVATAR, other);
        EXPECT_EQ(tab.reloadCount(), reloads) << other.toString().toStdString();
    }
    EXPECT_EQ(tab.avatarpath(), kBase + "user/42/42.png");

    NotificationCenter::defaultCenter().post(NotificationCenter::K_MsgType_UPDATE_AVATAR, QStringLiteral("42"));
    EXPECT_EQ(tab.reloadCount(), reloads + 1);
    EXPECT_EQ(tab.avatarpath(), kBase + "user/42/42.png?timestamp=99");

    // Posted from another thread, the reload runs on the tab's.
    std::thread poster([] { NotificationCenter::defaultCenter().post(NotificationCenter::K_MsgType_UPDATE_AVATAR, QStringLiteral("42")); });
    poster.join();
    EXPECT_EQ(tab.reloadCount(), reloads + 1);
    testsupport::drainMainQueue();
    EXPECT_EQ(tab.reloadCount(), reloads + 2);
}

TEST_F(ShellTest, MeTabHidesTheNavigationBarWhileOnScreen) {
    MeTab me;
    me.user.user_sex = QStringLiteral("0");
    auto* tab = new PersonalViewController(me.inputs());
    tab->loadViewIfNeeded();
    NavigationController nav(tab);
    EXPECT_FALSE(tab->sex());

    // Coming on screen reads the sex again.
    me.user.user_sex = QStringLiteral("1");
    tab->viewWillAppear();
    EXPECT_TRUE(nav.isNavigationBarHidden());
    EXPECT_TRUE(tab->sex());
    tab->viewWillDisappear();
    EXPECT_FALSE(nav.isNavigationBarHidden());

    // The same through the views, the stack on screen: a pushed screen gets the bar back, popping
    // hides it again.
    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    nav.setShown(true);
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("NavigationView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("navigation"), QVariant::fromValue(&nav)}}));
    harness.settle();
    EXPECT_FALSE(harness.find("navigationBar")->isVisible());
    EXPECT_EQ(harness.findAll("entryRow").size(), 4);

    ASSERT_TRUE(harness.click("headerRowArea"));
    harness.settle();
    EXPECT_EQ(topScreen(nav), QStringLiteral("UserViewController"));
    EXPECT_TRUE(harness.find("navigationBar")->isVisible());
    // Not built yet: the placeholder's title says so, without the class name.
    EXPECT_EQ(harness.find("navigationTitle")->property("text").toString(), QStringLiteral("敬请期待"));

    ASSERT_TRUE(harness.click("navigationBack"));
    harness.settle();
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_FALSE(harness.find("navigationBar")->isVisible());

    ASSERT_TRUE(harness.click("avatarArea"));
    EXPECT_EQ(me.avatarTaps, 1);
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(harness.warnings(), QStringList());
}

// ---- the earlier me page ----

struct MinePage {
    RosterElementEntity user = demoUser(1700);
    QStringList downloads;
    std::shared_ptr<DocumentImageManager> files = std::make_shared<DocumentImageManager>([this](const QString& url) {
        downloads << url;  // on the download worker; read after the page shows the picture
        return redImage();
    });
    int avatarTaps = 0;

    MineViewController::Inputs inputs() {
        MineViewController::Inputs in;
        in.loginRostoer = [this] { return user; };
        in.avatarBase = [] { return kBase; };
        in.myFileManager = files;
        in.showAvatar = [this] { ++avatarTaps; };
        return in;
    }
};

TEST_F(ShellTest, MinePageListsItsFourEntries) {
    MinePage p;
    MineViewController page(p.inputs());
    EXPECT_EQ(page.title(), QStringLiteral("我的"));
    EXPECT_TRUE(page.hasBackButton());
    EXPECT_EQ(page.entries()->titles(), (QStringList{"钱包", "相册", "表情", "设置"}));
    QStringList icons;
    QList<int> heights;
    for (int r = 0; r < page.entries()->count(); ++r) {
        icons << page.entries()->entries().at(r).icon;
        heights << page.rowHeight(r);
    }
    EXPECT_EQ(icons, (QStringList{"mine_wallet", "mine_album", "mine_bq", "mine_set"}));
    EXPECT_EQ(heights, (QList<int>{70, 60, 70, 60}));
    // Filled right after it is built: the stand-in texts never show.
    EXPECT_EQ(page.usernameText(), QStringLiteral("小明"));
    EXPECT_EQ(page.userIdText(), QStringLiteral("用户ID:c42"));
}

TEST_F(ShellTest, MinePageSelectionAndQrCode) {
    testsupport::RouteRecorder<Routes::Wallet, Routes::QRCode> screens;
    MinePage p;
    auto* page = new MineViewController(p.inputs());
    NavigationController nav(page);
    struct Case {
        int row;
        const char* opened;  // nullptr: nothing
    };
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
        MinePage p;
        p.user.userAvatarFileName = QStringLiteral("  ");
        auto* page = new MineViewController(p.inputs());
        NavigationController nav(page);
        EXPECT_TRUE(page->avatarpath().isEmpty());
        testsupport::drainMainQueue();
        EXPECT_TRUE(p.downloads.isEmpty());
        EXPECT_TRUE(page->avatarSource().isEmpty());
        page->didSelectRow(0);
        ASSERT_EQ(screens.count<Routes::Wallet>(), 1u);
        EXPECT_TRUE(screens.last<Routes::Wallet>().avatarpath.isEmpty());
    }
    MinePage p;
    MineViewController page(p.inputs());
    EXPECT_EQ(page.avatarpath(), kBase + "user/42/42.png");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page.avatarSource().isEmpty(); }));
    EXPECT_EQ(p.downloads, QStringList{kBase + "user/42/42.png"});
    // Kept in the page's avatar folder: a second page shows it without a download.
    MineViewController again(p.inputs());
    EXPECT_FALSE(again.avatarSource().isEmpty());
    EXPECT_EQ(p.downloads.size(), 1);
    again.fingerTappedUserAvatar();
    EXPECT_EQ(p.avatarTaps, 1);
}

TEST_F(ShellTest, MinePageViewShowsTheHeaderAndRows) {
    MinePage p;
    MineViewController page(p.inputs());
    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("MineView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("controller"), QVariant::fromValue(&page)}}));
    harness.settle();
    EXPECT_EQ(harness.find("nickname")->property("text").toString(), QStringLiteral("小明"));
    EXPECT_EQ(harness.find("userIdLabel")->property("text").toString(), QStringLiteral("用户ID:c42"));
    QStringList titles;
    for (QQuickItem* t : harness.findAll("entryTitle")) titles << t->property("text").toString();
    EXPECT_EQ(titles, (QStringList{"钱包", "相册", "表情", "设置"}));
    int bands = 0, lines = 0;
    for (QQuickItem* b : harness.findAll("entryBand")) bands += b->isVisible();
    for (QQuickItem* l : harness.findAll("entryLine")) lines += l->isVisible();
    EXPECT_EQ(bands, 2);
    EXPECT_EQ(lines, 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page.avatarSource().isEmpty(); }));
    harness.settle();
    EXPECT_TRUE(harness.find("avatar")->isVisible());
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    EXPECT_TRUE(harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/mine-page.png")));
    EXPECT_EQ(harness.warnings(), QStringList());
}

}  // namespace
