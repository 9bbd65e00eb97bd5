#include "shell/services/WalletService.h"

#include "engine/Account.h"

namespace {

class AccountWalletService final : public WalletService {
public:
    explicit AccountWalletService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

private:
    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<WalletService> WalletService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountWalletService>(account);
}
