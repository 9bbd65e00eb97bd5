#pragma once
// Where the user is in the application: the window, the screen on top and its stack, found from
// the application's root (the main tab bar while signed in, the sign-in stack otherwise): a tab
// bar gives its selected tab's stack, a stack its top screen or, when it presents one, the top of
// the presented stack. Also the removal of cached launch-screen snapshots at start. Main thread.

#include <QString>

class AppDelegate;
class BaseViewController;
class MainTabsViewController;
class NavigationController;
class UIWindow;

namespace UIApplicationVisible {

// The application delegate's window (null before the delegate has made it).
UIWindow* mainWindow();

// The screen the user sees, from the application delegate's root (null without one).
BaseViewController* visibleViewController();
BaseViewController* visibleViewController(const AppDelegate& app);
// The same from a given root.
BaseViewController* getVisibleViewControllerFrom(const MainTabsViewController* tabs);
BaseViewController* getVisibleViewControllerFrom(const NavigationController* stack);

// The stack of the screen the user sees: where a screen opened from outside (a link, a scanned
// code) goes. Null without a root.
NavigationController* visibleNavigationController();
NavigationController* visibleNavigationController(const AppDelegate& app);
NavigationController* visibleNavigationControllerFrom(const NavigationController* root);

// Removes "<home>/Library/SplashBoard" (cached launch-screen snapshots) when it exists, so a
// changed launch screen shows at the next start. The home is the client's data folder unless
// given. Logs the outcome; nothing at all when there is nothing to remove.
void clearLaunchScreenCache(const QString& home = QString());

}  // namespace UIApplicationVisible
