#pragma once
// The application's on-screen window: AppWindowView.qml over the delegate, in a Qt Quick view.

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class AppDelegate;
class MainTabsViewController;
class NavigationController;
class QQmlEngine;
class QQuickView;

namespace shell {

// Registers the shell's QML module (and the shared views') with the engine.
void setupEngine(QQmlEngine& engine);

// Shows the delegate's root (the sign-in stack or the main tabs) to its screens: the root in
// place now appears, and at every switch the old root disappears and the new one appears. The
// window has one; a test that shows AppWindowView.qml without a window makes its own.
class RootAppearance : public QObject {
public:
    explicit RootAppearance(AppDelegate& app);
    ~RootAppearance() override;

private:
    void follow();

    AppDelegate& app_;
    QPointer<MainTabsViewController> tabs_;
    QPointer<NavigationController> stack_;
};

class AppWindow {
public:
    explicit AppWindow(AppDelegate& app);
    ~AppWindow();
    // False (with the errors on standard error) when the view could not be loaded.
    bool isReady() const;
    void show();
    QQuickView& view() { return *view_; }
    // Renders the window as it stands into a PNG.
    bool grabToPng(const QString& file);

private:
    std::unique_ptr<QQuickView> view_;
    std::unique_ptr<RootAppearance> appearance_;
};

}  // namespace shell
