#pragma once
// The wallet. Implemented once over the signed-in account; tests use the recording fake in
// tests/support.

#include <memory>

class Account;

class WalletService {
public:
    virtual ~WalletService() = default;

    static std::shared_ptr<WalletService> overAccount(const std::shared_ptr<Account>& account);
};
