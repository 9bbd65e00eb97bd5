#pragma once
// A tap on a friend's avatar in a friend list (the contacts tab, the forward contact picker):
// "请稍候" while the user's profile comes from the server, then the user's information screen on
// the list's stack (not offering a chat). A failed request is shown by the REST layer; a reply
// after the list has gone does nothing.

#include "shell/navigation/BaseViewController.h"
#include "storage/RosterElementEntity.h"

namespace contacts {

void openFriendProfile(BaseViewController& list, const RosterElementEntityPtr& friendRecord);

}  // namespace contacts
