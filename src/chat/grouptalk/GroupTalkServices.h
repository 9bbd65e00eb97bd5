#pragma once
// What the group chat screen asks of the engine beyond the chat base's sends: the group's record
// (cached and fresh), the group information of the bar button, the member lookups of the avatar
// taps, the text send with its mentioned user ids, the conversation entry, the web-menu path
// bookkeeping and the web-menu icons. Implemented once over the account; tests give a fake.

#include "chat/talk/TalkServices.h"
#include "foundation/Timer.h"
#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Account;
class DialogViewModel;

namespace chat {

class GroupTalkServices {
public:
    virtual ~GroupTalkServices() = default;

    // The signed-in user's id.
    virtual QString loginUid() const = 0;
    // The group as the device keeps it (looked up on the account's database queue); `done` on the
    // main thread, with null when the device has none.
    virtual void cachedGroup(const QString& gid, std::function<void(const GroupEntityPtr&)> done) = 0;
    // The group from the server; `done` (is a member, the group) on the main thread, only when the
    // server answered with data.
    virtual void queryGroupInfo(const QString& gid, std::function<void(bool, const GroupEntityPtr&)> done) = 0;
    // The group information request of the bar button; `done` (succeeded, group) always runs.
    virtual void groupInformation(const QString& gid, std::function<void(bool, const GroupEntityPtr&)> done) = 0;
    // Puts a fetched record into the account's group list.
    virtual void updateGroup(const GroupEntityPtr& group) = 0;
    virtual void muteGid(const QString& gid, bool mute) = 0;
    // Removes the group's entry from the conversation list.
    virtual void deleteConversation(const QString& gid) = 0;
    // Clears the conversation entry's mention reminder.
    virtual void clearRemind(const QString& gid) = 0;
    virtual void loadUnReadCount() = 0;
    // A text with the user ids it mentions.
    virtual void sendPlainText(const QString& text, const QString& replyMessageFp, const QStringList& uids,
                               TalkServices::SendDone done) = 0;
    // A member's user information as seen from the group; null when none came.
    virtual void memberInformation(const QString& uid, const QString& gid,
                                   std::function<void(const RosterElementEntityPtr&)> done) = 0;
    // A web-menu entry is opened: answers the group's last visited path for the user ("" when
    // none) and stores the entry's path as home path, the last path (else the entry's path) and
    // the icon, for the group and for the application's own row.
    virtual QString openWebMenuEntry(const QString& gid, const QString& path, const QString& icon) = 0;
    // A web-menu icon: the cached picture at once, else a download; a null image when none came.
    virtual void loadMenuIcon(const QString& url, std::function<void(const QImage&)> done) = 0;
    // The network-corrected clock of the slow mode.
    virtual std::shared_ptr<Clock> networkClock() const = 0;

    static std::shared_ptr<GroupTalkServices> overAccount(const std::shared_ptr<Account>& account,
                                                          const std::shared_ptr<DialogViewModel>& model);
};

}  // namespace chat
