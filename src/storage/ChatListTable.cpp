/*
 * Stores the conversation list, one row per conversation, in a table shared by several accounts. A
 * row is identified by account, g_id and type together, and each query filters by the current
 * account, so accounts never see or change each other's rows. Whole rows travel as MessageDto
 * objects: transformData builds them on reading, and the insert and the full update write them
 * back. The smaller updates change only a column or two, so they cannot overwrite newer values
 * with an old copy of the row.
 */
#include "storage/ChatListTable.h"

#include "foundation/Log.h"

using StorageText::safeString;

const FieldTable<MessageDto>& MessageDto::fieldTable() {
    using R = MessageDto;
    // Built on the first call and then shared; C++ initialises a local static once even when
    // several threads arrive together.
    static const FieldTable<R> t{
        IM_FIELD(R, isTop), IM_FIELD(R, type),    IM_FIELD(R, showCus), IM_FIELD(R, msgType),
        IM_FIELD(R, gId),   IM_FIELD(R, fid),     IM_FIELD(R, msg),     IM_FIELD(R, name),
        IM_FIELD(R, time),  IM_FIELD(R, replyFp), IM_FIELD(R, edit),    IM_FIELD(R, num),
        IM_FIELD(R, remind), IM_FIELD(R, tid),    IM_FIELD(R, draftTime), IM_FIELD(R, seq),
    };
    return t;
}

// The UNIQUE constraint carries the row identity and is what makes the insert's OR REPLACE work:
// the same g_id may appear once with type 0 and once with type 2, but not twice with type 2. The
// columns draftTime and seq are not created here; addColumnWithDb adds them, and it must have run
// before rows are read or written.
QString ChatListTable::getCreateTableSQL() {
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS chat_list (id INTEGER PRIMARY KEY AUTOINCREMENT, account_uid varchar(100), "
        "msg_type INT, msg_showCus INT, type INT, g_id varchar(100), fid varchar(100), msg TEXT, name varchar(100), "
        "time TIMESTAMP default (datetime('now', 'localtime')), reply_fp varchar(100), edit TEXT, is_top INTEGER, "
        "num INTEGER, remind TEXT, tid varchar(100), CONSTRAINT chat_list_unique_id UNIQUE (account_uid, g_id, type))");
}

bool ChatListTable::addColumnWithDb(SqliteDb* db) {
    bool ok = addColumnIfMissing(db, getTableName(), QStringLiteral("draftTime"), QStringLiteral("INTEGER DEFAULT 0"));
    // The call stands to the left of && so that the second column is tried even when the first
    // failed; the other way round it would be skipped.
    ok = addColumnIfMissing(db, getTableName(), QStringLiteral("seq"), QStringLiteral("INTEGER DEFAULT 0")) && ok;
    return ok;
}

// Columns are read by name, so their order in SELECT * does not matter, but the statement must
// stand on a row and return the full set. The row's id and account are not copied.
MessageDtoPtr ChatListTable::transformData(const SqliteStatement& rs) {
    auto d = std::make_shared<MessageDto>();
    d->msgType = static_cast<quint64>(rs.int32(QStringLiteral("msg_type")));
    d->showCus = rs.int32(QStringLiteral("msg_showCus"));
    d->type = rs.int32(QStringLiteral("type"));
    d->gId = rs.text(QStringLiteral("g_id"));
    d->fid = rs.text(QStringLiteral("fid"));
    d->msg = rs.text(QStringLiteral("msg"));
    d->name = rs.text(QStringLiteral("name"));
    d->time = rs.int64(QStringLiteral("time"));
    d->replyFp = rs.text(QStringLiteral("reply_fp"));
    d->edit = rs.text(QStringLiteral("edit"));
    d->isTop = rs.int64(QStringLiteral("is_top")) != 0;
    d->num = rs.int32(QStringLiteral("num"));
    d->remind = rs.text(QStringLiteral("remind"));
    d->tid = rs.text(QStringLiteral("tid"));
    d->draftTime = rs.int64(QStringLiteral("draftTime"));
    d->seq = rs.int64(QStringLiteral("seq"));
    return d;
}

