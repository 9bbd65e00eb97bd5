#pragma once
// The row of the broadcast friend picker, also used by the group screens' member pickers and the
// group picker of mass sending: avatar, name and a check box (ContactMsgTableCell.qml). A list of
// them is a ContactMsgRowModel; its rows are made from friends (or groups) by the picker.

#include "storage/RosterElementEntity.h"
#include "ui/RowListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace contacts {

struct ContactMsgRow {
    QString rowId;   // unique in the list (the user id, or a group id)
    QString name;    // shown as plain text
    QString avatar;  // ui::AvatarImages::url(...)
    bool selected = false;
    QString section;  // the letter section of a sectioned list, else empty

    bool operator==(const ContactMsgRow&) const = default;
    // A friend's row: its display name, its avatar and whether it is chosen (isSel).
    static ContactMsgRow fromFriend(const RosterElementEntity& ree);
};

// Roles: rowId, name, avatar, selected, section.
class ContactMsgRowModel : public ui::RowListModel<ContactMsgRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the pickers")

public:
    explicit ContactMsgRowModel(QObject* parent = nullptr);
    void setRows(const QList<ContactMsgRow>& rows) { sync(rows); }
};

}  // namespace contacts
