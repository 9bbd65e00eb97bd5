/*
 * Keeps chat messages in one SQLite table, where each row read or changed belongs to the account
 * in accountId_. New messages go through insertRow, whose unique key turns repeats away, and
 * updateSeq then refreshes the stored sequence number. Many later changes find their rows by fp. A
 * recalled message keeps its row with revoked set, while clearing a conversation removes rows;
 * both first take the rows out of the optional search index. Reads that return messages build them
 * through transformMessageWithRs. The table and its added columns have to exist before messages
 * are stored or read.
 */
#include "storage/ChatMsgHistoryTable.h"

#include "foundation/Log.h"
#include "storage/MessageSearchIndex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

using StorageText::safeString;

namespace {

// insertRow binds its values by position, so this order, its placeholders and its bindAll()
// arguments must change together. The last column, seq, comes from addColumnWithDb, not from the
// CREATE TABLE text.
const QString kColumns = QStringLiteral(
    "account_uid, fid, tid, uid, name, txt, msg_type, send_status, type, fp, remind, avatar, time, is_bot, "
    "is_showCus, source_fp, brief_id, offline_msg_page, g_id, media, width, height, route, red_id, redpack_type, "
    "redpack_state, meida_runtime, meida_album, media_file_length, media_name, media_md5, did_read, revoked, seq");

// A list of texts as one bound JSON array, matched with json_each(): no values in the SQL text.
QString jsonList(const QStringList& items) {
    // The texts a and b become ["a","b"], so one placeholder serves a list of any length, and JSON
    // escaping takes care of quotes inside a text.
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(items)).toJson(QJsonDocument::Compact));
}

// The format needs %1 for the subject, %2 for the error code and %3 for the error text. Without a
// database the code is logged as -1.
void logFailure(const char* format, const QString& subject, SqliteDb* db) {
    const qint64 code = db ? db->lastErrorCode() : -1;
    const QString msg = db ? db->lastErrorMessage() : QStringLiteral("no database");
    IMLOG(QString::fromUtf8(format).arg(subject).arg(code).arg(msg));
}

}  // namespace

// The UNIQUE key lets the same fp appear again under another g_id or type, but not twice in one
// conversation of an account. IF NOT EXISTS leaves an older table as it is, so a column added only
// here would not reach it; addColumnWithDb does that.
QString ChatMsgHistoryTable::getCreateTableSQL() {
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS message (_id INTEGER PRIMARY KEY AUTOINCREMENT, account_uid varchar(100), "
        "fid varchar(100), tid varchar(100), uid varchar(100), name varchar(100), txt TEXT, msg_type INTEGER, "
        "send_status varchar(100), type INTEGER, fp varchar(100), remind TEXT, avatar varchar(100), time TIMESTAMP, "
        "is_bot INT default 0, is_showCus INT default 0, source_fp varchar(150), brief_id varchar(100), "
        "offline_msg_page varchar(100), g_id varchar(100), media varchar(100), width INTEGER, height INTEGER, "
        "route varchar(100), red_id INTEGER, redpack_type INTEGER, redpack_state INTEGER, meida_runtime varchar, "
        "meida_album varchar, media_file_length varchar, media_name varchar, media_md5 varchar, did_read varchar, "
        "revoked INT default 0, CONSTRAINT msg_account_id UNIQUE (account_uid, fp, g_id, type))");
}

// Each exec() stands to the left of "&& ok", so a failed index does not stop the next one from
// being tried, and the result is true only when all three succeeded.
bool ChatMsgHistoryTable::addIndeWithDb(SqliteDb* db) {
    if (!db) return false;
    bool ok = db->exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idxTime ON message(time)"),
                       QStringLiteral("MyDataBase-建索引"));
    if (ok) IMLOG(QStringLiteral("----"));
    // History pages and conversation deletes go by (account, conversation, chat type, time).
    ok = db->exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idxMsgConversation ON message(account_uid, g_id, "
                                 "type, time)"),
                  QStringLiteral("MyDataBase-建索引")) &&
         ok;
    // Messages still sending are few; resending them at sign-in should not read the whole history.
    ok = db->exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idxMsgSending ON message(account_uid) WHERE "
                                 "send_status = 0"),
                  QStringLiteral("MyDataBase-建索引")) &&
         ok;
    return ok;
}

