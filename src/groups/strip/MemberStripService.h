#pragma once
// What the member strip asks of the signed-in account: the first page of a group's members and
// one member's information as the group lets the user see it. Implemented once over the account;
// tests use a fake.

#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class Account;

namespace groups {

class MemberStripService {
public:
    using Members = QList<GroupMemberEntityPtr>;
    virtual ~MemberStripService() = default;

    // The signed-in user's id (empty when nobody is signed in).
    virtual QString myUid() const = 0;
    // "api/group/groupMember": page 1 of `pageSize`, no keyword, "fromViewUserInfoPermission" "1"
    // only with the permission. done(ok, members); an empty page is (true, {}).
    virtual void groupMembers(const QString& gid, int pageSize, bool viewUserInfoPermission,
                              std::function<void(bool, Members)> done) = 0;
    // "api/friend/personalInformation" with "userUid" and "groupId"; null when the reply is
    // missing or empty.
    virtual void personalInformation(const QString& uid, const QString& gid,
                                      std::function<void(RosterElementEntityPtr)> done) = 0;

    static std::shared_ptr<MemberStripService> overAccount(const std::shared_ptr<Account>& account);
};

}  // namespace groups
