#include "shell/services/WalletService.h"

#include "engine/Account.h"
#include "foundation/Json.h"
#include "server/IPServer.h"
#include "server/SharedContext.h"

namespace {

class AccountWalletService final : public WalletService {
public:
    explicit AccountWalletService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

    int walletSwitch() const override {
        const auto a = account_.lock();
        const auto server = a && a->sharedContext() ? a->sharedContext()->ipServer() : nullptr;
        return switchOf(server ? server->ob : QString());
    }

private:
    std::weak_ptr<Account> account_;
};

}  // namespace

int WalletService::switchOf(const QString& ob) { return Numbers::clampTo<int>(Json::leadingInteger(ob)); }

std::shared_ptr<WalletService> WalletService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountWalletService>(account);
}
