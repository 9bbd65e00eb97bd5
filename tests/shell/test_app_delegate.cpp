// The application delegate against the local server: the root follows the archived sign-in, the
// archived token is checked with the server in the background, sign-out returns to the sign-in
// screen on the next turn of the event loop, push tokens, link payloads and the real-name gate on
// the stack the user sees, the avatar source and the launch-advert list, and a screenshot of the
// main tabs after a demo sign-in.
#include "ShellFixture.h"

#include "engine/QunProvider.h"
#include "foundation/AppPaths.h"
#include "foundation/UserDefaults.h"
#include "server/IPServer.h"
#include "shell/app/LaunchAdvert.h"
#include "shell/app/AppWindow.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "storage/GroupEntity.h"
#include "storage/LoginUserArchive.h"
#include "support/QmlHarness.h"
#include "ui/AvatarImageProvider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QQuickView>

namespace {

using shelltest::ShellTest;
using shelltest::signInPlaceholder;

QString topScreenName(NavigationController* nav) {
    auto* placeholder = nav ? qobject_cast<PlaceholderViewController*>(nav->topViewController()) : nullptr;
    return placeholder ? placeholder->missingScreen() : QString();
}

TEST_F(ShellTest, WithoutAnArchiveTheRootIsTheSignInScreen) {
    startServer();
    launch();
    EXPECT_FALSE(app->signedIn());
    EXPECT_FALSE(app->account());
    ASSERT_TRUE(signInPlaceholder(*app));
    EXPECT_TRUE(signInPlaceholder(*app)->configError().isEmpty());
    EXPECT_EQ(app->signInNavigation()->depth(), 1);
}

// The program installs the sign-in subsystem's screen; the shell keeps its own only while the
// configuration is missing.
// The window shows the application's icon, at the sizes a desktop asks for.
TEST_F(ShellTest, TheWindowHasTheApplicationIcon) {
    launch();
    shell::AppWindow window(*app);
    ASSERT_TRUE(window.isReady());
    const QIcon icon = window.view().icon();
    ASSERT_FALSE(icon.isNull());
    for (int side : {16, 32, 64, 256}) {
        const QImage image = icon.pixmap(side, side).toImage();
        EXPECT_EQ(image.size(), QSize(side, side));
        // Drawn, not blank: the middle holds the mark, the corners stay clear.
        EXPECT_GT(image.pixelColor(side / 2, side / 2).alpha(), 0) << side;
    }
}

TEST_F(ShellTest, TheInstalledSignInScreenIsTheRootWhileSignedOut) {
    struct Case {
        QString configError;
        bool installedShown;
    };
    for (const Case& c : {Case{QString(), true}, Case{QStringLiteral("configuration file missing"), false}}) {
        AppDelegate::LoginSuccess handed;
        launch(c.configError, [&](SharedContext* context, AppDelegate::LoginSuccess success) -> BaseViewController* {
            EXPECT_EQ(context, app->sharedContext());
            handed = std::move(success);
            return new PlaceholderViewController(QStringLiteral("InstalledSignIn"), true);
        });
        auto* shown = qobject_cast<PlaceholderViewController*>(app->signInScreen());
        EXPECT_EQ(shown != nullptr, c.installedShown);
        EXPECT_EQ(signInPlaceholder(*app) != nullptr, !c.installedShown);
        EXPECT_EQ(bool(handed), c.installedShown);
        app.reset();
    }
}

TEST_F(ShellTest, WithoutAConfigurationTheClientStaysSignedOutAndSaysWhy) {
    archiveUser(QStringLiteral("10001"), QStringLiteral("token"), QStringLiteral("someone"));
    launch(QStringLiteral("configuration file /x/imclient.conf: not found"));
    EXPECT_FALSE(app->signedIn());
    ASSERT_TRUE(signInPlaceholder(*app));
    EXPECT_EQ(signInPlaceholder(*app)->configError(), QStringLiteral("configuration file /x/imclient.conf: not found"));
}

// The archived user is trusted at once; the token check ("api/auth/login" with "loginType" "2")
// then refreshes the record from the server's answer.
TEST_F(ShellTest, WithAnArchiveTheRootIsTheMainTabsAndTheTokenIsCheckedWithTheServer) {
    startServer();
    const auto [uid, token] = session(QStringLiteral("demo1"));
    archiveUser(uid, token, QStringLiteral("stale name"));
    launch();
    ASSERT_TRUE(app->signedIn());
    ASSERT_TRUE(app->account());
    EXPECT_EQ(Account::current(), app->account());
    EXPECT_EQ(app->account()->currentLoginUserId(), uid);
    EXPECT_EQ(app->account()->loginUser().nickname, QStringLiteral("stale name"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->account()->loginUser().nickname == QStringLiteral("Demo One"); }));
    // The refreshed record is archived again, token included.
    const auto archived = LoginUserArchive::read();
    ASSERT_TRUE(archived.user);
    EXPECT_EQ(archived.user->nickname, QStringLiteral("Demo One"));
    EXPECT_EQ(archived.user->accessToken, token);
}

