/*
 * Keeps one process-wide table from route name to creator, and turns a name plus typed arguments
 * into a screen that is pushed or presented on a navigation stack. The go operations pack their
 * parameters into the argument struct of a route; make() then looks up the name, checks the
 * argument type and runs the creator, or falls back to a placeholder. Registration has to come
 * before the first opening of a route, or that opening shows the placeholder. One mutex guards the
 * table, and it is released before a creator runs.
 */
#include "shell/navigation/ViewControllerFactory.h"

#include "foundation/Log.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/routes/ProfileRoutes.h"
#include "shell/routes/SignInRoutes.h"
#include "shell/routes/WalletRoutes.h"

#include <QHash>
#include <QMutex>
#include <QVariantMap>
#include <optional>

namespace {
// Dynamic property in which make() records the route name; screenClassOf() and isOnStack()
// identify screens by it, so a screen built without make() has no name here.
const char* const kScreenClassProperty = "screenClass";

struct Entry {
    // Type of the struct behind the creator's const void*. The pointer itself carries no type, so
    // make() compares this before it calls the creator.
    std::type_index args;
    QString registrant;
    std::function<BaseViewController*(const void* args, const ScreenEnvironment& env)> creator;
};

// conflicts outlives the entries it speaks of: a replaced or removed route still has its line
// there.
struct Registry {
    QHash<QString, Entry> entries;
    QStringList conflicts;
};

// The mutex and the table are function-local statics, built at first use, so a route registered
// from another file's static initialiser finds them ready whatever the initialisation order.
QMutex& registryMutex() {
    static QMutex m;
    return m;
}
Registry& registry() {
    static Registry r;
    return r;
}

// Empty until setWindowNavigation() is called, and windowNavigation() gives null until then.
std::function<NavigationController*()>& windowNavigationProvider() {
    static std::function<NavigationController*()> provider;
    return provider;
}

}  // namespace

struct ViewControllerFactory::ScopedRoutes::Saved {
    Registry registry;
};

// Takes a full copy of the table, conflicts included. With Empty the scope starts from nothing;
// otherwise the current routes stay and changes are made on top of them. Nested scopes must end in
// reverse order, because each one puts back its own copy.
ViewControllerFactory::ScopedRoutes::ScopedRoutes(Start start) : saved_(std::make_unique<Saved>()) {
    QMutexLocker lock(&registryMutex());
    saved_->registry = registry();
    if (start == Empty) registry() = Registry();
}

ViewControllerFactory::ScopedRoutes::~ScopedRoutes() {
    QMutexLocker lock(&registryMutex());
    // Replaces the whole table, so routes added, removed or overridden during the scope are all
    // undone, and so are the conflicts it recorded.
    registry() = std::move(saved_->registry);
}

// Cuts a source path down to the part from src or tests, so that the name does not depend on where
// the tree was built. For "/build/app/src/shell/A.cpp" the match is at 10 and mid(11) gives
// "src/shell/A.cpp". The last match counts, which copes with a tree that itself lies under a src
// directory. A path with neither root is returned whole.
QString ViewControllerFactory::registrantOf(const std::source_location& where) {
    QString file = QString::fromUtf8(where.file_name());
    for (const char* root : {"/src/", "/tests/"}) {
        const qsizetype at = file.lastIndexOf(QLatin1String(root));
        if (at >= 0) return file.mid(at + 1);
    }
    return file;
}

void ViewControllerFactory::registerRoute(const QString& name, std::type_index args, const QString& registrant,
                                          Creator creator) {
    QMutexLocker lock(&registryMutex());
    Registry& r = registry();
    const auto it = r.entries.constFind(name);
    // The same registrant may register a name again without a conflict; only a different one is
    // reported. The old entry must be read here, before insert() overwrites it.
    if (it != r.entries.cend() && it->registrant != registrant) {
        const QString conflict = QStringLiteral("%1: %2 and %3").arg(name, it->registrant, registrant);
        IMLOG(QStringLiteral("screen route registered twice, %1").arg(conflict));
        r.conflicts << conflict;
    }
    // The latest registration wins, even after a conflict.
    r.entries.insert(name, Entry{args, registrant, std::move(creator)});
}

