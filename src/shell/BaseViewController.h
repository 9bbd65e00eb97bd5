#pragma once
// The bases of the application's screens. A screen is a controller (QObject) whose view is the
// QML file named by viewUrl(), loaded with the controller as its "controller" property.
//
// BaseViewController: pushed screens; a back button and the tab bar hidden while it is shown.
// ShowNavBarViewController: the root screens of the tabs and the sign-in screen; no back button.
// Both keep a disposable set that ends the screen's subscriptions when the screen goes.

#include "foundation/Disposable.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <QImage>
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

public:
    // The view is "<viewName>.qml" of the module "IMClient.<module>".
    explicit BaseViewController(QString viewName = QStringLiteral("PlaceholderView"),
                                QString module = QStringLiteral("Shell"), QObject* parent = nullptr);
    ~BaseViewController() override;

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QUrl viewUrl() const;
    virtual bool hasBackButton() const { return true; }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
    void setHidesBottomBarWhenPushed(bool hides);

    // The navigation controller the screen is on (null before it is pushed or after it left).
    NavigationController* navigationController() const { return navigation_; }
    void setNavigationController(NavigationController* nav) { navigation_ = nav; }
    DisposableSet& disposableSet() { return *disposables_; }

    // The back-swipe gesture asks the top screen first when the screen has its own rule (the web
    // view); nothing means the navigation controller decides.
    virtual std::optional<bool> gestureRecognizerShouldBegin() const { return std::nullopt; }

    // Pops this screen's navigation stack by one.
    Q_INVOKABLE virtual void backBtnPressed();

    // Full-screen avatar viewing. The address of the signed-in user's avatar: avatar base + "user/"
    // + id + "/" + id + ".png", with "?timestamp=<version>" when the version is above 0.
    static QString localUserAvatarAddress(const Account& account);
    void showLocalUserAvatarBigImage(const Account& account);
    // Warns and opens nothing for an empty id or address; otherwise shows the cached picture or,
    // without one, the address (the image browser downloads it).
    static void showUserAvatarBigImage(const QString& userId, const QString& avatarAddress,
                                       ImageCache* cache);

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
    QString viewName_;
    QString module_;
    QString title_;
    bool hidesBottomBar_ = false;
    NavigationController* navigation_ = nullptr;  // cleared by the stack when the screen leaves it
    std::unique_ptr<DisposableSet> disposables_ = std::make_unique<DisposableSet>();
};

class ShowNavBarViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("screens are made in C++")
public:
    using BaseViewController::BaseViewController;
    bool hasBackButton() const override { return false; }
};
