/*
 * Turns an account text into an open user information screen with one asynchronous service
 * look-up, and reports hit or miss to the caller.
 */
#include "contacts/user/QueryFriendInfoAsync.h"

#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"

#include <QPointer>

namespace contacts {

void QueryFriendInfoAsync::doIt(bool, const QString& mail, const QString& uid, NavigationController* nav,
                                bool canOpenChat, const QString& type, bool isAddFriend,
                                std::function<void(bool)> complete) {
    const QString looked = uid.isEmpty() ? mail : uid;
    const auto finish = [complete](bool found) {
        if (complete) complete(found);
    };
    if (!service_ || looked.isEmpty()) return finish(false);
    // The reply may arrive after the navigation controller is destroyed; the QPointer then reads
    // null and the push is skipped, yet `complete` still gets true.
    QPointer<NavigationController> stack(nav);
    service_->findUser(looked, type, [=](const RosterElementEntityPtr& user) {
        if (!user) return finish(false);
        if (stack) ViewControllerFactory::goAddFriendViewController(stack.data(), user, canOpenChat, isAddFriend);
        finish(true);
    });
}

}  // namespace contacts
