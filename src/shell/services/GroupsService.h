#pragma once
// The signed-in user's groups. Implemented once over the signed-in account; tests use the recording fake in
// tests/support.

#include <memory>

class Account;

class GroupsService {
public:
    virtual ~GroupsService() = default;

    static std::shared_ptr<GroupsService> overAccount(const std::shared_ptr<Account>& account);
};
