/*
 * Fills in the two row models by handing their base a table of role names, each with a getter that
 * wraps one row field in a QVariant, and a separate function that returns the row's id.
 */
#include "wallet/redpacket/RedPacketRows.h"

namespace wallet {

// The strings are the names a QML delegate reads, so renaming one here breaks its bindings without
// a compile error.
ReceiverRowModel::ReceiverRowModel(QObject* parent)
    : RowListModel({{"id", [](const ReceiverRow& r) { return QVariant(r.id); }},
                    {"avatar", [](const ReceiverRow& r) { return QVariant(r.avatar); }},
                    {"name", [](const ReceiverRow& r) { return QVariant(r.name); }},
                    {"best", [](const ReceiverRow& r) { return QVariant(r.best); }},
                    {"time", [](const ReceiverRow& r) { return QVariant(r.time); }},
                    {"amount", [](const ReceiverRow& r) { return QVariant(r.amount); }}},
                   [](const ReceiverRow& r) { return r.id; }, parent) {}

// The id is given twice, as a readable role and as the base's own id function.
RecordRowModel::RecordRowModel(QObject* parent)
    : RowListModel({{"id", [](const RecordRow& r) { return QVariant(r.id); }},
                    {"name", [](const RecordRow& r) { return QVariant(r.name); }},
                    {"amount", [](const RecordRow& r) { return QVariant(r.amount); }},
                    {"received", [](const RecordRow& r) { return QVariant(r.received); }},
                    {"date", [](const RecordRow& r) { return QVariant(r.date); }}},
                   [](const RecordRow& r) { return r.id; }, parent) {}

}  // namespace wallet
