#pragma once
// The application delegate: owns the window, the process-wide shared context and, while a user is
// signed in, that user's Account. It starts the process in a fixed order, restores an archived
// sign-in (trusted at once; the server checks the token in the background) or shows the sign-in
// screen, switches the root between the sign-in screen and the main tabs, reacts to sign-out,
// reports foreground and background to the server, handles push notifications and link payloads,
// shows the launch advert and, once signed in, fetches the next launches' advert list. Main thread only; one per process.

#include "foundation/Disposable.h"
#include "shell/app/AppSharedContext.h"
#include "shell/app/LaunchAdvert.h"
#include "shell/tabs/MainTabsViewController.h"
#include "shell/navigation/NavigationController.h"
#include "shell/app/PlatformKits.h"
#include "shell/app/SignInPlaceholderViewController.h"
#include "storage/IMLoginUser.h"
#include "ui/UIWindow.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class Account;

class AppDelegate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(UIWindow* window READ window CONSTANT)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY rootChanged)
    Q_PROPERTY(MainTabsViewController* mainViewController READ mainViewController NOTIFY rootChanged)
    Q_PROPERTY(NavigationController* signInNavigation READ signInNavigation NOTIFY rootChanged)
    Q_PROPERTY(LaunchAdvert* advert READ advert CONSTANT)
    Q_PROPERTY(int applicationIconBadgeNumber READ applicationIconBadgeNumber NOTIFY applicationIconBadgeNumberChanged)

public:
    using LoginSuccess = std::function<void(const IMLoginUser& user)>;

    struct Options {
        // Why the configuration file could not be read; the client then stays signed out and the
        // sign-in screen shows the reason.
        QString configError;
        // The outside services (the logging stand-ins by default).
        PlatformKits kits;
        // Wires the transport, the engine and the server access to the application (the real
        // clock, language and user); tests that install their own leave it off.
        bool installProcessServices = true;
        // Timers of the launch advert.
        std::shared_ptr<TimerFactory> timers;
        // Makes the sign-in screen (the sign-in subsystem's); without one, or without a
        // configuration, the shell's placeholder.
        std::function<BaseViewController*(SharedContext* context, LoginSuccess loginSuccess)> makeSignInScreen;
    };

    explicit AppDelegate(QObject* parent = nullptr);
    explicit AppDelegate(Options options, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The process's delegate (null before one is made).
    static AppDelegate* shared();

    // The launch sequence; true.
    bool didFinishLaunching();

    UIWindow* window() const { return window_.get(); }
    AppSharedContext* sharedContext() const { return sharedContext_.get(); }
    std::shared_ptr<Account> account() const { return account_; }
    bool signedIn() const { return mainViewController_ != nullptr; }
    MainTabsViewController* mainViewController() const { return mainViewController_; }
    NavigationController* signInNavigation() const { return signInNavigation_; }
    // The root screen of the sign-in stack while signed out.
    BaseViewController* signInScreen() const;
    LaunchAdvert* advert() const { return advert_; }
    int applicationIconBadgeNumber() const { return iconBadge_; }
    QString currentDeviceToken() const { return currentDeviceToken_; }

    // The account's user, else the archived one, else nothing. The HTTP layer's user handle.
    IMLoginUserPtr currentUser() const;

    // ---- the signed-in life cycle ----
    void configAppWithLoginUser(const IMLoginUser& user);
    void autoLoginAccessToken(const QString& token, const QString& userUid, const QString& loginType);
    // The body of the token check: "userUid", "accessToken", "loginType", "umDeviceToken" (the
    // stored push token, else the empty text).
    static QVariantMap autoLoginParams(const QString& token, const QString& userUid, const QString& loginType);
    void registerSubscriber(const std::shared_ptr<Account>& account);
    void switchToMainViewController();
    void switchToLoginViewController();
    // The sign-in screen's success callback.
    void loginSuccess(const IMLoginUser& user);
    void updateDeviceStatus(bool background);
    // After the language or the font size changed: stores what is pending (the account's queued
    // database work, with the messages being sent; the settings are written through already),
    // then builds new main tabs, so that every screen is made again with the new setting.
    void rebuildForSettingsChange();
    // The signed-in user's keys that sign-out removes: "mobile", "friendVerification" and the
    // bindings "qqNumber", "wxNumber" and "mailboxUrl".
    static void removeSignedInUserDefaults();
    void backHomePage();
    // The stack new screens go on: the selected tab's (the sign-in stack while signed out), or the
    // top-most stack presented over it.
    NavigationController* selectedNavigationController() const;

    // ---- application life cycle ----
    void applicationDidEnterBackground();
    // Coming back after having been active before also tells the engine it is in the foreground
    // again (the conversation list reloads).
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void applicationWillTerminate();

    // ---- push notifications ----
    void showMyNotification();
    // The token's bytes as lowercase hexadecimal digits.
    static QString deviceTokenText(const QByteArray& token);
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& token);
    // Notifications show while the application is in front: badge, sound and alert (7).
    int willPresentNotification(const QVariantMap& payload, bool remote);
    void didReceiveNotificationResponse(const QVariantMap& payload);
    void handlePushMessage(const QVariant& notifyDataContent);

    // ---- the real-name gate and the link router ----
    void toAliAuth(OptionalNumber authStatus);
    void sanCompleteStr(const QVariantMap& payload);

signals:
    void rootChanged();
    void applicationIconBadgeNumberChanged();

private:
    void installProcessServices();
    void setIconBadge(int number);
    void dropAccount();

    Options options_;
    std::unique_ptr<UIWindow> window_;
    std::unique_ptr<AppSharedContext> sharedContext_;
    std::shared_ptr<Account> account_;
    std::shared_ptr<MetaDisposable> logoutSubscription_ = std::make_shared<MetaDisposable>();
    QPointer<MainTabsViewController> mainViewController_;
    QPointer<NavigationController> signInNavigation_;
    LaunchAdvert* advert_ = nullptr;
    bool hasBeenActive_ = false;
    QString currentDeviceToken_;
    int iconBadge_ = 0;
};
