/*
 * Keeps a local SQLite copy of an account's groups, one row per account and group id, and turns
 * rows back into records. A whole list comes in through refill and a single record through
 * insertOrUpdate or replace, while later changes to a few fields go through the narrow update
 * methods. The row statements all bind accountId_, so accounts sharing the database leave each
 * other's rows alone. The columns of addColumnWithDb must be in place before records are inserted,
 * since the create statement lacks them.
 */
#include "storage/GroupsListTable.h"

using StorageText::safeString;

// The UNIQUE constraint on account and group id is what lets INSERT OR IGNORE recognise an
// existing group; without it a repeated insert would add a second row. The column names are
// spelled out again in the other statements and must change together with them.
QString GroupsListTable::getCreateTableSQL() {
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS Groups_Table (_id INTEGER PRIMARY KEY AUTOINCREMENT, _acount_uid TEXT, gId TEXT, "
        "gNoticeUpdatetime TEXT, maxMemberCount TEXT, groupBannedState INTEGER default 1, groupAvatarImage TEXT, "
        "GowenerName TEXT, gNoticeUpdateuid TEXT, gOwnerUserUid TEXT, gMemberCount TEXT, createTime TEXT, "
        "gStatus TEXT, gNotice TEXT, role TEXT, gName TEXT, upNicknameIngroup TEXT, memberBannedState INTEGER "
        "default 1, isInGroup TEXT, gNoticeUpdatenick TEXT, isCert TEXT, CONSTRAINT friend_account_id UNIQUE "
        "(_acount_uid, gId))");
}

// Fresh tables need this step too, because the create statement has none of these three columns.
// Each call stands before "&& ok", so a failure on one column still lets the next be tried while
// the result stays false.
bool GroupsListTable::addColumnWithDb(SqliteDb* db) {
    const QString t = getTableName();
    bool ok = addColumnIfMissing(db, t, QStringLiteral("unnotify"), QStringLiteral("INTEGER"));
    ok = addColumnIfMissing(db, t, QStringLiteral("groupAvatarVersion"), QStringLiteral("TEXT DEFAULT '0'")) && ok;
    ok = addColumnIfMissing(db, t, QStringLiteral("createUserName"), QStringLiteral("text")) && ok;
    return ok;
}

bool GroupsListTable::insertOrUpdate(const GroupEntity& g) {
    if (g.g_id.isEmpty()) return false;
    SqliteStatement st = prepare(QStringLiteral(
        "INSERT OR IGNORE INTO Groups_Table (_acount_uid, gId, gNoticeUpdatetime, maxMemberCount, groupBannedState, "
        "groupAvatarImage, GowenerName, gNoticeUpdateuid, gOwnerUserUid, gMemberCount, createTime, gStatus, gNotice, "
        "role, gName, upNicknameIngroup, memberBannedState, isInGroup, gNoticeUpdatenick, isCert, unnotify, "
        "groupAvatarVersion, createUserName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?)"));
    // The values follow the column list by position: 23 columns, 23 placeholders, 23 values, so a
    // new column has to be added at the same place in each. A null role is stored as "2" and a
    // null avatar version as "0", while an empty but non-null text is kept as empty.
    st.bindAll(accountId_, g.g_id, safeString(g.g_notice_updatetime), g.max_member_count, g.groupBannedState,
               safeString(g.groupAvatarImage), g.g_owner_name, safeString(g.g_notice_updateuid), g.g_owner_user_uid,
               g.g_member_count, g.create_time(), g.g_status, safeString(g.g_notice),
               g.role.isNull() ? QStringLiteral("2") : g.role, g.g_name, safeString(g.nickname_ingroup),
               g.memberBannedState, g.imIsInGroup, safeString(g.g_notice_updatenick), safeString(g.isCert), g.mute,
               g.groupAvatarVersion.isNull() ? QStringLiteral("0") : g.groupAvatarVersion,
               safeString(g.createUserName));
    // A row skipped by OR IGNORE is no SQL error, so success does not tell whether the group was
    // inserted or already there.
    return st.exec();
}

bool GroupsListTable::replace(const GroupEntity& group) {
    if (group.g_id.isEmpty()) return false;
    // The old row has to go first because insertOrUpdate leaves an existing one untouched.
    // Deleting a group that has no row is no error, which is how a missing group simply gets
    // inserted. The new row receives a new _id.
    return transaction([&] { return deleteGroup(group.g_id) && insertOrUpdate(group); });
}

bool GroupsListTable::refill(const QList<GroupEntityPtr>& groups) {
    // An empty list just clears the account's groups. If an id occurs twice, the first entry wins,
    // because the second insert is ignored.
    return transaction([&] {
        if (!deleteAll()) return false;
        for (const GroupEntityPtr& g : groups) {
            // Null entries are skipped, but a record with an empty g_id makes insertOrUpdate
            // return false and so fails the whole refill.
            if (g && !insertOrUpdate(*g)) return false;
        }
        return true;
    });
}

