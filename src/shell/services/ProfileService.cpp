#include "shell/services/ProfileService.h"

#include "engine/Account.h"

namespace {

class AccountProfileService final : public ProfileService {
public:
    explicit AccountProfileService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

private:
    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<ProfileService> ProfileService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountProfileService>(account);
}
