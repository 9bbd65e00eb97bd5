/*
 * Runs the application from launch to exit: it starts the platform kits and shared services, then
 * shows the main tabs for a signed-in account or the sign-in stack. A sign-in goes through
 * configAppWithLoginUser() and then switchToMainViewController(); a sign-out goes through
 * dropAccount() and then switchToLoginViewController(). The members account_, mainViewController_
 * and signInNavigation_ hold this state, and rootChanged() is emitted once they are swapped.
 * didFinishLaunching() must come before sign-in and link handling, because it creates the window
 * and shared context they use. Callbacks that need the delegate hold it through QPointer, so late
 * ones do nothing.
 */
#include "shell/app/AppDelegate.h"

#include "shell/app/ShellScreens.h"

#include "engine/Account.h"
#include "engine/ContactManager.h"
#include "engine/NeighbourServices.h"
#include "engine/NotificationCenterFactory.h"
#include "engine/QunProvider.h"
#include "engine/SessionsManager.h"
#include "foundation/GRealTimeUtil.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/TimeTool.h"
#include "foundation/UserDefaults.h"
#include "server/AppConfig.h"
#include "server/HttpService.h"
#include "server/IPServer.h"
#include "server/LocalizedText.h"
#include "shell/app/AvatarSource.h"
#include "shell/app/ShellScreens.h"
#include "shell/app/VisibleApplication.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/GroupsRoutes.h"
#include "shell/routes/SignInRoutes.h"
#include "shell/services/ServiceRegistry.h"
#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"
#include "transport/TransportEnvironment.h"
#include "ui/UIWindow.h"

#include <QTimer>

