#pragma once
// The signed-in account the chat screens are built over, as the chat subsystem provides it to the
// screen factory's creators (ChatScreens.cpp). Null on the sign-in stack.

#include <memory>

class Account;

namespace chat {

struct ChatEngineLink {
    std::weak_ptr<Account> account;
};

}  // namespace chat
