#pragma once
// "Groups_Table": the account's group list cache.

#include "storage/GroupEntity.h"
#include "storage/TableRoot.h"

#include <QList>

class GroupsListTable : public TableRoot {
public:
    using TableRoot::TableRoot;

    static QString getTableName() { return QStringLiteral("Groups_Table"); }
    static QString getCreateTableSQL();
    static bool addColumnWithDb(SqliteDb* db);

    // Inserts the group unless the account already has a row for it (which stays as it is).
    bool insertOrUpdate(const GroupEntity& group);
    // Writes the group's row as the record has it now (inserted when missing), in one transaction.
    bool replace(const GroupEntity& group);
    // Replaces all of the account's groups with the list, in one transaction.
    bool refill(const QList<GroupEntityPtr>& groups);
    // Newest createTime first (compared as text).
    QList<GroupEntityPtr> fetchGroupList();
    bool updateG_name(const QString& name, const QString& gid);
    bool updateG_avatar(qint64 avatarVersion, const QString& gid);
    bool updateNickname_ingroup(const QString& nickname, const QString& gid);
    bool updateRole(const QString& role, const QString& gownerName, const QString& gownerUserId, const QString& gid);
    bool updateUnnotify(bool unnotify, const QString& gid);
    bool updateG_notice(const QString& notice, const QString& updatetime, const QString& updateuid,
                        const QString& updatenick, const QString& gid);
    bool updateMemberBannedState(bool state, const QString& gid);
    bool updateGroupBannedState(bool state, const QString& gid);
    bool updateIsInGroup(const QString& isInGroup, const QString& gid);
    bool deleteGroup(const QString& gid);
    bool deleteAll();

private:
    bool setColumn(const char* column, const QVariant& value, const QString& gid);
};