void ViewControllerFactory::unroute(const QString& name) {
    QMutexLocker lock(&registryMutex());
    // Removing an unknown name does nothing.
    registry().entries.remove(name);
}

bool ViewControllerFactory::isRegistered(const QString& name) {
    QMutexLocker lock(&registryMutex());
    return registry().entries.contains(name);
}

QList<ViewControllerFactory::Registration> ViewControllerFactory::registrations() {
    QMutexLocker lock(&registryMutex());
    QList<Registration> out;
    const Registry& r = registry();
    // QHash has no defined order, so callers that compare or print the list have to sort it.
    for (auto it = r.entries.cbegin(); it != r.entries.cend(); ++it)
        out.append(Registration{it.key(), it->args, it->registrant});
    return out;
}

QStringList ViewControllerFactory::conflicts() {
    QMutexLocker lock(&registryMutex());
    return registry().conflicts;
}

BaseViewController* ViewControllerFactory::make(const QString& name, std::type_index argsType, const void* args,
                                                const ScreenEnvironment& env) {
    // The entry is copied out so the creator runs without the lock. QMutex is not recursive: a
    // creator that opened or registered another route would deadlock if the lock were still held.
    // The copy also stays valid if the route is replaced meanwhile.
    std::optional<Entry> entry;
    {
        QMutexLocker lock(&registryMutex());
        const auto it = registry().entries.constFind(name);
        if (it != registry().entries.cend()) entry = *it;
    }
    BaseViewController* screen = nullptr;
    // The order of the tests matters: the entry must exist before its type is read, and the type
    // must match before the creator is given the raw pointer. A creator that returns null is the
    // third way to the placeholder.
    if (!entry)
        IMLOG(QStringLiteral("screen %1 is not part of the application yet; showing a placeholder").arg(name));
    else if (entry->args != argsType)
        IMLOG(QStringLiteral("screen %1 takes other arguments than it was opened with; showing a placeholder").arg(name));
    else if (!(screen = entry->creator(args, env)))
        IMLOG(QStringLiteral("screen %1 could not be made; showing a placeholder").arg(name));
    // Because of this fallback make() never returns null, and callers such as
    // goWebViewController() use the result unchecked.
    if (!screen) screen = new PlaceholderViewController(name);
    // The placeholder gets the requested name too, so isOnStack() finds it like the real screen.
    // The property is set after the creator returns, so it cannot be read while the screen is
    // being built.
    screen->setProperty(kScreenClassProperty, name);
    return screen;
}

BaseViewController* ViewControllerFactory::create(const QString& name, const ScreenEnvironment& env) {
    // A route that expects arguments fails the type check when opened by name alone, and shows the
    // placeholder.
    static const Routes::NoArgs none;
    return make(name, typeid(Routes::NoArgs), &none, env);
}

BaseViewController* ViewControllerFactory::open(NavigationController* nav, const QString& name, bool animated) {
    // The new screen is not on the stack yet, so the stack's environment is handed to its creator
    // explicitly.
    return push(nav, create(name, environmentOf(nav)), animated);
}

ScreenEnvironment ViewControllerFactory::environmentOf(const NavigationController* nav) {
    // Without a stack each part is left empty; the defaults are filled in by
    // ScreenContext::environment(), not here.
    return nav ? nav->environment() : ScreenEnvironment();
}

QString ViewControllerFactory::screenClassOf(const BaseViewController* screen) {
    // Empty for a null screen and for one that was not built by make().
    return screen ? screen->property(kScreenClassProperty).toString() : QString();
}

BaseViewController* ViewControllerFactory::push(NavigationController* nav, BaseViewController* screen,
                                                bool animated) {
    // With no stack the screen is returned without being shown, so a non-null result does not
    // prove that it is visible.
    if (nav) nav->pushViewController(screen, animated);
    return screen;
}

bool ViewControllerFactory::isOnStack(NavigationController* nav, const QString& name) {
    if (!nav) return false;
    const auto stack = nav->viewControllers();
    for (const BaseViewController* vc : stack)
        if (screenClassOf(vc) == name) return true;
    return false;
}

