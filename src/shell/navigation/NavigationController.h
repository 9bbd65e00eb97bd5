#pragma once
// A stack of screens, mirrored by NavigationView.qml (one StackView page per screen, alive while
// the screen is on the stack). The stack owns its screens: a screen that leaves it is deleted on a
// later turn of the event loop, once no view shows it. The tab bar shows only while the root
// screen of a tab is on top: every screen pushed onto a non-empty stack hides it.
//
// The stack calls its screens' life (BaseViewController.h) while its container shows it: the
// window for a root stack, the tab bar for a tab's stack, the presenting stack for a presented
// one. For a push, a pop or a replacement, in this order: viewDidLoad (first time only) of the
// screen coming up, viewWillDisappear of the leaving top, viewWillAppear of the new top, the
// views follow, viewDidDisappear, viewDidAppear. Screens that are passed over (the
// middle of a pop-to) are not called.
//
// A stack can present another stack over the window (a modal screen with its own stack);
// presenting covers this stack's top, which disappears until the presented stack is dismissed.

#include "shell/navigation/BaseViewController.h"
#include "shell/navigation/ScreenContext.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class NavigationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(BaseViewController* topViewController READ topViewController NOTIFY stackChanged)
    Q_PROPERTY(QList<QObject*> screens READ screenObjects NOTIFY stackChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(bool hidesBottomBar READ hidesBottomBar NOTIFY stackChanged)
    Q_PROPERTY(bool lastAnimated READ lastAnimated NOTIFY stackChanged)
    Q_PROPERTY(NavigationController* presentedNavigationController READ presentedNavigationController NOTIFY presentedChanged)
    Q_PROPERTY(bool presentedAnimated READ presentedAnimated NOTIFY presentedChanged)

public:
    // The root screen becomes the first on the stack (it may be null: an empty stack).
    explicit NavigationController(BaseViewController* root = nullptr, QObject* parent = nullptr);
    ~NavigationController() override;

    void pushViewController(BaseViewController* screen, bool animated = true);
    // Pops the top screen unless it is the root; returns it (deleted later) or null.
    BaseViewController* popViewControllerAnimated(bool animated = true);
    void popToRootViewControllerAnimated(bool animated = true);
    // Pops every screen above `screen`; returns them, top first (nothing when it is not on the stack).
    QList<BaseViewController*> popToViewController(BaseViewController* screen, bool animated = true);
    // Replaces the whole stack: screens kept keep their views, the others leave. Screens new to
    // the stack above the root hide the tab bar, as pushed ones do.
    void setViewControllers(const QList<BaseViewController*>& screens, bool animated = false);
    // Replaces the top screen with `screen` in one step (the root too, on a stack of one).
    void replaceTopViewController(BaseViewController* screen, bool animated = true);
    // Takes a screen below the top out of the stack (the rest keeps its order; nothing else is
    // called on it). The top and screens not on the stack stay; returns whether it left.
    bool removeViewController(BaseViewController* screen);
    // Pops to the screen `places` below `from` (the top when null), never past the root; returns
    // the screens popped, top first (nothing when `from` is not on the stack or places < 1).
    QList<BaseViewController*> popBack(int places, BaseViewController* from = nullptr, bool animated = true);
    // The lowest screen on the stack that matches (null when none), and a pop to it.
    BaseViewController* firstViewController(const std::function<bool(const BaseViewController*)>& matches) const;
    QList<BaseViewController*> popToFirstViewController(const std::function<bool(const BaseViewController*)>& matches,
                                                        bool animated = true);
    template <class T>
    T* firstViewControllerOf() const {
        return static_cast<T*>(firstViewController([](const BaseViewController* s) { return qobject_cast<const T*>(s); }));
    }

    BaseViewController* topViewController() const;
    BaseViewController* rootViewController() const;
    QList<BaseViewController*> viewControllers() const;
    QList<QObject*> screenObjects() const;
    int depth() const { return int(stack_.size()); }
    bool hidesBottomBar() const;
    bool lastAnimated() const { return lastAnimated_; }

    // ---- modal presentation ----
    // Presents the screen in a stack of its own over the window; returns that stack. When this
    // stack already presents one, the new one is presented from the topmost presented stack.
    NavigationController* presentViewController(BaseViewController* screen, bool animated = true);
    // Presents a whole stack (the stack becomes this one's child).
    void presentNavigationController(NavigationController* stack, bool animated = true);
    // Dismisses the stack this one presents (with everything it presents in turn); on a presented
    // stack that presents nothing, dismisses this stack. The dismissed stack is deleted later.
    Q_INVOKABLE void dismissViewControllerAnimated(bool animated = true);
    NavigationController* presentedNavigationController() const { return presented_; }
    NavigationController* presentingNavigationController() const { return presenting_; }
    bool presentedAnimated() const { return presentedAnimated_; }
    // The screen the user sees of this stack: its top, or the top of what it presents.
    BaseViewController* visibleViewController() const;

    // ---- shown by a container (the window, the tab bar) ----
    // The first half of coming on screen or leaving it, then the second; the visible screen gets
    // the same calls.
    void beginAppearanceTransition(bool appearing);
    void endAppearanceTransition();
    // Both halves at once.
    void setShown(bool shown);
    // Loads the visible screen (viewDidLoad the first time), for a container about to show it.
    void loadVisibleScreen();
    bool isShown() const { return shown_; }

    // ---- the environment of the screens on the stack (ScreenContext.h) ----
    void setEnvironment(ScreenEnvironment environment) { environment_ = std::move(environment); }
    // This stack's own parts, then the presenting stack's.
    ScreenEnvironment environment() const;
    // This stack's services, else the presenting stack's (null when neither has any).
    const ServiceRegistry* services() const;

    // The back-swipe gesture: the top screen's own rule when it has one, else only when there is
    // a screen to go back to.
    Q_INVOKABLE bool gestureRecognizerShouldBegin() const;
    // Another gesture may run with the back swipe only when this is the pop gesture, a pan, and a
    // swipe to the right.
    static bool shouldRecognizeSimultaneously(bool isInteractivePop, bool isPan, double horizontalTranslation);
    // The back swipe from the left edge, in window coordinates, as the navigation view sees it.
    // It starts only over a pushed screen that agrees (gestureRecognizerShouldBegin); the top
    // screen follows it; a completed swipe pops the top screen.
    Q_INVOKABLE bool beginBackSwipe(QPointF location);
    Q_INVOKABLE void moveBackSwipe(double translationX, QPointF location);
    Q_INVOKABLE void endBackSwipe(bool completed, bool cancelled = false);

signals:
    void stackChanged();
    void presentedChanged();

private:
    // Adopts a screen coming onto the stack.
    void adopt(BaseViewController* screen);
    void release(BaseViewController* screen);
    // Moves appearance from `from` to `to` around `change` (which updates the stack and tells the
    // views) when `visible`.
    static void transition(BaseViewController* from, BaseViewController* to, bool visible,
                           const std::function<void()>& change);
    // Whether this stack's top is what the user sees of it.
    bool topVisible() const { return shown_ && !presented_; }

    QList<QPointer<BaseViewController>> stack_;
    bool lastAnimated_ = false;
    bool shown_ = false;
    bool swiping_ = false;
    QPointer<NavigationController> presented_;
    QPointer<NavigationController> presenting_;
    bool presentedAnimated_ = false;
    ScreenEnvironment environment_;
};
