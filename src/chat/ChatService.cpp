/*
 * Implements ChatService over an account that it holds weakly. Each request locks the account at
 * that moment and passes the result to the factory of the part asked for, so an account that has
 * gone reaches the factories as null.
 */
#include "chat/ChatService.h"

#include "chat/grouptalk/GroupTalkServices.h"
#include "chat/list/FaSoundHelper.h"
#include "chat/screen/ChatDialogSource.h"
#include "chat/talk/TalkServices.h"
#include "engine/Account.h"
#include "shell/chat/OpenHongCardView.h"

namespace chat {

namespace {

class AccountChatService final : public ChatService {
public:
    explicit AccountChatService(const std::shared_ptr<Account>& account) : account_(account) {}

    std::shared_ptr<ChatDialogSource> dialogSource(const std::shared_ptr<Dialog>& dialog) override {
        return ChatDialogSource::engine(account_.lock(), dialog);
    }
    std::shared_ptr<TalkServices> talk(const std::shared_ptr<DialogViewModel>& model) override {
        return TalkServices::overAccount(account_.lock(), model);
    }
    std::shared_ptr<GroupTalkServices> groupTalk(const std::shared_ptr<DialogViewModel>& model) override {
        return GroupTalkServices::overAccount(account_.lock(), model);
    }
    std::shared_ptr<VoiceAccount> voices() override { return voiceAccountOf(account_.lock()); }
    OpenHongCardView* makeRedPacketCard() override { return OpenHongCardView::make(account_.lock()); }

private:
    // Weak, so that a screen holding the service does not keep the account alive.
    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<ChatService> ChatService::overAccount(const std::shared_ptr<Account>& account) {
    // A null account is accepted here: the weak pointer is then empty and each later lock() gives
    // null.
    return std::make_shared<AccountChatService>(account);
}

}  // namespace chat
