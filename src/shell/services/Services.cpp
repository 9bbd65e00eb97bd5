/*
 * Collects the area services of one account into a single struct, making each area from the same
 * account and keeping a shared pointer to the account beside them.
 */
#include "shell/services/Services.h"

#include "shell/services/ContactsService.h"
#include "shell/services/ConversationsService.h"
#include "shell/services/DiscoverService.h"
#include "shell/services/GroupsService.h"
#include "shell/services/MomentsService.h"
#include "shell/services/ProfileService.h"
#include "shell/services/WalletService.h"

std::shared_ptr<const Services> Services::fromAccount(const std::shared_ptr<Account>& account) {
    auto s = std::make_shared<Services>();
    // Signed out still gives a struct, with null areas, so callers can test single areas without
    // first testing the result.
    if (!account) return s;
    s->conversations = ConversationsService::overAccount(account);
    s->contacts = ContactsService::overAccount(account);
    s->groups = GroupsService::overAccount(account);
    s->profile = ProfileService::overAccount(account);
    s->discover = DiscoverService::overAccount(account);
    s->wallet = WalletService::overAccount(account);
    s->moments = MomentsService::overAccount(account);
    s->account = account;
    return s;
}