namespace {

const QString kDeviceToken = QStringLiteral("Device_Toke");
const QString kContactListLoaded = QStringLiteral("contact_list_load_complete");
const QString kGroupListLoaded = QStringLiteral("group_list_load_complete");
const QString kSendVoice = QStringLiteral("_kNotificationCenter_For_sendVoice_");

// Not owned. The constructor sets it to the newest delegate, and the destructor clears it only if
// it still points to the one being destroyed.
AppDelegate* g_shared = nullptr;

// The network-corrected clock as the transport reads it.
class NetworkClock : public Clock {
public:
    qint64 nowMs() const override { return GRealTimeUtil::shareInstance()->realDate().toMSecsSinceEpoch(); }
    double uptime() const override { return GRealTimeUtil::shareInstance()->uptime(); }
};

// Gives a null string until a token has been stored; updateDeviceStatus() then sends nothing,
// while the login check sends the empty value.
QString storedDeviceToken() {
    const QVariant v = UserDefaults::value(kDeviceToken);
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

}  // namespace

AppDelegate::AppDelegate(QObject* parent) : AppDelegate(Options(), parent) {}

AppDelegate::AppDelegate(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {
    PlatformKits standIns = PlatformKits::standIns();
    // Each kit is filled in separately, so a caller may supply one and leave the rest.
    // didFinishLaunching() uses the kits without null checks and relies on this.
    if (!options_.kits.push) options_.kits.push = std::move(standIns.push);
    if (!options_.kits.analytics) options_.kits.analytics = std::move(standIns.analytics);
    if (!options_.kits.map) options_.kits.map = std::move(standIns.map);
    if (!options_.kits.faceVerification) options_.kits.faceVerification = std::move(standIns.faceVerification);
    advert_ = new LaunchAdvert(options_.timers, this);
    shell::provideServices();  // the tabs' own, whatever else is installed
    g_shared = this;
}

// Teardown runs from users to what they use: first the sign-out subscription, so that it cannot
// call back, then the screens, the account, and last the shared context, to which the account was
// given a plain pointer. The screens are deleted at once rather than with deleteLater(), since
// they must be gone before the account and context are.
AppDelegate::~AppDelegate() {
    logoutSubscription_->dispose();
    delete mainViewController_.data();
    delete signInNavigation_.data();
    if (account_) Account::setCurrent(nullptr);
    shell::installAvatarIdentities({});
    account_.reset();
    sharedContext_.reset();
    // The key window is a plain pointer, so it is cleared before window_ is destroyed, unless
    // another window has taken its place.
    if (UIWindow::keyWindow() == window_.get()) UIWindow::setKeyWindow(nullptr);
    if (g_shared == this) g_shared = nullptr;
}

AppDelegate* AppDelegate::shared() { return g_shared; }

// Fills process-wide hooks with functions instead of values, so that language, clock and current
// user are looked up at each call and follow later changes.
void AppDelegate::installProcessServices() {
    LocalizedText::setLookup([](const QString& key) { return mlxTr(key); });
    IMLoginUser::setClock([] { return GRealTimeUtil::shareInstance()->realDate(); });
    TransportEnvironment env;
    env.networkClock = std::make_shared<NetworkClock>();
    env.currentLoginUserId = [] { return Account::currentLoginUserIdOfApp(); };
    env.clientLanguage = [] { return AppConfig::languages(); };
    // The REST language header and the IM client language follow the language chosen in the app.
    AppConfig::setLanguageSource([] { return MLXLanguage::currentLanguage(); });
    // The installed environment can outlive this delegate; with the QPointer the hook then does
    // nothing.
    QPointer<AppDelegate> self(this);
    env.toAliAuth = [self](OptionalNumber status) {
        if (self) self->toAliAuth(status);
    };
    TransportEnvironment::install(env);
    // Starts from the services already installed and adds just the missing entry, so that the
    // others are kept.
    EngineServices services = EngineServices::current();
    if (!services.cancelLocalNotifications)
        services.cancelLocalNotifications = [] { IMLOG(QStringLiteral("no local notifications to cancel")); };
    EngineServices::install(services);
}

bool AppDelegate::didFinishLaunching() {
    // 1-2. The shared HTTP client and the network clock's refresh when the network returns.
    HttpService::sharedInstance();
    if (options_.installProcessServices) {
        GRealTimeUtil::shareInstance()->setNoNetToNetNeedUpdateTime(true);
        installProcessServices();
    }
    // 3. The window.
    window_ = std::make_unique<UIWindow>(options_.timers);
    // The window has to exist before the shared context below, which receives a plain pointer to
    // it.
    UIWindow::setKeyWindow(window_.get());
    // 4. Archives written under the older class name decode the same way (the archive is JSON
    // keyed by field names, so there is nothing to register).
    // 5. The shared context; the user handle holds the delegate weakly.
    QPointer<AppDelegate> self(this);
    // The handle calls currentUser() each time, so it gives the live account's user while signed
    // in and the archived one otherwise.
    sharedContext_ = std::make_unique<AppSharedContext>(window_.get(), [self]() -> IMLoginUserPtr {
        return self ? self->currentUser() : nullptr;
    });
    // Avatars come from the configuration's avatar base, read at each use.
    shell::installAvatarSource({[self]() -> QString {
                                    return self && self->sharedContext_ ? self->sharedContext_->ipServer()->ALIYUNOSS
                                                                        : QString();
                                },
                                nullptr, nullptr});
    // One avatar per user: its name and version from the signed-in account's records.
    shell::installAvatarIdentities([self]() -> std::shared_ptr<Account> { return self ? self->account_ : nullptr; });
    shell::installPictureSource();
    // 6-8. Map kit, face verification, push kit.
    IMLOG(options_.kits.map->setCoordinateType(2) ? QStringLiteral("经纬度类型设置成功")
                                                   : QStringLiteral("经纬度类型设置失败"));
    options_.kits.faceVerification->initialize();
    options_.kits.push->configure(QString(), QString::fromLatin1(kDistributionChannel));
    // showMyNotification() registers a second time once permission has been answered. A repeated
    // token simply overwrites the stored one.
    options_.kits.push->registerForRemoteNotifications([self](const QByteArray& token) {
        if (self) self->didRegisterForRemoteNotificationsWithDeviceToken(token);
    });
    // 9-10. Cached launch-screen snapshots; notification permission.
    UIApplicationVisible::clearLaunchScreenCache();
    showMyNotification();
    // 11. The archived sign-in, trusted at once. Without a configuration there is no server to
    // check it with: stay signed out.
    const auto user = options_.configError.isEmpty() ? Account::unarchive() : std::nullopt;
    if (user && !user->accessToken.isNull()) {
        // The account must be set up first: switchToMainViewController() returns without doing
        // anything while account_ is null.
        configAppWithLoginUser(*user);
        switchToMainViewController();
        // The roster and group lists are refreshed at launch only while their flags are unset or
        // false. The group flag stores the result itself, so a failed refresh leaves it false and
        // the next launch tries again.
        if (!UserDefaults::value(kContactListLoaded).toBool())
            account_->contactMgr()->refreshRoster().start([](const auto&) {});
        if (!UserDefaults::value(kGroupListLoaded).toBool())
            account_->qunProvider()->refreshGroupsList(
                [](bool ok) { UserDefaults::setValue(kGroupListLoaded, ok); });
        updateDeviceStatus(false);
    } else {
        switchToLoginViewController();
    }
    // 12. Analytics.
    options_.kits.analytics->startSession(QString(), true, 3);
    // 14. Launch advert.
    advert_->launchAd();
    return true;
}

// Asks for the root rather than the top screen, so the answer stays the same when something is
// pushed over the sign-in screen. Null while the main tabs are shown.
BaseViewController* AppDelegate::signInScreen() const {
    return signInNavigation_ ? signInNavigation_->rootViewController() : nullptr;
}

// The live account wins over the archive, which may be older. The result is a copy: changing it
// does not change the account.
IMLoginUserPtr AppDelegate::currentUser() const {
    if (account_) return std::make_shared<IMLoginUser>(account_->loginUser());
    if (const auto archived = Account::unarchive()) return std::make_shared<IMLoginUser>(*archived);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The signed-in life cycle

void AppDelegate::configAppWithLoginUser(const IMLoginUser& user) {
    Account::archiveNetworkModel(user);
    // The previous account goes before the new one is created. dropAccount() empties account_ and
    // clears the current account, so calling it any later would throw away the new one.
    dropAccount();
    account_ = Account::create(sharedContext_.get(), user);
    Account::setCurrent(account_);
    // Needs account_ to be set already, because the request keeps a weak reference taken from it.
    autoLoginAccessToken(user.accessToken, user.userUidText(), QStringLiteral("2"));
    registerSubscriber(account_);
}

QVariantMap AppDelegate::autoLoginParams(const QString& token, const QString& userUid, const QString& loginType) {
    return QVariantMap{{QStringLiteral("userUid"), userUid},
                       {QStringLiteral("accessToken"), token},
                       {QStringLiteral("loginType"), loginType},
                       {QStringLiteral("umDeviceToken"), storedDeviceToken()}};
}

// The launch does not wait for this check: the tabs can be on screen before the reply arrives. The
// account is held weakly, so the request does not keep a signed-out account alive.
void AppDelegate::autoLoginAccessToken(const QString& token, const QString& userUid, const QString& loginType) {
    std::weak_ptr<Account> weak = account_;
    QPointer<AppDelegate> self(this);
    sharedContext_->httpHelper()->QX_LoginCheckToServer(
        autoLoginParams(token, userUid, loginType), [weak, self](IMLoginUserPtr reply) {
            const auto account = weak.lock();
            // A failed check, or a reply that arrives after the account was released or signed
            // out, changes nothing; the session goes on with the data it has.
            if (!reply || !account || account->isSignedOut()) return;
            IMLoginUser user = account->loginUser();
            // The reply is merged into a copy of the user, which is written back with
            // setLoginUser() and then archived. Archiving before the write-back would store the
            // old record.
            user.updateViewWithModel(*reply);
            if (auto contacts = account->contactMgr())
                contacts->updateAvatarVersion(reply->avatarVersion.toLongLong(), reply->userUidText());
            // The roster has just received the version from the reply; the user's own record gets
            // the present time instead.
            user.avatarVersion = TimeTool::getMillisecondSince1970();
            account->setLoginUser(user);
            account->archiveNetworkModel();
            // toAliAuth() needs the main tabs. The status is passed on last, after the user's
            // record is up to date.
            if (self) self->toAliAuth(reply->authStatus);
            IMLOG(QStringLiteral("自动登录成功"));
        });
}

void AppDelegate::registerSubscriber(const std::shared_ptr<Account>& account) {
    QPointer<AppDelegate> self(this);
    // Delivered on the main queue, because the handler changes the interface. Storing the
    // subscription in the member lets the destructor end it.
    logoutSubscription_->set(account->logouted().deliverOnMainQueue().start([self](bool) {
        if (!self) return;
        self->setIconBadge(0);
        removeSignedInUserDefaults();
        self->dropAccount();
        IMLOG(QStringLiteral("退出登录"));
        // Queued, so the account is dropped now but the tabs are replaced on a later turn of the
        // event loop, after the sign-out handling has returned.
        QMetaObject::invokeMethod(self, &AppDelegate::switchToLoginViewController, Qt::QueuedConnection);
    }));
}

void AppDelegate::dropAccount() {
    // A second call finds account_ empty and does nothing, so both the sign-out handler and the
    // next sign-in may call it.
    if (!account_) return;
    // The sign-out pipe fires inside the account's own sign-out: release it on a later turn.
    std::shared_ptr<Account> dying = std::move(account_);
    Account::setCurrent(nullptr);
    // The lambda's copy keeps the account alive after this method returns; its reference goes when
    // the timer has fired.
    QTimer::singleShot(0, this, [dying] {});
}

// The new tabs are built and both members updated before rootChanged(), so a listener that reads
// them sees the new state. The old controllers go with deleteLater(): a successful sign-in can
// reach this method from a callback of the sign-in screen, which must not be destroyed while its
// own code is running.
void AppDelegate::switchToMainViewController() {
    if (!account_) return;
    MainTabsViewController* old = mainViewController_;
    mainViewController_ = new MainTabsViewController(ServiceRegistry::make(account_), this);
    advert_->getOpenSAdv(account_->currentLoginUserId(), LaunchAdvert::fetchOpenSAdv(account_));
    NavigationController* oldSignIn = signInNavigation_;
    signInNavigation_ = nullptr;
    emit rootChanged();
    if (old) old->deleteLater();
    if (oldSignIn) oldSignIn->deleteLater();
}

// The language notice goes out in both states, but the tabs are rebuilt only when signed in. The
// account's queues are drained first. A new tabs controller is made, so what was open in the old
// one is not carried over.
void AppDelegate::rebuildForSettingsChange() {
    if (account_) account_->queues()->drain();
    emit LanguageNotifier::instance()->languageChanged();
    if (!account_) return;
    MainTabsViewController* old = mainViewController_;
    mainViewController_ = new MainTabsViewController(ServiceRegistry::make(account_), this);
    emit rootChanged();
    if (old) old->deleteLater();
}

// Removes these five values alone; the device token and the two list flags stay in the defaults
// after a sign-out.
void AppDelegate::removeSignedInUserDefaults() {
    for (const char* key : {"mobile", "friendVerification", "qqNumber", "wxNumber", "mailboxUrl"})
        UserDefaults::remove(QString::fromLatin1(key));
}

void AppDelegate::switchToLoginViewController() {
    QPointer<AppDelegate> self(this);
    const LoginSuccess success = [self](const IMLoginUser& user) {
        if (self) self->loginSuccess(user);
    };
    BaseViewController* signIn = nullptr;
    // With a configuration error the supplied maker is skipped, and a maker may also return null.
    // Both cases end in the placeholder, which receives the error so that it can choose its
    // message.
    if (options_.makeSignInScreen && options_.configError.isEmpty())
        signIn = options_.makeSignInScreen(sharedContext_.get(), success);
    if (!signIn) signIn = new SignInPlaceholderViewController(sharedContext_.get(), success, options_.configError);
    // The old controllers are remembered first, because the members are overwritten before
    // rootChanged(). Deleting them is left until after the signal, when listeners have moved to
    // the new root.
    NavigationController* oldSignIn = signInNavigation_;
    MainTabsViewController* old = mainViewController_;
    signInNavigation_ = new NavigationController(signIn, this);
    ScreenEnvironment env;
    env.services = ServiceRegistry::make(nullptr);  // the services that need no account
    // Set before rootChanged(), so the stack has its environment when it is first shown.
    signInNavigation_->setEnvironment(std::move(env));
    mainViewController_ = nullptr;
    emit rootChanged();
    if (old) old->deleteLater();
    if (oldSignIn) oldSignIn->deleteLater();
}

// The order matters: the first call sets account_, the second uses it without a check, and the
// last builds the tabs from it.
void AppDelegate::loginSuccess(const IMLoginUser& user) {
    configAppWithLoginUser(user);
    account_->fetchContactAndQunsInfo();
    switchToMainViewController();
}

// Does nothing without a user, a stored token or the shared context. For user 42 going to the
// background it sends userUid 42 and backEnd "1"; coming back sends "0". The result is ignored, so
// a lost report is not repeated until the next change of state.
void AppDelegate::updateDeviceStatus(bool background) {
    const IMLoginUserPtr user = currentUser();
    const QString token = storedDeviceToken();
    if (!user || token.isEmpty() || !sharedContext_) return;
    sharedContext_->httpHelper()->updateDeviceStatus(
        QVariantMap{{QStringLiteral("userUid"), user->userUid ? QVariant(*user->userUid) : QVariant()},
                    {QStringLiteral("deviceToken"), token},
                    {QStringLiteral("backEnd"), background ? QStringLiteral("1") : QStringLiteral("0")}},
        [](bool, const QVariant&) {});
}

void AppDelegate::backHomePage() {
    if (!mainViewController_) return;
    // Pops the stack of the tab selected now, so it must come before the index changes; afterwards
    // the first tab would be the selected one. The stacks of the other tabs stay as they are.
    if (auto* nav = mainViewController_->selectedNavigationController()) nav->popToRootViewControllerAnimated(false);
    mainViewController_->setSelectedIndex(0);
}

void AppDelegate::setIconBadge(int number) {
    // The signal means a real change: going from 3 to 0 emits it, setting 3 again does not.
    if (number == iconBadge_) return;
    iconBadge_ = number;
    emit applicationIconBadgeNumberChanged();
}

NavigationController* AppDelegate::selectedNavigationController() const {
    // What the selected stack presents is on top of it.
    return UIApplicationVisible::visibleNavigationController(*this);
}

// ---------------------------------------------------------------------------------------------
// Application life cycle

void AppDelegate::applicationDidEnterBackground() {
    if (!account_) return;
    // Unread counts are loaded before the server is told that the device is in the background.
    if (const auto sessions = account_->sessionsMgr()) sessions->loadUnReadCount();
    updateDeviceStatus(true);
}

void AppDelegate::applicationDidBecomeActive() {
    // The first activation belongs to the launch, so no foreground notification is posted for it;
    // the second and later ones post it, signed in or not.
    if (hasBeenActive_) NotificationCenter::defaultCenter().post(NotificationCenter::ApplicationWillEnterForeground);
    hasBeenActive_ = true;
    if (!account_) return;
    account_->applicationDidBecomeActive();
    updateDeviceStatus(false);
}

void AppDelegate::applicationWillResignActive() { NotificationCenter::defaultCenter().post(kSendVoice); }

void AppDelegate::applicationWillTerminate() {
    IMLOG(QStringLiteral("杀死关闭app 了进入后台了"));
    // account_ stays set here; the stored sign-in is not removed by this method, so the next
    // launch can look for it.
    if (account_) account_->doLogoutIMServer();
}

// ---------------------------------------------------------------------------------------------
// Push notifications

void AppDelegate::showMyNotification() {
    QPointer<AppDelegate> self(this);
    // The granted flag is ignored: an error stops the registration, a plain refusal does not. The
    // registration is queued to the delegate, so it runs on the delegate's thread whichever thread
    // the answer comes from.
    options_.kits.push->requestAuthorization([self](bool, const QString& error) {
        if (!error.isEmpty() || !self) return;
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self)
                    self->options_.kits.push->registerForRemoteNotifications([self](const QByteArray& token) {
                        if (self) self->didRegisterForRemoteNotificationsWithDeviceToken(token);
                    });
            },
            Qt::QueuedConnection);
    });
}

