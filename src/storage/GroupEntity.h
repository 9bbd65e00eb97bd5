#pragma once
// One group as the local user sees it, and one member of a group.
//
// Banned states: memberBannedState and groupBannedState are true while speaking is allowed and
// false while muted (the groups table's default 1 means everyone may speak), so a new record
// starts with both true.

#include "foundation/DateFormat.h"
#include "foundation/Json.h"
#include "storage/RosterElementEntity.h"

#include <QString>
#include <QTimeZone>
#include <QVariantList>
#include <memory>

// A role in a group, read one way everywhere: the record's "0" (owner), "1" (administrator) or
// "2" (member), trusted only when it agrees with the group's owner id (the owner role for a user
// who is not the owner, or a lesser role for the owner, is not). Anything else is Unknown, which
// is offered no manager's action.
struct GroupRole {
    enum Value { Unknown = -1, Owner = 0, Administrator = 1, Member = 2 };
    static Value of(const QString& roleText, const QString& ownerUid, const QString& userUid);
    static bool isManager(Value v) { return v == Owner || v == Administrator; }
};

struct GroupEntity {
    QString g_id;
    QString g_status;
    QString g_name;
    QString g_owner_user_uid;
    QString g_notice;
    QString max_member_count;
    QString g_member_count;
    QString isCert;
    QString g_joinTime;  // when the local user joined
    bool mute = false;   // do-not-disturb set by the local user
    bool memberBannedState = true;  // true: the local user may speak in this group
    bool groupBannedState = true;   // true: the group is not muted as a whole
    QString createUserName;
    QString g_owner_name;
    QString nickname_ingroup;  // the local user's nickname in the group
    QString imIsInGroup;       // "1" member, "0" not
    QString groupNotExist;     // "0" means the group has been dissolved
    QString g_notice_updatetime;
    QString g_notice_updateuid;
    QString g_notice_updatenick;
    QString groupAvatarImage;
    QString groupAvatarVersion;
    QString role;  // "0" owner, "1" administrator, "2" ordinary member
    QVariantList menus;  // web-menu entries: objects with "icon", "type", "title", "url"
    bool addUserPermission = false;
    bool viewUserInfoPermission = false;
    QString delaySendMsgPermission;  // whole seconds between messages of ordinary members; "0" none
    bool inviteUserPermission = false;
    bool isSel = false;  // selection mark in the group pickers

    bool isMemberMuted() const { return !memberBannedState; }
    bool isGroupMuted() const { return !groupBannedState; }
    // The local user's role (myUid: the signed-in user's id).
    GroupRole::Value roleOf(const QString& myUid) const { return GroupRole::of(role, g_owner_user_uid, myUid); }

    const QString& create_time() const { return create_time_; }
    // A text containing "-" is kept as it is; anything else, absent included, is read as
    // milliseconds since 1970 and kept as "yyyy-MM-dd HH:mm:ss" in the zone.
    void setCreate_time(const QString& value, const QTimeZone& zone = DateFormat::deviceTimeZone());

    // Refreshes this record from a newly fetched one; create_time, mute, imIsInGroup,
    // groupNotExist, groupAvatarVersion and isSel stay. Nothing happens for a null record.
    void update(const GroupEntity* other);

    static const FieldTable<GroupEntity>& fieldTable();

private:
    QString create_time_;
};

struct GroupMemberEntity {
    QString user_uid;
    QString g_id;
    QString nickname_ingroup;
    QString nickname;
    QString userAvatarFileName;
    QString role;  // "0" owner, "1" administrator, "2" ordinary member
    bool memberBannedState = true;  // true: the member may speak
    QString chatid;
    bool selected = false;  // selection mark in member pickers

    bool isMuted() const { return !memberBannedState; }
    // The member's role, checked against the group's owner id.
    GroupRole::Value roleIn(const QString& ownerUid) const { return GroupRole::of(role, ownerUid, user_uid); }

    // A user record with the member's id, avatar and name: the group nickname as it stands,
    // unless it is absent or only spaces and tabs, then the member's own nickname.
    RosterElementEntity transformToRosterElementEntity() const;

    static const FieldTable<GroupMemberEntity>& fieldTable();
};

using GroupEntityPtr = std::shared_ptr<GroupEntity>;
using GroupMemberEntityPtr = std::shared_ptr<GroupMemberEntity>;
