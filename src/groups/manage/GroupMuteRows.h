#pragma once
// The mute screen's pieces that hold no screen: the eight mute choices of its action sheet with
// the request each one sends, and the rows of its member list with their badges laid out.

#include "foundation/MLXLanguageManager.h"
#include "storage/GroupEntity.h"
#include "ui/RowListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <array>

namespace groups {

// One choice of the sheet, in the sheet's order: its title (a lookup key) and the time text it
// hands on ("-1" lifts the mute, "99" mutes without end, else minutes).
struct MuteChoice {
    const char* title;
    const char* timeText;
};
inline constexpr std::array<MuteChoice, 8> kMuteChoices{{
    {MLX_KEY("不禁言"), "-1"},
    {MLX_KEY("禁言30分钟"), "30"},
    {MLX_KEY("禁言1小时"), "60"},
    {MLX_KEY("禁言1天"), "1440"},
    {MLX_KEY("禁言3天"), "4320"},
    {MLX_KEY("禁言1周"), "10080"},
    {MLX_KEY("禁言半个月"), "21600"},
    {MLX_KEY("永久禁言"), "99"},
}};

// What a time text asks: the minutes ("-1" without end) and whether it lifts the member's mute.
struct MuteRequest {
    QString minutes;
    bool lift = false;

    bool lifts() const { return lift; }
    static MuteRequest forTime(const QString& timeText);
};

// One member row: the avatar and name, the badges under the name ("群主", "管理员", "我") and the
// "已禁言" mark with its disclosure indicator.
struct GroupMuteRow {
    QString uid;
    QString name;
    QString avatar;
    bool owner = false;    // "群主"
    bool manager = false;  // "管理员": any role but "0" and "2"
    bool me = false;       // "我"
    bool muted = false;    // "已禁言" and the disclosure indicator

    // The name sits at the top above the badges, or in the middle when the row has none.
    bool nameCentred() const { return !owner && !manager && !me; }
    // The "我" badge's distance from the avatar's right edge: after the owner badge, after the
    // administrator badge's place (shown or not), or, with neither, where the badges begin.
    int meBadgeLeft() const { return owner ? 38 : me ? 58 : manager ? 10 : 38; }

    // The row of a member; the owner is the group's owner as the device knows it (empty: none).
    static GroupMuteRow of(const GroupMemberEntity& member, const QString& ownerUid, const QString& myUid,
                           qint64 avatarVersion);
    bool operator==(const GroupMuteRow&) const = default;
};

// Roles: uid, name, avatar, owner, manager, me, muted, nameCentred, meBadgeLeft.
class GroupMuteRowModel : public ui::RowListModel<GroupMuteRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("belongs to the mute screen")

public:
    explicit GroupMuteRowModel(QObject* parent = nullptr);
};

}  // namespace groups
