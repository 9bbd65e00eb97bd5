/*
 * Stores the roster of one account as rows of FRIEND_TABLE and reads it back as entities, through
 * prepared statements. Accounts share the table, so each row statement carries accountId_, either
 * as a filter or as the inserted value. refill replaces the account's rows through deleteAll and
 * insertOrUpdate, while the update methods patch columns of an existing row found by user uid. The
 * table has to exist and addColumnWithDb has to have run before unnotify is written.
 */
#include "storage/FriendsListTable.h"

using StorageText::safeString;

namespace {
// Only a null string gets the fallback: a null isCert is stored as "0", but an empty, non-null one
// stays empty.
QString orDefault(const QString& s, const char* fallback) {
    return s.isNull() ? QString::fromLatin1(fallback) : s;
}
}  // namespace

// The UNIQUE pair of account and user is what insertOrUpdate relies on to detect a friend that is
// already stored.
QString FriendsListTable::getCreateTableSQL() {
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS FRIEND_TABLE (_id INTEGER PRIMARY KEY AUTOINCREMENT, _acount_uid TEXT, "
        "_user_uid TEXT, nickName TEXT, chatid TEXT, isCert TEXT, liveStatus INTEGER, userSex TEXT, whatsUp TEXT, "
        "buddyRemark TEXT, userAvatarFileName TEXT, avatarVersion INTEGER, gid TEXT, CONSTRAINT group_account_id "
        "UNIQUE (_acount_uid, _user_uid))");
}

// The CREATE statement has no unnotify column, so a new table needs this step too. The insert does
// not name the column either, so a row holds NULL there until updateUnnotify sets it.
bool FriendsListTable::addColumnWithDb(SqliteDb* db) {
    return addColumnIfMissing(db, getTableName(), QStringLiteral("unnotify"), QStringLiteral("INTEGER"));
}

bool FriendsListTable::insertOrUpdate(const RosterElementEntity& f) {
    if (f.user_uid.isEmpty()) return false;
    SqliteStatement st = prepare(QStringLiteral(
        "INSERT OR IGNORE INTO FRIEND_TABLE (_acount_uid, _user_uid, nickName, chatid, isCert, liveStatus, userSex, "
        "whatsUp, buddyRemark, userAvatarFileName, avatarVersion, gid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The values bind by position and must keep the order of the column list above.
    st.bindAll(accountId_, f.user_uid, safeString(f.nickname), safeString(f.chatid), orDefault(f.isCert, "0"),
               static_cast<qint64>(f.liveStatus), orDefault(f.user_sex, "0"), safeString(f.whatsUp),
               safeString(f.buddyRemark), safeString(f.userAvatarFileName), f.avatarVersion, safeString(f.gId));
    return st.exec();
}

bool FriendsListTable::refill(const QList<RosterElementEntityPtr>& friends) {
    return transaction([&] {
        if (!deleteAll()) return false;
        for (const RosterElementEntityPtr& f : friends) {
            // Null entries are skipped, but an entry with an empty user uid makes insertOrUpdate
            // return false and so abandons the whole refill. Of two entries with the same uid, the
            // first one is kept.
            if (f && !insertOrUpdate(*f)) return false;
        }
        return true;
    });
}

QList<RosterElementEntityPtr> FriendsListTable::fetchFriendList() {
    QList<RosterElementEntityPtr> out;
    // _id grows with each insert, so after a refill the friends come back in the order of the list
    // given.
    SqliteStatement st = prepare(QStringLiteral("SELECT * FROM FRIEND_TABLE WHERE _acount_uid = ? ORDER BY _id"));
    st.bind(1, accountId_);
    while (st.step()) {
        auto f = std::make_shared<RosterElementEntity>();
        f->user_uid = st.text(QStringLiteral("_user_uid"));
        f->nickname = st.text(QStringLiteral("nickName"));
        f->chatid = st.text(QStringLiteral("chatid"));
        f->isCert = st.text(QStringLiteral("isCert"));
        f->liveStatus = st.int32(QStringLiteral("liveStatus"));
        f->user_sex = st.text(QStringLiteral("userSex"));
        f->whatsUp = st.text(QStringLiteral("whatsUp"));
        f->buddyRemark = st.text(QStringLiteral("buddyRemark"));
        f->userAvatarFileName = st.text(QStringLiteral("userAvatarFileName"));
        f->avatarVersion = st.int64(QStringLiteral("avatarVersion"));
        const QString gid = st.text(QStringLiteral("gid"));
        f->gId = gid.isEmpty() ? QString() : gid;
        f->mute = st.int64(QStringLiteral("unnotify")) != 0;
        out.append(std::move(f));
    }
    // An error partway through discards the rows already read, so callers never get a partial
    // roster; they cannot tell the error from an empty one.
    if (st.failed()) out.clear();
    return out;
}

// Overwrites the nickname along with the version, so callers must pass the current name even when
// only the avatar changed. For an unknown user the UPDATE matches no row, which SQLite does not
// treat as an error.
bool FriendsListTable::updateAvatarVersion(qint64 avatarVersion, const QString& nickName, const QString& userUid) {
    SqliteStatement st = prepare(QStringLiteral(
        "UPDATE FRIEND_TABLE SET avatarVersion = ?, nickName = ? WHERE _acount_uid = ? AND _user_uid = ?"));
    st.bindAll(avatarVersion, safeString(nickName), accountId_, userUid);
    return st.exec();
}

bool FriendsListTable::updateLiveStatus(qint32 liveStatus, const QString& userUid) {
    SqliteStatement st =
        prepare(QStringLiteral("UPDATE FRIEND_TABLE SET liveStatus = ? WHERE _acount_uid = ? AND _user_uid = ?"));
    st.bindAll(static_cast<qint64>(liveStatus), accountId_, userUid);
    return st.exec();
}

bool FriendsListTable::updateBuddyRemark(const QString& remark, const QString& userUid) {
    SqliteStatement st =
        prepare(QStringLiteral("UPDATE FRIEND_TABLE SET buddyRemark = ? WHERE _acount_uid = ? AND _user_uid = ?"));
    st.bindAll(safeString(remark), accountId_, userUid);
    return st.exec();
}

bool FriendsListTable::updateUnnotify(bool unnotify, const QString& userUid) {
    SqliteStatement st =
        prepare(QStringLiteral("UPDATE FRIEND_TABLE SET unnotify = ? WHERE _acount_uid = ? AND _user_uid = ?"));
    st.bindAll(unnotify, accountId_, userUid);
    return st.exec();
}

bool FriendsListTable::deleteFriend(const QString& userUid) {
    SqliteStatement st = prepare(QStringLiteral("DELETE FROM FRIEND_TABLE WHERE _acount_uid = ? AND _user_uid = ?"));
    st.bindAll(accountId_, userUid);
    return st.exec();
}

bool FriendsListTable::deleteAll() {
    SqliteStatement st = prepare(QStringLiteral("DELETE FROM FRIEND_TABLE WHERE _acount_uid = ?"));
    st.bind(1, accountId_);
    return st.exec();
}
