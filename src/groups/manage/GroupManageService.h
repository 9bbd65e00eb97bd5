#pragma once
// What the membership screens (the information screen's footer, the owner transfer and the mute
// list) ask of the signed-in account: the group as the device keeps it, pages of members, the
// leave, dissolve, transfer and mute requests, and the device's cleanup afterwards. Implemented
// once over the account; the screens' tests use the recording fake in tests/groups.
//
// Completions run on the main thread, once per call (also when the account has gone: failure).

#include "groups/members/MemberPager.h"
#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class Account;

namespace groups {

class GroupManageService {
public:
    using Done = std::function<void(bool ok)>;
    using MembersDone = std::function<void(bool ok, const QList<GroupMemberEntityPtr>& members)>;

    virtual ~GroupManageService() = default;

    // The signed-in user as a user record (user_uid empty when nobody is signed in).
    virtual RosterElementEntity loginRostoer() const = 0;
    // The signed-in user's avatar version, which the member avatars carry (0 when none).
    virtual qint64 loginAvatarVersion() const = 0;
    // The cached group (the shared record), null when the device does not list it.
    virtual GroupEntityPtr getGroupInfoByGid(const QString& gid) const = 0;
    // The signed-in user's name in a group: the nickname in the group unless blank, else their own.
    virtual QString myNickNameInGroup(const QString& nicknameInGroup) const = 0;

    // One page of members ("api/group/groupMember", the view-user-information flag set).
    virtual void groupMembers(const QString& gid, int page, int pageSize, const QString& keyword,
                              MembersDone done) = 0;
    // "api/group/memberExitGroup": the signed-in user leaves.
    virtual void quitGroup(const QString& gid, Done done) = 0;
    // "api/group/deleteGroup" with the owner's id.
    virtual void dismissGroup(const QString& ownerUid, const QString& gid, Done done) = 0;
    // "api/group/transferGroup" from the signed-in user; once the server accepted it the device's
    // group record names the new owner and the user as a plain member (the group list and the
    // groups table), before `done(true)`, also when the screen has gone.
    virtual void transferGroup(const QString& gid, const QString& newOwnerUid, const QString& newOwnerName,
                               Done done) = 0;
    // "api/group/groupBanned" for one member, from the signed-in user: `minutes` ("-1" without
    // end) and `lift` (false mutes the member, true lifts the mute); ok when the reply carries data.
    virtual void muteMember(const QString& gid, const QString& memberUid, const QString& minutes, bool lift,
                            Done done) = 0;
    // One user's record for the user information screen ("请稍候" while it runs).
    virtual void getFriendInfo(const QString& uid, std::function<void(bool, RosterElementEntityPtr)> done) = 0;

    // The group leaves the device: its conversation entry, list entry, table row and messages.
    virtual void deleteGroupMsgInfo(const QString& gid) = 0;

    static std::shared_ptr<GroupManageService> overAccount(const std::shared_ptr<Account>& account);
};

// The group's members a page at a time through the service: the list under the mute and transfer
// screens.
MemberPager groupMemberPager(int pageSize, std::shared_ptr<GroupManageService> service, QString gid);

}  // namespace groups
