#include "shell/services/GroupsService.h"

#include "engine/Account.h"

namespace {

class AccountGroupsService final : public GroupsService {
public:
    explicit AccountGroupsService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

private:
    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<GroupsService> GroupsService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountGroupsService>(account);
}
