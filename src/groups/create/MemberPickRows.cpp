/*
 * Turns roster records into the display rows of the create-group picker and tells the two list
 * models which roles QML can read from a row. Both models use the uid as the row's key, which is
 * what the picker updates and removes rows by.
 */
#include "groups/create/MemberPickRows.h"

#include "ui/AvatarImageProvider.h"

namespace groups {

// The row is a snapshot: a later change to the record, such as its mark, shows only after the row
// is updated or built again.
FriendPickRow FriendPickRow::of(const RosterElementEntity& f, const QString& letter) {
    FriendPickRow row;
    row.uid = f.user_uid;
    row.letter = letter;
    row.name = f.tempName();
    // The friend's own version, only when there is one.
    row.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, f.user_uid, f.avatarVersion > 0 ? f.avatarVersion : 0,
                                       f.nickname);
    row.selected = f.isSel;
    return row;
}

// The role names are the ones the QML delegates bind to, so renaming one here means changing the
// view too.
FriendPickModel::FriendPickModel(QObject* parent)
    : RowListModel({{"uid", [](const FriendPickRow& r) { return QVariant(r.uid); }},
                    {"letter", [](const FriendPickRow& r) { return QVariant(r.letter); }},
                    {"name", [](const FriendPickRow& r) { return QVariant(r.name); }},
                    {"avatar", [](const FriendPickRow& r) { return QVariant(r.avatar); }},
                    {"selected", [](const FriendPickRow& r) { return QVariant(r.selected); }}},
                   [](const FriendPickRow& r) { return r.uid; }, parent) {}

PickedAvatarModel::PickedAvatarModel(QObject* parent)
    : RowListModel({{"uid", [](const PickedAvatar& r) { return QVariant(r.uid); }},
                    {"avatar", [](const PickedAvatar& r) { return QVariant(r.avatar); }}},
                   [](const PickedAvatar& r) { return r.uid; }, parent) {}

}  // namespace groups