// Reports the last error, so call it straight after the failing step, before another statement can
// replace that error.
void ChatListTable::debugErrorInfo(const QString& tag) const {
    IMLOG(QStringLiteral("[sqlite-ErrorDebug-[Alarms table]%1] errorMsg=%2, errorCode=%3")
              .arg(tag, lastErrorMessage())
              .arg(lastErrorCode()));
}

// Pinned and unpinned entries are fetched separately; a nonzero isTop counts as 1. Oldest come
// first, and equal times are ordered by id, which puts the most recently inserted row last.
QList<MessageDtoPtr> ChatListTable::findHistory(int isTop) {
    QList<MessageDtoPtr> out;
    SqliteStatement st = prepare(
        QStringLiteral("SELECT * FROM chat_list WHERE account_uid = ? AND is_top = ? ORDER BY time ASC, id ASC"));
    st.bindAll(accountId_, isTop ? 1 : 0);
    while (st.step()) out.append(transformData(st));
    // A step that fails midway discards the rows already read, so callers get a complete list or
    // an empty one, never a partial one.
    if (st.failed()) {
        debugErrorInfo(QStringLiteral("AlarmsHistoryTable.findHistory"));
        out.clear();
    }
    return out;
}

// The key matches at most one row, so a single step is enough. Null means either no such row or a
// failed query; only the failure is logged.
MessageDtoPtr ChatListTable::findMessageDto(const QString& gId, qint32 type) {
    SqliteStatement st = prepare(QStringLiteral("SELECT * FROM chat_list WHERE account_uid = ? AND g_id = ? AND type = ?"));
    st.bindAll(accountId_, gId, type);
    if (st.step()) return transformData(st);
    if (st.failed()) debugErrorInfo(QStringLiteral("AlarmsHistoryTable.findHistory"));
    return nullptr;
}

// Gives 0 or 1, because the key is unique. A failed query also gives 0.
int ChatListTable::existsChatListCount(const QString& gId, qint32 type) {
    SqliteStatement st =
        prepare(QStringLiteral("SELECT count(*) FROM chat_list WHERE account_uid = ? AND g_id = ? AND type = ?"));
    st.bindAll(accountId_, gId, type);
    return st.step() ? static_cast<int>(st.int64(0)) : 0;
}

// A missing row and a failed query both look like a conversation without a draft.
QString ChatListTable::findChatDraft(const QString& gId, qint32 type) {
    SqliteStatement st =
        prepare(QStringLiteral("SELECT edit FROM chat_list WHERE account_uid = ? AND g_id = ? AND type = ?"));
    st.bindAll(accountId_, gId, type);
    return st.step() ? safeString(st.text(0)) : QStringLiteral("");
}

// Replacing deletes the row with the same key and inserts a new one under a new id. Nothing of the
// old row survives, so pin, draft and unread count must already be in d. A null name is refused,
// while an empty one is accepted.
bool ChatListTable::insertAlarmHistory(const MessageDto* d) {
    if (!d || d->name.isNull()) return false;
    willWrite();
    SqliteStatement st = prepare(QStringLiteral(
        "INSERT OR REPLACE INTO chat_list (account_uid, msg_type, msg_showCus, type, g_id, fid, msg, name, time, "
        "reply_fp, edit, is_top, num, remind, tid, draftTime, seq) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?)"));
    // Seventeen values in the order of the column list above; a new column has to be added to the
    // list, the placeholders and here.
    st.bindAll(accountId_, static_cast<qint64>(d->msgType), d->showCus, d->type, safeString(d->gId),
               safeString(d->fid), safeString(d->msg), d->name, d->effectiveTime(), safeString(d->replyFp),
               safeString(d->edit), d->isTop, d->num, safeString(d->remind), safeString(d->tid), d->draftTime, d->seq);
    return st.exec();
}

