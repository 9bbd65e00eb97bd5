#pragma once
// The discover tab's configured web pages. Implemented once over the signed-in account; tests use the recording fake in
// tests/support.

#include <memory>

class Account;

class DiscoverService {
public:
    virtual ~DiscoverService() = default;

    static std::shared_ptr<DiscoverService> overAccount(const std::shared_ptr<Account>& account);
};
