/*
 * Fills group and group member records from field tables, copies group details between records,
 * and derives a roster entry and a checked role from member data. The field tables tie each member
 * to its JSON key, and creation time passes through setCreate_time on that path, so it is
 * normalised however it arrives.
 */
#include "storage/GroupEntity.h"

#include "storage/IMLoginUser.h"

// A dash marks text that is already a date: "2024-01-02" is kept as it is, while "1700000000000"
// goes to dateFormat with the zone. Empty text has no dash and takes the dateFormat path too.
void GroupEntity::setCreate_time(const QString& value, const QTimeZone& zone) {
    if (value.contains(QLatin1Char('-'))) {
        create_time_ = value;
    } else {
        create_time_ = IMLoginUser::dateFormat(value, zone);
    }
}

// Overwrites rather than merges: an empty value in the source replaces a filled one here.
// create_time, mute, imIsInGroup, groupNotExist and groupAvatarVersion are not copied and keep
// this object's values. A null source changes nothing.
void GroupEntity::update(const GroupEntity* o) {
    if (!o) return;
    g_id = o->g_id;
    g_status = o->g_status;
    g_name = o->g_name;
    isCert = o->isCert;
    g_owner_user_uid = o->g_owner_user_uid;
    g_notice = o->g_notice;
    max_member_count = o->max_member_count;
    g_member_count = o->g_member_count;
    g_owner_name = o->g_owner_name;
    nickname_ingroup = o->nickname_ingroup;
    g_joinTime = o->g_joinTime;
    g_notice_updatetime = o->g_notice_updatetime;
    g_notice_updateuid = o->g_notice_updateuid;
    g_notice_updatenick = o->g_notice_updatenick;
    groupAvatarImage = o->groupAvatarImage;
    memberBannedState = o->memberBannedState;
    groupBannedState = o->groupBannedState;
    addUserPermission = o->addUserPermission;
    viewUserInfoPermission = o->viewUserInfoPermission;
    delaySendMsgPermission = o->delaySendMsgPermission;
    inviteUserPermission = o->inviteUserPermission;
    menus = o->menus;
    role = o->role;
    createUserName = o->createUserName;
}

const FieldTable<GroupEntity>& GroupEntity::fieldTable() {
    using G = GroupEntity;
    // create_time goes through its setter so that a millisecond value becomes date text.
    static const FieldTable<G>::Field createTimeField{
        QStringLiteral("create_time"), QStringLiteral("createTime"), FieldKind::Text,
        [](const G& g) { return QVariant(g.create_time()); },
        [](G& g, const QVariant& v) {
            QString text;
            FieldCodec<QString>::decode(text, v);
            g.setCreate_time(text);
        }};
    // Several keys differ from the member names beyond spelling: the owner's name is read from
    // "nickname" and the notice editor's name from "upNicknameIngroup". The table is built once,
    // on first use, and shared by all callers.
    static const FieldTable<G> t{
        IM_FIELD_KEY(G, g_id, "gId"),
        IM_FIELD_KEY(G, g_status, "gStatus"),
        IM_FIELD_KEY(G, g_name, "gName"),
        IM_FIELD_KEY(G, g_owner_user_uid, "gOwnerUserUid"),
        IM_FIELD_KEY(G, g_notice, "gNotice"),
        IM_FIELD_KEY(G, max_member_count, "maxMemberCount"),
        IM_FIELD_KEY(G, g_member_count, "gMemberCount"),
        createTimeField,
        IM_FIELD(G, isCert),
        IM_FIELD_KEY(G, g_joinTime, "joinTime"),
        IM_FIELD(G, mute),
        IM_FIELD(G, memberBannedState),
        IM_FIELD(G, groupBannedState),
        IM_FIELD(G, createUserName),
        IM_FIELD_KEY(G, g_owner_name, "nickname"),
        IM_FIELD_KEY(G, nickname_ingroup, "nicknameIngroup"),
        IM_FIELD_KEY(G, imIsInGroup, "isInGroup"),
        IM_FIELD(G, groupNotExist),
        IM_FIELD_KEY(G, g_notice_updatetime, "gNoticeUpdatetime"),
        IM_FIELD_KEY(G, g_notice_updateuid, "gNoticeUpdateuid"),
        IM_FIELD_KEY(G, g_notice_updatenick, "upNicknameIngroup"),
        IM_FIELD(G, groupAvatarImage),
        IM_FIELD(G, groupAvatarVersion),
        IM_FIELD(G, role),
        IM_FIELD(G, menus),
        IM_FIELD(G, addUserPermission),
        IM_FIELD(G, viewUserInfoPermission),
        IM_FIELD(G, delaySendMsgPermission),
        IM_FIELD(G, inviteUserPermission),
    };
    return t;
}

// The group nickname wins unless it holds nothing but spaces and tabs. The stripped copy serves
// only for that test, so " Bob " keeps its blanks, whereas " " falls back to nickname. Fields not
// set here keep the entity's defaults.
RosterElementEntity GroupMemberEntity::transformToRosterElementEntity() const {
    RosterElementEntity r;
    r.user_uid = user_uid;
    QString blanksRemoved = nickname_ingroup;
    blanksRemoved.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    r.nickname = blanksRemoved.isEmpty() ? nickname : nickname_ingroup;
    r.userAvatarFileName = userAvatarFileName;
    return r;
}

const FieldTable<GroupMemberEntity>& GroupMemberEntity::fieldTable() {
    using M = GroupMemberEntity;
    static const FieldTable<M> t{
        IM_FIELD_KEY(M, user_uid, "userUid"),
        IM_FIELD_KEY(M, g_id, "gId"),
        IM_FIELD_KEY(M, nickname_ingroup, "nicknameIngroup"),
        IM_FIELD(M, nickname),
        IM_FIELD(M, userAvatarFileName),
        IM_FIELD(M, role),
        IM_FIELD(M, memberBannedState),
        IM_FIELD(M, chatid),
    };
    return t;
}

// Accepts a role only when it agrees with the owner uid. With owner "42", role "0" for user "42"
// gives Owner, but "0" for user "7" or "2" for user "42" gives Unknown.
GroupRole::Value GroupRole::of(const QString& roleText, const QString& ownerUid, const QString& userUid) {
    const QString r = roleText.trimmed();
    Value v = Unknown;
    if (r == u"0") v = Owner;
    else if (r == u"1") v = Administrator;
    else if (r == u"2") v = Member;
    else return Unknown;
    // An empty user uid never counts as the owner, even if the owner uid is empty too; "0" then
    // yields Unknown, while "1" and "2" still pass.
    const bool isOwner = !userUid.isEmpty() && ownerUid == userUid;
    if ((v == Owner) != isOwner) return Unknown;
    return v;
}
