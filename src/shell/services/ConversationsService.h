#pragma once
// The conversation list and what the messages tab does to it. Implemented once over the signed-in account; tests use the recording fake in
// tests/support.

#include <memory>

class Account;

class ConversationsService {
public:
    virtual ~ConversationsService() = default;

    static std::shared_ptr<ConversationsService> overAccount(const std::shared_ptr<Account>& account);
};
