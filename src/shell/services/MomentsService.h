#pragma once
// The friend circle. Implemented once over the signed-in account; tests use the recording fake in
// tests/support.

#include <QString>
#include <functional>
#include <memory>

class Account;

class MomentsService {
public:
    virtual ~MomentsService() = default;

    // Posts the friend-circle background; when the server confirms it, keeps the reply's address
    // under "backgroundPath". `done` hears whether an address was stored.
    virtual void changeBackground(const QString& address, std::function<void(bool stored)> done) = 0;

    static std::shared_ptr<MomentsService> overAccount(const std::shared_ptr<Account>& account);
};
