/*
 * Exposes member rows to QML: each role name is paired with a getter on MemberRow, and the user id
 * serves as the row's key.
 */
#include "groups/members/QunsMemTableCell.h"

namespace groups {

// The two widths are not stored in the row but worked out by QunsMemTableCell::of on each read. A
// row with ownerShown false gives ownerWidth 0 and one with true gives 29; myselfShown gives 0 or
// 18 in the same way. The role names are what the QML delegates bind to, so renaming one means
// changing them too.
MemberRowModel::MemberRowModel(QObject* parent)
    : RowListModel({{"uid", [](const MemberRow& r) { return QVariant(r.uid); }},
                    {"name", [](const MemberRow& r) { return QVariant(r.name); }},
                    {"avatar", [](const MemberRow& r) { return QVariant(r.avatar); }},
                    {"role", [](const MemberRow& r) { return QVariant(r.role); }},
                    {"ownerShown", [](const MemberRow& r) { return QVariant(r.ownerShown); }},
                    {"ordinaryShown", [](const MemberRow& r) { return QVariant(r.ordinaryShown); }},
                    {"myselfShown", [](const MemberRow& r) { return QVariant(r.myselfShown); }},
                    {"mutedShown", [](const MemberRow& r) { return QVariant(r.mutedShown); }},
                    {"adminShown", [](const MemberRow& r) { return QVariant(r.adminShown); }},
                    {"checkShown", [](const MemberRow& r) { return QVariant(r.checkShown); }},
                    {"checked", [](const MemberRow& r) { return QVariant(r.checked); }},
                    {"ownerWidth", [](const MemberRow& r) { return QVariant(QunsMemTableCell::of(r).ownerWidth()); }},
                    {"myselfWidth",
                     [](const MemberRow& r) { return QVariant(QunsMemTableCell::of(r).myselfWidth()); }}},
                   [](const MemberRow& r) { return r.uid; }, parent) {}

}  // namespace groups
