#pragma once
// "not_receive_msg_seq": sequence numbers detected as missing, open until received. A received
// number keeps its row (status 1) so that it is never recorded again.

#include "storage/ChatMessage.h"
#include "storage/TableRoot.h"

#include <QVariantList>

class ReceiverMessageLostTable : public TableRoot {
public:
    using TableRoot::TableRoot;

    static QString getTableName() { return QStringLiteral("not_receive_msg_seq"); }
    static QString getCreateTableSQL();
    static bool addColumnWithDb(SqliteDb* db);

    // Records the message's (gId, type, seq) as missing; false when already recorded.
    bool insert(const ChatMessage& msg);
    // Open numbers grouped by chat type and conversation: maps with "type", "gId" and "seqs".
    QVariantList findRecord();
    // Marks the message's number received.
    bool deleteMsg(const ChatMessage& msg);
};
