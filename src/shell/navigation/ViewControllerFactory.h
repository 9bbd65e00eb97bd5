#pragma once
// Builds the application's screens by route (shell/Routes.h) and pushes them onto a navigation
// controller, so that a caller needs only the route and its arguments, not the screen's class.
// Each subsystem registers its screens in its install(), one line per screen:
//
//     ViewControllerFactory::route<Routes::Chat>([](const Routes::ChatArgs& args, AccountPtr account) {
//         return account ? new TalkViewController(args.ree, account) : nullptr;
//     });
//
// A route nobody registered yet, or a creator that gives null (no account), opens a placeholder
// that says, in the user's language, that the page is not available yet.

#include "shell/navigation/NavigationController.h"
#include "shell/navigation/Routes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <source_location>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

class Account;

namespace routes_detail {
// The first parameter of a creator: a lambda, function object with one call operator, or function
// pointer, of two parameters. Nothing for anything else (a generic lambda, say).
template <class F, class = void>
struct FirstParameter {};
template <class F>
struct FirstParameter<F, std::void_t<decltype(&F::operator())>> : FirstParameter<decltype(&F::operator())> {};
template <class C, class Ret, class A, class B>
struct FirstParameter<Ret (C::*)(A, B) const> { using type = A; };
template <class C, class Ret, class A, class B>
struct FirstParameter<Ret (C::*)(A, B) const noexcept> { using type = A; };
template <class C, class Ret, class A, class B>
struct FirstParameter<Ret (C::*)(A, B)> { using type = A; };
template <class C, class Ret, class A, class B>
struct FirstParameter<Ret (C::*)(A, B) noexcept> { using type = A; };
template <class Ret, class A, class B>
struct FirstParameter<Ret (*)(A, B)> { using type = A; };
template <class Ret, class A, class B>
struct FirstParameter<Ret (*)(A, B) noexcept> { using type = A; };

template <class R, class F, class = void>
inline constexpr bool readsArgsOf = false;
template <class R, class F>
inline constexpr bool readsArgsOf<R, F, std::void_t<typename FirstParameter<F>::type>> =
    std::is_same_v<std::remove_cvref_t<typename FirstParameter<F>::type>, typename R::Args>;
}  // namespace routes_detail

class ViewControllerFactory {
public:
    using AccountPtr = std::shared_ptr<Account>;

    // ---- registration ----

    // Registers the creator of route R's screen. The creator takes exactly R's Args (by value or
    // const reference) and the account, and returns the screen, or null when it cannot make it
    // (then a placeholder shows). The registrant is the source file of the call; a route claimed
    // by a second registrant is listed in conflicts() and the later creator is used.
    template <class R, class F>
    static void route(F creator, std::source_location where = std::source_location::current()) {
        static_assert(Routes::All::contains<R>, "the route is not listed in Routes::All");
        static_assert(routes_detail::readsArgsOf<R, F>,
                      "a screen's creator takes its route's Args (by value or const reference) and the account");
        static_assert(isCreatorOf<R, F>, "a screen's creator is (const Args&, AccountPtr) -> screen");
        using Args = typename R::Args;
        registerRoute(QString::fromLatin1(R::name), typeid(Args), registrantOf(where),
                      [creator = std::move(creator)](const void* args, const AccountPtr& account) mutable
                      -> BaseViewController* { return creator(*static_cast<const Args*>(args), account); });
    }
    // Whether F may be registered as route R's creator (what route<R> checks).
    template <class R, class F>
    static constexpr bool isCreatorOf = Routes::All::contains<R> && routes_detail::readsArgsOf<R, F> &&
                                        std::is_invocable_r_v<BaseViewController*, F&, const typename R::Args&, AccountPtr>;
    template <class R>
    static void unroute() {
        unroute(QString::fromLatin1(R::name));
    }
    static void unroute(const QString& name);
    static bool isRegistered(const QString& name);

    // What is registered: one entry per route name, with the argument type its creator reads and
    // who registered it.
    struct Registration {
        QString name;
        std::type_index args;
        QString registrant;
    };
    static QList<Registration> registrations();
    // "<route>: <first registrant> and <second registrant>" for every route registered twice by
    // different registrants.
    static QStringList conflicts();

    // Saves the registrations when made and puts them back when it goes (tests that register
    // stand-ins for screens, or start from none).
    class ScopedRoutes {
    public:
        enum Start { Kept, Empty };  // Empty: no route registered and no conflict, until it goes
        explicit ScopedRoutes(Start start = Kept);
        ~ScopedRoutes();
        ScopedRoutes(const ScopedRoutes&) = delete;
        ScopedRoutes& operator=(const ScopedRoutes&) = delete;

    private:
        struct Saved;
        std::unique_ptr<Saved> saved_;
    };

    // ---- creating and opening ----

