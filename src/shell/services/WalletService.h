#pragma once
// The wallet. Implemented once over the signed-in account; tests use the recording fake in
// tests/support.

#include <QString>
#include <memory>

class Account;

class WalletService {
public:
    virtual ~WalletService() = default;

    // The app config's wallet switch "ob" (switchOf); the wallet entry shows at 1.
    virtual int walletSwitch() const = 0;

    // The number an "ob" text starts with (clamped to int); 0 for an empty text or one that does
    // not start with a number.
    static int switchOf(const QString& ob);

    static std::shared_ptr<WalletService> overAccount(const std::shared_ptr<Account>& account);
};
