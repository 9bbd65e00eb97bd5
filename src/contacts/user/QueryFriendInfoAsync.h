#pragma once
// The user lookup: asks the server for a user by an account text (an id, an account or phone
// name, an e-mail address or a scanned id) and, when the server knows the user, opens the user
// information screen for that user. One per account; several lookups may run at once.

#include "contacts/user/PalService.h"

#include <QString>
#include <functional>
#include <memory>

class NavigationController;

namespace contacts {

class QueryFriendInfoAsync {
public:
    explicit QueryFriendInfoAsync(std::shared_ptr<PalService> service) : service_(std::move(service)) {}

    // Posts {"account", "type"} to "api/friend/find". `uid` is the text looked up; when it is
    // empty the e-mail address `mail` is (an empty "account" is never sent). On a hit the user's
    // mute flag goes into the account's list (for a known conversation id), the user information
    // screen is pushed on `nav` and `complete` gets true; otherwise nothing is pushed and it gets
    // false. `doIt` says the text is an e-mail address; the look-up does not need it.
    void doIt(bool doIt, const QString& mail, const QString& uid, NavigationController* nav, bool canOpenChat,
              const QString& type, bool isAddFriend, std::function<void(bool found)> complete);

private:
    std::shared_ptr<PalService> service_;
};

}  // namespace contacts
