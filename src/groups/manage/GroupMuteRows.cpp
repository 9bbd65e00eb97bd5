/*
 * Turns a mute choice's time text into the request to send, and a group member into the row the
 * mute list shows. The view controller calls forTime when it sends a choice and of when it
 * rebuilds its list; the model then hands the row's values to QML by role name. Neither function
 * keeps state.
 */
#include "groups/manage/GroupMuteRows.h"

#include "engine/QunProvider.h"
#include "storage/IMLoginUser.h"
#include "ui/AvatarImageProvider.h"

namespace groups {

MuteRequest MuteRequest::forTime(const QString& timeText) {
    // "99" mutes without end.
    if (timeText.toInt() == 99) return {QStringLiteral("-1"), false};
    // "-1" and "99" both send "-1" minutes, so the lift flag tells them apart: "-1" gives {"-1",
    // true}, "99" gives {"-1", false} and "30" gives {"30", false}.
    return {timeText, timeText == QLatin1String("-1")};
}

GroupMuteRow GroupMuteRow::of(const GroupMemberEntity& member, const QString& ownerUid, const QString& myUid,
                              qint64 avatarVersion) {
    GroupMuteRow row;
    row.uid = member.user_uid;
    row.name = QunProvider::getNickNameInGroup(member.nickname, member.nickname_ingroup);
    row.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, member.user_uid, avatarVersion, row.name);
    // Without the empty check an unknown owner would match a member whose id is empty.
    row.owner = !ownerUid.isEmpty() && ownerUid == member.user_uid;
    row.manager = member.role != QLatin1String("2") && member.role != QLatin1String("0");
    row.me = !myUid.isEmpty() && myUid == member.user_uid;
    // memberBannedState is true for a member who may speak, hence the negation.
    row.muted = !member.memberBannedState;
    return row;
}

GroupMuteRowModel::GroupMuteRowModel(QObject* parent)
    : RowListModel({{"uid", [](const GroupMuteRow& r) { return QVariant(r.uid); }},
                    {"name", [](const GroupMuteRow& r) { return QVariant(r.name); }},
                    {"avatar", [](const GroupMuteRow& r) { return QVariant(r.avatar); }},
                    {"owner", [](const GroupMuteRow& r) { return QVariant(r.owner); }},
                    {"manager", [](const GroupMuteRow& r) { return QVariant(r.manager); }},
                    {"me", [](const GroupMuteRow& r) { return QVariant(r.me); }},
                    {"muted", [](const GroupMuteRow& r) { return QVariant(r.muted); }},
                    {"nameCentred", [](const GroupMuteRow& r) { return QVariant(r.nameCentred()); }},
                    {"meBadgeLeft", [](const GroupMuteRow& r) { return QVariant(r.meBadgeLeft()); }}},
                   [](const GroupMuteRow& r) { return r.uid; }, parent) {}

}  // namespace groups
