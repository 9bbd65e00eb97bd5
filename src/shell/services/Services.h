#pragma once
// The services a screen works with, one interface per area. A screen reaches them through
// context().services(); the application's come from the signed-in account (Services::fromAccount),
// tests put a stack's own (the recording fakes in tests/support) with
// NavigationController::setEnvironment().
//
//   context().services().conversations->deleteConversation(dto);
//
// An area's pointer is null only where no account is signed in (the sign-in stack) or a test left
// it out.

#include <memory>

class Account;
class ConversationsService;
class ContactsService;
class GroupsService;
class ProfileService;
class DiscoverService;
class WalletService;
class MomentsService;

struct Services {
    std::shared_ptr<ConversationsService> conversations;  // the conversation list and its actions
    std::shared_ptr<ContactsService> contacts;            // friends and users
    std::shared_ptr<GroupsService> groups;                // the user's groups
    std::shared_ptr<ProfileService> profile;              // the signed-in user
    std::shared_ptr<DiscoverService> discover;            // the discover tab's configured pages
    std::shared_ptr<WalletService> wallet;
    std::shared_ptr<MomentsService> moments;              // the friend circle
    // The account the screens a screen opens are made for (the factory's argument); null in tests
    // that open nothing.
    std::shared_ptr<Account> account;

    // Every area over the signed-in account.
    static std::shared_ptr<const Services> fromAccount(const std::shared_ptr<Account>& account);
};