TEST_F(ShellTest, TokenCheckBodyCarriesTheStoredPushTokenOrAnEmptyText) {
    struct Case {
        QVariant stored;
        QString expected;
    };
    const Case cases[] = {{QVariant(), QStringLiteral("")}, {QStringLiteral("0aff"), QStringLiteral("0aff")}};
    for (const Case& c : cases) {
        if (c.stored.isValid()) UserDefaults::setValue(QStringLiteral("Device_Toke"), c.stored);
        else UserDefaults::remove(QStringLiteral("Device_Toke"));
        const QVariantMap body = AppDelegate::autoLoginParams(QStringLiteral("tok"), QStringLiteral("7"), QStringLiteral("2"));
        EXPECT_EQ(body.value("loginType").toString(), QStringLiteral("2"));
        EXPECT_EQ(body.value("userUid").toString(), QStringLiteral("7"));
        EXPECT_EQ(body.value("accessToken").toString(), QStringLiteral("tok"));
        ASSERT_TRUE(body.contains("umDeviceToken"));
        EXPECT_EQ(body.value("umDeviceToken").toString(), c.expected);
        EXPECT_FALSE(body.value("umDeviceToken").isNull());
    }
}

TEST_F(ShellTest, SignOutSwitchesToTheSignInScreenOnTheNextTurn) {
    const QString uid = launchArchivedDemo1();
    ASSERT_TRUE(app->signedIn());
    app->account()->logoutnext();
    // The account is dropped at once; the screens change on the next turn.
    EXPECT_FALSE(app->account());
    EXPECT_FALSE(Account::current());
    EXPECT_TRUE(app->signedIn());
    EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
    testsupport::drainMainQueue();
    EXPECT_FALSE(app->signedIn());
    EXPECT_TRUE(signInPlaceholder(*app));
    EXPECT_FALSE(LoginUserArchive::read().user);
}

// A stored sign-in whose token the server refuses ends at the sign-in screen (the messages tab
// shows the expired-sign-in text it is told), without a loop of sign-ins.
TEST_F(ShellTest, RefusedStoredTokenEndsAtTheSignInScreen) {
    startServer();
    const auto [uid, token] = session(QStringLiteral("demo1"));
    archiveUser(uid, QStringLiteral("token-the-server-no-longer-knows"), QStringLiteral("Demo One"));
    launch();
    ASSERT_TRUE(app->signedIn());
    ASSERT_TRUE(testsupport::waitUntil([&] {
        testsupport::drainMainQueue();
        return !app->signedIn();
    }));
    EXPECT_TRUE(signInPlaceholder(*app));
    EXPECT_FALSE(LoginUserArchive::read().user);
    EXPECT_FALSE(SecretStore::shared()->get(SecretStore::accessTokenKey).has_value());
}