// The second call comes before "&& ok", so seq is still attempted when adding revoked failed.
bool ChatMsgHistoryTable::addColumnWithDb(SqliteDb* db) {
    bool ok = addColumnIfMissing(db, getTableName(), QStringLiteral("revoked"), QStringLiteral("INTEGER DEFAULT 0"));
    ok = addColumnIfMissing(db, getTableName(), QStringLiteral("seq"), QStringLiteral("INTEGER DEFAULT 0")) && ok;
    return ok;
}

// The cache lives for this one call, so the column names are looked up again for each row. The
// overload taking a ColumnCache avoids that when reading many rows.
ChatMessagePtr ChatMsgHistoryTable::transformMessageWithRs(const SqliteStatement& rs) {
    ColumnCache columns;
    return transformMessageWithRs(rs, columns);
}

// A cache belongs to one column layout. Reusing it for a statement that selects other columns
// would put values into the wrong fields.
ChatMessagePtr ChatMsgHistoryTable::transformMessageWithRs(const SqliteStatement& rs, ColumnCache& columns) {
    auto m = std::make_shared<ChatMessage>();
    // The columns are looked up by name for the first row, in the order below, then reused.
    const bool known = columns.known;
    size_t next = 0;
    // Once the positions are known the name is ignored and the call order alone decides: the first
    // call, for fid, takes at[0], the second, for tid, takes at[1]. The calls below must therefore
    // run unconditionally and in the same order for each row. A missing column still takes up a
    // slot, holding its negative index.
    auto col = [&](const char* name) {
        if (known) return columns.at[next++];
        const int i = rs.columnIndex(QString::fromLatin1(name));
        columns.at.push_back(i);
        return i;
    };
    auto text = [&](const char* name, QString& out) {
        const int i = col(name);
        if (i >= 0) out = rs.text(i);
    };
    // One generic lambda fills fields of different integer types by casting to the type of the
    // field passed in. A column the row lacks leaves the field at its initial value.
    auto integer = [&](const char* name, auto& out) {
        const int i = col(name);
        if (i >= 0) out = static_cast<std::remove_reference_t<decltype(out)>>(rs.int64(i));
    };
    auto flag = [&](const char* name, bool& out) {
        const int i = col(name);
        if (i >= 0) out = rs.int64(i) != 0;
    };
    text("fid", m->fid);
    text("tid", m->tid);
    text("uid", m->uid);
    text("name", m->name);
    text("txt", m->txt);
    integer("msg_type", m->msgType);
    integer("send_status", m->sendStatus);
    integer("type", m->type);
    text("fp", m->fp);
    text("remind", m->remind);
    text("avatar", m->avatar);
    integer("time", m->time);
    flag("is_bot", m->isBot);
    flag("is_showCus", m->showCus);
    text("source_fp", m->sourceFp);
    text("brief_id", m->offlinemsgbriefId);
    integer("offline_msg_page", m->offlinemsgCurrentPage);
    text("g_id", m->gId);
    text("media", m->media);
    integer("width", m->width);
    integer("height", m->height);
    text("route", m->route);
    integer("red_id", m->redId);
    integer("redpack_type", m->redPackType);
    integer("redpack_state", m->redpackState);
    integer("meida_runtime", m->mediaRuntime);
    text("meida_album", m->mediaAlbum);
    integer("media_file_length", m->mediaFileLength);
    text("media_name", m->mediaName);
    text("media_md5", m->mediaMd5);
    flag("did_read", m->didRead);
    flag("revoked", m->revoked);
    integer("seq", m->seq);
    // Set only after the last lookup, when the list holds a position for each field.
    columns.known = true;
    return m;
}

// ---- writing --------------------------------------------------------------------------------

