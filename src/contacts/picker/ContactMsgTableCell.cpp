/*
 * Turns a friend's record into a picker row and exposes the rows to QML by role name, with rowId
 * as the key that tells rows apart.
 */
#include "contacts/picker/ContactMsgTableCell.h"

#include "ui/AvatarImageProvider.h"

namespace contacts {

// Takes a snapshot: a later change of isSel does not reach the row until it is updated or rebuilt.
// The section stays empty for the caller to fill.
ContactMsgRow ContactMsgRow::fromFriend(const RosterElementEntity& ree) {
    ContactMsgRow row;
    row.rowId = ree.user_uid;
    row.name = ree.tempName();
    row.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, ree.user_uid, ree.avatarVersion, row.name);
    row.selected = ree.isSel;
    return row;
}

ContactMsgRowModel::ContactMsgRowModel(QObject* parent)
    : RowListModel({{"rowId", [](const ContactMsgRow& r) { return QVariant(r.rowId); }},
                    {"name", [](const ContactMsgRow& r) { return QVariant(r.name); }},
                    {"avatar", [](const ContactMsgRow& r) { return QVariant(r.avatar); }},
                    {"selected", [](const ContactMsgRow& r) { return QVariant(r.selected); }},
                    {"section", [](const ContactMsgRow& r) { return QVariant(r.section); }}},
                   [](const ContactMsgRow& r) { return r.rowId; }, parent) {}

}  // namespace contacts
