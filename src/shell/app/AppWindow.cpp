/*
 * Loads the application's QML view over the delegate and tells the screens when they come on or go
 * off it. RootAppearance listens to the delegate's rootChanged and turns each real change of root
 * into paired will and did calls, while AppWindow owns the view and that listener. For as long as
 * the window lives, it also lends the delegate's selected stack to screens that have none of their
 * own to present from.
 */
#include "shell/app/AppWindow.h"

#include "shell/app/AppDelegate.h"
#include "shell/tabs/MainTabsViewController.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "ui/AppIcon.h"
#include "ui/UiModule.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <cstdio>

IMCLIENT_DECLARE_QML_MODULE(IMClient_Shell);

namespace shell {

void setupEngine(QQmlEngine& engine) {
    ui::setupEngine(engine);
    // A function-local static, so the types are registered once per process however many engines
    // are set up.
    static const bool registered = [] {
        qml_register_types_IMClient_Shell();
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

// One half of a transition: begin selects the will calls, otherwise the did calls. The stack's
// ending call takes no direction, so it must follow a beginning call on the same stack. Null
// arguments are skipped.
void showRoot(MainTabsViewController* tabs, NavigationController* stack, bool appearing, bool begin) {
    if (tabs) {
        if (appearing)
            begin ? tabs->viewWillAppear() : tabs->viewDidAppear();
        else
            begin ? tabs->viewWillDisappear() : tabs->viewDidDisappear();
    }
    if (stack) begin ? stack->beginAppearanceTransition(appearing) : stack->endAppearanceTransition();
}

}  // namespace

RootAppearance::RootAppearance(AppDelegate& app) : app_(app) {
    connect(&app, &AppDelegate::rootChanged, this, &RootAppearance::follow);
    follow();
}

RootAppearance::~RootAppearance() {
    showRoot(tabs_, stack_, false, true);
    showRoot(tabs_, stack_, false, false);
}

void RootAppearance::follow() {
    MainTabsViewController* tabs = app_.mainViewController();
    NavigationController* stack = tabs ? nullptr : app_.signInNavigation();
    // rootChanged can arrive with the root unchanged; without this check the same screens would
    // disappear and appear again.
    if (tabs == tabs_ && stack == stack_) return;
    const QPointer<MainTabsViewController> oldTabs = tabs_;
    const QPointer<NavigationController> oldStack = stack_;
    // Updated before any screen is called, so a rootChanged raised from inside an appearance call
    // is compared with the new root.
    tabs_ = tabs;
    stack_ = stack;
    showRoot(oldTabs, oldStack, false, true);
    showRoot(tabs, stack, true, true);
    showRoot(oldTabs, oldStack, false, false);
    showRoot(tabs, stack, true, false);
}

AppWindow::AppWindow(AppDelegate& app) : view_(std::make_unique<QQuickView>()) {
    setupEngine(*view_->engine());
    view_->setTitle(QStringLiteral("imclient"));
    // An icon the application chose for its windows (the app icon chooser's, or main's) wins.
    view_->setIcon(QGuiApplication::windowIcon().isNull() ? ui::appIcon() : QGuiApplication::windowIcon());
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    // Must precede setSource, which creates the root object with these values.
    view_->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(&app)}});
    view_->setSource(QUrl(QStringLiteral("qrc:/qt/qml/IMClient/Shell/AppWindowView.qml")));
    for (const auto& error : view_->errors()) std::fprintf(stderr, "imclient: %s\n", qPrintable(error.toString()));
    appearance_ = std::make_unique<RootAppearance>(app);
    // Screens presented without a stack of their own to present from (the image browser of the
    // viewing operations) come over what the window shows.
    ViewControllerFactory::setWindowNavigation([app = QPointer<AppDelegate>(&app)]() -> NavigationController* {
        return app ? app->selectedNavigationController() : nullptr;
    });
}

AppWindow::~AppWindow() {
    ViewControllerFactory::setWindowNavigation(nullptr);
    // The screens receive their disappearance calls here, while the view still exists.
    appearance_.reset();
}

bool AppWindow::isReady() const { return view_->status() == QQuickView::Ready; }

void AppWindow::show() { view_->show(); }

bool AppWindow::grabToPng(const QString& file) { return ui::grabToPng(*view_, file); }

}  // namespace shell