TEST_F(ShellTest, SigningInAgainAfterSignOutBuildsNewObjects) {
    startServer();
    launch();
    const auto [uid, token] = session(QStringLiteral("demo1"));
    IMLoginUser user;
    user.userUid = uid.toLongLong();
    user.accessToken = token;
    app->loginSuccess(user);
    ASSERT_TRUE(app->signedIn());
    const std::weak_ptr<Account> first = app->account();
    const QPointer<MainTabsViewController> firstTabs = app->mainViewController();
    app->account()->logoutnext();
    testsupport::drainMainQueue();
    ASSERT_FALSE(app->signedIn());
    app->loginSuccess(user);
    ASSERT_TRUE(app->signedIn());
    EXPECT_NE(app->account(), first.lock());
    EXPECT_NE(app->mainViewController(), firstTabs.data());
    testsupport::drainMainQueue();
    EXPECT_TRUE(first.expired());
}

TEST_F(ShellTest, DeviceTokenIsStoredAsLowercaseHex) {
    launch();
    app->didRegisterForRemoteNotificationsWithDeviceToken(QByteArray());
    EXPECT_FALSE(UserDefaults::contains(QStringLiteral("Device_Toke")));
    QByteArray token(32, '\x11');
    token[0] = '\x0A';
    token[1] = '\xFF';
    app->didRegisterForRemoteNotificationsWithDeviceToken(token);
    EXPECT_EQ(app->currentDeviceToken().size(), 64);
    EXPECT_TRUE(app->currentDeviceToken().startsWith(QStringLiteral("0aff1111")));
    EXPECT_EQ(UserDefaults::stringValue(QStringLiteral("Device_Toke")), app->currentDeviceToken());
    EXPECT_EQ(app->willPresentNotification({{"aps", QVariantMap{}}}, true), 7);
}

TEST_F(ShellTest, LinkPayloadsNeedASignedInUser) {
    launch();
    app->sanCompleteStr({{"type", "recharge"}, {"id", "1"}, {"inviteId", "2"}});
    EXPECT_EQ(toast().texts(), QStringList{QStringLiteral("请登录后再打开")});
}

TEST_F(ShellTest, LinkPayloadsRouteByTheirType) {
    const QString uid = launchArchivedDemo1();
    ASSERT_TRUE(app->signedIn());
    NavigationController* nav = app->mainViewController()->selectedNavigationController();

    // Missing keys: one warning each, then the routing goes on with what is there.
    app->sanCompleteStr({});
    EXPECT_EQ(toast().texts(), (QStringList{QStringLiteral("缺少type值"), QStringLiteral("缺少id值"),
                                            QStringLiteral("缺少inviteId值")}));

    app->sanCompleteStr({{"type", "recharge"}, {"id", uid}, {"inviteId", ""}});
    EXPECT_EQ(topScreenName(nav), QStringLiteral("MyWalletViewController"));
    nav->popToRootViewControllerAnimated(false);

    // A member of the group goes to the group chat once the group has loaded.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->account()->qunProvider()->size() > 0; }));
    const QString gid = app->account()->qunProvider()->getGroupsListData().get(0)->g_id;
    app->sanCompleteStr({{"type", "xgroupx"}, {"id", gid}, {"inviteId", uid}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return nav->depth() == 2; }));
    EXPECT_EQ(topScreenName(nav), QStringLiteral("GroupTalkController"));
}

TEST_F(ShellTest, RealNameStatusZeroOpensTheGateOnTheSelectedTab) {
    const QString uid = launchArchivedDemo1();
    ASSERT_TRUE(app->signedIn());
    NavigationController* nav = app->mainViewController()->selectedNavigationController();
    for (const OptionalNumber status : {OptionalNumber(), OptionalNumber(1), OptionalNumber(3)}) {
        app->toAliAuth(status);
        EXPECT_EQ(nav->depth(), 1);
    }
    app->toAliAuth(0);
    EXPECT_EQ(topScreenName(nav), QStringLiteral("AuthenticationViewController"));
    EXPECT_FALSE(nav->lastAnimated());
    app->toAliAuth(0);  // a second check never stacks a second gate
    EXPECT_EQ(nav->depth(), 2);
}

