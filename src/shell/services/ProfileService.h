#pragma once
// The signed-in user's own record. Implemented once over the signed-in account; tests use the recording fake in
// tests/support.

#include <memory>

class Account;

class ProfileService {
public:
    virtual ~ProfileService() = default;

    static std::shared_ptr<ProfileService> overAccount(const std::shared_ptr<Account>& account);
};
