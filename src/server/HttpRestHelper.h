#pragma once
// The per-account entry to the roster, profile, friend-request, password and group operations of
// the REST client. It builds the request parameters, turns replies into records through their
// field tables, refills the account's friends and groups tables on the account's database queue
// (one transaction each) after a full refresh, and reports simple outcomes as (flag, "1"/"0").
//
// Runs on the main thread; every completion runs on the main thread, once per call (a facade
// destroyed before the reply still completes its callers, with failure).

#include "server/QX_HttpRestHelper.h"
#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class MyDataBase;
class Queue;

// What the facade needs of its account.
class IMDataCommunicationDelegate {
public:
    virtual ~IMDataCommunicationDelegate() = default;
    // The signed-in user as a user record (its user_uid names the user).
    virtual RosterElementEntity loginRostoer() const = 0;
    // The account's serial database queue ("com.im.db.queue").
    virtual std::shared_ptr<Queue> dbQueue() const = 0;
    // The account's database. It must outlive the blocks queued on dbQueue().
    virtual MyDataBase* myDb() const = 0;
};

// The sign-out record; only uid is sent.
struct LogoutInfo {
    QString uid;
    QString deviceInfo;
    QString osType;
};

// A profile photo or voice of a user.
struct PhotosOrVoiecesDTO {
    QString resource_id;
    QString user_uid;
    QString res_type;  // "0" photo, "1" voice
    QString res_file_name;
    QString res_human_size;
    QString res_size;
    QString view_count;
    QString create_time;
    QString second;  // the media's whole seconds between single quotes, filled in after the reply
    // The download of a voice resource for playing: its state and share done (0 to 1). Every
    // record starts with its own, empty.
    struct VoieceDownloadStatus {
        int status = 0;
        float progress = 0;
    };
    VoieceDownloadStatus downloadStatus;

    static const FieldTable<PhotosOrVoiecesDTO>& fieldTable();
};
using PhotosOrVoiecesDTOPtr = std::shared_ptr<PhotosOrVoiecesDTO>;

class HttpRestHelper {
public:
    using Status = RestOutcome::Status;
    // (flag, "1") on success, (flag, "0") otherwise.
    using SimpleComplete = std::function<void(bool success, const QString& result)>;

    HttpRestHelper(QX_HttpRestHelper* helper, IMDataCommunicationDelegate* delegate);
    ~HttpRestHelper();
    HttpRestHelper(const HttpRestHelper&) = delete;
    HttpRestHelper& operator=(const HttpRestHelper&) = delete;

    QX_HttpRestHelper* helper() const { return helper_; }

    // The last refreshed roster and group list (replaced by each refresh).
    const QList<RosterElementEntityPtr>& getFriendsListModel() const { return friends_; }
    const QList<GroupEntityPtr>& getGroupInfoListModel() const { return groups_; }

    // Sign-out ("userUid" and the push token); the reply is ignored.
    void submitLogoutToServer(const LogoutInfo& info);

    // Roster refresh: on an array reply the friends table is refilled (one transaction on the
    // database queue) and the completion gets Success with the new list at once. A reply that is
    // not an array changes nothing and reports Failure; a call within 2 seconds of the last one
    // sent reports Busy.
    void submitGetRosterToServer(const QString& uid,
                                 const std::function<void(Status, const QList<RosterElementEntityPtr>&)>& complete);
    void submitGetFriendInfoToServer(const QString& uid,
                                     const std::function<void(bool, RosterElementEntityPtr)>& complete);
    // Photo and voice counts; (false, 0, 0) on failure or without a user id (nothing is sent).
    void queryPhotosOrVoicesCountFromServer(const QString& uid,
                                            const std::function<void(bool, int photos, int voices)>& complete);
    // Pending friend requests, one user record each.
    void submitGetOfflineAddFriendsReqToServer(
        const QString& uid, const std::function<void(bool, const QList<RosterElementEntityPtr>&)>& complete);
    // Password change: (true, "1") when the server took it, (false, null) otherwise.
    void submitUserPasswordModifiyToServer(const QString& uid, const QString& oldPwd, const QString& newPwd,
                                           const SimpleComplete& complete);
    // Profile fields: "userUid" plus every entry of the JSON object text. (true, data) or
    // (false, nothing); a text that is not a JSON object is refused without a request.
    void submitUserOtherCaptionModifiyToServer(const QString& uid, const QString& otherCaptionJson,
                                               const std::function<void(bool, const QVariant&)>& complete);

