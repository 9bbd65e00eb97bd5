#pragma once
// A stack of screens, mirrored by NavigationView.qml. The stack owns its screens: a screen that
// is popped is deleted on a later turn of the event loop. The tab bar shows only while the root
// screen of a tab is on top: every screen pushed onto a non-empty stack hides it.

#include "shell/BaseViewController.h"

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
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(bool hidesBottomBar READ hidesBottomBar NOTIFY stackChanged)
    Q_PROPERTY(bool lastAnimated READ lastAnimated NOTIFY stackChanged)
    Q_PROPERTY(bool navigationBarHidden READ isNavigationBarHidden NOTIFY navigationBarHiddenChanged)

public:
    // The root screen becomes the first on the stack (it may be null: an empty stack).
    explicit NavigationController(BaseViewController* root = nullptr, QObject* parent = nullptr);
    ~NavigationController() override;

    void pushViewController(BaseViewController* screen, bool animated = true);
    // Pops the top screen unless it is the root; returns it (deleted later) or null.
    BaseViewController* popViewControllerAnimated(bool animated = true);
    void popToRootViewControllerAnimated(bool animated = true);

    BaseViewController* topViewController() const;
    BaseViewController* rootViewController() const;
    QList<BaseViewController*> viewControllers() const;
    int depth() const { return int(stack_.size()); }
    bool hidesBottomBar() const;
    bool lastAnimated() const { return lastAnimated_; }

    // The back-swipe gesture: the top screen's own rule when it has one, else only when there is
    // a screen to go back to.
    bool gestureRecognizerShouldBegin() const;
    // Another gesture may run with the back swipe only when this is the pop gesture, a pan, and a
    // swipe to the right.
    static bool shouldRecognizeSimultaneously(bool isInteractivePop, bool isPan, double horizontalTranslation);

    // The bar over the screens; shown unless a screen hides it.
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    bool lastBarAnimated() const { return lastBarAnimated_; }

    // The delegate hears, after every push or pop and before the views follow, which screen is
    // about to be shown on top. One delegate at a time; it is dropped when its owner is destroyed.
    using WillShowHandler = std::function<void(NavigationController* nav, BaseViewController* screen, bool animated)>;
    void setDelegate(QObject* owner, WillShowHandler handler);
    QObject* delegate() const { return delegateOwner_.data(); }

signals:
    void stackChanged();
    void navigationBarHiddenChanged();

private:
    void release(BaseViewController* screen);
    void willShowTop(bool animated);
    QList<QPointer<BaseViewController>> stack_;
    bool lastAnimated_ = false;
    bool barHidden_ = false;
    bool lastBarAnimated_ = false;
    QPointer<QObject> delegateOwner_;
    WillShowHandler willShow_;
};