// Changes an existing row in place and keeps its id; when no row matches, none is created. tid is
// not among the columns written, so it keeps its inserted value.
bool ChatListTable::updateAlarmHistory(const MessageDto* d) {
    if (!d) return false;
    willWrite();
    SqliteStatement st = prepare(QStringLiteral(
        "UPDATE chat_list SET msg_type = ?, msg_showCus = ?, fid = ?, msg = ?, name = ?, time = ?, reply_fp = ?, "
        "edit = ?, is_top = ?, num = ?, remind = ?, draftTime = ?, seq = ? WHERE account_uid = ? AND g_id = ? AND "
        "type = ?"));
    // Here the key values come last, following the WHERE clause, unlike in the insert.
    st.bindAll(static_cast<qint64>(d->msgType), d->showCus, safeString(d->fid), safeString(d->msg),
               safeString(d->name), d->effectiveTime(), safeString(d->replyFp), safeString(d->edit), d->isTop, d->num,
               safeString(d->remind), d->draftTime, d->seq, accountId_, safeString(d->gId), d->type);
    return st.exec();
}

// From d only the pin state and the key are used; its other fields may be out of date.
bool ChatListTable::updateAlwaysTop(const MessageDto* d) {
    if (!d) return false;
    SqliteStatement st =
        prepare(QStringLiteral("UPDATE chat_list SET is_top = ? WHERE account_uid = ? AND g_id = ? AND type = ?"));
    st.bindAll(d->isTop, accountId_, safeString(d->gId), d->type);
    return st.exec();
}

// num is the new total and not an increment: with 3 stored, passing 1 leaves 1.
bool ChatListTable::updateNum(const QString& gId, qint64 num, qint32 type) {
    willWrite();
    SqliteStatement st =
        prepare(QStringLiteral("UPDATE chat_list SET num = ? WHERE account_uid = ? AND g_id = ? AND type = ?"));
    st.bindAll(num, accountId_, gId, type);
    return st.exec();
}

bool ChatListTable::clearUnreadNum() {
    SqliteStatement st = prepare(QStringLiteral("UPDATE chat_list SET num = 0 WHERE account_uid = ?"));
    st.bind(1, accountId_);
    return st.exec();
}

// Type 2 is ChatType::kGroup, so a one-to-one row with the same g_id keeps its reminder.
bool ChatListTable::clearRemind(const QString& gId) {
    SqliteStatement st =
        prepare(QStringLiteral("UPDATE chat_list SET remind = '' WHERE account_uid = ? AND g_id = ? AND type = 2"));
    st.bindAll(accountId_, gId);
    return st.exec();
}

bool ChatListTable::updateChatName(const QString& name, const QString& gId, qint32 type) {
    SqliteStatement st =
        prepare(QStringLiteral("UPDATE chat_list SET name = ? WHERE account_uid = ? AND g_id = ? AND type = ?"));
    st.bindAll(safeString(name), accountId_, gId, type);
    return st.exec();
}

// Clearing a draft stamps draftTime too. The time column stays as it was, so saving a draft does
// not move the row in findHistory's order.
bool ChatListTable::updateChatDraft(const QString& draft, const QString& gId, qint32 type) {
    SqliteStatement st = prepare(QStringLiteral(
        "UPDATE chat_list SET edit = ?, draftTime = ? WHERE account_uid = ? AND g_id = ? AND type = ?"));
    st.bindAll(safeString(draft), nowMs(), accountId_, gId, type);
    return st.exec();
}

// Removes just the list entry; the statement touches no other table.
bool ChatListTable::deleteChatHistory(const QString& gId, qint32 type) {
    SqliteStatement st = prepare(QStringLiteral("DELETE FROM chat_list WHERE account_uid = ? AND g_id = ? AND type = ?"));
    st.bindAll(accountId_, gId, type);
    return st.exec();
}
