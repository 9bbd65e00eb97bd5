/*
 * Runs a stack of screens and at most one further stack presented over it, which may present
 * another in turn. Stack and presentation changes go through transition(), which wraps the change
 * in the appearance hooks of the leaving and the coming screen; dropped screens are released only
 * afterwards. Presented stacks are linked both ways: presented_ leads to the screen in front,
 * presenting_ to the environment that a stack inherits.
 */
#include "shell/navigation/NavigationController.h"

#include <algorithm>

NavigationController::NavigationController(BaseViewController* root, QObject* parent) : QObject(parent) {
    if (root) pushViewController(root, false);
}

NavigationController::~NavigationController() {
    // Deleting the screens here, ahead of ~QObject, lets them go while the stack's members still
    // exist. A screen with another parent is left to that parent, and an entry whose screen is
    // already deleted reads as null.
    for (const auto& screen : stack_)
        if (screen && screen->parent() == this) delete screen.data();
}

// Takes ownership. The back pointer also makes the screen's own back, present and dismiss calls
// work, since they do nothing while it is null.
void NavigationController::adopt(BaseViewController* screen) {
    screen->setParent(this);
    screen->setNavigationController(this);
}

// The screen stays a child of this stack while it waits for its views, so destroying the stack
// still deletes it.
void NavigationController::release(BaseViewController* screen) {
    if (!screen) return;
    screen->setNavigationController(nullptr);
    // The view may still be bound to it during this turn, or slide out for a while.
    screen->releaseWhenUnviewed();
}

void NavigationController::transition(BaseViewController* from, BaseViewController* to, bool visible,
                                      const std::function<void()>& change) {
    // A hidden stack, or one whose top stays the same, changes without any hook. A coming screen
    // is not loaded here either; that is left to beginAppearance() or loadVisibleScreen().
    if (!visible || from == to) {
        change();
        return;
    }
    // Hooks and slots of the change signals may delete either screen, so each is checked again
    // before use.
    QPointer<BaseViewController> leaving(from);
    QPointer<BaseViewController> coming(to);
    // Pushing B over A runs B's viewDidLoad, A's viewWillDisappear, B's viewWillAppear, the
    // change, A's viewDidDisappear and B's viewDidAppear. The "will" hooks therefore see the old
    // stack and the "did" hooks the new one.
    if (coming) coming->loadOnce();
    if (leaving) leaving->beginAppearance(false);
    if (coming) coming->beginAppearance(true);
    change();
    if (leaving) leaving->endAppearance();
    if (coming) coming->endAppearance();
}

void NavigationController::pushViewController(BaseViewController* screen, bool animated) {
    if (!screen || stack_.contains(screen)) return;
    // The root keeps its own tab bar setting; a screen pushed above it has its setting
    // overwritten.
    if (!stack_.isEmpty()) screen->setHidesBottomBarWhenPushed(true);
    // Comes before the transition, so viewDidLoad() and viewWillAppear() already find the
    // navigation controller.
    adopt(screen);
    transition(topViewController(), screen, topVisible(), [&] {
        stack_.append(screen);
        lastAnimated_ = animated;
        emit stackChanged();
    });
}

BaseViewController* NavigationController::popViewControllerAnimated(bool animated) {
    if (stack_.size() <= 1) return nullptr;
    BaseViewController* top = stack_.last();
    const QList<BaseViewController*> popped = popToViewController(stack_.at(stack_.size() - 2), animated);
    return popped.isEmpty() ? nullptr : top;
}

void NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.size() <= 1) return;
    popToViewController(stack_.first(), animated);
}

QList<BaseViewController*> NavigationController::popToViewController(BaseViewController* screen, bool animated) {
    const qsizetype index = screen ? stack_.indexOf(screen) : -1;
    // A screen that is not on the stack, or is already on top, pops nothing.
    if (index < 0 || index == stack_.size() - 1) return {};
    QList<BaseViewController*> popped;
    // Collected from the top down: popping [A, B, C, D] to B gives [D, C] and leaves [A, B]. Only
    // D and B get hooks; C, which was covered, gets none.
    for (qsizetype i = stack_.size() - 1; i > index; --i) popped.append(stack_.at(i));
    transition(topViewController(), screen, topVisible(), [&] {
        stack_.resize(index + 1);
        lastAnimated_ = animated;
        emit stackChanged();
    });
    // Released after the transition, so the leaving hooks still find their navigation controller.
    // Deletion is deferred; the returned pointers are for immediate use and must not be kept.
    for (BaseViewController* gone : popped) release(gone);
    return popped;
}

