#pragma once
// The rows of the red-packet detail (one per receiver) and of the records (one per packet).

#include "ui/RowListModel.h"

#include <QtQml/qqmlregistration.h>

namespace wallet {

struct ReceiverRow {
    QString id;
    QString avatar;
    QString name;
    bool best = false;
    QString time;
    QString amount;
    bool operator==(const ReceiverRow&) const = default;
};

// Roles: id, avatar, name, best, time, amount.
class ReceiverRowModel : public ui::RowListModel<ReceiverRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("belongs to the red-packet detail")
public:
    explicit ReceiverRowModel(QObject* parent = nullptr);
};

struct RecordRow {
    QString id;
    QString name;
    QString amount;
    bool received = false;
    QString date;
    bool operator==(const RecordRow&) const = default;
};

// Roles: id, name, amount, received, date.
class RecordRowModel : public ui::RowListModel<RecordRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("belongs to the red-packet records")
public:
    explicit RecordRowModel(QObject* parent = nullptr);
};

}  // namespace wallet
