#pragma once
// What the member lists, the all-members grid and the invite and remove pickers ask of the
// signed-in account: the group as the device knows it, the member and invitable-friend pages, the
// invitation, the removal, the administrator change and a member's information. Implemented once
// over the account; the screens' tests use the recording fake in tests/groups.

#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class Account;

namespace groups {

class MemberService {
public:
    using MembersDone = std::function<void(bool ok, const QList<GroupMemberEntityPtr>& members)>;
    using FriendsDone = std::function<void(bool ok, const QList<RosterElementEntityPtr>& friends)>;
    using Done = std::function<void(bool ok)>;

    virtual ~MemberService() = default;

    // The signed-in user as a user record (user_uid empty when nobody is signed in).
    virtual RosterElementEntity loginRostoer() const = 0;
    // The group in the account's group list; null when it is not there.
    virtual GroupEntityPtr getGroupInfoByGid(const QString& gid) const = 0;

    // "api/group/groupMember": one page of members ("keyWorld" searches on the server).
    virtual void membersPage(const QString& gid, int page, int pageSize, const QString& keyWorld,
                             bool viewUserInfoPermission, MembersDone done) = 0;
    // "api/group/getBeInvitedFriends": one page of the friends who may be invited.
    virtual void invitableFriendsPage(const QString& gid, int page, int pageSize, const QString& keyWorld,
                                      FriendsDone done) = 0;
    // "api/group/groupMembersList" from the signed-in user. Once the server accepted it, the
    // device's group record counts the new members (the group list and the groups table), the
    // group's picture is drawn again and the member avatars are fetched again (a new epoch),
    // before `done(true)`, also when the screen has gone.
    virtual void invite(const QString& gid, const QStringList& uids, Done done) = 0;
    // "api/group/deleteMember" by the signed-in user; once accepted the record counts the members
    // fewer and the group's picture is drawn again, as above.
    virtual void removeMembers(const QString& gid, const QStringList& uids, Done done) = 0;
    // "api/group/groupAdministrator" from the signed-in user (the owner): the member becomes an
    // administrator (role "1") or an ordinary member ("2"); done(true) only on success.
    virtual void setAdministrator(const QString& gid, const QString& memberUid, bool administrator, Done done) = 0;
    // "api/friend/personalInformation" with "userUid" and "groupId": the record when the server
    // answered with a non-empty one.
    virtual void personalInformation(const QString& uid, const QString& gid,
                                     std::function<void(std::optional<QVariantMap>)> done) = 0;
    // The version of member avatar addresses (renewed by an invitation).
    virtual qint64 memberAvatarEpoch() const = 0;

    static std::shared_ptr<MemberService> overAccount(const std::shared_ptr<Account>& account);
};

// The member count after adding delta members to a count given as text: missing or empty counts
// as 1, and the result is never below 1.
qint64 memberCountAfter(const QString& count, qint64 delta);

}  // namespace groups
