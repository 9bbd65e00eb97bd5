#pragma once
// The member row of the member lists: avatar, display name and under it a line of small badges:
// the owner's "群主" or the ordinary "普通成员" in the first place, then "我", "已禁言" or
// "管理员" right of the owner badge. The owner badge is collapsed (width 0), not hidden, so the
// badges after it move left; a check mark sits at the right edge. The screens decide what a row
// shows (MemberRow); the geometry of the badge line is here so that it can be checked without a view.

#include "storage/GroupEntity.h"
#include "ui/RowListModel.h"

#include <QtQml/qqmlregistration.h>

namespace groups {

struct MemberRow {
    QString uid;
    QString name;
    QString avatar;
    QString role;              // "0" owner, "1" administrator, "2" ordinary ("" for the "所有人" entry)
    bool ownerShown = true;    // false: the owner badge collapsed to width 0
    bool ordinaryShown = true;
    bool myselfShown = true;
    bool mutedShown = false;
    bool adminShown = false;
    bool checkShown = true;
    bool checked = false;
};

class QunsMemTableCell {
public:
    // Metrics of the row (points).
    static constexpr int kRowHeight = 56;
    static constexpr int kAvatarLeft = 15;
    static constexpr int kAvatarTop = 8;
    static constexpr int kNameGap = 13;   // avatar to name
    static constexpr int kNameHeight = 21;
    static constexpr int kIdGap = 8;       // name's bottom to the badge line's id label
    static constexpr int kBadgeGap = 3;
    static constexpr int kBadgeHeight = 14;
    static constexpr int kOwnerWidthInitial = 18;
    static constexpr int kOwnerWidthShown = 29;
    static constexpr int kMyselfWidth = 18;
    static constexpr int kOrdinaryWidth = 48;
    static constexpr int kMutedWidth = 40;
    static constexpr int kAdminWidth = 40;
    static constexpr int kCheckSide = 23;
    static constexpr int kCheckRight = 16;

    // The owner badge's width: 0 collapsed, 29 shown (18 before the first call).
    void hiddenViewGroupOwnerFlag(bool hidden) { ownerWidth_ = hidden ? 0 : kOwnerWidthShown; }
    // The "我" badge's width: 0 collapsed, 18 shown; its visibility is the caller's.
    void hiddenViewIsMyselfFlag(bool hidden) { myselfWidth_ = hidden ? 0 : kMyselfWidth; }

    int ownerWidth() const { return ownerWidth_; }
    int myselfWidth() const { return myselfWidth_; }
    // Offsets from the id label's right edge (the id label is empty, so from the name's left edge).
    int ownerX() const { return kBadgeGap; }
    int afterOwnerX() const { return kBadgeGap + ownerWidth_ + kBadgeGap; }

    // The row as a cell of this kind shows it: the collapse state applied.
    static QunsMemTableCell of(const MemberRow& row) {
        QunsMemTableCell cell;
        cell.hiddenViewGroupOwnerFlag(!row.ownerShown);
        cell.hiddenViewIsMyselfFlag(!row.myselfShown);
        return cell;
    }

private:
    int ownerWidth_ = kOwnerWidthInitial;
    int myselfWidth_ = kMyselfWidth;
};

// Rows of member lists, by user id. Roles: uid, name, avatar, role, ownerShown, ordinaryShown,
// myselfShown, mutedShown, adminShown, checkShown, checked, ownerWidth, myselfWidth.
class MemberRowModel : public ui::RowListModel<MemberRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("belongs to a member list")
public:
    explicit MemberRowModel(QObject* parent = nullptr);
};

}  // namespace groups
