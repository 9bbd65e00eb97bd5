/*
 * Stores the sync window that an account still has to fetch, as a pair of read time and current
 * time. A new sign-in normally stretches the one stored window instead of adding another, and the
 * window is deleted by its exact two times once it is no longer needed. Each statement is limited
 * to accountId_.
 */
#include "storage/OfflineMsgTimeTable.h"

#include "foundation/Log.h"

const FieldTable<OfflineMsgTimeInfo>& OfflineMsgTimeInfo::fieldTable() {
    static const FieldTable<OfflineMsgTimeInfo> t{IM_FIELD(OfflineMsgTimeInfo, accountId),
                                                  IM_FIELD(OfflineMsgTimeInfo, readTime),
                                                  IM_FIELD(OfflineMsgTimeInfo, currTime)};
    return t;
}

// MyDataBase neither drops this table on a version change nor adds columns to it, so an edit here
// affects only files that do not have the table yet.
QString OfflineMsgTimeTable::getCreateTableSQL() {
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS OfflineMsgTimeTable (id INTEGER PRIMARY KEY AUTOINCREMENT, account_uid TEXT, "
        "readTime TEXT, currTime TEXT, CONSTRAINT offlinemsg_account_id UNIQUE (account_uid, readTime))");
}

// Keeps the older start when one window is pending: with (100, 200) stored, a record (150, 300)
// gives (100, 300), so nothing after 100 is skipped. The record's own readTime is used only for an
// insert.
bool OfflineMsgTimeTable::insertOrUpdate(const OfflineMsgTimeInfo& info) {
    const bool ok = transaction([&] {
        SqliteStatement count =
            prepare(QStringLiteral("SELECT count(*), max(id) FROM OfflineMsgTimeTable WHERE account_uid = ?"));
        count.bind(1, accountId_);
        // An aggregate query yields a row even for an empty table, so no row here means the query
        // failed.
        if (!count.step()) return false;
        if (count.int64(0) == 1) {
            // With a count of 1, max(id) is the id of that single row, which saves a second query.
            const qint64 id = count.int64(1);
            SqliteStatement up = prepare(
                QStringLiteral("UPDATE OfflineMsgTimeTable SET currTime = ? WHERE id = ? AND account_uid = ?"));
            up.bindAll(info.currTime, id, accountId_);
            return up.exec();
        }
        SqliteStatement ins = prepare(
            QStringLiteral("INSERT INTO OfflineMsgTimeTable (account_uid, readTime, currTime) VALUES (?, ?, ?)"));
        ins.bindAll(accountId_, info.readTime, info.currTime);
        return ins.exec();
    });
    if (!ok) IMLOG(QStringLiteral("insert error text : %1").arg(lastErrorMessage()));
    return ok;
}

QList<OfflineMsgTimeInfoPtr> OfflineMsgTimeTable::queryOfflineMsgTime() {
    QList<OfflineMsgTimeInfoPtr> out;
    SqliteStatement st = prepare(QStringLiteral("SELECT * FROM OfflineMsgTimeTable WHERE account_uid = ? ORDER BY id"));
    st.bind(1, accountId_);
    while (st.step()) {
        auto info = std::make_shared<OfflineMsgTimeInfo>();
        info->accountId = st.text(QStringLiteral("account_uid"));
        info->readTime = st.text(QStringLiteral("readTime"));
        info->currTime = st.text(QStringLiteral("currTime"));
        out.append(std::move(info));
    }
    return out;
}

// Both times must match the stored text. If insertOrUpdate has meanwhile moved the end from 200 to
// 300, deleting (100, 200) removes nothing and the longer window stays pending.
bool OfflineMsgTimeTable::deleteWithRecordWithReadTime(const QString& readTime, const QString& currTime) {
    SqliteStatement st = prepare(QStringLiteral(
        "DELETE FROM OfflineMsgTimeTable WHERE account_uid = ? AND readTime = ? AND currTime = ?"));
    st.bindAll(accountId_, readTime, currTime);
    return st.exec();
}
