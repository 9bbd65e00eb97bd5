#include "shell/services/ContactsService.h"

#include "engine/Account.h"
#include "engine/ContactManager.h"

namespace {

class AccountContactsService final : public ContactsService {
public:
    explicit AccountContactsService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

    RosterElementEntityPtr rosterById(const QString& uid) const override {
        const auto c = contacts();
        return c ? c->rosterById(uid) : nullptr;
    }
    qint64 avatarVersion(const QString& uid) const override {
        const auto c = contacts();
        return c ? c->avatarVersion(uid) : 0;
    }
    qint64 friendRequestCount() const override {
        const auto a = account_.lock();
        return a ? a->addFriendsReqs().size() : 0;
    }

private:
    std::shared_ptr<ContactManager> contacts() const {
        const auto a = account_.lock();
        return a ? a->contactMgr() : nullptr;
    }

    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<ContactsService> ContactsService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountContactsService>(account);
}
