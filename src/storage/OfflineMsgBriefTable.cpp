/*
 * Keeps one account's offline-message briefs in SQLite, each row tracking how far the paged fetch
 * of one conversation's sync window has got. A brief is stored with page 0, its id is looked up
 * from conversation, chat type and window, and the page and page count are then written by that id
 * until the row is deleted. Rows still at page 0 can be listed again later. Every query is limited
 * to accountId_, because the database file is shared by the accounts on the device.
 */
#include "storage/OfflineMsgBriefTable.h"

// Lists the record's members for code that walks them generically; the table is a local static, so
// it is built once, on the first call. Database rows do not pass through it:
// getOfflineMsgBriefInfoWithRs names its columns itself.
const FieldTable<OfflineMsgBriefInfo>& OfflineMsgBriefInfo::fieldTable() {
    using R = OfflineMsgBriefInfo;
    static const FieldTable<R> t{
        IM_FIELD(R, type),    IM_FIELD(R, offlineMsgBriefId), IM_FIELD(R, gId),      IM_FIELD(R, readTime),
        IM_FIELD(R, currTime), IM_FIELD(R, sunPage),          IM_FIELD(R, page),     IM_FIELD(R, pageSize),
        IM_FIELD(R, chatType), IM_FIELD(R, msgType),          IM_FIELD(R, fid),      IM_FIELD(R, msg),
        IM_FIELD(R, name),    IM_FIELD(R, time),              IM_FIELD(R, replyFp),  IM_FIELD(R, edit),
        IM_FIELD(R, num),     IM_FIELD(R, remind),            IM_FIELD(R, tid),      IM_FIELD(R, gName),
    };
    return t;
}

// IF NOT EXISTS leaves an existing table as it is, so a change to these columns reaches old files
// only when kDbVersion changes and MyDataBase drops this table first. AUTOINCREMENT keeps the ids
// of deleted briefs from being reused, so an id held by a caller cannot come to mean a newer
// brief. The UNIQUE constraint covers the same five columns that insertOrUpdate searches by.
QString OfflineMsgBriefTable::getCreateTableSQL() {
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS OfflineMsgBrief (msg_brief_id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "msg_brief_account_uid TEXT, msg_brief_g_id TEXT, msg_brief_readTime TEXT, msg_brief_currTime TEXT, "
        "msg_brief_sunPage INT NOT NULL DEFAULT 0, msg_brief_page INT DEFAULT 0 NOT NULL, msg_brief_pageSize INT, "
        "msg_brief_chatType INT, CONSTRAINT msg_brief_id UNIQUE (msg_brief_account_uid, msg_brief_g_id, "
        "msg_brief_chatType, msg_brief_readTime, msg_brief_currTime))");
}

// Reads columns by name, so the statement must select all eight, as SELECT * does. Numbers arrive
// as text and are parsed later by the record's ...Value() methods.
OfflineMsgBriefInfoPtr OfflineMsgBriefTable::getOfflineMsgBriefInfoWithRs(const SqliteStatement& rs) {
    auto info = std::make_shared<OfflineMsgBriefInfo>();
    info->offlineMsgBriefId = rs.text(QStringLiteral("msg_brief_id"));
    info->gId = rs.text(QStringLiteral("msg_brief_g_id"));
    info->readTime = rs.text(QStringLiteral("msg_brief_readTime"));
    info->currTime = rs.text(QStringLiteral("msg_brief_currTime"));
    info->sunPage = rs.text(QStringLiteral("msg_brief_sunPage"));
    info->page = rs.text(QStringLiteral("msg_brief_page"));
    info->pageSize = rs.text(QStringLiteral("msg_brief_pageSize"));
    info->chatType = rs.text(QStringLiteral("msg_brief_chatType"));
    return info;
}

