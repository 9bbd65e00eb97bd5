/*
 * Connects the chat code to the rest of the program. install() registers providers for the chat
 * service and the sticker catalogue and creators for three screen routes, then sets the engine's
 * callbacks and registers the QML types. The creators run later, when a route is opened, and both
 * conversation routes take their ChatService from the screen environment instead of building one.
 */
#include "chat/ChatScreens.h"

#include "chat/ChatService.h"
#include "chat/grouptalk/GroupTalkController.h"
#include "chat/stickers/ChatStickerCatalog.h"
#include "chat/stickers/StickerSets.h"
#include "chat/talk/TalkViewController.h"
#include "chat/voice/MessageTones.h"
#include "chat/voice/VoiceRecorderViewController.h"
#include "engine/NeighbourServices.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/services/ServiceRegistry.h"
#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_Chat);

namespace chat {

void install() {
    // Without an account the provider yields no service at all, rather than one over a null
    // account.
    ServiceRegistry::provide<ChatService>(
        [](const std::shared_ptr<Account>& a) { return a ? ChatService::overAccount(a) : nullptr; });
    ServiceRegistry::provide<StickerCatalog>(
        [](const std::shared_ptr<Account>&) { return std::make_shared<ChatStickerCatalog>(); });
    ViewControllerFactory::route<Routes::VoiceRecord>(
        [](const Routes::VoiceRecordArgs& args, const ScreenEnvironment&) {
            return new VoiceRecorderViewController(args);
        });
    ViewControllerFactory::route<Routes::Chat>(
        [](const Routes::ChatArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            return TalkViewController::create(args.ree, args.seletedFp, env.service<ChatService>());
        });
    ViewControllerFactory::route<Routes::GroupChat>(
        [](const Routes::GroupChatArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            return GroupTalkController::create(args.gid, args.gname, args.seletedFp, env.service<ChatService>());
        });
    installEngineServices();
    registerQmlTypes();
}

void registerQmlTypes() {
    // The static's initialiser runs once per process, so calling install() again does not register
    // the QML types twice.
    static const bool once = [] {
        qml_register_types_IMClient_Chat();
        return true;
    }();
    (void)once;
}

void installEngineServices() {
    // Works on a copy of the current set, replaces three callbacks and installs the result.
    // Starting from an empty EngineServices would drop what other subsystems had set.
    EngineServices services = EngineServices::current();
    services.playMessageReceivedSound = [] { MessageTones::shared().playMessageReceivedSound(); };
    services.playMessageSentAlert = [] { MessageTones::shared().playMessageSentAlert(); };
    services.writeEmojiSets = [](const QVariantList& sets) { StickerSetFile::writeDataArr(sets); };
    EngineServices::install(services);
    // Installed anew (a new start of the engine): no quiet second of an earlier one holds on.
    MessageTones::shared().endQuietSeconds();
}

}  // namespace chat