    // The screen of route R, or a placeholder.
    template <class R>
    static BaseViewController* create(const typename R::Args& args, AccountPtr account) {
        static_assert(Routes::All::contains<R>, "the route is not listed in Routes::All");
        return make(QString::fromLatin1(R::name), typeid(typename R::Args), &args, std::move(account));
    }
    // Creates the screen and pushes it (a null navigation controller: created and not shown).
    template <class R>
    static BaseViewController* open(NavigationController* nav, const typename R::Args& args, AccountPtr account,
                                    bool animated = true) {
        return push(nav, create<R>(args, std::move(account)), animated);
    }
    // The same, unless a screen of the route is already on the navigation stack: then nothing is
    // created and the result is null. For screens that must never be stacked (the real-name gate).
    template <class R>
    static BaseViewController* openOnce(NavigationController* nav, const typename R::Args& args, AccountPtr account,
                                        bool animated = true) {
        if (isOnStack(nav, QString::fromLatin1(R::name))) return nullptr;
        return open<R>(nav, args, std::move(account), animated);
    }
    // Creates the screen and presents it over the window in a stack of its own, from `nav`, or,
    // when it is null, from the stack the user sees in the window (setWindowNavigation). Null
    // when there is no stack to present from (the screen is not kept).
    template <class R>
    static BaseViewController* present(NavigationController* nav, const typename R::Args& args, AccountPtr account,
                                       bool animated = true) {
        return presentScreen(nav, create<R>(args, std::move(account)), animated);
    }
    static BaseViewController* presentScreen(NavigationController* nav, BaseViewController* screen, bool animated);
    // The stack the user sees in the window (the application window installs it; null: none).
    static void setWindowNavigation(std::function<NavigationController*()> provider);
    static NavigationController* windowNavigation();

    // An argument-less route chosen at run time (tab and menu tables hold Routes::...::name). A
    // route that takes arguments, or a name that is no route, gives the placeholder.
    static BaseViewController* create(const QString& name, AccountPtr account);
    static BaseViewController* open(NavigationController* nav, const QString& name, AccountPtr account,
                                    bool animated = true);
    // The route a screen was created for (the placeholder's missing screen included): the
    // screen's class name, for logs and tests.
    static QString screenClassOf(const BaseViewController* screen);

    // ---- the operations ----
    static void goVerificationsViewController(NavigationController* nav, AccountPtr account);
    static void goFriendReqProcessViewController(NavigationController* nav, const RosterElementEntityPtr& request,
                                                 AccountPtr account);
    static void goForgetPasswordViewController(NavigationController* nav, AccountPtr account);
    static void goWebViewController(const QString& url, const QString& title, NavigationController* nav);
    static void goChatViewController(const RosterElementEntityPtr& friendRecord, NavigationController* nav,
                                     AccountPtr account);
    static void goFindFriendViewController(NavigationController* nav, AccountPtr account);
    static void goFriendInfoViewController(NavigationController* nav, const RosterElementEntityPtr& user,
                                           bool canOpenChat, AccountPtr account);
    static void goAddFriendViewController(NavigationController* nav, const RosterElementEntityPtr& user,
                                          bool canOpenChat, bool isAddFriend, AccountPtr account);
    static void goFriendViewControllerFromGroup(NavigationController* nav, const RosterElementEntityPtr& user,
                                                bool canOpenChat, bool isAddFriend, AccountPtr account);
    static void goFriendReqSendViewController(NavigationController* nav, const RosterElementEntityPtr& user,
                                              AccountPtr account);
    static void goUserViewController(NavigationController* nav, AccountPtr account);
    static void goGroupChattingViewController(NavigationController* nav, const QString& gid, const QString& gname,
                                              AccountPtr account);
    static void goGroupInfoViewController(NavigationController* nav, const GroupEntityPtr& group, AccountPtr account,
                                          std::function<void(bool)> exitObserverBlock);
    static void goGroupNoticeViewController(NavigationController* nav, const GroupEntityPtr& group,
                                            AccountPtr account);
    static void goGroupMemberController(NavigationController* nav, const GroupEntityPtr& group, AccountPtr account);
    static BaseViewController* goGroupInfoEditViewController(NavigationController* nav, int changeType,
                                                             const GroupEntityPtr& group, AccountPtr account);
    static BaseViewController* goGroupMemberViewController(NavigationController* nav, int usedFor, const QString& gid,
                                                           bool isGroupOwner, AccountPtr account);
    static BaseViewController* goGroupMemberViewController(NavigationController* nav, int usedFor, const QString& gid,
                                                           QObject* delegate, AccountPtr account);
    static void goBigFileViewerController(NavigationController* nav, const QString& fileName, const QString& fileDir,
                                          const QString& fileMd5, qint64 fileLength, const QString& fileUrl,
                                          bool canDownload, AccountPtr account);
    static void goUserMoneyViewController(NavigationController* nav, AccountPtr account);
    static void gopayMoneyListViewController(NavigationController* nav, AccountPtr account);
    static void goOpenRedViewController(NavigationController* nav, const QVariantMap& redInfo, AccountPtr account);
    static void goGroupListController(NavigationController* nav, AccountPtr account);
    static void goChangeAvatorController(NavigationController* nav, const QString& avatarUrl, AccountPtr account);
    // The media screens: the browsers and the player are presented over the window (from the
    // window's stack when nav is null), the document preview is pushed.
    static BaseViewController* goImageBrowseViewController(NavigationController* nav, const ImageBrowseItems& items,
                                                           int currentIndex, AccountPtr account);
    static BaseViewController* goPagedImageBrowser(NavigationController* nav, const ImageBrowseItems& items,
                                                   int currentIndex, QObject* popupDelegate, AccountPtr account);
    static BaseViewController* goMediaPlayerController(NavigationController* nav, const QString& urlString,
                                                       const QString& originalUrl, AccountPtr account);
    static BaseViewController* goDocumentPreviewController(NavigationController* nav, const QString& localURL,
                                                           const QString& fileName, AccountPtr account);

private:
    using Creator = std::function<BaseViewController*(const void* args, const AccountPtr& account)>;
    static QString registrantOf(const std::source_location& where);
    static void registerRoute(const QString& name, std::type_index args, const QString& registrant, Creator creator);
    static BaseViewController* make(const QString& name, std::type_index argsType, const void* args,
                                    AccountPtr account);
    static BaseViewController* push(NavigationController* nav, BaseViewController* screen, bool animated);
    static bool isOnStack(NavigationController* nav, const QString& name);
};