void NavigationController::setViewControllers(const QList<BaseViewController*>& screens, bool animated) {
    QList<QPointer<BaseViewController>> next;
    // Nulls are dropped, and of duplicates the first place counts.
    for (BaseViewController* screen : screens)
        if (screen && !next.contains(screen)) next.append(screen);
    QList<BaseViewController*> gone;
    // Going from [A, B, C] to [A, C, D] releases B and adopts D, while A and C stay untouched. The
    // hooks run for C and D only.
    for (const auto& screen : stack_)
        if (screen && !next.contains(screen.data())) gone.append(screen);
    for (qsizetype i = 0; i < next.size(); ++i) {
        BaseViewController* screen = next.at(i);
        if (stack_.contains(screen)) continue;
        if (i > 0) screen->setHidesBottomBarWhenPushed(true);
        adopt(screen);
    }
    // An empty list is allowed: the old top leaves and no screen comes.
    BaseViewController* nextTop = next.isEmpty() ? nullptr : next.last().data();
    transition(topViewController(), nextTop, topVisible(), [&] {
        stack_ = next;
        lastAnimated_ = animated;
        emit stackChanged();
    });
    for (BaseViewController* screen : gone) release(screen);
}

void NavigationController::replaceTopViewController(BaseViewController* screen, bool animated) {
    if (!screen || stack_.contains(screen)) return;
    QList<BaseViewController*> next = viewControllers();
    // On an empty stack the screen simply becomes the root.
    if (!next.isEmpty()) next.removeLast();
    next.append(screen);
    setViewControllers(next, animated);
}

bool NavigationController::removeViewController(BaseViewController* screen) {
    if (!screen || screen == topViewController() || !stack_.contains(screen)) return false;
    QList<BaseViewController*> next = viewControllers();
    next.removeAll(screen);
    // The top stays the same, so transition() runs no hooks.
    setViewControllers(next, false);
    return true;
}

QList<BaseViewController*> NavigationController::popBack(int places, BaseViewController* from, bool animated) {
    const qsizetype index = from ? stack_.indexOf(from) : stack_.size() - 1;
    if (index < 0 || places < 1) return {};
    // Counted down from the given screen, or from the top when it is null, and stopped at the
    // root. On [A, B, C, D] one place back from C targets index 1, which pops D and C; five places
    // back target the root.
    const qsizetype target = std::max<qsizetype>(0, index - places);
    return popToViewController(stack_.at(target), animated);
}

BaseViewController* NavigationController::firstViewController(
    const std::function<bool(const BaseViewController*)>& matches) const {
    // Searched from the root up, so with several matches popToFirstViewController() goes back to
    // the deepest one.
    for (const auto& screen : stack_)
        if (screen && matches(screen.data())) return screen.data();
    return nullptr;
}

QList<BaseViewController*> NavigationController::popToFirstViewController(
    const std::function<bool(const BaseViewController*)>& matches, bool animated) {
    BaseViewController* screen = firstViewController(matches);
    return screen ? popToViewController(screen, animated) : QList<BaseViewController*>();
}

BaseViewController* NavigationController::topViewController() const {
    return stack_.isEmpty() ? nullptr : stack_.last().data();
}

BaseViewController* NavigationController::rootViewController() const {
    return stack_.isEmpty() ? nullptr : stack_.first().data();
}

QList<BaseViewController*> NavigationController::viewControllers() const {
    QList<BaseViewController*> out;
    // A deleted screen stays as a null entry, so positions match the stack; screenObjects() leaves
    // such entries out.
    for (const auto& s : stack_) out.append(s.data());
    return out;
}

QList<QObject*> NavigationController::screenObjects() const {
    QList<QObject*> out;
    for (const auto& s : stack_)
        if (s) out.append(s.data());
    return out;
}

bool NavigationController::hidesBottomBar() const {
    const BaseViewController* top = topViewController();
    return top && top->hidesBottomBarWhenPushed();
}

// ---- modal presentation ----

NavigationController* NavigationController::presentViewController(BaseViewController* screen, bool animated) {
    if (!screen) return nullptr;
    auto* stack = new NavigationController(screen);
    presentNavigationController(stack, animated);
    return stack;
}

void NavigationController::presentNavigationController(NavigationController* stack, bool animated) {
    if (!stack || stack == this) return;
    // A stack presents one other at most, so a further one goes to the end of the chain: if A
    // already presents B, presenting C on A puts it over B.
    if (presented_) {
        presented_->presentNavigationController(stack, animated);
        return;
    }
    stack->setParent(this);
    stack->presenting_ = this;
    transition(topViewController(), stack->visibleViewController(), topVisible(), [&] {
        presented_ = stack;
        presentedAnimated_ = animated;
        // Copied before the signal, so its slots already find the new stack's shown_ set.
        stack->shown_ = shown_;
        emit presentedChanged();
    });
}

