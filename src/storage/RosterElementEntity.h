#pragma once
// One user as lists, chats and profiles use it: a friend, a user found by a search, the sender of
// a friend request, a group member opened from a group, or the local user.
//
// JSON keys equal the field names except "userUid", "userSex", "registerTime" and
// "latestLoginTime". The record carries no access token: the local user's record is built from
// the signed-in user without it, since records are logged and stored freely.

#include "foundation/DateFormat.h"
#include "foundation/Json.h"
#include "storage/RecordFields.h"

#include <QString>
#include <QTimeZone>
#include <memory>

struct RosterElementEntity {
    QString user_uid;
    QString nickname;
    QString buddyRemark;  // remark name the local user gave this user
    QString user_sex;     // "1" male
    QString userAvatarFileName;
    qint64 avatarVersion = 0;  // millisecond time stamp; 0 = none
    QString whatsUp;
    QString userDesc;
    QString userType;
    QString maxFriend;
    QString user_mail;
    QString isCert;  // "1" certified
    QString chatid;
    bool mute = false;  // do-not-disturb for this user's conversation
    QString register_time;
    QString latest_login_time;
    qint32 liveStatus = 0;  // 1 online, 0 offline
    QString isFriend;       // "1" when a friend of the local user
    OptionalNumber addUserPermission;
    QString qqNumber;
    QString wxNumber;
    QString mailboxUrl;
    QString selfInviteCode;
    QString gId;  // id of the one-to-one conversation with this user
    QString beDesc;       // text of a friend request from this user
    QString beTimestamp;  // time of that request
    QString ex11;
    QString ex12;
    QString ex13;
    QString ex14;
    QString ex15;
    bool isSel = false;  // selection mark in the friend pickers

    void online() { updateLiveStatus(1); }
    void offline() { updateLiveStatus(0); }
    void updateLiveStatus(int state) { liveStatus = state; }
    bool isOnline() const { return liveStatus == 1; }
    bool isMan() const { return user_sex == QLatin1String("1"); }

    // The name screens show: the remark when it has a character (blanks count), else the
    // nickname. With both empty it is empty: an earlier name that was cleared does not come back.
    QString tempName() const;

    // A copy of the fields a picker needs; avatar version, chat id, mute, friend flag and own
    // invitation code keep their initial values.
    RosterElementEntity clone() const;

    // "yyyy-MM-dd HH:mm" of latest_login_time (milliseconds since 1970); null when that is absent
    // or blank.
    QString getLatestLoginTimeStr(const QTimeZone& zone = DateFormat::deviceTimeZone()) const;

    static const FieldTable<RosterElementEntity>& fieldTable();
};

using RosterElementEntityPtr = std::shared_ptr<RosterElementEntity>;
