#pragma once
// What the group information screen asks of the signed-in account: who the user is, the group
// switches and the speaking interval, the owner's information, and the group avatar (prepare,
// upload, store the address). Implemented once over the account; tests use a recording fake.
// Completions run on the main thread, exactly once per call.

#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class Account;

namespace groups {

class GroupInfoService {
public:
    // The requests that carry a body of the screen's making.
    enum class Request {
        GroupBanned,              // "api/group/groupBanned"
        AddUserPermission,        // "api/group/setAddUserPermission"
        ViewUserInfoPermission,   // "api/group/setViewUserInfoPermission"
        InviteUserPermission,     // "api/group/setInviteUserPermission"
        DelaySendMsgPermission,   // "api/group/setDelaySendMsgPermission"
    };
    using Done = std::function<void(bool ok)>;

    virtual ~GroupInfoService() = default;

    // The signed-in user's id and nickname (empty when nobody is signed in).
    virtual QString myUid() const = 0;
    virtual QString myNickname() const = 0;

    // "api/msg/setMuteInfo": "userUid", "gId", "type" 2, "mute" ("true" mutes the group).
    virtual void setMuteInfo(const QString& uid, const QString& gid, bool mute, Done done) = 0;
    // Stores the do-not-disturb state for the mute list, the shared group list and the groups table.
    virtual void storeUnnotify(bool mute, const QString& gid) = 0;
    // One of the requests above with the body as given.
    virtual void post(Request request, const QVariantMap& body, Done done) = 0;
    // "api/friend/personalInformation" with "userUid" and "groupId"; null when the reply is
    // missing or empty.
    virtual void personalInformation(const QString& uid, const QString& gid,
                                     std::function<void(RosterElementEntityPtr)> done) = 0;

    // The picture as the upload file (JPEG 0.75, 640 wide) named after the group; nothing when it
    // cannot be written.
    virtual std::optional<QString> prepareGroupAvatar(const QImage& image, const QString& gid) = 0;
    // Uploads the prepared file as the group's avatar (kind "2"). `processing` first; then
    // `failed` (the uploader has warned about an empty or too large file itself) or `ok` with
    // the reply's data ("fileUrl", "headTimeStamp").
    virtual void uploadGroupAvatar(const QString& fileName, const QString& gid, std::function<void()> processing,
                                   std::function<void()> failed, std::function<void(const QVariantMap&)> ok) = 0;
    // "api/group/updateGroup" with "groupId", "groupAvatar" (the address) and "userUid".
    virtual void updateGroupAvatar(const QString& address, const QString& gid, const QString& uid, Done done) = 0;
    // The group's avatar is now at that version: the shared group list, the groups table and
    // every shown picture of the group follow.
    virtual void groupAvatarChanged(const QString& gid, const QString& version) = 0;

    static QString pathOf(Request request);
    static std::shared_ptr<GroupInfoService> overAccount(const std::shared_ptr<Account>& account);
};

}  // namespace groups