void NavigationController::dismissViewControllerAnimated(bool animated) {
    // With nothing presented, the request goes to the presenting stack, which is how a presented
    // stack closes itself. A stack with neither does nothing.
    if (!presented_) {
        if (presenting_) presenting_->dismissViewControllerAnimated(animated);
        return;
    }
    NavigationController* stack = presented_;
    const bool visible = shown_;
    // The whole chain above closes at once. If A presents B and B presents C, dismissing on A
    // makes C's top screen leave and A's top come; B's screens get no hooks.
    transition(stack->visibleViewController(), topViewController(), visible, [&] {
        presented_ = nullptr;
        presentedAnimated_ = animated;
        emit presentedChanged();
    });
    // Cut only after the hooks, so environment() and services() still reach the presenting stack
    // during viewDidDisappear().
    stack->presenting_ = nullptr;
    // The closed stacks live on until the deferred deletion and must not count as shown meanwhile.
    for (NavigationController* s = stack; s; s = s->presented_) s->shown_ = false;
    stack->deleteLater();
}

BaseViewController* NavigationController::visibleViewController() const {
    return presented_ ? presented_->visibleViewController() : topViewController();
}

// ---- shown by a container ----

void NavigationController::beginAppearanceTransition(bool appearing) {
    // Each stack of the chain takes the flag, but only the screen in front gets the hooks.
    for (NavigationController* s = this; s; s = s->presented_) s->shown_ = appearing;
    if (BaseViewController* screen = visibleViewController()) screen->beginAppearance(appearing);
}

void NavigationController::endAppearanceTransition() {
    if (BaseViewController* screen = visibleViewController()) screen->endAppearance();
}

void NavigationController::loadVisibleScreen() {
    if (BaseViewController* screen = visibleViewController()) screen->loadOnce();
}

void NavigationController::setShown(bool shown) {
    beginAppearanceTransition(shown);
    endAppearanceTransition();
}

ScreenEnvironment NavigationController::environment() const {
    // Values set on this stack win; each gap is filled from the presenting stack, which fills its
    // own gaps the same way.
    ScreenEnvironment env = environment_;
    if (presenting_) {
        const ScreenEnvironment outer = presenting_->environment();
        if (!env.window) env.window = outer.window;
        if (!env.timers) env.timers = outer.timers;
        if (!env.loadImage) env.loadImage = outer.loadImage;
        if (!env.services) env.services = outer.services;
    }
    return env;
}

const ServiceRegistry* NavigationController::services() const {
    // Same precedence as environment(), without copying it. The pointer is not owned by the caller
    // and may be null.
    if (environment_.services) return environment_.services.get();
    return presenting_ ? presenting_->services() : nullptr;
}

// ---- the back swipe ----

bool NavigationController::gestureRecognizerShouldBegin() const {
    if (const BaseViewController* top = topViewController())
        if (const auto own = top->gestureRecognizerShouldBegin()) return *own;
    // An empty stack answers true here; beginBackSwipe() turns it away by its own size test.
    return stack_.size() != 1;
}

bool NavigationController::shouldRecognizeSimultaneously(bool isInteractivePop, bool isPan, double dx) {
    return isInteractivePop && isPan && dx > 0;
}

bool NavigationController::beginBackSwipe(QPointF location) {
    // Cleared first, so after a refused swipe the move and end calls have no effect, even if an
    // earlier swipe never ended.
    swiping_ = false;
    if (stack_.size() <= 1 || presented_ || !gestureRecognizerShouldBegin()) return false;
    swiping_ = true;
    if (BaseViewController* top = topViewController()) top->backSwipeBegan(location);
    return true;
}

void NavigationController::moveBackSwipe(double translationX, QPointF location) {
    if (!swiping_) return;
    if (BaseViewController* top = topViewController()) top->backSwipeChanged(translationX, location);
}

void NavigationController::endBackSwipe(bool completed, bool cancelled) {
    if (!swiping_) return;
    // Cleared before the callback, so a nested call from the screen cannot end the swipe twice.
    swiping_ = false;
    QPointer<BaseViewController> top = topViewController();
    // Cancelling wins: a swipe both completed and cancelled is reported as not completed and pops
    // nothing.
    if (top) top->backSwipeEnded(completed && !cancelled, cancelled);
    // The screen may have left the stack on its own meanwhile.
    if (completed && !cancelled && top && top == topViewController()) popViewControllerAnimated(true);
}
