#include "shell/services/DiscoverService.h"

#include "engine/Account.h"

namespace {

class AccountDiscoverService final : public DiscoverService {
public:
    explicit AccountDiscoverService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

private:
    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<DiscoverService> DiscoverService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountDiscoverService>(account);
}
