#include "shell/app/VisibleApplication.h"

#include "foundation/AppPaths.h"
#include "foundation/Log.h"
#include "shell/app/AppDelegate.h"
#include "shell/navigation/NavigationController.h"
#include "shell/tabs/MainTabsViewController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace UIApplicationVisible {

namespace {

// The sign-in stack while signed out, else the selected tab's stack.
const NavigationController* rootStack(const AppDelegate& app) {
    if (MainTabsViewController* tabs = app.mainViewController()) return tabs->selectedNavigationController();
    return app.signInNavigation();
}

}  // namespace

UIWindow* mainWindow() {
    const AppDelegate* app = AppDelegate::shared();
    return app ? app->window() : nullptr;
}

BaseViewController* getVisibleViewControllerFrom(const NavigationController* stack) {
    // A stack's visible screen is its top, or the top of what it presents (in turn).
    return stack ? stack->visibleViewController() : nullptr;
}

BaseViewController* getVisibleViewControllerFrom(const MainTabsViewController* tabs) {
    return tabs ? getVisibleViewControllerFrom(tabs->selectedNavigationController()) : nullptr;
}

BaseViewController* visibleViewController(const AppDelegate& app) {
    return getVisibleViewControllerFrom(rootStack(app));
}

BaseViewController* visibleViewController() {
    const AppDelegate* app = AppDelegate::shared();
    return app ? visibleViewController(*app) : nullptr;
}

NavigationController* visibleNavigationControllerFrom(const NavigationController* root) {
    if (BaseViewController* screen = getVisibleViewControllerFrom(root))
        if (NavigationController* own = screen->navigationController()) return own;
    // A stack without screens: the top-most stack it presents.
    auto* stack = const_cast<NavigationController*>(root);
    while (stack && stack->presentedNavigationController()) stack = stack->presentedNavigationController();
    return stack;
}

NavigationController* visibleNavigationController(const AppDelegate& app) {
    return visibleNavigationControllerFrom(rootStack(app));
}

NavigationController* visibleNavigationController() {
    const AppDelegate* app = AppDelegate::shared();
    return app ? visibleNavigationController(*app) : nullptr;
}

void clearLaunchScreenCache(const QString& home) {
    const QString path = QStringLiteral("%1/Library/SplashBoard").arg(home.isEmpty() ? AppPaths::dataDir() : home);
    const QFileInfo info(path);
    if (!info.exists() || !info.isDir() || !info.isExecutable()) return;
    // A link goes as a link: what it points at is not the client's.
    if (info.isSymLink() ? QFile::remove(path) : QDir(path).removeRecursively())
        IMLOG(QStringLiteral("clearLaunchScreenCache  删除 启动页 成功 "));
    else
        IMLOG(QStringLiteral("clearLaunchScreenCache Failed to delete launch screen cache: %1")
                  .arg(QStringLiteral("cannot remove %1").arg(path)));
}

}  // namespace UIApplicationVisible
