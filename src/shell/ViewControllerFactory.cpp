/*
 * Maps screen class names to creators in one process-wide table guarded by a mutex, and opens
 * screens by name. The operations pack their arguments under fixed string keys into ScreenArgs and
 * go through open() and create() to the navigation controller; the web screen calls create()
 * itself so that it can set a title first. Keys and stored C++ types form a contract with the
 * creators, since ScreenArgs::value() returns its fallback for an absent key or a different type.
 * A name without a working creator yields a placeholder, so create() does not return null.
 */
#include "shell/ViewControllerFactory.h"

#include "foundation/Log.h"
#include "shell/PlaceholderViewController.h"

#include <QMutex>
#include <QVariantMap>

namespace {
// Carries the class name on each created screen: create() writes it and screenClassOf() reads it,
// so both must use this one key.
const char* const kScreenClassProperty = "screenClass";

// Guards registry(). The mutex is not recursive, so code that holds it must not call the
// registration functions.
QMutex& registryMutex() {
    static QMutex m;
    return m;
}
// Built on first use, so a registration made while other static objects are being set up still
// finds a ready table. Lock registryMutex() before touching it.
QHash<QString, ViewControllerFactory::Creator>& registry() {
    static QHash<QString, ViewControllerFactory::Creator> r;
    return r;
}

ScreenArgs args(std::shared_ptr<Account> account, QHash<QString, std::any> values = {}) {
    return ScreenArgs{std::move(account), std::move(values)};
}
}  // namespace

// insert() replaces, so registering a name again puts the newer creator in place for later
// create() calls. An empty creator is stored too: isRegistered() then says true, while create()
// still builds a placeholder.
void ViewControllerFactory::registerScreen(const QString& className, Creator creator) {
    QMutexLocker lock(&registryMutex());
    registry().insert(className, std::move(creator));
}

// Screens already created under the name are untouched; the next create() falls back to the
// placeholder. An unknown name changes nothing.
void ViewControllerFactory::unregisterScreen(const QString& className) {
    QMutexLocker lock(&registryMutex());
    registry().remove(className);
}

bool ViewControllerFactory::isRegistered(const QString& className) {
    QMutexLocker lock(&registryMutex());
    return registry().contains(className);
}

BaseViewController* ViewControllerFactory::create(const QString& className, const ScreenArgs& screenArgs) {
    Creator creator;
    {
        // The creator is copied under the lock and run after its release. A creator may therefore
        // call create() or registerScreen() itself without locking the mutex twice, and a
        // concurrent unregisterScreen() cannot destroy it in the middle of the call.
        QMutexLocker lock(&registryMutex());
        creator = registry().value(className);
    }
    BaseViewController* screen = creator ? creator(screenArgs) : nullptr;
    // Two cases end here: no creator under the name, or a creator that returned null.
    if (!screen) {
        IMLOG(QStringLiteral("screen %1 is not part of the application yet; showing a placeholder").arg(className));
        screen = new PlaceholderViewController(className);
        screen->setTitle(className);
    }
    // Placeholders are tagged as well, so openOnce() treats a placeholder for the class as the
    // screen already being open.
    screen->setProperty(kScreenClassProperty, className);
    return screen;
}

// A null screen, or one that was never tagged, gives an empty string and so matches no real class
// name.
QString ViewControllerFactory::screenClassOf(const BaseViewController* screen) {
    return screen ? screen->property(kScreenClassProperty).toString() : QString();
}

// The whole stack is searched, not just its top: with A, B and C stacked, asking for A returns
// null and leaves C on top. With a null controller there is nothing to search, so a screen is
// created each time.
BaseViewController* ViewControllerFactory::openOnce(NavigationController* nav, const QString& className,
                                                    const ScreenArgs& screenArgs, bool animated) {
    if (nav) {
        const auto stack = nav->viewControllers();
        for (const BaseViewController* vc : stack)
            if (screenClassOf(vc) == className) return nullptr;
    }
    return open(nav, className, screenArgs, animated);
}

// The result lets the caller go on setting up a screen that is already on the stack, which then
// owns it. With a null controller nothing here takes the screen over.
BaseViewController* ViewControllerFactory::open(NavigationController* nav, const QString& className,
                                                const ScreenArgs& screenArgs, bool animated) {
    BaseViewController* screen = create(className, screenArgs);
    if (nav) nav->pushViewController(screen, animated);
    return screen;
}