// ---- the operations ----

void ViewControllerFactory::goVerificationsViewController(NavigationController* nav) {
    open<Routes::Verifications>(nav, {});
}
void ViewControllerFactory::goFriendReqProcessViewController(NavigationController* nav,
                                                             const RosterElementEntityPtr& request) {
    open<Routes::FriendReqProcess>(nav, {request});
}
void ViewControllerFactory::goForgetPasswordViewController(NavigationController* nav) {
    open<Routes::ForgetPassword>(nav, {});
}
void ViewControllerFactory::goWebViewController(const QString& url, const QString& title, NavigationController* nav) {
    Routes::WebArgs args;
    args.webUrl = url;
    // Created and pushed in separate steps so that the title is set before the screen reaches the
    // stack.
    BaseViewController* screen = create<Routes::Web>(args, environmentOf(nav));
    screen->setTitle(title);
    push(nav, screen, true);
}
void ViewControllerFactory::goChatViewController(const RosterElementEntityPtr& friendRecord,
                                                 NavigationController* nav) {
    open<Routes::Chat>(nav, {friendRecord});
}
void ViewControllerFactory::goFindFriendViewController(NavigationController* nav) {
    open<Routes::FindFriend>(nav, {});
}
void ViewControllerFactory::goFriendInfoViewController(NavigationController* nav, const RosterElementEntityPtr& user,
                                                       bool canOpenChat) {
    goAddFriendViewController(nav, user, canOpenChat, false);
}
void ViewControllerFactory::goAddFriendViewController(NavigationController* nav, const RosterElementEntityPtr& user,
                                                      bool canOpenChat, bool isAddFriend) {
    // The last flag is what separates this from goFriendViewControllerFromGroup(), which opens the
    // same route with true.
    open<Routes::FriendInfo>(nav, {user, canOpenChat, isAddFriend, false});
}
void ViewControllerFactory::goFriendViewControllerFromGroup(NavigationController* nav,
                                                            const RosterElementEntityPtr& user, bool canOpenChat,
                                                            bool isAddFriend) {
    open<Routes::FriendInfo>(nav, {user, canOpenChat, isAddFriend, true});
}
void ViewControllerFactory::goFriendReqSendViewController(NavigationController* nav,
                                                          const RosterElementEntityPtr& user) {
    open<Routes::FriendReqSend>(nav, {user});
}
void ViewControllerFactory::goUserViewController(NavigationController* nav) {
    open<Routes::User>(nav, {});
}
void ViewControllerFactory::goGroupChattingViewController(NavigationController* nav, const QString& gid,
                                                          const QString& gname) {
    open<Routes::GroupChat>(nav, {gid, gname});
}
void ViewControllerFactory::goGroupInfoViewController(NavigationController* nav, const GroupEntityPtr& group,
                                                      std::function<void(bool)> exitObserverBlock) {
    open<Routes::GroupInfo>(nav, {group, std::move(exitObserverBlock)});
}
void ViewControllerFactory::goGroupNoticeViewController(NavigationController* nav, const GroupEntityPtr& group) {
    open<Routes::GroupNotice>(nav, {group});
}
void ViewControllerFactory::goGroupMemberController(NavigationController* nav, const GroupEntityPtr& group) {
    open<Routes::GroupAllMembers>(nav, {group});
}
BaseViewController* ViewControllerFactory::goGroupInfoEditViewController(NavigationController* nav, int changeType,
                                                                         const GroupEntityPtr& group) {
    return open<Routes::GroupInfoEdit>(nav, {changeType, group});
}
BaseViewController* ViewControllerFactory::goGroupMemberViewController(NavigationController* nav, int usedFor,
                                                                       const QString& gid, bool isGroupOwner) {
    // The type of the fourth argument picks the overload: a bool comes here and leaves the
    // delegate null, a QObject pointer goes to the next one.
    return open<Routes::GroupMembers>(nav, {usedFor, gid, isGroupOwner, nullptr});
}
BaseViewController* ViewControllerFactory::goGroupMemberViewController(NavigationController* nav, int usedFor,
                                                                       const QString& gid, QObject* delegate) {
    // Always as for a non-owner; the delegate is set before the screen is pushed.
    return open<Routes::GroupMembers>(nav, {usedFor, gid, false, delegate});
}
void ViewControllerFactory::goBigFileViewerController(NavigationController* nav, const QString& fileName,
                                                      const QString& fileDir, const QString& fileMd5,
                                                      qint64 fileLength, const QString& fileUrl, bool canDownload) {
    // The values are matched by position, and the first three are all strings, so swapping two of
    // them would still compile.
    open<Routes::BigFileViewer>(nav, {fileName, fileDir, fileMd5, fileLength, fileUrl, canDownload});
}
void ViewControllerFactory::goUserMoneyViewController(NavigationController* nav) {
    open<Routes::Wallet>(nav, {});
}
void ViewControllerFactory::gopayMoneyListViewController(NavigationController* nav) {
    open<Routes::PayMoneyList>(nav, {});
}
void ViewControllerFactory::goOpenRedViewController(NavigationController* nav, const QVariantMap& redInfo) {
    open<Routes::OpenRed>(nav, {redInfo}, false);
}
void ViewControllerFactory::goGroupListController(NavigationController* nav) {
    open<Routes::GroupList>(nav, {});
}
void ViewControllerFactory::goChangeAvatorController(NavigationController* nav, const QString& avatarUrl) {
    open<Routes::ChangeAvatar>(nav, {avatarUrl});
}

