// The group web-menu page of a signed-in user against the local server: the visited addresses go
// into the account's web-menu table, the tab bar's floating ball follows the switch and reopens
// the last page.
#include "shell/ShellFixture.h"

#include "engine/NotificationCenterFactory.h"
#include "foundation/UserDefaults.h"
#include "media/MX_WebViewController.h"
#include "media/MediaScreens.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/MediaRoutes.h"
#include "storage/MeunPathTable.h"
#include "storage/MyDataBase.h"
#include "support/FakeWebPage.h"

namespace {

// Tests the web-menu page and the tab bar's floating ball together, with a fake page in place of a
// real engine. The fixture replaces the process-wide page maker, so whatever page a screen creates
// is also reachable through one shared pointer, and tests drive it by following links on it. Two
// small helpers read and write the account's web-menu table on its database queue, which lets a
// test prepare a row or check what a visit stored. Tests sign in first, because the helpers and
// the ball's setting both depend on the account, and they call the view lifecycle methods by hand.
class SignedInWebView : public shelltest::ShellTest {
protected:
    // Built before the constructor body runs and destroyed after the destructor body, so it is
    // already in place when media::install() is called.
    ViewControllerFactory::ScopedRoutes routes;
    SignedInWebView() {
        // The screen that asks for a page owns it; the fixture keeps only a plain pointer,
        // overwritten each time another page is made.
        WebPage::installMaker([this]() -> std::unique_ptr<WebPage> {
            auto page = std::make_unique<FakeWebPage>();
            last = page.get();
            return page;
        });
        media::install();
    }
    ~SignedInWebView() override {
        // The maker captures this fixture, so it must be gone before the fixture is.
        WebPage::installMaker(nullptr);
    }

    // The result is filled in by the queued block through a reference, so this relies on sync()
    // finishing the block before it returns. Comparing the optional with a string succeeds only
    // when it holds that very value.
    std::optional<QString> storedPath(const QString& groupId, const QString& uid) {
        std::optional<QString> path;
        auto account = app->account();
        account->dbQueue()->sync([&] { path = account->database()->meunPathTable()->getPathWithGroupid(groupId, uid); });
        return path;
    }

    // Writes the account-wide row the ball reads, not a group's row: the group id is the one
    // derived from the uid. An empty path stands for a user who has a home page but no last page.
    void writeAppRow(const QString& uid, const QString& home, const QString& path, const QString& image) {
        auto account = app->account();
        account->dbQueue()->sync([&] {
            account->database()->meunPathTable()->updateHomePath(home, path, MeunPathTable::appLastPathGroupId(uid),
                                                                 uid, image);
        });
    }

    // Not owned: valid only while the screen holding the page keeps it.
    FakeWebPage* last = nullptr;
};

TEST_F(SignedInWebView, TheBallFollowsTheUsersSwitchAndReloadsItsPictureWhenShown) {
    const QString uid = launchArchivedDemo1();
    ASSERT_FALSE(uid.isEmpty());
    MainTabsViewController* tabs = app->mainViewController();
    ASSERT_TRUE(tabs);
    // The switch is kept per user, since the uid is part of the key.
    const QString key = uid + QStringLiteral("+FloatingBall_ISSHOW_KEY");

    // Hidden after sign-in unless the switch is on.
    tabs->viewDidAppear();
    EXPECT_FALSE(tabs->floatingBallVisible());
    EXPECT_TRUE(tabs->floatingBallImage().isEmpty());
    UserDefaults::setValue(key, QStringLiteral("1"));
    writeAppRow(uid, QStringLiteral("http://menu.test/home"), QString(), QStringLiteral("http://menu.test/ball.png"));
    // Appearing again rereads both the setting and the row, so changes made while the tabs were
    // already up take effect here.
    tabs->viewDidAppear();
    EXPECT_TRUE(tabs->floatingBallVisible());
    EXPECT_EQ(tabs->floatingBallImage(), QStringLiteral("http://menu.test/ball.png"));

    // "0" hides it; "1" shows it with the picture stored since.
    NotificationCenter::defaultCenter().post(MX_WebViewController::kShowFloatingBall, QStringLiteral("0"));
    EXPECT_FALSE(tabs->floatingBallVisible());
    writeAppRow(uid, QStringLiteral("http://menu.test/home"), QString(), QStringLiteral("http://menu.test/ball2.png"));
    // Writing the row alone changes nothing on screen: the old picture stays until the ball is
    // next shown.
    EXPECT_EQ(tabs->floatingBallImage(), QStringLiteral("http://menu.test/ball.png"));
    NotificationCenter::defaultCenter().post(MX_WebViewController::kShowFloatingBall, QStringLiteral("1"));
    EXPECT_TRUE(tabs->floatingBallVisible());
    EXPECT_EQ(tabs->floatingBallImage(), QStringLiteral("http://menu.test/ball2.png"));
    // No object counts as 0.
    NotificationCenter::defaultCenter().post(MX_WebViewController::kShowFloatingBall, QVariant());
    EXPECT_FALSE(tabs->floatingBallVisible());
}

TEST_F(SignedInWebView, TheBallOpensTheHomePathWithoutALastPathAndNoAddressWithoutARow) {
    const QString uid = launchArchivedDemo1();
    ASSERT_FALSE(uid.isEmpty());
    MainTabsViewController* tabs = app->mainViewController();
    ASSERT_TRUE(tabs);
    NavigationController* nav = tabs->selectedNavigationController();

    // With no row stored the tap still pushes a page, just one without any address.
    tabs->tapFloatingBall();
    auto* bare = qobject_cast<MX_WebViewController*>(nav->topViewController());
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->type(), 2);
    EXPECT_TRUE(bare->webUrl().isEmpty());
    EXPECT_TRUE(bare->homePathUrl().isEmpty());
    bare->viewWillAppear();
    EXPECT_FALSE(bare->showsPage());
    EXPECT_TRUE(bare->plainText().isEmpty());
    // Back to the root without animation, so the next tap starts from the same stack as the first.
    nav->popViewControllerAnimated(false);