// Text order matches time order as long as createTime has the "yyyy-MM-dd HH:mm:ss" form:
// "2024-01-09 08:00:00" sorts above "2023-12-31 23:00:00".
QList<GroupEntityPtr> GroupsListTable::fetchGroupList() {
    QList<GroupEntityPtr> out;
    SqliteStatement st =
        prepare(QStringLiteral("SELECT * FROM Groups_Table WHERE _acount_uid = ? ORDER BY createTime DESC"));
    st.bind(1, accountId_);
    while (st.step()) {
        auto g = std::make_shared<GroupEntity>();
        // Columns are read by name, so the order in which SELECT * returns them, with the later
        // added ones included, does not matter.
        auto text = [&st](const char* c) { return st.text(QString::fromLatin1(c)); };
        g->g_id = text("gId");
        g->g_notice_updatetime = text("gNoticeUpdatetime");
        g->max_member_count = text("maxMemberCount");
        g->groupBannedState = st.int64(QStringLiteral("groupBannedState")) != 0;
        g->groupAvatarImage = text("groupAvatarImage");
        g->g_owner_name = text("GowenerName");
        g->g_notice_updateuid = text("gNoticeUpdateuid");
        g->g_owner_user_uid = text("gOwnerUserUid");
        g->g_member_count = text("gMemberCount");
        const QString created = text("createTime");
        // An empty text is skipped because setCreate_time would read it as milliseconds and give
        // the group a date at the 1970 epoch. A stored text with "-" is kept as it is.
        if (!created.isEmpty()) g->setCreate_time(created);
        g->g_status = text("gStatus");
        g->g_notice = text("gNotice");
        g->role = text("role");
        g->g_name = text("gName");
        g->nickname_ingroup = text("upNicknameIngroup");
        g->memberBannedState = st.int64(QStringLiteral("memberBannedState")) != 0;
        g->imIsInGroup = text("isInGroup");
        g->g_notice_updatenick = text("gNoticeUpdatenick");
        g->isCert = text("isCert");
        g->mute = st.int64(QStringLiteral("unnotify")) != 0;
        g->groupAvatarVersion = text("groupAvatarVersion");
        g->createUserName = text("createUserName");
        out.append(std::move(g));
    }
    // The loop ends on an error just as it does after the last row, so only failed() tells them
    // apart. A partial list is dropped, and the caller sees the same empty list as for an account
    // without groups.
    if (st.failed()) out.clear();
    return out;
}

// SQL cannot bind a column name as a parameter, so it is put into the text while the value and
// both ids stay bound. A gid without a row changes nothing and is no SQL error.
bool GroupsListTable::setColumn(const char* column, const QVariant& value, const QString& gid) {
    // The column name is one of this class's literals, never input.
    SqliteStatement st = prepare(
        QStringLiteral("UPDATE Groups_Table SET %1 = ? WHERE _acount_uid = ? AND gId = ?").arg(QLatin1String(column)));
    st.bind(1, value).bind(2, accountId_).bind(3, gid);
    return st.exec();
}

bool GroupsListTable::updateG_name(const QString& name, const QString& gid) {
    return setColumn("gName", safeString(name), gid);
}
bool GroupsListTable::updateG_avatar(qint64 avatarVersion, const QString& gid) {
    // The column has TEXT affinity, so SQLite stores the number as its decimal text, the form
    // fetchGroupList reads.
    return setColumn("groupAvatarVersion", QVariant::fromValue(avatarVersion), gid);
}
bool GroupsListTable::updateNickname_ingroup(const QString& nickname, const QString& gid) {
    return setColumn("upNicknameIngroup", safeString(nickname), gid);
}
bool GroupsListTable::updateUnnotify(bool unnotify, const QString& gid) {
    return setColumn("unnotify", QVariant::fromValue<qint64>(unnotify ? 1 : 0), gid);
}
bool GroupsListTable::updateMemberBannedState(bool state, const QString& gid) {
    return setColumn("memberBannedState", QVariant::fromValue<qint64>(state ? 1 : 0), gid);
}
bool GroupsListTable::updateGroupBannedState(bool state, const QString& gid) {
    return setColumn("groupBannedState", QVariant::fromValue<qint64>(state ? 1 : 0), gid);
}
bool GroupsListTable::updateIsInGroup(const QString& isInGroup, const QString& gid) {
    return setColumn("isInGroup", isInGroup, gid);
}

// Role and owner id change in one statement because GroupRole::of trusts a role only when it
// agrees with the owner id. Written separately, a handover could leave a row whose role reads as
// Unknown.
bool GroupsListTable::updateRole(const QString& role, const QString& gownerName, const QString& gownerUserId,
                                 const QString& gid) {
    SqliteStatement st = prepare(QStringLiteral(
        "UPDATE Groups_Table SET role = ?, GowenerName = ?, gOwnerUserUid = ? WHERE _acount_uid = ? AND gId = ?"));
    st.bindAll(role, gownerName, gownerUserId, accountId_, gid);
    return st.exec();
}

bool GroupsListTable::updateG_notice(const QString& notice, const QString& updatetime, const QString& updateuid,
                                     const QString& updatenick, const QString& gid) {
    // One statement keeps the notice together with its time and author, so no row pairs a new text
    // with the previous author.
    SqliteStatement st = prepare(QStringLiteral(
        "UPDATE Groups_Table SET gNotice = ?, gNoticeUpdatetime = ?, gNoticeUpdateuid = ?, gNoticeUpdatenick = ? "
        "WHERE _acount_uid = ? AND gId = ?"));
    st.bindAll(safeString(notice), safeString(updatetime), safeString(updateuid), safeString(updatenick), accountId_,
               gid);
    return st.exec();
}

bool GroupsListTable::deleteGroup(const QString& gid) {
    SqliteStatement st = prepare(QStringLiteral("DELETE FROM Groups_Table WHERE _acount_uid = ? AND gId = ?"));
    st.bindAll(accountId_, gid);
    return st.exec();
}

bool GroupsListTable::deleteAll() {
    SqliteStatement st = prepare(QStringLiteral("DELETE FROM Groups_Table WHERE _acount_uid = ?"));
    st.bind(1, accountId_);
    return st.exec();
}
