#pragma once
// Builds the application's screens by route (shell/routes/<Area>Routes.h) and pushes them onto a
// navigation controller, so that a caller needs only the route and its arguments, not the
// screen's class. Each subsystem registers its screens in its install(), one line per screen; a
// creator gets the route's arguments and the environment of the stack the screen opens on, whose
// services it may hand to the screen:
//
//     ViewControllerFactory::route<Routes::GroupList>([](const Routes::NoArgs&, const ScreenEnvironment& env) {
//         return new QunsController();   // it reads context().service<groups::GroupService>() once on a stack
//     });
//
// A route nobody registered yet, or a creator that gives null (a service the stack lacks), opens a
// placeholder that says, in the user's language, that the page is not available yet.

#include "shell/media/ImageBrowseModel.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/Route.h"
#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <source_location>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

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
    // ---- registration ----

    // Registers the creator of route R's screen. The creator takes exactly R's Args (by value or
    // const reference) and the environment of the stack the screen opens on, and returns the
    // screen, or null when it cannot make it (then a placeholder shows). The registrant is the
    // source file of the call; a route claimed by a second registrant is listed in conflicts() and
    // the later creator is used.
    template <Routes::Route R, class F>
    static void route(F creator, std::source_location where = std::source_location::current()) {
        static_assert(routes_detail::readsArgsOf<R, F>,
                      "a screen's creator takes its route's Args (by value or const reference) and the environment");
        static_assert(isCreatorOf<R, F>, "a screen's creator is (const Args&, const ScreenEnvironment&) -> screen");
        using Args = typename R::Args;
        registerRoute(QString::fromLatin1(R::name), typeid(Args), registrantOf(where),
                      [creator = std::move(creator)](const void* args, const ScreenEnvironment& env) mutable
                      -> BaseViewController* { return creator(*static_cast<const Args*>(args), env); });
    }
    // Whether F may be registered as route R's creator (what route<R> checks).
    template <class R, class F>
    static constexpr bool isCreatorOf = [] {
        if constexpr (!Routes::Route<R>)
            return false;
        else
            return routes_detail::readsArgsOf<R, F> &&
                   std::is_invocable_r_v<BaseViewController*, F&, const typename R::Args&, const ScreenEnvironment&>;
    }();
    template <Routes::Route R>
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

    // The screen of route R, made for a stack with the environment, or a placeholder.
    template <Routes::Route R>
    static BaseViewController* create(const typename R::Args& args, const ScreenEnvironment& env = {}) {
        return make(QString::fromLatin1(R::name), typeid(typename R::Args), &args, env);
    }
    // Creates the screen for the stack and pushes it (a null navigation controller: created for no
    // stack and not shown).
    template <Routes::Route R>
    static BaseViewController* open(NavigationController* nav, const typename R::Args& args, bool animated = true) {
        return push(nav, create<R>(args, environmentOf(nav)), animated);
    }
    // The same, unless a screen of the route is already on the navigation stack: then nothing is
    // created and the result is null. For screens that must never be stacked (the real-name gate).
    template <Routes::Route R>
    static BaseViewController* openOnce(NavigationController* nav, const typename R::Args& args, bool animated = true) {
        if (isOnStack(nav, QString::fromLatin1(R::name))) return nullptr;
        return open<R>(nav, args, animated);
    }
    // Creates the screen and presents it over the window in a stack of its own, from `nav`, or,
    // when it is null, from the stack the user sees in the window (setWindowNavigation). Null
    // when there is no stack to present from (nothing is made).
    template <Routes::Route R>
    static BaseViewController* present(NavigationController* nav, const typename R::Args& args, bool animated = true) {
        NavigationController* from = presentingStack(nav);
        if (!from) return presentScreen(nullptr, nullptr, animated);
        return presentScreen(from, create<R>(args, environmentOf(from)), animated);
    }
    static BaseViewController* presentScreen(NavigationController* nav, BaseViewController* screen, bool animated);
    // The stack the user sees in the window (the application window installs it; null: none).
    static void setWindowNavigation(std::function<NavigationController*()> provider);
    static NavigationController* windowNavigation();
    // The environment of the stack's screens (an empty one for no stack).
    static ScreenEnvironment environmentOf(const NavigationController* nav);

    // An argument-less route chosen at run time (tab and menu tables hold Routes::...::name). A
    // route that takes arguments, or a name that is no route, gives the placeholder.
    static BaseViewController* create(const QString& name, const ScreenEnvironment& env = {});
    static BaseViewController* open(NavigationController* nav, const QString& name, bool animated = true);
    // The route a screen was created for (the placeholder's missing screen included): the
    // screen's class name, for logs and tests.
    static QString screenClassOf(const BaseViewController* screen);

    // ---- the operations ----
    static void goVerificationsViewController(NavigationController* nav);
    static void goFriendReqProcessViewController(NavigationController* nav, const RosterElementEntityPtr& request);
    static void goForgetPasswordViewController(NavigationController* nav);
    static void goWebViewController(const QString& url, const QString& title, NavigationController* nav);
    static void goChatViewController(const RosterElementEntityPtr& friendRecord, NavigationController* nav);
    static void goFindFriendViewController(NavigationController* nav);
    static void goFriendInfoViewController(NavigationController* nav, const RosterElementEntityPtr& user,
                                           bool canOpenChat);
    static void goAddFriendViewController(NavigationController* nav, const RosterElementEntityPtr& user,
                                          bool canOpenChat, bool isAddFriend);
    static void goFriendViewControllerFromGroup(NavigationController* nav, const RosterElementEntityPtr& user,
                                                bool canOpenChat, bool isAddFriend);
    static void goFriendReqSendViewController(NavigationController* nav, const RosterElementEntityPtr& user);
    static void goUserViewController(NavigationController* nav);
    static void goGroupChattingViewController(NavigationController* nav, const QString& gid, const QString& gname);
    static void goGroupInfoViewController(NavigationController* nav, const GroupEntityPtr& group,
                                          std::function<void(bool)> exitObserverBlock);
    static void goGroupNoticeViewController(NavigationController* nav, const GroupEntityPtr& group);
    static void goGroupMemberController(NavigationController* nav, const GroupEntityPtr& group);
    static BaseViewController* goGroupInfoEditViewController(NavigationController* nav, int changeType,
                                                             const GroupEntityPtr& group);
    static BaseViewController* goGroupMemberViewController(NavigationController* nav, int usedFor, const QString& gid,
                                                           bool isGroupOwner);
    static BaseViewController* goGroupMemberViewController(NavigationController* nav, int usedFor, const QString& gid,
                                                           QObject* delegate);
    static void goBigFileViewerController(NavigationController* nav, const QString& fileName, const QString& fileDir,
                                          const QString& fileMd5, qint64 fileLength, const QString& fileUrl,
                                          bool canDownload);
    static void goUserMoneyViewController(NavigationController* nav);
    static void gopayMoneyListViewController(NavigationController* nav);
    static void goOpenRedViewController(NavigationController* nav, const QVariantMap& redInfo);
    static void goGroupListController(NavigationController* nav);
    static void goChangeAvatorController(NavigationController* nav, const QString& avatarUrl);
    // The media screens: the browsers and the player are presented over the window (from the
    // window's stack when nav is null), the document preview is pushed.
    static BaseViewController* goImageBrowseViewController(NavigationController* nav, const ImageBrowseItems& items,
                                                           int currentIndex);
    static BaseViewController* goPagedImageBrowser(NavigationController* nav, const ImageBrowseItems& items,
                                                   int currentIndex, QObject* popupDelegate);
    static BaseViewController* goMediaPlayerController(NavigationController* nav, const QString& urlString,
                                                       const QString& originalUrl);
    static BaseViewController* goDocumentPreviewController(NavigationController* nav, const QString& localURL,
                                                           const QString& fileName);

private:
    using Creator = std::function<BaseViewController*(const void* args, const ScreenEnvironment& env)>;
    static QString registrantOf(const std::source_location& where);
    static void registerRoute(const QString& name, std::type_index args, const QString& registrant, Creator creator);
    static BaseViewController* make(const QString& name, std::type_index argsType, const void* args,
                                    const ScreenEnvironment& env);
    static NavigationController* presentingStack(NavigationController* nav);
    static BaseViewController* push(NavigationController* nav, BaseViewController* screen, bool animated);
    static bool isOnStack(NavigationController* nav, const QString& name);
};