// Two lower-case hex digits per byte: the bytes 0x0A 0xFF become "0aff".
QString AppDelegate::deviceTokenText(const QByteArray& token) { return QString::fromLatin1(token.toHex()); }

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& token) {
    // An empty token is dropped, so it cannot overwrite a good one stored earlier.
    if (token.isEmpty()) return;
    currentDeviceToken_ = deviceTokenText(token);
    // Stored for later launches too. Nothing is sent from here; the next login check or status
    // report picks the token up.
    UserDefaults::setValue(kDeviceToken, currentDeviceToken_);
}

// The payload is just logged; the same value is returned for local and remote notifications,
// whatever they contain.
int AppDelegate::willPresentNotification(const QVariantMap& payload, bool remote) {
    IMLOG(QStringLiteral("%1 notification: %2")
              .arg(remote ? QStringLiteral("push") : QStringLiteral("local"),
                   Log::content(QString::fromUtf8(KTZToolKits::toJSONBytesWithDictionary(payload)))));
    return 7;
}

void AppDelegate::didReceiveNotificationResponse(const QVariantMap& payload) {
    IMLOG(QStringLiteral("notification tapped: %1")
              .arg(Log::content(QString::fromUtf8(KTZToolKits::toJSONBytesWithDictionary(payload)))));
    // A payload without this key passes an invalid QVariant on, which is harmless because the
    // handler ignores its argument.
    handlePushMessage(payload.value(QStringLiteral("notifyDataContent")));
}