// ---- presenting ----

void ViewControllerFactory::setWindowNavigation(std::function<NavigationController*()> provider) {
    // Replaces the earlier provider; an empty function removes it.
    windowNavigationProvider() = std::move(provider);
}

NavigationController* ViewControllerFactory::windowNavigation() {
    const auto& provider = windowNavigationProvider();
    // The provider is asked on each call and its answer is not kept, so a change of the window's
    // stack is picked up.
    return provider ? provider() : nullptr;
}

NavigationController* ViewControllerFactory::presentingStack(NavigationController* nav) {
    // Makes the same choice as presentScreen(), so the stack can be known before there is a screen
    // to present.
    return nav ? nav : windowNavigation();
}

// Takes over the screen: on failure it is deleted and null is returned, so callers must go on with
// the returned pointer and not the one they passed in.
BaseViewController* ViewControllerFactory::presentScreen(NavigationController* nav, BaseViewController* screen,
                                                         bool animated) {
    if (!nav) nav = windowNavigation();
    if (!nav || !screen) {
        // The name is read before the delete below. A null screen is fine here, as screenClassOf()
        // gives an empty name and deleting null does nothing.
        IMLOG(QStringLiteral("screen %1 has no window to be presented on").arg(screenClassOf(screen)));
        delete screen;
        return nullptr;
    }
    nav->presentViewController(screen, animated);
    return screen;
}

BaseViewController* ViewControllerFactory::goImageBrowseViewController(NavigationController* nav,
                                                                       const ImageBrowseItems& items, int currentIndex) {
    // currentIndex is passed on as given, with no check against the number of items.
    return present<Routes::ImageBrowse>(nav, {items, currentIndex}, false);
}
BaseViewController* ViewControllerFactory::goPagedImageBrowser(NavigationController* nav, const ImageBrowseItems& items,
                                                               int currentIndex, QObject* popupDelegate) {
    return present<Routes::PagedImageBrowser>(nav, {items, currentIndex, popupDelegate}, false);
}
BaseViewController* ViewControllerFactory::goMediaPlayerController(NavigationController* nav, const QString& urlString,
                                                                   const QString& originalUrl) {
    return present<Routes::MediaPlayer>(nav, {urlString, originalUrl}, true);
}
BaseViewController* ViewControllerFactory::goDocumentPreviewController(NavigationController* nav,
                                                                       const QString& localURL,
                                                                       const QString& fileName) {
    // Opened on the given stack, unlike the media screens above, which are presented.
    return open<Routes::DocumentPreview>(nav, {localURL, fileName});
}
