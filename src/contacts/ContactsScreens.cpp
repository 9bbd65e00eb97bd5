#include "contacts/ContactsScreens.h"

#include "contacts/user/FindPalController.h"
#include "contacts/user/PalProcessController.h"
#include "contacts/user/PalReqSendController.h"
#include "contacts/user/PersonalinfoViewController.h"
#include "contacts/user/UserAlbumViewController.h"
#include "contacts/blacklist/BlacklistViewController.h"
#include "contacts/picker/ContactMsgController.h"
#include "contacts/search/FindKeywordTable.h"
#include "contacts/search/SearchContactMoreVC.h"
#include "contacts/search/SearchContactViewController.h"
#include "contacts/requests/FicatiViController.h"
#include "contacts/tab/ContactViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_Contacts);

namespace contacts {

using AccountPtr = ViewControllerFactory::AccountPtr;

void install() {
    // The user screens: information, friend requests and the finder (none without an account).
    ViewControllerFactory::route<Routes::FriendInfo>([](const Routes::FriendInfoArgs& args, AccountPtr a) -> BaseViewController* {
        auto service = PalService::forAccount(a);
        return service ? new PersonalinfoViewController(args, service) : nullptr;
    });
    ViewControllerFactory::route<Routes::FriendReqProcess>(
        [](const Routes::FriendReqProcessArgs& args, AccountPtr a) -> BaseViewController* {
            auto service = PalService::forAccount(a);
            return service ? new PalProcessController(args, service) : nullptr;
        });
    ViewControllerFactory::route<Routes::FriendReqSend>(
        [](const Routes::FriendReqSendArgs& args, AccountPtr a) -> BaseViewController* {
            auto service = PalService::forAccount(a);
            return service ? new PalReqSendController(args, service) : nullptr;
        });
    ViewControllerFactory::route<Routes::FindFriend>([](const Routes::NoArgs&, AccountPtr a) -> BaseViewController* {
        auto service = PalService::forAccount(a);
        return service ? new FindPalController(service) : nullptr;
    });
    ViewControllerFactory::route<Routes::UserAlbum>([](const Routes::UserAlbumArgs& args, AccountPtr a) -> BaseViewController* {
        auto service = PalService::forAccount(a);
        return service ? new UserAlbumViewController(args, service) : nullptr;
    });
    // The contact search, its result lists, the blacklist and the broadcast friend picker.
    ViewControllerFactory::route<Routes::SearchContact>(
        [](const Routes::SearchContactArgs& args, AccountPtr a) -> BaseViewController* {
            return a ? new SearchContactViewController(args, ContactSearchService::overAccount(a)) : nullptr;
        });
    ViewControllerFactory::route<Routes::SearchContactMore>(
        [](const Routes::SearchContactMoreArgs& args, AccountPtr a) -> BaseViewController* {
            return a ? new SearchContactMoreVC(args, ContactSearchService::overAccount(a)) : nullptr;
        });
    ViewControllerFactory::route<Routes::Blacklist>([](const Routes::NoArgs&, AccountPtr a) -> BaseViewController* {
        return a ? new BlacklistViewController(ContactSearchService::overAccount(a)) : nullptr;
    });
    ViewControllerFactory::route<Routes::ContactMsg>(
        [](const Routes::ContactMsgArgs& args, AccountPtr a) -> BaseViewController* {
            return a ? new ContactMsgController(args, ContactSearchService::overAccount(a)) : nullptr;
        });
    ViewControllerFactory::route<Routes::FindKeyword>(
        [](const Routes::FindKeywordArgs& args, AccountPtr a) -> BaseViewController* {
            return a ? new FindKeywordViewController(args, ContactSearchService::overAccount(a)) : nullptr;
        });
    // The friends tab, its picture-share step and the friend-request list.
    ViewControllerFactory::route<Routes::Contacts>(
        [](const Routes::NoArgs&, AccountPtr) -> BaseViewController* { return new ContactViewController(); });
    ViewControllerFactory::route<Routes::ContactForward>(
        [](const Routes::ContactForwardArgs& args, AccountPtr) -> BaseViewController* {
            if (args.isForward == QLatin1String("1")) return new ContactForwardViewController();
            return new ContactViewController(args.isForward);
        });
    ViewControllerFactory::route<Routes::Verifications>(
        [](const Routes::NoArgs&, AccountPtr) -> BaseViewController* { return new FicatiViController(); });
    registerQmlTypes();
}

void registerQmlTypes() {
    static const bool once = [] {
        qml_register_types_IMClient_Contacts();
        return true;
    }();
    (void)once;
}

}  // namespace contacts
