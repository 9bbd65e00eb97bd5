/*
 * Exposes the request rows to QML and keeps their avatars current: when the avatar store reports a
 * changed user, the rows of that user get a new image URL.
 */
#include "contacts/requests/FicatRowModel.h"

#include "ui/AvatarImageProvider.h"

FicatRowModel::FicatRowModel(QObject* parent)
    : RowListModel({{"title", [](const FicatRow& r) { return QVariant(r.title); }},
                    {"content", [](const FicatRow& r) { return QVariant(r.content); }},
                    {"date", [](const FicatRow& r) { return QVariant(r.date); }},
                    {"avatar", [](const FicatRow& r) { return QVariant(r.avatar); }},
                    {"uid", [](const FicatRow& r) { return QVariant(r.uid); }}},
                   [](const FicatRow& r) { return r.id; }, parent) {
    connect(&ui::AvatarImages::instance(), &ui::AvatarImages::changed, this,
            [this](const QString& kind, const QString& id) {
                if (kind != ui::AvatarImages::kUser) return;
                // One user can have several rows, so the loop goes on after a match. A row with an
                // empty avatar stays without one.
                for (const FicatRow& row : rows())
                    if (row.uid == id && !row.avatar.isEmpty())
                        update(row.id, [](FicatRow& r) {
                            r.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, r.uid, r.avatarVersion, r.title);
                        });
            });
}
