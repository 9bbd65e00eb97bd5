/*
 * Derives what is shown of a user record and describes its fields for the JSON mechanism. tempName
 * feeds both the screens and the field table, while clone builds a reduced copy by hand. A new
 * member therefore needs its own line in fieldTable to be read or written, and another in clone if
 * copies should carry it.
 */
#include "storage/RosterElementEntity.h"

#include <QDateTime>

QString RosterElementEntity::tempName() const {
    return buddyRemark.isEmpty() ? nickname : buddyRemark;
}

RosterElementEntity RosterElementEntity::clone() const {
    RosterElementEntity r;
    r.beDesc = beDesc;
    r.beTimestamp = beTimestamp;
    r.ex11 = ex11;
    r.ex12 = ex12;
    r.ex13 = ex13;
    r.ex14 = ex14;
    r.ex15 = ex15;
    r.userAvatarFileName = userAvatarFileName;
    r.whatsUp = whatsUp;
    r.maxFriend = maxFriend;
    r.userDesc = userDesc;
    r.userType = userType;
    r.user_uid = user_uid;
    r.user_mail = user_mail;
    r.nickname = nickname;
    r.user_sex = user_sex;
    r.register_time = register_time;
    r.latest_login_time = latest_login_time;
    r.liveStatus = liveStatus;
    r.buddyRemark = buddyRemark;
    r.qqNumber = qqNumber;
    r.wxNumber = wxNumber;
    r.mailboxUrl = mailboxUrl;
    r.isCert = isCert;
    // The mark is not carried over: a copy of a selected user starts unselected.
    r.isSel = false;
    r.addUserPermission = addUserPermission;
    r.gId = gId;
    return r;
}

QString RosterElementEntity::getLatestLoginTimeStr(const QTimeZone& zone) const {
    // Without this check a blank time could be shown as a date near 1970.
    if (latest_login_time.trimmed().isEmpty()) return QString();
    const qint64 ms = Json::leadingInteger(latest_login_time);
    // The zone decides the date and hour, and seconds are dropped: "1700000000000" gives
    // "2023-11-14 22:13" in UTC.
    return QDateTime::fromMSecsSinceEpoch(ms, zone).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

const FieldTable<RosterElementEntity>& RosterElementEntity::fieldTable() {
    using R = RosterElementEntity;
    // The display name is derived, never taken from input.
    static const FieldTable<R>::Field tempNameField{
        QStringLiteral("tempName"), QStringLiteral("tempName"), FieldKind::Text,
        [](const R& r) { return QVariant(r.tempName()); }, [](R&, const QVariant&) {}};
    // Built once, on the first call, and shared by all records afterwards. tempNameField has to be
    // defined before it, since it is copied in here; its empty setter makes a "tempName" in the
    // input have no effect.
    static const FieldTable<R> t{
        IM_FIELD_KEY(R, user_uid, "userUid"),
        IM_FIELD(R, nickname),
        IM_FIELD(R, buddyRemark),
        tempNameField,
        IM_FIELD_KEY(R, user_sex, "userSex"),
        IM_FIELD(R, userAvatarFileName),
        IM_FIELD(R, avatarVersion),
        IM_FIELD(R, whatsUp),
        IM_FIELD(R, userDesc),
        IM_FIELD(R, userType),
        IM_FIELD(R, maxFriend),
        IM_FIELD(R, user_mail),
        IM_FIELD(R, isCert),
        IM_FIELD(R, chatid),
        IM_FIELD(R, mute),
        IM_FIELD_KEY(R, register_time, "registerTime"),
        IM_FIELD_KEY(R, latest_login_time, "latestLoginTime"),
        IM_FIELD(R, liveStatus),
        IM_FIELD(R, isFriend),
        IM_FIELD(R, addUserPermission),
        IM_FIELD(R, qqNumber),
        IM_FIELD(R, wxNumber),
        IM_FIELD(R, mailboxUrl),
        IM_FIELD(R, selfInviteCode),
        IM_FIELD(R, gId),
        IM_FIELD(R, beDesc),
        IM_FIELD(R, beTimestamp),
        IM_FIELD(R, ex11),
        IM_FIELD(R, ex12),
        IM_FIELD(R, ex13),
        IM_FIELD(R, ex14),
        IM_FIELD(R, ex15),
        IM_FIELD(R, isSel),
    };
    return t;
}
