/*
 * Maps one group record to the values a list row shows, and keeps the row's picture address
 * current. fill() builds a complete row from a group; the model publishes its fields under role
 * names and rebuilds only the avatar address when the image store reports a changed group picture.
 */
#include "groups/list/QunsTableCell.h"

#include "foundation/MLXLanguageManager.h"
#include "ui/AvatarImageProvider.h"

namespace groups {

QunsTableCell QunsTableCell::fill(const GroupEntity& group, bool isOwner) {
    QunsTableCell row;
    row.gid = group.g_id;
    row.name = QString(group.g_name).remove(QLatin1Char('\n'));
    // The creator's name when the server gave one, else the owner's.
    const QString creator = group.createUserName.isEmpty() ? group.g_owner_name : group.createUserName;
    row.creatorLine = QStringLiteral("%1：%2").arg(mlxTr(QStringLiteral("创建人")), creator);
    // Text that is empty or not a number gives version 0.
    row.avatarVersion = group.groupAvatarVersion.toLongLong();
    row.avatar = ui::AvatarImages::url(ui::AvatarImages::kGroup, group.g_id, row.avatarVersion, row.name);
    row.owner = isOwner;
    row.muted = group.mute;
    row.certified = group.isCert == QLatin1String("1");
    return row;
}

// The list pairs each role name with its getter; the last function gives the row's key, the group
// id, which is also what refreshAvatar passes to update().
QunsRowModel::QunsRowModel(QObject* parent)
    : RowListModel({{"gid", [](const QunsTableCell& r) { return QVariant(r.gid); }},
                    {"name", [](const QunsTableCell& r) { return QVariant(r.name); }},
                    {"creatorLine", [](const QunsTableCell& r) { return QVariant(r.creatorLine); }},
                    {"avatar", [](const QunsTableCell& r) { return QVariant(r.avatar); }},
                    {"owner", [](const QunsTableCell& r) { return QVariant(r.owner); }},
                    {"muted", [](const QunsTableCell& r) { return QVariant(r.muted); }},
                    {"certified", [](const QunsTableCell& r) { return QVariant(r.certified); }}},
                   [](const QunsTableCell& r) { return r.gid; }, parent) {
    connect(&ui::AvatarImages::instance(), &ui::AvatarImages::changed, this,
            [this](const QString& kind, const QString& id) { refreshAvatar(kind, id); });
}

void QunsRowModel::refreshAvatar(const QString& kind, const QString& id) {
    if (kind != ui::AvatarImages::kGroup) return;
    update(id, [&](QunsTableCell& row) {
        // Everything the address needs is kept in the row, so the picture can be refreshed without
        // the group record.
        row.avatar = ui::AvatarImages::url(ui::AvatarImages::kGroup, row.gid, row.avatarVersion, row.name);
    });
}

}  // namespace groups
