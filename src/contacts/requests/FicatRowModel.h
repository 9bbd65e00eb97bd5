#pragma once
// The rows of the friend-request list (FicatTableCell.qml): one per request, in the list's order,
// each with the requester's name, the request text, its time and the avatar. Main thread only.

#include "storage/RosterElementEntity.h"
#include "ui/RowListModel.h"

#include <QtQml/qqmlregistration.h>

struct FicatRow {
    QString id;  // the request (two requests of one user are two rows)
    QString uid;
    QString title;
    QString content;
    QString date;
    QString avatar;  // empty: the placeholder picture
    qint64 avatarVersion = 0;
};

class FicatRowModel : public ui::RowListModel<FicatRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")

public:
    explicit FicatRowModel(QObject* parent = nullptr);
};
