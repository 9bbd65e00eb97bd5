#include "chat/ChatScreens.h"

#include "chat/grouptalk/GroupTalkController.h"
#include "chat/redpacket/StandInHongCard.h"
#include "chat/stickers/StickerSets.h"
#include "chat/talk/TalkViewController.h"
#include "chat/voice/MessageTones.h"
#include "chat/voice/VoiceRecorderViewController.h"
#include "engine/NeighbourServices.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_Chat);

namespace chat {

void install() {
    ViewControllerFactory::route<Routes::VoiceRecord>(
        [](const Routes::VoiceRecordArgs& args, ViewControllerFactory::AccountPtr) {
            return new VoiceRecorderViewController(args);
        });
    ViewControllerFactory::route<Routes::Chat>(
        [](const Routes::ChatArgs& args, ViewControllerFactory::AccountPtr account) -> BaseViewController* {
            return TalkViewController::create(args.ree, args.seletedFp, account);
        });
    ViewControllerFactory::route<Routes::GroupChat>(
        [](const Routes::GroupChatArgs& args, ViewControllerFactory::AccountPtr account) -> BaseViewController* {
            return GroupTalkController::create(args.gid, args.gname, args.seletedFp, account);
        });
    installEngineServices();
    registerQmlTypes();
    StandInHongCard::installUnlessProvided();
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
