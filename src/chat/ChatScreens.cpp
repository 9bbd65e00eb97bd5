#include "chat/ChatScreens.h"

#include "chat/ChatEngineLink.h"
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

namespace {
std::shared_ptr<Account> accountOf(const ScreenEnvironment& env) {
    const auto link = env.service<ChatEngineLink>();
    return link ? link->account.lock() : nullptr;
}
}  // namespace

void install() {
    ServiceRegistry::provide<ChatEngineLink>([](const std::shared_ptr<Account>& a) {
        return a ? std::make_shared<ChatEngineLink>(ChatEngineLink{a}) : nullptr;
    });
    ServiceRegistry::provide<StickerCatalog>(
        [](const std::shared_ptr<Account>&) { return std::make_shared<ChatStickerCatalog>(); });
    ViewControllerFactory::route<Routes::VoiceRecord>(
        [](const Routes::VoiceRecordArgs& args, const ScreenEnvironment&) {
            return new VoiceRecorderViewController(args);
        });
    ViewControllerFactory::route<Routes::Chat>(
        [](const Routes::ChatArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            return TalkViewController::create(args.ree, args.seletedFp, accountOf(env));
        });
    ViewControllerFactory::route<Routes::GroupChat>(
        [](const Routes::GroupChatArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            return GroupTalkController::create(args.gid, args.gname, args.seletedFp, accountOf(env));
        });
    installEngineServices();
    registerQmlTypes();
}

void registerQmlTypes() {
    static const bool once = [] {
        qml_register_types_IMClient_Chat();
        return true;
    }();
    (void)once;
}

void installEngineServices() {
    EngineServices services = EngineServices::current();
    services.playMessageReceivedSound = [] { MessageTones::shared().playMessageReceivedSound(); };
    services.playMessageSentAlert = [] { MessageTones::shared().playMessageSentAlert(); };
    services.writeEmojiSets = [](const QVariantList& sets) { StickerSetFile::writeDataArr(sets); };
    EngineServices::install(services);
    // Installed anew (a new start of the engine): no quiet second of an earlier one holds on.
    MessageTones::shared().endQuietSeconds();
}

}  // namespace chat