void ViewControllerFactory::goVerificationsViewController(NavigationController* nav, AccountPtr account) {
    open(nav, QStringLiteral("FicatiViController"), args(account));
}
// The request is already a std::any and is copied as it is, not wrapped a second time, so the
// screen must read back the type the caller put in.
void ViewControllerFactory::goFriendReqProcessViewController(NavigationController* nav, const std::any& request,
                                                             AccountPtr account) {
    open(nav, QStringLiteral("PalProcessController"), args(account, {{QStringLiteral("datas"), request}}));
}
void ViewControllerFactory::goForgetPasswordViewController(NavigationController* nav, AccountPtr account) {
    open(nav, QStringLiteral("ForgetViewController"), args(account));
}
void ViewControllerFactory::goWebViewController(const QString& url, const QString& title, NavigationController* nav) {
    BaseViewController* screen =
        create(QStringLiteral("MX_WebViewController"), args(nullptr, {{QStringLiteral("webUrl"), url}}));
    // Set before the push, so whatever reacts to the push already sees the title. On a placeholder
    // it replaces the class name that create() put there.
    screen->setTitle(title);
    if (nav) nav->pushViewController(screen, true);
}
// The record travels under the key "ree", where the other operations that take a std::any use
// "datas" or "groupInfo"; the creator has to read this same key.
void ViewControllerFactory::goChatViewController(const std::any& friendRecord, NavigationController* nav,
                                                 AccountPtr account) {
    open(nav, QStringLiteral("TalkViewController"), args(account, {{QStringLiteral("ree"), friendRecord}}));
}
void ViewControllerFactory::goFindFriendViewController(NavigationController* nav, AccountPtr account) {
    open(nav, QStringLiteral("FindPalController"), args(account));
}
void ViewControllerFactory::goFriendInfoViewController(NavigationController* nav, const std::any& user,
                                                       bool canOpenChat, AccountPtr account) {
    goAddFriendViewController(nav, user, canOpenChat, false, account);
}
// This and goFriendViewControllerFromGroup() feed one screen class and differ in the isFromGroup
// value alone, so a key changed here must change there too.
void ViewControllerFactory::goAddFriendViewController(NavigationController* nav, const std::any& user, bool canOpenChat,
                                                      bool isAddFriend, AccountPtr account) {
    open(nav, QStringLiteral("PersonalinfoViewController"),
         args(account, {{QStringLiteral("datas"), user},
                        {QStringLiteral("canOpenChat"), canOpenChat},
                        {QStringLiteral("addFriend"), isAddFriend},
                        {QStringLiteral("isFromGroup"), false}}));
}
void ViewControllerFactory::goFriendViewControllerFromGroup(NavigationController* nav, const std::any& user,
                                                            bool canOpenChat, bool isAddFriend, AccountPtr account) {
    open(nav, QStringLiteral("PersonalinfoViewController"),
         args(account, {{QStringLiteral("datas"), user},
                        {QStringLiteral("canOpenChat"), canOpenChat},
                        {QStringLiteral("addFriend"), isAddFriend},
                        {QStringLiteral("isFromGroup"), true}}));
}
void ViewControllerFactory::goFriendReqSendViewController(NavigationController* nav, const std::any& user,
                                                          AccountPtr account) {
    open(nav, QStringLiteral("PalReqSendController"), args(account, {{QStringLiteral("datas"), user}}));
}
void ViewControllerFactory::goUserViewController(NavigationController* nav, AccountPtr account) {
    open(nav, QStringLiteral("UserViewController"), args(account));
}
void ViewControllerFactory::goGroupChattingViewController(NavigationController* nav, const QString& gid,
                                                          const QString& gname, AccountPtr account) {
    open(nav, QStringLiteral("GroupTalkController"),
         args(account, {{QStringLiteral("gid"), gid}, {QStringLiteral("gname"), gname}}));
}
// The callback is stored as std::function<void()> and may be empty, so its reader has to ask for
// exactly that type and test it before calling.
void ViewControllerFactory::goGroupInfoViewController(NavigationController* nav, const std::any& group,
                                                      AccountPtr account, std::function<void()> exitObserverBlock) {
    open(nav, QStringLiteral("QunViewinfoViewController"),
         args(account, {{QStringLiteral("datas"), group}, {QStringLiteral("exitObserverBlock"), exitObserverBlock}}));
}
void ViewControllerFactory::goGroupNoticeViewController(NavigationController* nav, const std::any& group,
                                                        AccountPtr account) {
    open(nav, QStringLiteral("GroupNoticeViewController"), args(account, {{QStringLiteral("datas"), group}}));
}
void ViewControllerFactory::goGroupMemberController(NavigationController* nav, const std::any& group,
                                                    AccountPtr account) {
    open(nav, QStringLiteral("GroupAllMemController"), args(account, {{QStringLiteral("datas"), group}}));
}
// The group goes under "groupInfo" here, not under "datas" as in goGroupInfoViewController().
BaseViewController* ViewControllerFactory::goGroupInfoEditViewController(NavigationController* nav, int changeType,
                                                                         const std::any& group, AccountPtr account) {
    return open(nav, QStringLiteral("QunMsgEditController"),
                args(account, {{QStringLiteral("changeType"), changeType}, {QStringLiteral("groupInfo"), group}}));
}
// Chosen when the fourth argument is a bool; a pointer to a QObject or to a class derived from it
// selects the overload below instead.
BaseViewController* ViewControllerFactory::goGroupMemberViewController(NavigationController* nav, int usedFor,
                                                                       const QString& gid, bool isGroupOwner,
                                                                       AccountPtr account) {
    return open(nav, QStringLiteral("QunMemController"),
                args(account, {{QStringLiteral("usedFor"), usedFor},
                               {QStringLiteral("gid"), gid},
                               {QStringLiteral("isGroupOwner"), isGroupOwner}}));
}
// The delegate is stored as a plain QObject*. Reading it as a derived pointer type finds no match
// and gives the fallback, and the stored pointer does not notice the delegate's deletion.
BaseViewController* ViewControllerFactory::goGroupMemberViewController(NavigationController* nav, int usedFor,
                                                                       const QString& gid, QObject* delegate,
                                                                       AccountPtr account) {
    // Always as for a non-owner; the delegate is set before the screen is pushed.
    return open(nav, QStringLiteral("QunMemController"),
                args(account, {{QStringLiteral("usedFor"), usedFor},
                               {QStringLiteral("gid"), gid},
                               {QStringLiteral("isGroupOwner"), false},
                               {QStringLiteral("delegate"), delegate}}));
}
// fileLength is kept as qint64, so lengths above 2147483647 survive. Reading it back as int does
// not match the stored type and gives the fallback, 0 by default.
void ViewControllerFactory::goBigFileViewerController(NavigationController* nav, const QString& fileName,
                                                      const QString& fileDir, const QString& fileMd5,
                                                      qint64 fileLength, const QString& fileUrl, bool canDownload,
                                                      AccountPtr account) {
    open(nav, QStringLiteral("BigFileViewerController"),
         args(account, {{QStringLiteral("fileName"), fileName},
                        {QStringLiteral("fileDir"), fileDir},
                        {QStringLiteral("fileMd5"), fileMd5},
                        {QStringLiteral("fileLength"), fileLength},
                        {QStringLiteral("fileUrl"), fileUrl},
                        {QStringLiteral("canDownload"), canDownload}}));
}
void ViewControllerFactory::goUserMoneyViewController(NavigationController* nav, AccountPtr account) {
    open(nav, QStringLiteral("MyWalletViewController"), args(account));
}
void ViewControllerFactory::gopayMoneyListViewController(NavigationController* nav, AccountPtr account) {
    open(nav, QStringLiteral("ModifyListController"), args(account));
}
// The one operation here that pushes without animation.
void ViewControllerFactory::goOpenRedViewController(NavigationController* nav, const QVariantMap& redInfo,
                                                    AccountPtr account) {
    open(nav, QStringLiteral("OpenHongCardController"), args(account, {{QStringLiteral("redDic"), redInfo}}), false);
}
void ViewControllerFactory::goGroupListController(NavigationController* nav, AccountPtr account) {
    open(nav, QStringLiteral("QunsController"), args(account));
}
// An empty address is stored as well, so the screen finds the key with an empty value rather than
// no key.
void ViewControllerFactory::goChangeAvatorController(NavigationController* nav, const QString& avatarUrl,
                                                     AccountPtr account) {
    open(nav, QStringLiteral("ProfileAvatarViewController"), args(account, {{QStringLiteral("avatarUrl"), avatarUrl}}));
}
