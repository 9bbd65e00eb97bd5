#pragma once
// The friend circle. Implemented once over the signed-in account; tests use the recording fake in
// tests/support.

#include <memory>

class Account;

class MomentsService {
public:
    virtual ~MomentsService() = default;

    static std::shared_ptr<MomentsService> overAccount(const std::shared_ptr<Account>& account);
};