// A screen presented over the selected tab is where the user is: new screens go on the top-most
// presented stack, and back on the tab's own stack once it is dismissed.
TEST_F(ShellTest, NewScreensGoOnTheStackPresentedOverTheSelectedTab) {
    ASSERT_FALSE(launchArchivedDemo1().isEmpty());
    NavigationController* tab = app->mainViewController()->selectedNavigationController();
    EXPECT_EQ(app->selectedNavigationController(), tab);
    NavigationController* modal = tab->presentViewController(new PlaceholderViewController(QStringLiteral("First")), false);
    ASSERT_TRUE(modal);
    NavigationController* top = modal->presentViewController(new PlaceholderViewController(QStringLiteral("Second")), false);
    ASSERT_TRUE(top);
    EXPECT_EQ(app->selectedNavigationController(), top);

    app->toAliAuth(0);
    EXPECT_EQ(topScreenName(top), QStringLiteral("AuthenticationViewController"));
    EXPECT_EQ(tab->depth(), 1);
    EXPECT_EQ(modal->depth(), 1);

    tab->dismissViewControllerAnimated(false);
    EXPECT_EQ(app->selectedNavigationController(), tab);
}

// The avatar provider's pictures come from the configuration's avatar base from launch on, signed
// in or not.
TEST_F(ShellTest, TheAvatarSourceIsInstalledAtLaunch) {
    startServer();
    ui::AvatarImages::instance().setSource({});
    launch();
    const QString base = app->sharedContext()->ipServer()->ALIYUNOSS;
    ASSERT_FALSE(base.isEmpty());
    const auto source = ui::AvatarImages::instance().source();
    ASSERT_TRUE(source.address);
    EXPECT_EQ(source.address(ui::AvatarImages::kUser, QStringLiteral("42"), 0), base + QStringLiteral("user/42/42.png"));
    ui::AvatarImages::instance().setSource({});
}

// Signing in fetches the advert list for the next launches: the local server has none, so the
// list kept from before goes.
TEST_F(ShellTest, SigningInFetchesTheLaunchAdvertList) {
    const QString path = QDir(AppPaths::documentsDir()).filePath(LaunchAdvert::fileName());
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(LaunchAdvert::launchAdvertFile({QVariantMap{{"urls", "http://ad/1.png"}, {"duration", 3}}}));
    }
    ASSERT_FALSE(launchArchivedDemo1().isEmpty());
    EXPECT_TRUE(testsupport::waitUntil([&] { return !QFile::exists(path); }));
}

// Signs demo1 in with the account's password sign-in against the local server and writes the
// main tabs to <build folder>/screenshots/shell-main-tabs.png.
TEST_F(ShellTest, MainTabsScreenshotAfterADemoSignIn) {
    startServer();
    launch();
    IMLoginUserPtr signedIn;
    bool answered = false;
    app->sharedContext()->httpHelper()->QX_LoginCheckToServer(
        {{"loginType", "1"}, {"userName", "demo1"}, {"password", "demo-pass-1"}}, [&](IMLoginUserPtr user) {
            signedIn = user;
            answered = true;
        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }));
    ASSERT_TRUE(signedIn);
    app->loginSuccess(*signedIn);
    ASSERT_TRUE(app->signedIn());
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->account()->loginUser().nickname == QStringLiteral("Demo One"); }));

    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    shell::RootAppearance onScreen(*app);
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("AppWindowView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("app"), QVariant::fromValue(app.get())}}));
    harness.settle();
    ASSERT_TRUE(harness.find(QStringLiteral("tabBar")));
    EXPECT_TRUE(harness.find(QStringLiteral("tabBar"))->isVisible());
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    const QString file = QStringLiteral(SCREENSHOT_DIR "/shell-main-tabs.png");
    ASSERT_TRUE(harness.grabToFile(file));
    EXPECT_EQ(QImage(file).size(), QSize(375, 667));
    EXPECT_EQ(harness.warnings(), QStringList());
}

}  // namespace
