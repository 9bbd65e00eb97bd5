#pragma once
// What the group name, nickname and notice editors ask of the signed-in account: the three saves
// and the announcement of a notice to all members as a group chat message. A save that the server
// accepted changes the device's group record (the group list and the groups table) before `done`,
// also when the editor has gone meanwhile. Implemented once over the account; tests use a fake.

#include "storage/RosterElementEntity.h"

#include <QString>
#include <functional>
#include <memory>

class Account;

namespace groups {

class GroupEditService {
public:
    using Done = std::function<void(bool ok)>;
    virtual ~GroupEditService() = default;

    // The signed-in user (id and nickname).
    virtual RosterElementEntity loginRostoer() const = 0;
    // "api/group/updateGroup" with "groupId", "groupName", "userUid".
    virtual void renameGroup(const QString& name, const QString& gid, Done done) = 0;
    // "api/group/updateGroupStaff" with "groupId", "nicknameIngroup", "userUid".
    virtual void setNicknameInGroup(const QString& nickname, const QString& gid, Done done) = 0;
    // "api/group/updateGroupBulletin" with "groupId", "releaseDetail", "userUid".
    virtual void setNotice(const QString& notice, const QString& gid, Done done) = 0;
    // A plain text to the group that mentions everyone ("-1"); `done` gets the engine's result
    // code (0: handed to the transport) before this returns.
    virtual void announce(const QString& gid, const QString& senderName, const QString& text,
                          std::function<void(int code)> done) = 0;

    static std::shared_ptr<GroupEditService> overAccount(const std::shared_ptr<Account>& account);
};

}  // namespace groups
