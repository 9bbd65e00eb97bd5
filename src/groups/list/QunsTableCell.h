#pragma once
// The row of the groups list, as its view draws it: the group's picture with the owner badge, the
// name (one line) with the certified badge, the creator line with the do-not-disturb bell, and
// the chevron. fill() applies the row rules to one group.

#include "storage/GroupEntity.h"
#include "ui/RowListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace groups {

struct QunsTableCell {
    QString gid;
    QString name;         // without line feeds
    QString creatorLine;  // "创建人：<name>"
    QString avatar;       // the group's picture at its avatar version
    qint64 avatarVersion = 0;
    bool owner = false;   // the signed-in user owns the group
    bool muted = false;   // do-not-disturb
    bool certified = false;

    // The row of a group; `isOwner` tells whether the signed-in user owns it.
    static QunsTableCell fill(const GroupEntity& group, bool isOwner);
};

class QunsRowModel : public ui::RowListModel<QunsTableCell> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("belongs to the groups list")
public:
    explicit QunsRowModel(QObject* parent = nullptr);

private:
    // A group picture arrived: its row asks for it again.
    void refreshAvatar(const QString& kind, const QString& id);
};

}  // namespace groups