    writeAppRow(uid, QStringLiteral("http://menu.test/home"), QString(), QString());
    tabs->tapFloatingBall();
    auto* home = qobject_cast<MX_WebViewController*>(nav->topViewController());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->type(), 2);
    // The stored last path is empty, so the home path serves as the address to open as well as the
    // home address.
    EXPECT_EQ(home->webUrl(), QStringLiteral("http://menu.test/home"));
    EXPECT_EQ(home->homePathUrl(), QStringLiteral("http://menu.test/home"));
}

TEST_F(SignedInWebView, TheFloatingBallReopensTheLastGroupMenuPage) {
    const QString uid = launchArchivedDemo1();
    ASSERT_FALSE(uid.isEmpty());
    ASSERT_TRUE(app->signedIn());
    MainTabsViewController* tabs = app->mainViewController();
    ASSERT_TRUE(tabs);
    NavigationController* nav = tabs->selectedNavigationController();

    // The group chat's web-menu entry.
    ViewControllerFactory::open<Routes::Web>(
        nav, {QStringLiteral("http://menu.test/1"), 2, QStringLiteral("g1"), QStringLiteral("http://menu.test/home")});
    auto* screen = qobject_cast<MX_WebViewController*>(nav->topViewController());
    ASSERT_TRUE(screen);
    screen->viewWillAppear();
    screen->viewDidAppear();
    EXPECT_FALSE(tabs->floatingBallVisible());
    ASSERT_TRUE(last);
    last->followLink(QUrl(QStringLiteral("http://menu.test/2")));
    last->followLink(QUrl(QStringLiteral("http://menu.test/3")));
    // One visit updates two rows, the group's own and the account-wide one. After links to /2 and
    // then /3 both hold /3, because the later address replaces the earlier.
    EXPECT_EQ(storedPath(QStringLiteral("g1"), uid), QStringLiteral("http://menu.test/3"));
    EXPECT_EQ(storedPath(MeunPathTable::appLastPathGroupId(uid), uid), QStringLiteral("http://menu.test/3"));

    // Switched on from the panel; the ball shows once the page has gone.
    screen->appearClick();
    screen->floatClick();
    EXPECT_EQ(UserDefaults::stringValue(uid + QStringLiteral("+FloatingBall_ISSHOW_KEY")), QStringLiteral("1"));
    screen->close();
    // Closing pops the screen, but the ball is checked only after this call, which tells the page
    // it has gone.
    screen->viewDidDisappear();
    EXPECT_TRUE(tabs->floatingBallVisible());
    EXPECT_EQ(nav->depth(), 1);

    tabs->tapFloatingBall();
    auto* reopened = qobject_cast<MX_WebViewController*>(nav->topViewController());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->type(), 2);
    // The row has a last path this time, so /3 wins over the home address.
    EXPECT_EQ(reopened->webUrl(), QStringLiteral("http://menu.test/3"));
    // The page is reopened from the account-wide row, so it no longer belongs to g1.
    EXPECT_TRUE(reopened->groupId().isEmpty());
    reopened->viewWillAppear();
    reopened->viewDidAppear();
    EXPECT_FALSE(tabs->floatingBallVisible());
    EXPECT_EQ(last->url(), QUrl(QStringLiteral("http://menu.test/3")));
}

}  // namespace
