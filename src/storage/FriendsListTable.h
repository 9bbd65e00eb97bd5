#pragma once
// "FRIEND_TABLE": the account's roster cache.

#include "storage/RosterElementEntity.h"
#include "storage/TableRoot.h"

#include <QList>

class FriendsListTable : public TableRoot {
public:
    using TableRoot::TableRoot;

    static QString getTableName() { return QStringLiteral("FRIEND_TABLE"); }
    static QString getCreateTableSQL();
    static bool addColumnWithDb(SqliteDb* db);

    // Inserts the friend unless the account already has a row for that user (which stays as it is).
    bool insertOrUpdate(const RosterElementEntity& friendInfo);
    // Replaces all of the account's friends with the list, in one transaction: a failure leaves
    // the old rows.
    bool refill(const QList<RosterElementEntityPtr>& friends);
    QList<RosterElementEntityPtr> fetchFriendList();
    bool updateAvatarVersion(qint64 avatarVersion, const QString& nickName, const QString& userUid);
    bool updateLiveStatus(qint32 liveStatus, const QString& userUid);
    bool updateBuddyRemark(const QString& remark, const QString& userUid);
    bool updateUnnotify(bool unnotify, const QString& userUid);
    bool deleteFriend(const QString& userUid);
    bool deleteAll();
};
