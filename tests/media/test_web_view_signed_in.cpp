// The group web-menu page of a signed-in user against the local server: the visited addresses go
// into the account's web-menu table, the tab bar's floating ball follows the switch and reopens
// the last page.
#include "shell/ShellFixture.h"

#include "foundation/UserDefaults.h"
#include "media/MX_WebViewController.h"
#include "shell/ViewControllerFactory.h"
#include "storage/MeunPathTable.h"
#include "storage/MyDataBase.h"
#include "support/FakeWebPage.h"

namespace {

class SignedInWebView : public shelltest::ShellTest {
protected:
    SignedInWebView() {
        WebPage::installMaker([this]() -> std::unique_ptr<WebPage> {
            auto page = std::make_unique<FakeWebPage>();
            last = page.get();
            return page;
        });
        media::registerScreens();
    }
    ~SignedInWebView() override {
        ViewControllerFactory::unregisterScreen(QStringLiteral("MX_WebViewController"));
        WebPage::installMaker(nullptr);
    }

    std::optional<QString> storedPath(const QString& groupId, const QString& uid) {
        std::optional<QString> path;
        auto account = app->account();
        account->dbQueue()->sync([&] { path = account->database()->meunPathTable()->getPathWithGroupid(groupId, uid); });
        return path;
    }

    FakeWebPage* last = nullptr;
};

TEST_F(SignedInWebView, TheFloatingBallReopensTheLastGroupMenuPage) {
    const QString uid = launchArchivedDemo1();
    ASSERT_FALSE(uid.isEmpty());
    ASSERT_TRUE(app->signedIn());
    MainTabsViewController* tabs = app->mainViewController();
    ASSERT_TRUE(tabs);
    NavigationController* nav = tabs->selectedNavigationController();

    // The group chat's web-menu entry.
    ViewControllerFactory::open(nav, QStringLiteral("MX_WebViewController"),
                                ScreenArgs{app->account(),
                                           {{QStringLiteral("type"), 2},
                                            {QStringLiteral("webUrl"), QStringLiteral("http://menu.test/1")},
                                            {QStringLiteral("groupId"), QStringLiteral("g1")},
                                            {QStringLiteral("homePathUrl"), QStringLiteral("http://menu.test/home")}}});
    auto* screen = qobject_cast<MX_WebViewController*>(nav->topViewController());
    ASSERT_TRUE(screen);
    screen->viewWillAppear();
    screen->viewDidAppear();
    EXPECT_FALSE(tabs->floatingBallVisible());
    ASSERT_TRUE(last);
    last->followLink(QUrl(QStringLiteral("http://menu.test/2")));
    last->followLink(QUrl(QStringLiteral("http://menu.test/3")));
    EXPECT_EQ(storedPath(QStringLiteral("g1"), uid), QStringLiteral("http://menu.test/3"));
    EXPECT_EQ(storedPath(MeunPathTable::appLastPathGroupId(uid), uid), QStringLiteral("http://menu.test/3"));

    // Switched on from the panel; the ball shows once the page has gone.
    screen->appearClick();
    screen->floatClick();
    EXPECT_EQ(UserDefaults::stringValue(uid + QStringLiteral("+FloatingBall_ISSHOW_KEY")), QStringLiteral("1"));
    screen->close();
    screen->viewDidDisappear();
    EXPECT_TRUE(tabs->floatingBallVisible());
    EXPECT_EQ(nav->depth(), 1);

    tabs->tapFloatingBall();
    auto* reopened = qobject_cast<MX_WebViewController*>(nav->topViewController());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->type(), 2);
    EXPECT_EQ(reopened->webUrl(), QStringLiteral("http://menu.test/3"));
    EXPECT_TRUE(reopened->groupId().isEmpty());
    reopened->viewWillAppear();
    reopened->viewDidAppear();
    EXPECT_FALSE(tabs->floatingBallVisible());
    EXPECT_EQ(last->url(), QUrl(QStringLiteral("http://menu.test/3")));
}

}  // namespace
