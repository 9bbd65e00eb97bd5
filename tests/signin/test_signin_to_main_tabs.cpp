// The sign-in screen installed in the application as the program installs it: a password
// sign-in through the screen hands the user to the application, which shows the main tabs.
#include "shell/ShellFixture.h"

#include "foundation/UserDefaults.h"
#include "signin/SignInScreens.h"
#include "signin/SignInViewController.h"

namespace {

class SignInToMainTabs : public shelltest::ShellTest {};

TEST_F(SignInToMainTabs, PasswordSignInReachesTheMainTabs) {
    startServer();
    UserDefaults::setValue(QStringLiteral("checkFlag"), QStringLiteral("0"));
    launch(QString(), &signin::makeSignInScreen);
    auto* screen = qobject_cast<signin::SignInViewController*>(app->signInScreen());
    ASSERT_TRUE(screen);
    clock->advance(1000);  // an earlier test's tap guard has run out
    screen->setUserName(QStringLiteral("demo1"));
    screen->setPassword(QStringLiteral("demo-pass-1"));
    screen->MX_beginLogin();
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->signedIn(); }));
    ASSERT_TRUE(app->account());
    EXPECT_EQ(app->account()->loginUser().nickname, QStringLiteral("Demo One"));
    EXPECT_FALSE(app->signInNavigation());
    EXPECT_FALSE(toast().kinds().contains(Toast::Loading));  // the reply removed the "请稍候" HUD
    clock->advance(1000);  // the tap guard runs out on this test's clock
}

}  // namespace
