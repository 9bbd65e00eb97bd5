/*
 * Flattens the sections of a friend list into rows keyed by user id and keeps them current.
 * setSections() decides which rows exist and in what order, while refreshEntities() and the avatar
 * signal only rewrite rows already there. Each row holds the shared roster record, from which its
 * name, online mark and avatar are derived again.
 */
#include "contacts/tab/ContactRowModel.h"

#include "ui/AvatarImageProvider.h"

ContactRowModel::ContactRowModel(QObject* parent)
    : RowListModel({{"section", [](const ContactRow& r) { return QVariant(r.section); }},
                    {"name", [](const ContactRow& r) { return QVariant(r.name); }},
                    {"avatar", [](const ContactRow& r) { return QVariant(r.avatar); }},
                    {"online", [](const ContactRow& r) { return QVariant(r.online); }},
                    {"uid", [](const ContactRow& r) { return QVariant(r.uid); }}},
                   [](const ContactRow& r) { return r.uid; }, parent) {
    // Only user pictures matter here, and the id in the signal is the row key, so the one row is
    // found directly.
    connect(&ui::AvatarImages::instance(), &ui::AvatarImages::changed, this,
            [this](const QString& kind, const QString& id) {
                if (kind != ui::AvatarImages::kUser) return;
                update(id, [](ContactRow& r) {
                    r.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, r.uid, r.avatarVersion, r.name);
                });
            });
}

bool ContactRowModel::isPlainId(const QString& id) {
    // Built once and reused, because rowOf() asks for every row on every rebuild.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return plain.match(id).hasMatch();
}

ContactRow ContactRowModel::rowOf(const QString& section, const RosterElementEntityPtr& e) {
    ContactRow row;
    row.entity = e;
    row.section = section;
    // Without a record the row keeps only its section.
    if (!e) return row;
    row.uid = e->user_uid;
    row.name = e->tempName();
    row.online = e->liveStatus != 0;
    row.avatarVersion = e->avatarVersion;
    // Ids from replies go into an avatar address only when they are plain ids.
    if (isPlainId(e->user_uid))
        row.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, e->user_uid, e->avatarVersion, row.name);
    return row;
}

void ContactRowModel::setSections(const SectionList& sections) {
    QList<ContactRow> rows;
    QSet<QString> seen;
    for (const SectionIndex& s : sections)
        for (const auto& e : s.rosters()) {
            // The user id is the row key, so a friend listed in two sections appears only in the
            // first.
            if (!e || seen.contains(e->user_uid)) continue;
            seen.insert(e->user_uid);
            rows << rowOf(s.indexTitle(), e);
        }
    sync(rows);
}

void ContactRowModel::refreshEntities() {
    // The records are shared and may have changed in place since the row was made, so reading them
    // again is enough.
    updateAll([](const ContactRow& r) { return rowOf(r.section, r.entity); });
}

int ContactRowModel::firstRowOf(const QString& letter) const {
    for (int i = 0; i < rowCount(); ++i)
        if (at(i).section == letter) return i;
    return -1;
}

RosterElementEntityPtr ContactRowModel::entityAt(int row) const {
    return row >= 0 && row < rowCount() ? at(row).entity : nullptr;
}
