#include "shell/services/ConversationsService.h"

#include "engine/Account.h"

namespace {

class AccountConversationsService final : public ConversationsService {
public:
    explicit AccountConversationsService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

private:
    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<ConversationsService> ConversationsService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountConversationsService>(account);
}
