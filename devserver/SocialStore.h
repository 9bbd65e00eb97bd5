#pragma once
// What the account, friend and group endpoints keep beside the core store: profile fields, the
// ways others may add a user, friend requests, blacklists and group settings. Every statement
// binds its values. The reply objects are built here so that the endpoints share one shape.

#include "devserver/Store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace devserver {

struct MemberRow {
    qint64 uid = 0;
    QString role;  // "0" owner, "1" administrator, "2" ordinary member
    QString nickname;
    bool muted = false;
};

class SocialStore {
public:
    explicit SocialStore(Store& store);
    // Creates the tables (once per process is enough; repeated calls change nothing).
    bool open();

    Store& core() { return store_; }

    // ---- users ----
    // The user as the client's user record reads it; `viewer` decides isFriend and the remark.
    // A viewer who is neither the user nor a friend sees no QQ, WeChat or mail, and the phone
    // number only where the user may be found by it.
    QVariantMap userObject(qint64 uid, std::optional<qint64> viewer = std::nullopt);
    // The signed-in user's "authed_info" (token included).
    QVariantMap authedInfo(qint64 uid, const QString& token);
    // Profile fields the user may change ("nickname", "whatSUp", "userSex", ...); unknown keys are ignored.
    void updateProfile(qint64 uid, const QVariantMap& fields);
    bool setPassword(qint64 uid, const QString& password);
    // A picture uploaded as the user's avatar under that download address: the version it will
    // have, above the user's current one and every earlier upload's.
    qint64 recordAvatarUpload(qint64 uid, const QString& fileUrl, qint64 now);
    // Makes an upload of the user's (recordAvatarUpload) the profile's avatar, with its version;
    // false when the user uploaded no picture under that address.
    bool useUploadedAvatar(qint64 uid, const QString& fileUrl);
    QString inviteCode(qint64 uid);
    bool setInviteCode(qint64 uid, const QString& code);
    bool setMobile(qint64 uid, const QString& mobile);
    void deleteSession(qint64 uid, const QString& token);
    QVariantMap addMethods(qint64 uid);
    void saveAddMethod(qint64 uid, const QString& key, const QString& value);
    QString profileValue(qint64 uid, const QString& key);
    // Complaints and suggestions, as the user typed them, oldest first.
    bool addComplaint(qint64 uid, const QString& content);
    QStringList complaintsOf(qint64 uid);

    // ---- friends ----
    QList<qint64> friendsOf(qint64 uid);
    bool removeFriendship(qint64 a, qint64 b);
    bool setRemark(qint64 uid, qint64 friendUid, const QString& remark);
    bool addRequest(qint64 from, qint64 to, const QString& desc, const QString& remark);
    // The pending request from -> to, with its remark; nullopt when there is none.
    std::optional<QString> pendingRequestRemark(qint64 from, qint64 to);
    bool deleteRequest(qint64 from, qint64 to);
    // Requests waiting for the user: user objects with "beDesc" and "beTimestamp".
    QVariantList pendingRequestsFor(qint64 uid);
    bool addBlack(qint64 uid, qint64 blackUid);
    bool removeBlack(qint64 uid, qint64 blackUid);
    bool isBlack(qint64 uid, qint64 blackUid);
    QList<qint64> blacklistOf(qint64 uid);

    // ---- groups ----
    bool groupExists(const QString& gid);
    std::optional<MemberRow> member(const QString& gid, qint64 uid);
    QList<MemberRow> members(const QString& gid);
    QStringList groupsOf(qint64 uid);
    bool addMember(const QString& gid, qint64 uid);
    bool removeMember(const QString& gid, qint64 uid);
    bool setRole(const QString& gid, qint64 uid, const QString& role);
    bool setMemberMuted(const QString& gid, qint64 uid, bool muted);
    bool setMemberNickname(const QString& gid, qint64 uid, const QString& nickname);
    bool transferOwner(const QString& gid, qint64 from, qint64 to);
    bool dissolve(const QString& gid);
    bool setGroupField(const QString& gid, const QString& column, const QVariant& value);
    // The group's picture: the address as the client named it, and its version (milliseconds).
    bool setGroupAvatar(const QString& gid, const QString& address, qint64 version);
    QString groupAvatarVersion(const QString& gid);
    bool setNotice(const QString& gid, const QString& notice, qint64 editor, qint64 time);
    // The group as the client's group record reads it, seen by the member `viewer`.
    QVariantMap groupObject(const QString& gid, qint64 viewer, bool full);
    QVariantMap memberObject(const QString& gid, const MemberRow& m, qint64 viewer);
    // Whether the group was dissolved (its marker stays after the group has gone).
    bool wasDissolved(const QString& gid);
    // What anyone may see of a group they are not in: id, name, member count and picture with
    // isInGroup "0" and groupNotExist "1"; for a dissolved group id and name with groupNotExist
    // "0"; empty for an unknown id.
    QVariantMap groupPreview(const QString& gid);
    // Whether the user has muted the group's conversation (do-not-disturb).
    bool conversationMuted(qint64 uid, const QString& gid);
    // Whether `viewer` has muted the one-to-one conversation with `uid`.
    bool chatMuted(qint64 viewer, qint64 uid);
    // The user whose profile holds the e-mail address (letter case aside).
    std::optional<qint64> userByMail(const QString& mail);

    // Whether a user has an IM link now: user records report "liveStatus" 1 then (0 without it).
    void setOnlineCheck(std::function<bool(qint64 uid)> isOnline) { isOnline_ = std::move(isOnline); }

private:
    // The account name as others see it: empty when it is the phone number and the user may not
    // be found by that.
    QString publicChatId(const UserRow& user);

    Store& store_;
    std::function<bool(qint64 uid)> isOnline_;
};

}  // namespace devserver
