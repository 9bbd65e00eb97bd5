#include "chat/ChatService.h"

#include "chat/grouptalk/GroupTalkServices.h"
#include "chat/list/FaSoundHelper.h"
#include "chat/screen/ChatDialogSource.h"
#include "chat/talk/TalkServices.h"
#include "engine/Account.h"
#include "shell/chat/OpenHongCardView.h"
#include "shell/services/AccountBound.h"

namespace chat {

namespace {

// Each part holds the account weakly itself and answers as signed out without one.
class AccountChatService final : public ChatService, AccountBound {
public:
    explicit AccountChatService(const std::shared_ptr<Account>& account) : AccountBound(account) {}

    std::shared_ptr<ChatDialogSource> dialogSource(const std::shared_ptr<Dialog>& dialog) override {
        return ChatDialogSource::engine(account(), dialog);
    }
    std::shared_ptr<TalkServices> talk(const std::shared_ptr<DialogViewModel>& model) override {
        return TalkServices::overAccount(account(), model);
    }
    std::shared_ptr<GroupTalkServices> groupTalk(const std::shared_ptr<DialogViewModel>& model) override {
        return GroupTalkServices::overAccount(account(), model);
    }
    std::shared_ptr<VoiceAccount> voices() override { return voiceAccountOf(account()); }
    OpenHongCardView* makeRedPacketCard() override { return OpenHongCardView::make(account()); }
};

}  // namespace

std::shared_ptr<ChatService> ChatService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountChatService>(account);
}

}  // namespace chat
