/*
 * Connects the chat extras to the rest of the program: it tells the service registry how to build
 * each service from an account, and the screen factory how to build each page from its route. The
 * lambdas run later, when a service or page is asked for, so install only records them. A page
 * lambda first looks up the services its page depends on and returns null when one is absent, so
 * the route then yields no page. The QML types are registered before all of this, and repeating
 * that step is harmless.
 */
#include "chatextras/ChatExtrasScreens.h"

#include "chatextras/forward/ForWardGroupController.h"
#include "chatextras/forward/ForWrodContactViewController.h"
#include "chatextras/forward/ForwardService.h"
#include "chatextras/forward/ForwardViewController.h"
#include "chatextras/forward/RecentContactViewController.h"
#include "chatextras/masssend/AllSendViewController.h"
#include "chatextras/masssend/FriendSendGroupMsgController.h"
#include "chatextras/masssend/MassSendService.h"
#include "chatextras/records/ChatRecordDetailVC.h"
#include "chatextras/records/SearchChatRecordVC.h"
#include "contacts/ContactsScreens.h"
#include "chatextras/stickers/EmojiDetailsViewController.h"
#include "chatextras/stickers/EmojiManaViewController.h"
#include "chatextras/stickers/EmojiViewController.h"
#include "chatextras/stickers/MoreNewHotViewController.h"
#include "chatextras/stickers/StickerPickerService.h"
#include "chatextras/stickers/StickerStoreService.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/services/ServiceRegistry.h"
#include "ui/UiModule.h"

// Placed outside the namespace, ahead of registerQmlTypes, which calls the module's registration
// function by its plain name.
IMCLIENT_DECLARE_QML_MODULE(IMClient_ChatExtras);

namespace chatextras {

namespace {
// The shared condition of the sticker pages that need the store. The store's provider hands its
// account on unchecked, even a null one, so it is overAccount that decides whether there is a
// store.
bool hasStickerStore(const ScreenEnvironment& env) { return env.service<StickerStoreService>() != nullptr; }
}  // namespace

// Call it before the first route is opened, because the factory knows these pages only from here.
// The order of the providers and routes among themselves does not matter, as services are looked
// up when a page is opened.
void install() {
    registerQmlTypes();
    ServiceRegistry::provide<ForwardService>(
        [](const std::shared_ptr<Account>& a) { return a ? ForwardService::overAccount(a) : nullptr; });

    // Forwarding: the recent chats, then the friends, then the groups; and the picture share.
    // None without an account (no engine to send with).
    ViewControllerFactory::route<Routes::Forward>(
        [](const Routes::ForwardArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            // The service is only tested here and not passed on; the page receives just the
            // route's arguments.
            return env.service<ForwardService>() ? new ForwardViewController(args) : nullptr;
        });
    ViewControllerFactory::route<Routes::ForwardContact>(
        [](const Routes::ForwardContactArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            return env.service<ForwardService>() ? new ForWrodContactViewController(args) : nullptr;
        });
    ViewControllerFactory::route<Routes::ForwardGroup>(
        [](const Routes::ForwardGroupArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            // The group picker looks the service up again through its own context, once on loading
            // and once for each tap, so this test does not replace its own null checks.
            return env.service<ForwardService>() ? new ForWardGroupController(args) : nullptr;
        });
    ViewControllerFactory::route<Routes::PictureShare>(
        [](const Routes::NoArgs&, const ScreenEnvironment& env) -> BaseViewController* {
            // This route carries no arguments, so the page starts without a message handed to it.
            return env.service<ForwardService>() ? new RecentContactViewController() : nullptr;
        });

    // Mass sending: the friend and group choosers, then the composer. The friend page is the
    // contacts' picker; sends go through the engine (ForwardService) or the server.
    ServiceRegistry::provide<MassSendService>(
        [](const std::shared_ptr<Account>& a) { return a ? MassSendService::overAccount(a) : nullptr; });
    ViewControllerFactory::route<Routes::AllSend>(
        [](const Routes::NoArgs&, const ScreenEnvironment& env) -> BaseViewController* {
            // The chooser depends on the engine's service alone; the server's service is first
            // required by the composer below.
            return env.service<ForwardService>() ? new AllSendViewController() : nullptr;
        });
    ViewControllerFactory::route<Routes::FriendSendGroupMsg>(
        [](const Routes::FriendSendGroupMsgArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            const auto engine = env.service<ForwardService>();
            const auto server = env.service<MassSendService>();
            // The composer is given both services, because a send may take either way. If one is
            // null no page is made, even if the other exists; without an account both are null.
            return engine && server ? new FriendSendGroupMsgController(args, engine, server) : nullptr;
        });

    // The chat-record search and its per-conversation detail, over the contacts' search service.
    ViewControllerFactory::route<Routes::SearchChatRecord>(
        [](const Routes::NoArgs&, const ScreenEnvironment& env) -> BaseViewController* {
            // install does not provide ContactSearchService. The contacts' setup has to have
            // registered it by the time this route is opened, otherwise the result is null.
            const auto service = env.service<contacts::ContactSearchService>();
            return service ? new SearchChatRecordVC(service) : nullptr;
        });
    ViewControllerFactory::route<Routes::ChatRecordDetail>(
        [](const Routes::ChatRecordDetailArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            const auto service = env.service<contacts::ContactSearchService>();
            // Takes the same service as the search page, plus arguments that choose what to show.
            return service ? new ChatRecordDetailVC(args, service) : nullptr;
        });

    // The sticker store: its service over the account, the album picker of the platform.
    ServiceRegistry::provide<StickerStoreService>(
        [](const std::shared_ptr<Account>& a) { return StickerStoreService::overAccount(a); });
    // The account parameter is ignored, so unlike the store this service can be had without anyone
    // signed in.
    ServiceRegistry::provide<StickerPickerService>(
        [](const std::shared_ptr<Account>&) { return StickerPickerService::albumWithCrop(); });
    ViewControllerFactory::route<Routes::Emoji>([](const Routes::NoArgs&, const ScreenEnvironment& env) -> BaseViewController* {
        return hasStickerStore(env) ? new EmojiViewController() : nullptr;
    });
    ViewControllerFactory::route<Routes::MoreNewHot>(
        [](const Routes::MoreNewHotArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            return hasStickerStore(env) ? new MoreNewHotViewController(args) : nullptr;
        });
    ViewControllerFactory::route<Routes::EmojiDetails>(
        [](const Routes::EmojiDetailsArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            return hasStickerStore(env) ? new EmojiDetailsViewController(args) : nullptr;
        });
    // The one route here without a service check: its page is created whatever the environment
    // holds.
    ViewControllerFactory::route<Routes::EmojiMana>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new EmojiManaViewController(); });
}

void registerQmlTypes() {
    // A static local is initialised once, even with several threads calling, so further calls do
    // nothing. That lets install and other callers both use this function.
    static const bool once = [] {
        contacts::registerQmlTypes();  // the contact picker's rows are the contacts' rows
        qml_register_types_IMClient_ChatExtras();
        return true;
    }();
    (void)once;
}

}  // namespace chatextras