void AppDelegate::handlePushMessage(const QVariant&) {
    // A tap only brings the application to the front.
}

// ---------------------------------------------------------------------------------------------
// The real-name gate and the link router

void AppDelegate::toAliAuth(OptionalNumber authStatus) {
    // Without the main tabs there is no place to open the gate, so a status that arrives on the
    // sign-in screen, or an empty one, is ignored.
    if (!account_ || !mainViewController_ || !authStatus) return;
    const auto account = account_;
    // Status 0 opens the screen with empty details at once; status 2 first fetches the name and
    // card number and opens it with them. Other values, such as 1, open nothing. openOnce()
    // matters because both the login check and the transport can report a status, and a second
    // report must not stack a second screen.
    if (*authStatus == 0) {
        ViewControllerFactory::openOnce<Routes::Authentication>(selectedNavigationController(),
                                                                {QString(), QString(), true}, false);
    } else if (*authStatus == 2) {
        QPointer<AppDelegate> self(this);
        sharedContext_->httpHelper()->fetchAuthInfo(
            QVariantMap{{QStringLiteral("userUid"), account->currentLoginUserId()}},
            [self, account](bool ok, const QVariant& data) {
                // A reply for an earlier account is dropped. The captured shared pointer keeps
                // that account alive until then, so the comparison cannot be fooled by a new
                // account at the same address.
                if (!ok || !self || self->account_ != account) return;
                const QVariantMap m = data.toMap();
                ViewControllerFactory::openOnce<Routes::Authentication>(
                    self->selectedNavigationController(),
                    {m.value(QStringLiteral("name")).toString(), m.value(QStringLiteral("idCard")).toString(), false},
                    false);
            });
    }
}

