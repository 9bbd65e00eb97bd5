#include "shell/services/ContactsService.h"

#include "engine/Account.h"

namespace {

class AccountContactsService final : public ContactsService {
public:
    explicit AccountContactsService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

private:
    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<ContactsService> ContactsService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountContactsService>(account);
}
