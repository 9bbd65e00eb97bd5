#include "chatextras/ChatExtrasScreens.h"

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

IMCLIENT_DECLARE_QML_MODULE(IMClient_ChatExtras);

namespace chatextras {

namespace {
bool hasStickerStore(const ScreenEnvironment& env) { return env.service<StickerStoreService>() != nullptr; }
}  // namespace

void install() {
    registerQmlTypes();

    // The sticker store: its service over the account, the album picker of the platform.
    ServiceRegistry::provide<StickerStoreService>(
        [](const std::shared_ptr<Account>& a) { return StickerStoreService::overAccount(a); });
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
    ViewControllerFactory::route<Routes::EmojiMana>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new EmojiManaViewController(); });
}

void registerQmlTypes() {
    static const bool once = [] {
        qml_register_types_IMClient_ChatExtras();
        return true;
    }();
    (void)once;
}

}  // namespace chatextras