void AppDelegate::sanCompleteStr(const QVariantMap& payload) {
    const auto account = account_;
    if (!account || account->loginUser().accessToken.isEmpty()) {
        window_->toast()->showToastWarn(mlxTr(QStringLiteral("请登录后再打开")));
        return;
    }
    // A missing key shows its warning and yields an empty string, but does not stop the method. A
    // key that is present with an empty value gives no warning.
    const auto read = [&](const QString& key, const QString& warning) {
        if (!payload.contains(key)) {
            window_->toast()->showToastWarn(warning);
            return QString();
        }
        return payload.value(key).toString();
    };
    const QString type = read(QStringLiteral("type"), mlxTr(QStringLiteral("缺少type值")));
    const QString id = read(QStringLiteral("id"), mlxTr(QStringLiteral("缺少id值")));
    const QString inviteId = read(QStringLiteral("inviteId"), mlxTr(QStringLiteral("缺少inviteId值")));
    NavigationController* nav = UIApplicationVisible::visibleNavigationController(*this);

    // Matches part of the text and is tested first, so a type holding both "group" and "recharge"
    // is handled as a group. What matches neither word is looked up as a user.
    if (type.contains(QLatin1String("group"))) {
        // The join page loads the group first: a member goes straight to the group chat, anyone
        // else sees the join page; a group that cannot be loaded opens nothing.
        QPointer<NavigationController> target(nav);
        // The reply may come after a sign-out or after the stack has closed, so the request owns
        // neither the account nor the controller.
        std::weak_ptr<Account> weak = account;
        account->qunProvider()->queryGroupInfoToServer(id, [target, weak, id, inviteId](bool in, GroupEntityPtr group) {
            const auto a = weak.lock();
            if (!a || !group) return;
            if (in)
                ViewControllerFactory::goGroupChattingViewController(target, group->g_id, group->g_name);
            else
                ViewControllerFactory::open<Routes::AddGroupInfo>(target, {id, inviteId, group});
        });
    } else if (type.contains(QLatin1String("recharge"))) {
        ViewControllerFactory::goUserMoneyViewController(nav);
    } else {
        QPointer<NavigationController> target(nav);
        std::weak_ptr<Account> weak = account;
        sharedContext_->httpHelper()->QX_FindFriendCheckToServer(
            QVariantMap{{QStringLiteral("account"), id}, {QStringLiteral("type"), QStringLiteral("uid")}},
            [target, weak](const std::optional<QVariant>& reply) {
                const auto a = weak.lock();
                // An empty map counts as no such user, so nothing opens.
                if (!a || !reply || reply->toMap().isEmpty()) return;
                const auto user = KTZToolKits::fromDictionaryToObject<RosterElementEntity>(*reply);
                if (!user) return;
                // The mute setting is handed to the account before the screen opens, so the screen
                // starts with it in place.
                a->muteGid(user->gId, user->mute);
                ViewControllerFactory::goAddFriendViewController(target, user, true, false);
            });
    }
}
