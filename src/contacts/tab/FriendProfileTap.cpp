/*
 * Fetches a friend's full profile behind a loading toast and then opens the information screen;
 * without a friend or a contacts service it does nothing.
 */
#include "contacts/tab/FriendProfileTap.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/services/ContactsService.h"
#include "ui/Toast.h"

namespace contacts {

void openFriendProfile(BaseViewController& list, const RosterElementEntityPtr& f) {
    const auto contacts = list.context().service<ContactsService>();
    if (!f || !contacts) return;
    if (Toast* toast = list.context().toast()) toast->showLoadingWithContent(mlxTr(QStringLiteral("请稍候")));
    contacts->queryUserProfile(f->user_uid, list.whileAlive([&list](RosterElementEntityPtr profile) {
        // The toast goes before the profile is checked, so a null reply also ends the wait, with
        // no screen opened.
        if (Toast* toast = list.context().toast()) toast->removeToast();
        if (profile) ViewControllerFactory::goFriendInfoViewController(list.navigationController(), profile, false);
    }));
}

}  // namespace contacts
