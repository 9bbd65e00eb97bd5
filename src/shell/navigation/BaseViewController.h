#pragma once
// The bases of the application's screens. A screen is a controller (QObject) whose view is the
// QML file named by viewUrl(), loaded with the controller as its "controller" property.
//
// BaseViewController: pushed screens; a back button and the tab bar hidden while it is shown.
// ShowNavBarViewController: the root screens of the tabs and the sign-in screen; no back button.
// Both keep a disposable set that ends the screen's subscriptions when the screen goes.
//
// The life of a screen, called by its navigation stack (never by its view), also for tab switches
// and modal presentation:
//   viewDidLoad()                          once, before the screen first appears
//   viewWillAppear() ... viewDidAppear()   each time it comes on screen
//   viewWillDisappear() ... viewDidDisappear()   each time it leaves the screen
// Its view lives as long as the screen is on a stack, so a screen coming back finds its view (scroll
// position, typed text) as it left it.
//
// What the bar shows for the screen is its title and navigationItem(); what it reaches outside
// itself is context() (ScreenContext.h). A callback that may outlive the screen goes through
// whileAlive():
//
//   service->fetch(whileAlive([this](const Reply& r) { show(r); }));   // dropped once the screen is gone
//
// whileAlive() checks on the main thread; a callback delivered on another thread must be carried
// to the main thread first (Signal::deliverOnMainQueue, a queued invocation).

#include "foundation/Disposable.h"
#include "shell/navigation/NavigationItem.h"
#include "shell/navigation/ScreenContext.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QPointF>
#include <functional>
#include <optional>
#include <memory>

class Account;
class NavigationController;
class ImageCache;

class BaseViewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("screens are made in C++")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QUrl viewUrl READ viewUrl CONSTANT)
    Q_PROPERTY(bool hasBackButton READ hasBackButton CONSTANT)
    Q_PROPERTY(bool hidesBottomBarWhenPushed READ hidesBottomBarWhenPushed NOTIFY hidesBottomBarWhenPushedChanged)
    Q_PROPERTY(NavigationItem* navigationItem READ navigationItem CONSTANT)

public:
    // The view is "<viewName>.qml" of the module "IMClient.<module>".
    explicit BaseViewController(QString viewName = QStringLiteral("PlaceholderView"),
                                QString module = QStringLiteral("Shell"), QObject* parent = nullptr);
    ~BaseViewController() override;

    QString title() const { return title_; }
    void setTitle(const QString& title);
    virtual QUrl viewUrl() const;
    virtual bool hasBackButton() const { return true; }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
    void setHidesBottomBarWhenPushed(bool hides);

    // The navigation controller the screen is on (null before it is pushed or after it left).
    NavigationController* navigationController() const { return navigation_; }
    void setNavigationController(NavigationController* nav) { navigation_ = nav; }
    DisposableSet& disposableSet() { return *disposables_; }

    NavigationItem* navigationItem() { return &navigationItem_; }
    const NavigationItem* navigationItem() const { return &navigationItem_; }
    ScreenContext context() const { return ScreenContext(*this); }

    // Runs `fn` with the callback's arguments only while this screen lives (main thread).
    template <class Fn>
    auto whileAlive(Fn fn) const {
        return [self = QPointer<const BaseViewController>(this), fn = std::move(fn)](auto&&... args) {
            if (self) fn(std::forward<decltype(args)>(args)...);
        };
    }

    // ---- the life of the screen (see the top of this file); the defaults do nothing ----
    virtual void viewDidLoad() {}
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}
    virtual void viewDidDisappear() {}
    // Between viewWillAppear and viewWillDisappear.
    bool isAppearing() const { return appearance_ == Appearing || appearance_ == Appeared; }
    // Between viewDidAppear and viewWillDisappear.
    bool isOnScreen() const { return appearance_ == Appeared; }

    // Presents the screen (or a whole stack) over the window with its own navigation stack, from
    // this screen's stack; returns that stack (null when this screen is on no stack).
    NavigationController* presentViewController(BaseViewController* screen, bool animated = true);
    // Dismisses what this screen's stack presents, or, on a presented stack, that stack.
    Q_INVOKABLE void dismissViewControllerAnimated(bool animated = true);

    // The back swipe over this screen, in window coordinates; the stack pops the screen itself
    // when the swipe completes. For screens that follow the gesture (the web page's float target).
    virtual void backSwipeBegan(QPointF location) { Q_UNUSED(location); }
    virtual void backSwipeChanged(double translationX, QPointF location) {
        Q_UNUSED(translationX);
        Q_UNUSED(location);
    }
    virtual void backSwipeEnded(bool completed, bool cancelled) {
        Q_UNUSED(completed);
        Q_UNUSED(cancelled);
    }

    // A view showing the screen came and went (the navigation view's pages). A screen that left
    // its stack is deleted once no view shows it.
    Q_INVOKABLE void viewAttached() { ++views_; }
    Q_INVOKABLE void viewDetached();

    // The back-swipe gesture asks the top screen first when the screen has its own rule (the web
    // view); nothing means the navigation controller decides.
    virtual std::optional<bool> gestureRecognizerShouldBegin() const { return std::nullopt; }

    // Pops this screen's navigation stack by one.
    Q_INVOKABLE virtual void backBtnPressed();

    // Full-screen avatar viewing (the signed-in user's own: ProfileService::showAvatarFullScreen).
    // Warns (on the window, the key window when null) and opens nothing for an empty id or
    // address; otherwise shows the cached picture or, without one, the address (the image browser
    // downloads it).
    static void showUserAvatarBigImage(const QString& userId, const QString& avatarAddress,
                                       ImageCache* cache, UIWindow* window = nullptr);

    // The image browser of the media tools; until one is installed the request is only logged.
    struct ImageBrowser {
        std::function<void(const QString& url)> showImageWithURL;
        std::function<void(const QImage& image)> showImage;
    };
    static void installImageBrowser(ImageBrowser browser);

signals:
    void titleChanged();
    void hidesBottomBarWhenPushedChanged();

private:
    friend class NavigationController;
    enum Appearance { Disappeared, Appearing, Appeared, Disappearing };
    // Called by the navigation stack: the first half of a change of appearance, then the second.
    void beginAppearance(bool appearing);
    void endAppearance();
    // viewDidLoad() the first time.
    void loadOnce();
    // Deleted on a later turn once no view shows the screen.
    void releaseWhenUnviewed();

    QString viewName_;
    QString module_;
    QString title_;
    bool hidesBottomBar_ = false;
    NavigationController* navigation_ = nullptr;  // cleared by the stack when the screen leaves it
    std::unique_ptr<DisposableSet> disposables_ = std::make_unique<DisposableSet>();
    NavigationItem navigationItem_{this};
    Appearance appearance_ = Disappeared;
    bool viewLoaded_ = false;
    int views_ = 0;
    bool releasePending_ = false;
};

class ShowNavBarViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("screens are made in C++")
public:
    using BaseViewController::BaseViewController;
    bool hasBackButton() const override { return false; }
};