    // Group-list refresh, as the roster refresh, for the groups table. An empty uid sends the
    // signed-in user's id.
    void submitGetGroupsListFromServer(const QString& uid,
                                       const std::function<void(Status, const QList<GroupEntityPtr>&)>& complete);
    // Group information (not stored here); (false, null) without data.
    void submitGetGroupInfoToServer(const QString& gid, const QString& myUserId,
                                    const std::function<void(bool, GroupEntityPtr)>& complete);
    // Group name (the nickname is not sent) and group avatar.
    void submitGroupNameModifiyToServer(const QString& name, const QString& gid, const QString& modifyByUid,
                                        const QString& modifyByNickname, const SimpleComplete& complete);
    void submitGroupNameModifiyToServer(const QString& avatarFileName, const QString& gid,
                                        const QString& modifyByUid, const SimpleComplete& complete);
    void submitGroupNickNameModifiyToServer(const QString& nickname, const QString& gid, const QString& userUid,
                                            const SimpleComplete& complete);
    void submitGroupNoticeModifiyToServer(const QString& notice, const QString& updateUid, const QString& gid,
                                          const SimpleComplete& complete);
    // Removes members ("userUids" joined with ","). An empty list is refused without a request.
    void submitDeleteMembersFromGroupToServer(const QString& gid, const QStringList& membersBeDelete,
                                              const SimpleComplete& complete);
    // The signed-in user leaves the group.
    void submitQuitGroupToServer(const QString& gid, const SimpleComplete& complete);
    void submitDismissGroupToServer(const QString& ownerUid, const QString& gid, const SimpleComplete& complete);
    // One page of members; (true, empty list) for an empty page, (false, empty list) on failure.
    void submitGetGroupMembersListFromServer(
        const QString& gid, int pageIndex, int pageSize, const QString& keyWorld, bool viewUserInfoPermission,
        const std::function<void(bool, const QList<GroupMemberEntityPtr>&)>& complete);
    // Friends who may be invited into the group, one page.
    void submitBeInvitedFriendFromServer(
        const QString& gid, int pageIndex, int pageSize, const QString& keyWorld,
        const std::function<void(bool, const QList<RosterElementEntityPtr>&)>& complete);
    // Creates a group; members is the list of member objects ({"userUid": id}) sent as JSON text.
    void submitCreateGroupToServer(const QString& uid, const QString& gName, const QVariantList& members,
                                   const std::function<void(bool, GroupEntityPtr)>& complete);
    void submitInviteToGroupToServer(const QString& inviterUid, const QString& gid, const QStringList& members,
                                     const SimpleComplete& complete);
    void submitTransferGroupToServer(const QString& oldOwnerUid, const QString& newOwnerUid, const QString& gid,
                                     const SimpleComplete& complete);
    // Forwards one message (JSON text) to many groups and users.
    void transferToGroupToServer(const QString& msgJson, const QStringList& gids, const QStringList& userUids,
                                 const SimpleComplete& complete);

    // Profile resources. The list completes at once; each record's `second` is set later, on
    // the main thread, from the media duration read in the background.
    void queryPhotosOrVoicesListFromServer(
        const QString& uid, int resourceType,
        const std::function<void(bool, const QList<PhotosOrVoiecesDTOPtr>&)>& complete);
    void queryPhotosPreviewListFromServer(const QString& uid,
                                          const std::function<void(bool, const QList<QStringList>&)>& complete);
    void submitDeleteProfileBinaryToServer(const QString& resourceId, const std::function<void(bool)>& complete);
    // The one request through the legacy envelope (processor 1008, dispatch 5, action 7) of the
    // default legacy service.
    void submitDeleteFriendToServer(const QString& localUid, const QString& friendUid,
                                    const std::function<void(bool, const std::optional<QString>&)>& complete);

    // The records of replies (field tables; absent values stay empty, never "(null)").
    static RosterElementEntityPtr rosterFromReply(const QVariant& element);
    static GroupEntityPtr groupFromReply(const QVariant& element);
    static GroupMemberEntityPtr memberFromReply(const QVariant& element);

private:
    using ObjectOperation = void (RestEndpoints::*)(const QVariantMap&, const RestEndpoints::ObjectOrNothing&);
    void simple(ObjectOperation operation, const QVariantMap& params, const SimpleComplete& complete);
    QString signedInUid() const;

    QX_HttpRestHelper* helper_;
    IMDataCommunicationDelegate* delegate_;
    QList<RosterElementEntityPtr> friends_;
    QList<GroupEntityPtr> groups_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
