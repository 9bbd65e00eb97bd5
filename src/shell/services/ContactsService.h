#pragma once
// Friends and other users. Implemented once over the signed-in account; tests use the recording fake in
// tests/support.

#include <memory>

class Account;

class ContactsService {
public:
    virtual ~ContactsService() = default;

    static std::shared_ptr<ContactsService> overAccount(const std::shared_ptr<Account>& account);
};