bool ChatMsgHistoryTable::insertRow(const ChatMessage& m) {
    // Updates address a message by fp, so a row without one could not be told apart. SQLite treats
    // NULLs as distinct in a UNIQUE key, so a null g_id would let the same message in repeatedly.
    // An empty but non-null g_id is accepted.
    if (m.fp.isEmpty() || m.gId.isNull()) {
        IMLOG(QStringLiteral("insert error text : a message needs a fingerprint and a conversation id (fp=%1)")
                  .arg(m.fp));
        return false;
    }
    SqliteStatement st = prepare(QStringLiteral("INSERT INTO message (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                     .arg(kColumns),
                                 QStringLiteral("ChatMsgHistoryTable-insert"));
    // The order is that of kColumns. Width, height and redpack type pass through a signed 32-bit
    // value, so 4294967295 is stored as -1. An empty route is stored as "2".
    st.bindAll(accountId_, safeString(m.fid), safeString(m.tid), safeString(m.uid), safeString(m.name),
               safeString(m.txt), static_cast<qint64>(m.msgType), m.sendStatus, static_cast<qint64>(m.type), m.fp,
               safeString(m.remind), safeString(m.avatar), m.time, m.isBot, m.showCus, safeString(m.sourceFp),
               safeString(m.offlinemsgbriefId), static_cast<qint64>(m.offlinemsgCurrentPage), m.gId,
               safeString(m.media), static_cast<qint64>(static_cast<qint32>(m.width)),
               static_cast<qint64>(static_cast<qint32>(m.height)), m.route.isEmpty() ? QStringLiteral("2") : m.route,
               m.redId, static_cast<qint64>(static_cast<qint32>(m.redPackType)),
               static_cast<qint64>(m.redpackState), m.mediaRuntime, safeString(m.mediaAlbum), m.mediaFileLength,
               safeString(m.mediaName), safeString(m.mediaMd5), m.didRead, m.revoked, m.seq);
    // A message that is already stored violates the UNIQUE key, so exec() fails and the caller
    // sees false, meaning not new.
    return st.exec();
}

// Returns whether the row was new. The sequence refresh runs either way: a message stored with seq
// 0 that arrives again with seq 57 fails to insert, but its existing row then gets 57.
bool ChatMsgHistoryTable::insertMessage(const ChatMessage& msg) {
    willWrite();
    bool inserted = false;
    // One transaction for the insert and the sequence refresh: one commit per stored message.
    transaction([&] {
        inserted = insertRow(msg);
        updateSeq(msg.seq, msg.fp, static_cast<qint64>(msg.type));
        return true;
    });
    // The index is told after the transaction call and only about a new row; a repeat added
    // nothing to index.
    if (inserted && searchIndex_) searchIndex_->noteStored(1);
    return inserted;
}

int ChatMsgHistoryTable::insertMessages(const ChatMessageList& msgs) {
    willWrite();
    int count = 0;
    transaction([&] {
        for (const ChatMessagePtr& m : msgs) {
            // Null entries are skipped and not counted. A repeated message is not counted either,
            // but its sequence number is still refreshed.
            if (!m) continue;
            if (insertRow(*m)) ++count;
            updateSeq(m->seq, m->fp, static_cast<qint64>(m->type));
        }
        return true;
    });
    if (count > 0 && searchIndex_) searchIndex_->noteStored(count);
    return count;
}

// The chat type is not part of the match: the number goes to each row of the account with this fp.
bool ChatMsgHistoryTable::updateSeq(qint64 seq, const QString& fp, qint64 /*chatType*/) {
    willWrite();
    SqliteStatement st = prepare(QStringLiteral("UPDATE message SET seq = ? WHERE account_uid = ? AND fp = ?"));
    st.bindAll(seq, accountId_, fp);
    return st.exec();
}

bool ChatMsgHistoryTable::updateMessageSendStatus(const ChatMessage& msg) {
    willWrite();
    SqliteStatement st = prepare(QStringLiteral("UPDATE message SET send_status = ? WHERE account_uid = ? AND fp = ?"));
    st.bindAll(msg.sendStatus, accountId_, msg.fp);
    const bool ok = st.exec();
    if (!ok) logFailure("更新消息状态失败：%1[%2:%3]", msg.fp, db_);
    return ok;
}

bool ChatMsgHistoryTable::updateMessages(const QStringList& fps, qint64 sendStatus) {
    // An empty list counts as success and no statement is run.
    if (fps.isEmpty()) return true;
    SqliteStatement st = prepare(QStringLiteral(
        "UPDATE message SET send_status = ? WHERE account_uid = ? AND fp IN (SELECT value FROM json_each(?))"));
    st.bindAll(sendStatus, accountId_, jsonList(fps));
    const bool ok = st.exec();
    if (!ok) logFailure("更新消息状态失败：%1[%2:%3]", fps.join(QLatin1Char(',')), db_);
    return ok;
}

bool ChatMsgHistoryTable::updateMediaWithMessage(const ChatMessage& msg) {
    const QString sql =
        QStringLiteral("UPDATE message SET media = ?, meida_album = ? WHERE account_uid = ? AND fp = ?");
    IMLOG(sql);
    SqliteStatement st = prepare(sql);
    st.bindAll(safeString(msg.media), safeString(msg.mediaAlbum), accountId_, msg.fp);
    const bool ok = st.exec();
    if (!ok) logFailure("更新资源路径失败：%1[%2:%3]", msg.fp, db_);
    return ok;
}

// Several messages of the conversation can carry the same red_id, and all of them get the new
// state.
bool ChatMsgHistoryTable::updateRedPackState(qint64 state, qint64 redPackId, const QString& gId) {
    SqliteStatement st = prepare(
        QStringLiteral("UPDATE message SET redpack_state = ? WHERE account_uid = ? AND g_id = ? AND red_id = ?"));
    st.bindAll(state, accountId_, gId, redPackId);
    return st.exec();
}

// The conversation is part of the match because the table allows the same fp under different g_id
// values.
bool ChatMsgHistoryTable::updateMessageDidRead(const QString& fp, const QString& gId) {
    SqliteStatement st =
        prepare(QStringLiteral("UPDATE message SET did_read = 1 WHERE account_uid = ? AND fp = ? AND g_id = ?"));
    st.bindAll(accountId_, fp, gId);
    return st.exec();
}

bool ChatMsgHistoryTable::updateMessagesDidRead(const QStringList& fps, const QString& gId) {
    if (fps.isEmpty()) return true;
    SqliteStatement st = prepare(QStringLiteral("UPDATE message SET did_read = 1 WHERE account_uid = ? AND g_id = ? "
                                                "AND fp IN (SELECT value FROM json_each(?))"));
    st.bindAll(accountId_, gId, jsonList(fps));
    return st.exec();
}

// History pages and lastMsg sort by time, so this can also move the message to another place in
// the conversation.
bool ChatMsgHistoryTable::updateMessageTimeWithFp(const QString& fp, const QString& gId, qint64 time) {
    SqliteStatement st =
        prepare(QStringLiteral("UPDATE message SET time = ? WHERE account_uid = ? AND fp = ? AND g_id = ?"));
    st.bindAll(time, accountId_, fp, gId);
    return st.exec();
}

// There is no conversation condition: the name is written to each of the account's rows with this
// fid, in whatever conversation they stand.
bool ChatMsgHistoryTable::updateMessageGroupName(const ChatMessage& msg) {
    SqliteStatement st = prepare(QStringLiteral("UPDATE message SET name = ? WHERE account_uid = ? AND fid = ?"));
    st.bindAll(safeString(msg.name), accountId_, safeString(msg.fid));
    const bool ok = st.exec();
    if (!ok) logFailure("更新消息用户昵称失败：%1[%2:%3]", msg.name, db_);
    return ok;
}

// ---- deleting -------------------------------------------------------------------------------

bool ChatMsgHistoryTable::forgetIndexed(const QString& where, const std::function<void(SqliteStatement&)>& bind) {
    // A row the index still holds after a failure is left out by the search's own filter.
    if (searchIndex_ && !searchIndex_->forget(where, bind))
        logFailure("搜索索引未能移除：%1[%2:%3]", where, db_);
    // An index failure is only logged, so that it cannot hold up the recall or delete that
    // follows.
    return true;
}

// The row stays, marked as revoked, and findHistroyMessages and lastMsg leave it out. Because it
// still occupies the UNIQUE key, the same message arriving again in that conversation cannot bring
// it back as a new row.
bool ChatMsgHistoryTable::deleteMessageWihtFp(const QString& fp) {
    bool ok = false;
    // The recalled text leaves the search index in the same transaction as the mark.
    transaction([&] {
        forgetIndexed(QStringLiteral("account_uid = ? AND fp = ?"), [&](SqliteStatement& st) { st.bindAll(accountId_, fp); });
        SqliteStatement st = prepare(QStringLiteral("UPDATE message SET revoked = 1 WHERE account_uid = ? AND fp = ?"));
        st.bindAll(accountId_, fp);
        ok = st.exec();
        return ok;
    });
    if (!ok) logFailure("删除消息失败：%1[%2:%3]", fp, db_);
    return ok;
}

bool ChatMsgHistoryTable::deleteMessages(const QString& gId, qint64 type) {
    bool ok = false;
    transaction([&] {
        // The index entries go first, while the rows that the condition describes are still in the
        // table. This condition and its binds must stay the same as those of the DELETE below.
        forgetIndexed(QStringLiteral("account_uid = ? AND g_id = ? AND type = ?"),
                      [&](SqliteStatement& st) { st.bindAll(accountId_, gId, type); });
        SqliteStatement st = prepare(QStringLiteral("DELETE FROM message WHERE account_uid = ? AND g_id = ? AND type = ?"));
        st.bindAll(accountId_, gId, type);
        ok = st.exec();
        return ok;
    });
    if (!ok) logFailure("删除会话消息失败：%1[%2:%3]", gId, db_);
    return ok;
}

// The limit is inclusive: with cleanTime 1000, a message at 1000 is removed and one at 1001 stays.
bool ChatMsgHistoryTable::deleteMessagesWithCleanTime(qint64 cleanTime, const QString& gId, qint64 type) {
    bool ok = false;
    transaction([&] {
        forgetIndexed(QStringLiteral("account_uid = ? AND g_id = ? AND type = ? AND time <= ?"),
                      [&](SqliteStatement& st) { st.bindAll(accountId_, gId, type, cleanTime); });
        SqliteStatement st = prepare(
            QStringLiteral("DELETE FROM message WHERE account_uid = ? AND g_id = ? AND type = ? AND time <= ?"));
        st.bindAll(accountId_, gId, type, cleanTime);
        ok = st.exec();
        return ok;
    });
    if (!ok) logFailure("删除会话消息失败：%1[%2:%3]", gId, db_);
    return ok;
}

// ---- reading --------------------------------------------------------------------------------

ChatMessageList ChatMsgHistoryTable::findHistroyMessages(const QString& gId, const QString& role, qint64 type,
                                                         HistoryCursor before, const HistoryComplete& complete,
                                                         HistoryCursor* next) {
    // Only a type 2 chat viewed with a role whose leading integer is 2 has notices hidden.
    const bool hideAdminNotices = type == 2 && Json::leadingInteger(role) == 2;
    HistoryCursor cursor = before;
    // A further pass happens only when all rows of the last one were hidden. Each pass starts
    // strictly below the oldest row seen, so the loop ends at the latest when no rows are left.
    for (;;) {
        SqliteStatement st = prepare(
            QStringLiteral(
                "SELECT message.*, OfflineMsgBrief.* FROM message LEFT JOIN OfflineMsgBrief ON "
                "OfflineMsgBrief.msg_brief_id = message.brief_id AND OfflineMsgBrief.msg_brief_account_uid = "
                "message.account_uid WHERE message.account_uid = ? AND message.g_id = ? AND message.type = ? AND "
                "message.revoked = 0 AND message.time <= ? AND (message.time < ? OR message._id < ?) ORDER BY "
                "message.time DESC, message._id DESC LIMIT %1")
                .arg(kHistoryPageSize),
            QStringLiteral("ChatMsgHistoryTable-history"));
        // The time is bound twice, for the range and for the tie-break. From cursor (1000, 50),
        // the row (1000, 49) and the row (999, 80) qualify, while (1000, 50) does not.
        st.bindAll(accountId_, gId, type, cursor.time, cursor.time, cursor.rowId);
        ChatMessageList page;
        bool flag = false;
        OfflineMsgBriefInfoPtr brief;
        int rows = 0;
        while (st.step()) {
            ++rows;
            ChatMessagePtr m = transformMessageWithRs(st);
            // Moved before the hidden check, so hidden rows advance the cursor too. Otherwise a
            // fully hidden page would be fetched again without end.
            cursor = HistoryCursor{m->time, st.int64(QStringLiteral("_id"))};
            // The LEFT JOIN yields NULL here, read as 0, when the message has no matching brief.
            // Rows come newest first, so the brief kept at the end is the one from the oldest row
            // that had one.
            if (st.int64(QStringLiteral("msg_brief_id")) != 0) brief = OfflineMsgBriefTable::getOfflineMsgBriefInfoWithRs(st);
            // With a page value of 5, a message on page 4 gives 1 and sets the flag, while one on
            // page 3 gives 2 and does not.
            if (!m->offlinemsgbriefId.isNull() && brief && brief->pageValue() - m->offlinemsgCurrentPage < 2) flag = true;
            if (hideAdminNotices && m->isisShowSystmeMsg()) {
                IMLOG(QStringLiteral("=============1是隐藏"));
                continue;
            }
            page.append(std::move(m));
        }
        // A query that fails midway is reported as an empty page with no brief, rather than as a
        // partial page.
        if (st.failed()) {
            page.clear();
            flag = false;
            brief.reset();
        }
        // Every row of a full page was hidden: look further back from the oldest row seen.
        if (rows > 0 && page.isEmpty() && !st.failed()) continue;
        // Filled before the completion runs. When no rows were found it holds the position where
        // the last pass started.
        if (next) *next = cursor;
        if (complete) complete(flag, rows > 0 ? brief : nullptr);
        // The query delivers newest first, as the limit requires, and callers get oldest first:
        // times 30, 20, 10 become 10, 20, 30.
        std::reverse(page.begin(), page.end());
        return page;
    }
}

// The same fp may stand in several conversations; the row stored last wins. Recalled messages are
// found as well, and null means there is no match.
ChatMessagePtr ChatMsgHistoryTable::findHistroyMessage(const QString& fp) {
    SqliteStatement st =
        prepare(QStringLiteral("SELECT * FROM message WHERE account_uid = ? AND fp = ? ORDER BY _id DESC LIMIT 1"));
    st.bindAll(accountId_, fp);
    return st.step() ? transformMessageWithRs(st) : nullptr;
}

// Recalled messages count as existing, since their rows remain.
bool ChatMsgHistoryTable::existMessage(const QString& fp) {
    SqliteStatement st = prepare(QStringLiteral("SELECT 1 FROM message WHERE account_uid = ? AND fp = ? LIMIT 1"));
    st.bindAll(accountId_, fp);
    return st.step();
}

// A message stamped at or after the device's current time is passed over, as are recalled ones and
// those with is_showCus set. The chat type is not checked.
ChatMessagePtr ChatMsgHistoryTable::lastMsg(const QString& gId) {
    SqliteStatement st = prepare(QStringLiteral(
        "SELECT * FROM message WHERE account_uid = ? AND g_id = ? AND is_showCus = 0 AND revoked != 1 AND time < ? "
        "ORDER BY time DESC, _id DESC LIMIT 1"));
    st.bindAll(accountId_, gId, nowMs());
    return st.step() ? transformMessageWithRs(st) : nullptr;
}

qint64 ChatMsgHistoryTable::latestReceiveMsgTime() {
    // "+" keeps the planner on the time index, walking back from the newest row.
    SqliteStatement st =
        prepare(QStringLiteral("SELECT time FROM message WHERE +account_uid = ? AND send_status IN (3, 1) ORDER BY time "
                               "DESC LIMIT 1"));
    // Parameters count from 1 but result columns from 0. The result is 0 when no message
    // qualifies.
    st.bind(1, accountId_);
    return st.step() ? st.int64(0) : 0;
}

ChatMessageList ChatMsgHistoryTable::fetchSendingStatus() {
    ChatMessageList out;
    SqliteStatement st = prepare(
        QStringLiteral("SELECT * FROM message WHERE account_uid = ? AND fid = ? AND send_status = 0 ORDER BY _id"));
    // The account id is bound twice: once for the owner of the history and once for fid, which
    // limits the result to messages from the account itself. Ordering by _id returns them in the
    // order they were stored. The literal 0 in the query matches the condition of idxMsgSending.
    st.bindAll(accountId_, accountId_);
    while (st.step()) out.append(transformMessageWithRs(st));
    return out;
}

// The upper bound is exclusive and rows without a number (seq 0) are left out. With stored numbers
// 0, 5, 6 and 9 and seq 9, the list holds 6 and 5, max is 6 and min is 5. At most 49 rows are
// returned.
ChatMsgHistoryTable::RecentSeqs ChatMsgHistoryTable::findRecentlyMessagesSerialNumber(const QString& gId, qint64 seq) {
    RecentSeqs out;
    SqliteStatement st = prepare(QStringLiteral(
        "SELECT seq, g_id, type FROM message WHERE account_uid = ? AND g_id = ? AND seq > 0 AND seq < ? ORDER BY "
        "seq DESC LIMIT 49"));
    st.bindAll(accountId_, gId, seq);
    while (st.step()) {
        ChatMessagePtr m = transformMessageWithRs(st);
        // Both bounds stay unset when no row matches, which tells an empty result from a real
        // number.
        out.max = out.max ? std::max(*out.max, m->seq) : m->seq;
        out.min = out.min ? std::min(*out.min, m->seq) : m->seq;
        out.msgs.append(std::move(m));
    }
    return out;
}

// Looks across all conversations of the account and counts recalled messages too.
bool ChatMsgHistoryTable::isExistMsgWithOfflineMsgBriefId(const QString& briefId) {
    SqliteStatement st =
        prepare(QStringLiteral("SELECT 1 FROM message WHERE account_uid = ? AND brief_id = ? LIMIT 1"));
    st.bindAll(accountId_, briefId);
    return st.step();
}
