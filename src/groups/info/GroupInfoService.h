#pragma once
// What the group information screen asks of the signed-in account: who the user is, the group
// switches and the speaking interval, the owner's information, and the group avatar (prepare,
// upload, store the address); wire keys and bodies stay behind it. Implemented once over the account; tests use a recording fake.
// Completions run on the main thread, exactly once per call.

#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Account;

namespace groups {

class GroupInfoService {
public:
    // The group's on/off permissions.
    enum class Permission {
        AddFriends,     // "api/group/setAddUserPermission": members may add each other (addUserPermission)
        ViewMembers,    // "api/group/setViewUserInfoPermission": members see members' records
        InviteMembers,  // "api/group/setInviteUserPermission": members may invite
    };
    using Done = std::function<void(bool ok)>;

    virtual ~GroupInfoService() = default;

    // The signed-in user's id and nickname (empty when nobody is signed in).
    virtual QString myUid() const = 0;
    virtual QString myNickname() const = 0;

    // Each change below, once the server accepted it, is in the device's group record (the
    // group list and the groups table) before `done(true)`, also when the screen has gone.
    // "api/msg/setMuteInfo" for the group; the do-not-disturb state also joins the mute list.
    virtual void setGroupMute(const QString& gid, bool mute, Done done) = 0;
    // "api/group/groupBanned" for the whole group: `speaking` false mutes everyone
    // (groupBannedState).
    virtual void setGroupSpeaking(const QString& gid, bool speaking, Done done) = 0;
    virtual void setPermission(Permission which, const QString& gid, bool on, Done done) = 0;
    // "api/group/setDelaySendMsgPermission": whole seconds between messages, "0" none.
    virtual void setSendInterval(const QString& gid, const QString& seconds, Done done) = 0;
    // "api/friend/personalInformation" with "userUid" and "groupId"; null when the reply is
    // missing or empty.
    virtual void personalInformation(const QString& uid, const QString& gid,
                                     std::function<void(RosterElementEntityPtr)> done) = 0;

    // The picture as the upload file (JPEG 0.75, 640 wide) named after the group; nothing when it
    // cannot be written.
    virtual std::optional<QString> prepareGroupAvatar(const QImage& image, const QString& gid) = 0;
    // Uploads the prepared file as the group's avatar (kind "2"). `processing` first; then
    // `failed` (the uploader has warned about an empty or too large file itself) or `ok` with
    // the uploaded file's address and its version ("fileUrl", "headTimeStamp"; either may be empty).
    virtual void uploadGroupAvatar(const QString& fileName, const QString& gid, std::function<void()> processing,
                                   std::function<void()> failed,
                                   std::function<void(const QString& fileUrl, const QString& version)> ok) = 0;
    // "api/group/updateGroup" with the picture's address: on success the group's avatar is at
    // that version in the group list, the groups table and every shown picture of the group.
    virtual void storeGroupAvatar(const QString& fileUrl, const QString& version, const QString& gid, Done done) = 0;

    static std::shared_ptr<GroupInfoService> overAccount(const std::shared_ptr<Account>& account);
};

}  // namespace groups
