#include "shell/services/MomentsService.h"

#include "engine/Account.h"

namespace {

class AccountMomentsService final : public MomentsService {
public:
    explicit AccountMomentsService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

private:
    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<MomentsService> MomentsService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountMomentsService>(account);
}
