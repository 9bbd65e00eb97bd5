/*
 * Plugs the contacts screens into the shell. Two services are provided first, each made from an
 * account; then each route gets a lambda that turns its arguments and the ScreenEnvironment into a
 * controller, and the QML types are registered last. The friend, finder and album screens work on
 * PalService, while the search, blacklist and picker screens work on ContactSearchService. A route
 * whose service is null answers with nullptr in place of a screen; the tab, forward and
 * verification routes ask for no service and so build their controller regardless.
 */
#include "contacts/ContactsScreens.h"

#include "contacts/blacklist/BlacklistViewController.h"
#include "contacts/picker/ContactMsgController.h"
#include "contacts/requests/FicatiViController.h"
#include "contacts/search/FindKeywordTable.h"
#include "contacts/search/SearchContactMoreVC.h"
#include "contacts/search/SearchContactViewController.h"
#include "contacts/tab/ContactViewController.h"
#include "contacts/user/FindPalController.h"
#include "contacts/user/PalProcessController.h"
#include "contacts/user/PalReqSendController.h"
#include "contacts/user/PersonalinfoViewController.h"
#include "contacts/user/UserAlbumViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/services/ServiceRegistry.h"
#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_Contacts);

namespace contacts {

void install() {
    // The account goes on untested, so what a null account means for PalService is decided inside
    // overAccount.
    ServiceRegistry::provide<PalService>([](const std::shared_ptr<Account>& a) { return PalService::overAccount(a); });
    // Here a null account is caught before overAccount is reached and gives a null service, which
    // the service checks in the search, blacklist and picker routes turn into "no screen".
    ServiceRegistry::provide<ContactSearchService>(
        [](const std::shared_ptr<Account>& a) { return a ? ContactSearchService::overAccount(a) : nullptr; });

    // The user screens: information, friend requests and the finder (none without an account).
    ViewControllerFactory::route<Routes::FriendInfo>([](const Routes::FriendInfoArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
        // The service is looked up on each call, not captured at install time, so a screen gets
        // the service of the environment it is opened in.
        auto service = env.service<PalService>();
        // The controller is handed out as a raw pointer and nothing here keeps it, so whoever
        // asked for the screen has to take ownership. The other routes do the same.
        return service ? new PersonalinfoViewController(args, service) : nullptr;
    });
    ViewControllerFactory::route<Routes::FriendReqProcess>(
        [](const Routes::FriendReqProcessArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            auto service = env.service<PalService>();
            return service ? new PalProcessController(args, service) : nullptr;
        });
    ViewControllerFactory::route<Routes::FriendReqSend>(
        [](const Routes::FriendReqSendArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            auto service = env.service<PalService>();
            return service ? new PalReqSendController(args, service) : nullptr;
        });
    // The finder takes no arguments, hence NoArgs, but it still needs the service and is refused
    // without one.
    ViewControllerFactory::route<Routes::FindFriend>([](const Routes::NoArgs&, const ScreenEnvironment& env) -> BaseViewController* {
        auto service = env.service<PalService>();
        return service ? new FindPalController(service) : nullptr;
    });
    ViewControllerFactory::route<Routes::UserAlbum>([](const Routes::UserAlbumArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
        auto service = env.service<PalService>();
        return service ? new UserAlbumViewController(args, service) : nullptr;
    });
    // The contact search, its result lists, the blacklist and the broadcast friend picker.
    ViewControllerFactory::route<Routes::SearchContact>(
        [](const Routes::SearchContactArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            const auto service = env.service<ContactSearchService>();
            return service ? new SearchContactViewController(args, service) : nullptr;
        });
    ViewControllerFactory::route<Routes::SearchContactMore>(
        [](const Routes::SearchContactMoreArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            const auto service = env.service<ContactSearchService>();
            return service ? new SearchContactMoreVC(args, service) : nullptr;
        });
    // Uses the search service, not PalService, because the blacklist's fetch, removal and avatar
    // versions are calls on ContactSearchService.
    ViewControllerFactory::route<Routes::Blacklist>([](const Routes::NoArgs&, const ScreenEnvironment& env) -> BaseViewController* {
        const auto service = env.service<ContactSearchService>();
            return service ? new BlacklistViewController(service) : nullptr;
    });
    ViewControllerFactory::route<Routes::ContactMsg>(
        [](const Routes::ContactMsgArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            const auto service = env.service<ContactSearchService>();
            return service ? new ContactMsgController(args, service) : nullptr;
        });
    ViewControllerFactory::route<Routes::FindKeyword>(
        [](const Routes::FindKeywordArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            const auto service = env.service<ContactSearchService>();
            return service ? new FindKeywordViewController(args, service) : nullptr;
        });
    // The friends tab, its picture-share step and the friend-request list.
    ViewControllerFactory::route<Routes::Contacts>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new ContactViewController(); });
    ViewControllerFactory::route<Routes::ContactForward>(
        [](const Routes::ContactForwardArgs& args, const ScreenEnvironment&) -> BaseViewController* {
            // isForward is a text, not a bool, and the match is exact: "1" opens the forward
            // screen, while any other value, "0" and the empty text included, opens the ordinary
            // contacts controller, which receives that text.
            if (args.isForward == QLatin1String("1")) return new ContactForwardViewController();
            return new ContactViewController(args.isForward);
        });
    ViewControllerFactory::route<Routes::Verifications>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new FicatiViController(); });
    registerQmlTypes();
}

void registerQmlTypes() {
    // The static's initialiser does the work: C++ runs it once, even with several threads arriving
    // together, so a direct call to this function before or after install() registers nothing
    // twice.
    static const bool once = [] {
        // Naming the generated function also makes the linker keep it when the module is linked
        // from a static library.
        qml_register_types_IMClient_Contacts();
        return true;
    }();
    (void)once;
}

}  // namespace contacts
