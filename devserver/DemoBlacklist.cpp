/*
 * Holds the two remarks of an ended friendship in a side table, under the ordered pair (uid,
 * black_uid), and later rebuilds the friendship from that row. Keeping reads the live friends
 * table, so it has to run before the friendship is removed. Restoring uses the row up.
 */
#include "devserver/DemoBlacklist.h"

#include "devserver/SocialStore.h"

#include <QDateTime>

namespace devserver {
namespace {

// Keeping and restoring both call this first, so the table needs no separate setup step.
bool ensureTable(Store& store) {
    return store.exec(
        "CREATE TABLE IF NOT EXISTS black_friendships (uid INTEGER NOT NULL, black_uid INTEGER NOT NULL,"
        " remark TEXT, their_remark TEXT, PRIMARY KEY (uid, black_uid))");
}

QVariant remarkOf(Store& store, qint64 uid, qint64 friendUid) {
    Statement st(store, "SELECT remark FROM friends WHERE uid = ? AND friend_uid = ?", {uid, friendUid});
    return st.next() ? st.value(0) : QVariant();
}

}  // namespace

bool keepBlacklistedFriendship(Store& store, qint64 uid, qint64 blackUid) {
    if (!ensureTable(store)) return false;
    // Two users who are not friends are no failure: nothing is written, and a row kept earlier
    // stays.
    if (!store.areFriends(uid, blackUid)) return true;
    return Statement(store,
                     "INSERT OR REPLACE INTO black_friendships (uid, black_uid, remark, their_remark) VALUES (?,?,?,?)",
                     {uid, blackUid, remarkOf(store, uid, blackUid), remarkOf(store, blackUid, uid)})
        .run();
}

bool restoreBlacklistedFriendship(Store& store, qint64 uid, qint64 blackUid) {
    if (!ensureTable(store)) return false;
    QVariant remark, theirRemark;
    {
        // The block ends the reading statement before the writes below; the remarks are copied out
        // first.
        Statement st(store, "SELECT remark, their_remark FROM black_friendships WHERE uid = ? AND black_uid = ?",
                     {uid, blackUid});
        if (!st.next()) return false;
        remark = st.value(0);
        theirRemark = st.value(1);
    }
    // The kept row is deleted last, so a failure here leaves it for another try.
    if (!store.addFriendship(uid, blackUid)) return false;
    Statement(store, "UPDATE friends SET remark = ? WHERE uid = ? AND friend_uid = ?", {remark, uid, blackUid}).run();
    Statement(store, "UPDATE friends SET remark = ? WHERE uid = ? AND friend_uid = ?", {theirRemark, blackUid, uid})
        .run();
    return Statement(store, "DELETE FROM black_friendships WHERE uid = ? AND black_uid = ?", {uid, blackUid}).run();
}

bool seedDemoBlacklist(Store& store) {
    if (store.userByAccount(QStringLiteral("demo_black"))) return true;
    const auto demo1 = store.userByAccount(QStringLiteral("demo1"));
    if (!demo1) return false;
    SocialStore social(store);
    if (!social.open()) return false;
    const auto black = store.createUser(QStringLiteral("demo_black"), QStringLiteral("13800000099"),
                                        QStringLiteral("陈小黑"), QStringLiteral("demo-pass-1"));
    if (!black) return false;
    if (!store.addFriendship(demo1->uid, *black)) return false;
    social.setRemark(demo1->uid, *black, QStringLiteral("老陈"));
    // Belongs between setRemark and removeFriendship, as it copies the remark from a friendship
    // that must still exist.
    if (!keepBlacklistedFriendship(store, demo1->uid, *black)) return false;
    social.removeFriendship(demo1->uid, *black);
    return social.addBlack(demo1->uid, *black);
}

}  // namespace devserver
