#pragma once
// The rows of the forward group picker: one per group of the user, in the account's order, with
// its name on one line, its picture and its do-not-disturb mark. Rows follow a new list by id; a
// group picture that arrives updates its row. Main thread only.

#include "storage/GroupEntity.h"
#include "ui/RowListModel.h"

#include <QtQml/qqmlregistration.h>

struct ForwardGroupRow {
    QString gid;
    QString title;   // the name without line breaks
    QString avatar;  // the avatar provider's address
    qint64 avatarVersion = 0;
    bool muted = false;

    static ForwardGroupRow of(const GroupEntity& group);
};

class ForwardGroupRowModel : public ui::RowListModel<ForwardGroupRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("belongs to the forward group picker")

public:
    explicit ForwardGroupRowModel(QObject* parent = nullptr);
    void setGroups(const QList<GroupEntityPtr>& groups);
};
