// Where the user is: the visible screen and its stack from the main tab bar (through what the
// selected tab presents) and from the sign-in stack, and the launch-screen snapshots removed once
// at launch.
#include "ShellFixture.h"

#include "foundation/AppPaths.h"
#include "shell/app/VisibleApplication.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace test_visible_application {

using shelltest::ShellTest;

// One stack is followed through its changes: the root of tab 1, a pushed screen, a presented one,
// a switch to tab 0, and the dismissal. After each step the answer must be recomputed from the
// selected tab, not remembered from the step before.
TEST(VisibleApplication, ATabBarGivesTheTopOfWhatItsSelectedTabPresents) {
    MainTabsViewController tabs(nullptr);
    tabs.setSelectedIndex(1);
    NavigationController* tab = tabs.selectedNavigationController();
    ASSERT_TRUE(tab);
    EXPECT_EQ(UIApplicationVisible::getVisibleViewControllerFrom(&tabs), tab->topViewController());
    EXPECT_EQ(UIApplicationVisible::visibleNavigationControllerFrom(tab), tab);

    // The pushed screen makes the tab's top differ from its root, so the check after the dismissal
    // shows that the stack came back as it was and was not merely reset.
    auto* pushed = new PlaceholderViewController(QStringLiteral("Pushed"));
    tab->pushViewController(pushed, false);
    auto* presented = new PlaceholderViewController(QStringLiteral("Presented"));
    // Presenting returns the modal's own navigation stack. The visible screen is then that stack's
    // top, and asking from the tab's stack leads on to the modal.
    NavigationController* modal = tab->presentViewController(presented, false);
    ASSERT_TRUE(modal);
    EXPECT_EQ(UIApplicationVisible::getVisibleViewControllerFrom(&tabs), presented);
    EXPECT_EQ(UIApplicationVisible::visibleNavigationControllerFrom(tab), modal);

    // Another tab's stack is not where the user is.
    tabs.setSelectedIndex(0);
    EXPECT_EQ(UIApplicationVisible::getVisibleViewControllerFrom(&tabs), tabs.tab(0)->topViewController());
    tabs.setSelectedIndex(1);
    tab->dismissViewControllerAnimated(false);
    EXPECT_EQ(UIApplicationVisible::getVisibleViewControllerFrom(&tabs), pushed);
    // The cast gives the null pointer the tab bar's type. A null tab bar has no visible screen, so
    // the answer is null.
    EXPECT_EQ(UIApplicationVisible::getVisibleViewControllerFrom(static_cast<MainTabsViewController*>(nullptr)), nullptr);
}

TEST_F(ShellTest, SignedOutTheSignInStackIsWhereTheUserIs) {
    // Both queries run before launch(), when no application object exists, and must answer null
    // instead of reaching through it.
    EXPECT_EQ(UIApplicationVisible::visibleViewController(), nullptr) << "no application yet";
    EXPECT_EQ(UIApplicationVisible::mainWindow(), nullptr);
    launch();
    EXPECT_EQ(UIApplicationVisible::mainWindow(), app->window());
    NavigationController* signIn = app->signInNavigation();
    ASSERT_TRUE(signIn);
    EXPECT_EQ(UIApplicationVisible::visibleViewController(), signIn->topViewController());
    EXPECT_EQ(UIApplicationVisible::visibleNavigationController(), signIn);
    // The sheet is presented over the sign-in stack, so both the free function and the
    // application's own selected stack must move on to the sheet's stack.
    NavigationController* sheet = signIn->presentViewController(new PlaceholderViewController(QStringLiteral("Sheet")), false);
    EXPECT_EQ(UIApplicationVisible::visibleNavigationController(), sheet);
    EXPECT_EQ(app->selectedNavigationController(), sheet);
}

TEST_F(ShellTest, LaunchRemovesCachedLaunchScreenSnapshotsOnce) {
    const QString splash = AppPaths::dataDir() + QStringLiteral("/Library/SplashBoard");
    // The folder is given a subfolder with a file in it, because only a recursive removal can
    // delete a folder that is not empty.
    ASSERT_TRUE(QDir().mkpath(splash + QStringLiteral("/Snapshots")));
    QFile shot(splash + QStringLiteral("/Snapshots/launch.png"));
    ASSERT_TRUE(shot.open(QIODevice::WriteOnly));
    shot.close();
    {
        // The capture starts before launch() so that the line logged by the removal is caught, and
        // the braces end it before the next capture begins.
        testsupport::LogCapture log;
        launch();
        EXPECT_FALSE(QFileInfo::exists(splash));
        // Only SplashBoard goes; its parent Library folder has to survive.
        EXPECT_TRUE(QFileInfo(AppPaths::dataDir() + QStringLiteral("/Library")).isDir());
        EXPECT_TRUE(log.contains(QStringLiteral("clearLaunchScreenCache  删除 启动页 成功 ")));
    }
    // Nothing to remove: nothing is done and nothing is logged.
    testsupport::LogCapture log;
    UIApplicationVisible::clearLaunchScreenCache();
    EXPECT_FALSE(log.contains(QStringLiteral("clearLaunchScreenCache")));

    // A link in its place goes as a link; what it points at stays.
    const QString kept = AppPaths::dataDir() + QStringLiteral("/kept");
    ASSERT_TRUE(QDir().mkpath(kept));
    QFile precious(kept + QStringLiteral("/precious"));
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.close();
    // The path is free for the link because the launch above removed the real folder.
    ASSERT_TRUE(QFile::link(kept, splash));
    UIApplicationVisible::clearLaunchScreenCache();
    // QFileInfo::exists follows links and would miss one left dangling, so the link itself is
    // asked for.
    EXPECT_FALSE(QFileInfo(splash).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/precious")));
}

}  // namespace test_visible_application
