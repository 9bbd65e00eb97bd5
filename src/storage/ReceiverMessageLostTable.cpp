/*
 * Keeps a per-account ledger of missing sequence numbers. insert opens a row with status 0,
 * findRecord lists the open rows grouped by conversation, and deleteMsg closes a row by setting
 * status 1. The status column is not part of the CREATE statement, so addColumnWithDb has to run
 * after the table exists and before the other calls.
 */
#include "storage/ReceiverMessageLostTable.h"

#include <QHash>
#include <QPair>

QString ReceiverMessageLostTable::getCreateTableSQL() {
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS not_receive_msg_seq (_id INTEGER PRIMARY KEY AUTOINCREMENT, account_uid TEXT, "
        "g_Id TEXT, type INTEGER, seq INTEGER, CONSTRAINT lost_msg_unique_id UNIQUE (account_uid, g_Id, type, seq))");
}

bool ReceiverMessageLostTable::addColumnWithDb(SqliteDb* db) {
    return addColumnIfMissing(db, getTableName(), QStringLiteral("status"), QStringLiteral("INTEGER DEFAULT 0"));
}

bool ReceiverMessageLostTable::insert(const ChatMessage& msg) {
    // A number already recorded, open or closed, stays as it is (and answers false).
    SqliteStatement st = prepare(
        QStringLiteral(
            "INSERT OR IGNORE INTO not_receive_msg_seq (account_uid, g_Id, type, seq, status) VALUES (?, ?, ?, ?, 0)"),
        QStringLiteral("ReceiverMessageLostTable-insert"));
    // changes() tells a new row from an ignored one: the unique key over account, conversation,
    // type and number turns a repeat into zero changed rows.
    st.bindAll(accountId_, msg.gId, static_cast<qint64>(msg.type), msg.seq);
    return st.exec() && db_->changes() > 0;
}

QVariantList ReceiverMessageLostTable::findRecord() {
    QVariantList out;
    // Maps a (type, gId) pair to its position in out, which stays valid because entries are only
    // appended. Rows (0,a,5), (1,b,2), (0,a,7) give two maps, with seqs [5,7] and [2].
    QHash<QPair<qint64, QString>, qsizetype> index;
    SqliteStatement st = prepare(QStringLiteral(
        "SELECT type, g_Id, seq FROM not_receive_msg_seq WHERE account_uid = ? AND status = 0 ORDER BY _id"));
    st.bind(1, accountId_);
    while (st.step()) {
        const qint64 type = st.int64(0);
        const QString gId = st.text(1);
        const auto key = qMakePair(type, gId);
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, out.size());
            out.append(QVariantMap{{QStringLiteral("type"), type},
                                   {QStringLiteral("gId"), gId},
                                   {QStringLiteral("seqs"), QVariantList()}});
        }
        QVariantMap entry = out[*it].toMap();
        QVariantList seqs = entry.value(QStringLiteral("seqs")).toList();
        seqs.append(st.int64(2));
        entry.insert(QStringLiteral("seqs"), seqs);
        out[*it] = entry;
    }
    return out;
}

bool ReceiverMessageLostTable::deleteMsg(const ChatMessage& msg) {
    SqliteStatement st = prepare(QStringLiteral(
        "UPDATE not_receive_msg_seq SET status = 1 WHERE account_uid = ? AND g_Id = ? AND type = ? AND seq = ?"));
    st.bindAll(accountId_, msg.gId, static_cast<qint64>(msg.type), msg.seq);
    // True means the statement ran, even when no row matched.
    return st.exec();
}
