#pragma once
// The signed-in user's groups in memory, as an observable list (0 added, 1 removed, 2 changed),
// loaded from the groups table, refreshed from the server and kept in step with the table.
// The list is changed on the main queue; table writes are queued on the database queue in
// call order.

#include "foundation/NSMutableArrayObservableEx.h"
#include "storage/GroupEntity.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class AccountDelegate;
class MyDataBase;
class QueuesManager;

class QunProvider : public std::enable_shared_from_this<QunProvider> {
public:
    using GroupList = NSMutableArrayObservableEx<GroupEntityPtr>;

    static std::shared_ptr<QunProvider> create(AccountDelegate* delegate, std::shared_ptr<MyDataBase> db,
                                               std::shared_ptr<QueuesManager> queues);

    GroupList& getGroupsListData() { return groupsListData_; }
    GroupEntityPtr getGroupInfoByGid(const QString& gid) const;
    bool isUserInGroupList(const QString& gid) const { return getGroupInfoByGid(gid) != nullptr; }
    int getIndex(const QString& gid) const;
    int size() const { return int(groupsListData_.count()); }
    bool checkIndexValid(int index) const { return index >= 0 && index < size(); }
    bool isGroupOwner(const QVariant& ownerUid) const;
    QString getMyNickNameInGroup(const QString& nicknameInGroup) const;
    static QString getNickNameInGroup(const QString& fallback, const QString& nicknameInGroup);

    void loadLocalData();
    // Replaces the contents without per-group events, then one event 0 with the last group.
    void putGroups(const QList<GroupEntityPtr>& groups);
    void refreshGroupsList(std::function<void(bool)> complete);
    // One group from the server; the completion gets (the user is in it, the group) and always
    // runs, with (false, null) when no reply came.
    void queryGroupInfoToServer(const QString& gid, std::function<void(bool, GroupEntityPtr)> complete);
    // A group record from a group-information reply (absent texts stay empty).
    static GroupEntityPtr groupFromInformation(const QVariantMap& data);

    void putGroup(const GroupEntityPtr& group);
    void putGroup(int index, const GroupEntityPtr& group);
    void updateGroup(const GroupEntityPtr& group);
    void updateGroupName(const QString& name, const QString& gid);
    void updateGroupAvatar(const QString& avatarVersion, const QString& gid);
    void updateGroupUnnotify(bool mute, const QString& gid);
    void modifNewNicknameInGroup(const QString& nickname, const QString& gid);
    // Changes the listed group's record in place, tells the list's observers and stores the record;
    // false (nothing changed) when the device does not list the group.
    bool changeGroup(const QString& gid, const std::function<void(GroupEntity&)>& change);
    bool remove(int index) { return remove(index, true); }
    bool remove(int index, bool notify);
    bool remove2(const QString& gid) { return remove2(gid, true); }
    bool remove2(const QString& gid, bool notify);

    // Server records asked for before a group was removed here (the user left or was removed)
    // must not bring it back when their reply comes after the removal: a request notes the mark
    // when sent, and its records are put through these.
    quint64 removalMark() const { return removals_; }
    bool removedSince(const QString& gid, quint64 mark) const { return removedAt_.value(gid, 0) > mark; }
    bool putGroupAskedAt(const GroupEntityPtr& group, quint64 mark);
    void putGroupsAskedAt(QList<GroupEntityPtr> groups, quint64 mark);

private:
    QunProvider(AccountDelegate* delegate, std::shared_ptr<MyDataBase> db, std::shared_ptr<QueuesManager> queues);
    void onDb(std::function<void(MyDataBase&)> work);
    QString myUid() const;

    AccountDelegate* delegate_;
    std::shared_ptr<MyDataBase> db_;
    std::shared_ptr<QueuesManager> queues_;
    GroupList groupsListData_;
    // The server's list arrived: the stored copy, read in the background, no longer replaces it.
    // On the main thread.
    bool serverListArrived_ = false;
    // Removals counted, and when each group was last removed; on the main thread.
    quint64 removals_ = 0;
    QHash<QString, quint64> removedAt_;
};