// Lookup and write share one transaction, so the row found is the row updated. For an existing
// brief only the page changes; its page size and page count stay.
bool OfflineMsgBriefTable::insertOrUpdate(const OfflineMsgBriefInfo& info) {
    return transaction([&] {
        SqliteStatement find = prepare(QStringLiteral(
            "SELECT msg_brief_id FROM OfflineMsgBrief WHERE msg_brief_account_uid = ? AND msg_brief_g_id = ? "
            "AND msg_brief_chatType = ? AND msg_brief_readTime = ? AND msg_brief_currTime = ? ORDER BY msg_brief_id "
            "DESC LIMIT 1"));
        find.bindAll(accountId_, info.gId, info.chatTypeValue(), info.readTime, info.currTime);
        if (find.step()) {
            const qint64 id = find.int64(0);
            SqliteStatement up = prepare(QStringLiteral(
                "UPDATE OfflineMsgBrief SET msg_brief_page = ? WHERE msg_brief_id = ? AND msg_brief_account_uid = ?"));
            up.bindAll(info.pageValue(), id, accountId_);
            return up.exec();
        }
        // step() is also false on an error, and a failed lookup must not be taken for a missing
        // brief and lead to an insert.
        if (find.failed()) return false;
        // The record's page is not written here: a new brief given with page "3" still starts at
        // the column default 0 and is therefore returned by getLoadFaildData.
        SqliteStatement ins = prepare(QStringLiteral(
            "INSERT INTO OfflineMsgBrief (msg_brief_account_uid, msg_brief_g_id, msg_brief_readTime, "
            "msg_brief_currTime, msg_brief_pageSize, msg_brief_chatType) VALUES (?, ?, ?, ?, ?, ?)"));
        ins.bindAll(accountId_, info.gId, info.readTime, info.currTime, info.pageSizeValue(), info.chatTypeValue());
        return ins.exec();
    });
}

std::optional<qint64> OfflineMsgBriefTable::findOfflineMsgBriefId(const OfflineMsgBriefInfo& info) {
    SqliteStatement st = prepare(QStringLiteral(
        "SELECT msg_brief_id FROM OfflineMsgBrief WHERE msg_brief_account_uid = ? AND msg_brief_g_id = ? AND "
        "msg_brief_chatType = ? AND msg_brief_currTime = ? AND msg_brief_readTime = ? ORDER BY msg_brief_id DESC "
        "LIMIT 1"));
    st.bindAll(accountId_, info.gId, info.chatTypeValue(), info.currTime, info.readTime);
    // A failed query gives nullopt too, so the caller cannot tell it from a missing brief.
    if (!st.step()) return std::nullopt;
    return st.int64(0);
}

// Moving the page off 0 also takes the brief out of getLoadFaildData. The account condition means
// that an id belonging to another account changes no row.
bool OfflineMsgBriefTable::updatePageWithID(qint64 briefId, qint64 page) {
    SqliteStatement st = prepare(QStringLiteral(
        "UPDATE OfflineMsgBrief SET msg_brief_page = ? WHERE msg_brief_id = ? AND msg_brief_account_uid = ?"));
    st.bindAll(page, briefId, accountId_);
    return st.exec();
}

bool OfflineMsgBriefTable::updateSunPageWithID(qint64 briefId, qint64 sunPage) {
    SqliteStatement st = prepare(QStringLiteral(
        "UPDATE OfflineMsgBrief SET msg_brief_sunPage = ? WHERE msg_brief_id = ? AND msg_brief_account_uid = ?"));
    st.bindAll(sunPage, briefId, accountId_);
    return st.exec();
}

bool OfflineMsgBriefTable::deleteWithID(qint64 briefId) {
    SqliteStatement st =
        prepare(QStringLiteral("DELETE FROM OfflineMsgBrief WHERE msg_brief_id = ? AND msg_brief_account_uid = ?"));
    st.bindAll(briefId, accountId_);
    return st.exec();
}

// Oldest brief first. The loop ends on an error as well as after the last row, so the list may be
// empty or short after a failed read.
QList<OfflineMsgBriefInfoPtr> OfflineMsgBriefTable::getLoadFaildData() {
    QList<OfflineMsgBriefInfoPtr> out;
    SqliteStatement st = prepare(QStringLiteral(
        "SELECT * FROM OfflineMsgBrief WHERE msg_brief_account_uid = ? AND msg_brief_page = 0 ORDER BY msg_brief_id"));
    st.bind(1, accountId_);
    while (st.step()) out.append(getOfflineMsgBriefInfoWithRs(st));
    return out;
}
