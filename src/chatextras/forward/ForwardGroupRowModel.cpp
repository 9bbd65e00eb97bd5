/*
 * Turns the account's groups into display rows and keeps each row's picture current. A new list is
 * filtered, built into rows and synced by group id, while a picture change rebuilds the address of
 * a single row from the values already stored in it.
 */
#include "chatextras/forward/ForwardGroupRowModel.h"

#include "ui/AvatarImageProvider.h"

ForwardGroupRow ForwardGroupRow::of(const GroupEntity& g) {
    ForwardGroupRow row;
    row.gid = g.g_id;
    row.title = g.g_name;
    row.title.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    // toLongLong gives 0 for an empty or non-numeric version. Title and version are set first
    // because the avatar address is built from both.
    row.avatarVersion = g.groupAvatarVersion.toLongLong();
    row.avatar = ui::AvatarImages::url(ui::AvatarImages::kGroup, g.g_id, row.avatarVersion, row.title);
    row.muted = g.mute;
    return row;
}

ForwardGroupRowModel::ForwardGroupRowModel(QObject* parent)
    : RowListModel({{"title", [](const ForwardGroupRow& r) { return QVariant(r.title); }},
                    {"avatar", [](const ForwardGroupRow& r) { return QVariant(r.avatar); }},
                    {"muted", [](const ForwardGroupRow& r) { return QVariant(r.muted); }},
                    {"gid", [](const ForwardGroupRow& r) { return QVariant(r.gid); }}},
                   [](const ForwardGroupRow& r) { return r.gid; }, parent) {
    // The model is the connection's context object, so Qt drops the connection when the model
    // goes, although the image provider lives on.
    connect(&ui::AvatarImages::instance(), &ui::AvatarImages::changed, this,
            [this](const QString& kind, const QString& id) {
                if (kind != ui::AvatarImages::kGroup) return;
                update(id, [](ForwardGroupRow& r) {
                    r.avatar = ui::AvatarImages::url(ui::AvatarImages::kGroup, r.gid, r.avatarVersion, r.title);
                });
            });
}

void ForwardGroupRowModel::setGroups(const QList<GroupEntityPtr>& groups) {
    QList<ForwardGroupRow> rows;
    // Null entries and groups without an id are skipped: the id is the row key, and blank ones
    // would all share one key.
    for (const GroupEntityPtr& g : groups)
        if (g && !g->g_id.isEmpty()) rows << ForwardGroupRow::of(*g);
    sync(rows);
}
