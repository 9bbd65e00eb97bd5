/*
 * Keeps a stack of screens whose last entry is the one shown. Each push or pop changes the stack
 * first, then calls the delegate's handler with the new top, then emits stackChanged, so both see
 * the finished stack. Pushed screens become children of the controller, and popped ones are
 * detached at once but deleted later.
 */
#include "shell/NavigationController.h"

NavigationController::NavigationController(BaseViewController* root, QObject* parent) : QObject(parent) {
    // The root goes through the normal push while the stack is empty, so its bottom bar setting is
    // left alone.
    if (root) pushViewController(root, false);
}

NavigationController::~NavigationController() {
    for (const auto& screen : stack_)
        if (screen && screen->parent() == this) delete screen.data();
}

void NavigationController::pushViewController(BaseViewController* screen, bool animated) {
    if (!screen) return;
    // Checked before the append: the first screen keeps its own setting, and each later one hides
    // the bar.
    if (!stack_.isEmpty()) screen->setHidesBottomBarWhenPushed(true);
    screen->setParent(this);
    screen->setNavigationController(this);
    stack_.append(screen);
    lastAnimated_ = animated;
    willShowTop(animated);
    emit stackChanged();
}

BaseViewController* NavigationController::popViewControllerAnimated(bool animated) {
    // The root is never popped; null tells the caller that nothing happened.
    if (stack_.size() <= 1) return nullptr;
    BaseViewController* top = stack_.takeLast();
    lastAnimated_ = animated;
    willShowTop(animated);
    emit stackChanged();
    release(top);
    // The screen is already scheduled for deletion, so the returned pointer must not be kept
    // beyond this turn of the event loop.
    return top;
}

void NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.size() <= 1) return;
    // Copied before the stack is cut: from [A, B, C] this takes [B, C] and leaves [A].
    QList<QPointer<BaseViewController>> popped = stack_.mid(1);
    stack_.resize(1);
    lastAnimated_ = animated;
    willShowTop(animated);
    emit stackChanged();
    for (const auto& screen : popped) release(screen);
}

void NavigationController::release(BaseViewController* screen) {
    if (!screen) return;
    // Cleared right away, so the screen no longer reaches this stack while it waits for deletion.
    screen->setNavigationController(nullptr);
    // The view may still be bound to it during this turn.
    screen->deleteLater();
}

BaseViewController* NavigationController::topViewController() const {
    return stack_.isEmpty() ? nullptr : stack_.last().data();
}

BaseViewController* NavigationController::rootViewController() const {
    return stack_.isEmpty() ? nullptr : stack_.first().data();
}

QList<BaseViewController*> NavigationController::viewControllers() const {
    QList<BaseViewController*> out;
    for (const auto& s : stack_) out.append(s.data());
    return out;
}

bool NavigationController::hidesBottomBar() const {
    const BaseViewController* top = topViewController();
    return top && top->hidesBottomBarWhenPushed();
}

bool NavigationController::gestureRecognizerShouldBegin() const {
    if (const BaseViewController* top = topViewController())
        if (const auto own = top->gestureRecognizerShouldBegin()) return *own;
    // A lone root refuses the swipe because there is nothing to go back to.
    return stack_.size() != 1;
}

bool NavigationController::shouldRecognizeSimultaneously(bool isInteractivePop, bool isPan, double dx) {
    return isInteractivePop && isPan && dx > 0;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    // Recorded even when the visibility stays the same and no signal follows.
    lastBarAnimated_ = animated;
    if (hidden == barHidden_) return;
    barHidden_ = hidden;
    emit navigationBarHiddenChanged();
}

void NavigationController::setDelegate(QObject* owner, WillShowHandler handler) {
    delegateOwner_ = owner;
    // Without an owner the handler is dropped too.
    willShow_ = owner ? std::move(handler) : WillShowHandler();
}

void NavigationController::willShowTop(bool animated) {
    if (!delegateOwner_ || !willShow_) return;
    // The handler may replace the delegate.
    const WillShowHandler handler = willShow_;
    handler(this, topViewController(), animated);
}
