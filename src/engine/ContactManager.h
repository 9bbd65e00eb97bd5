#pragma once
// The signed-in user's friends in memory: loaded from the friends table, refreshed from the
// server, kept in step with the table on every local change, published as a change signal and
// an online-status signal, plus the device-wide map of avatar versions. Safe from any thread.

#include "foundation/Signal.h"
#include "foundation/ValuePipe.h"
#include "storage/RosterElementEntity.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class AccountDelegate;
class HttpRestHelper;
class MyDataBase;
class QueuesManager;

class ContactManager : public std::enable_shared_from_this<ContactManager> {
public:
    using RosterList = QList<RosterElementEntityPtr>;
    // (nickname, "1"/"0", user id)
    using LiveStatusItem = QStringList;

    static std::shared_ptr<ContactManager> create(const QString& accountId, HttpRestHelper* http,
                                                  std::shared_ptr<MyDataBase> db,
                                                  std::shared_ptr<QueuesManager> queues, AccountDelegate* delegate);
    ~ContactManager();

    // Reads the friends table on the database queue, then fills the list on the main queue (an
    // empty table starts one server fetch).
    void loadLocalData();

    RosterList rosterList() const;
    RosterElementEntityPtr rosterById(const QString& uid) const;
    RosterElementEntityPtr rosterByGId(const QString& gid) const;
    bool isUserInRoster(const QString& uid) const { return rosterById(uid) != nullptr; }

    // A copy of the list for every pull of the change trigger, on the puller's thread.
    Signal<RosterList> contactListUpdatedSignal() const;
    void refresh();
    Signal<QList<LiveStatusItem>> contactOnlineStatusChanged() const { return liveStatusPipe_.signal(); }

    // Each subscription fetches the roster once: the new list, then completion; or an error
    // ("data error", -1304).
    Signal<RosterList> refreshRoster();
    // One user's information. The completion gets (is a friend, the user's record or null) and
    // always runs, also when the request fails; a friend is put into the roster.
    void queryFriendInfoWithUid(const QString& uid, std::function<void(bool isFriend, RosterElementEntityPtr)> complete);
    // Each subscription asks the server to delete the friend, then deletes locally; passes the
    // outcome and completes.
    Signal<bool> deleteFriend(const QString& friendUid, const QString& gid, int type);

    void putFriend(const RosterElementEntityPtr& entity);
    void putFriend(int index, const RosterElementEntityPtr& entity);
    bool remove(const QString& uid);
    void deleteFromLocalData(const QString& uid, const QString& gid);
    void deleteContactWithUid(const QString& uid, const QString& gid);
    void deleteContactWithUid1(const QString& uid);
    void updateBuddyRemark(const QString& remark, const QString& uid);
    void updateFriendUnnotify(bool mute, const QString& uid);
    void updateOnline(bool online, const QString& uid);
    void online(const RosterElementEntityPtr& entity);
    void offline(const RosterElementEntityPtr& entity);
    void offlineAll();

    // Avatar versions, one map for the device (user default "avatarVersions"), guarded.
    qint64 avatarVersion(const QString& uid) const;
    // Raises a version (never lowers it); ignores 0, negative and an empty id.
    void updateAvatarVersion(qint64 version, const QString& uid);
    // Sets every listed user's version, lower ones included.
    void updateAvatarVersions(const RosterList& list);
    QMap<QString, qint64> avatarVersions() const;

private:
    ContactManager(const QString& accountId, HttpRestHelper* http, std::shared_ptr<MyDataBase> db,
                   std::shared_ptr<QueuesManager> queues, AccountDelegate* delegate);
    void replaceList(const RosterList& list);
    void setLive(const RosterElementEntityPtr& entity, int state);
    void onDb(std::function<void(MyDataBase&)> work, bool wait);
    void loadAvatarVersionsLocked() const;
    void storeAvatarVersionsLocked(bool saveNow) const;

    QString accountId_;
    HttpRestHelper* http_;
    std::shared_ptr<MyDataBase> db_;
    std::shared_ptr<QueuesManager> queues_;
    AccountDelegate* delegate_;

    mutable std::recursive_mutex listMutex_;
    RosterList contactList_;
    // The server's list arrived: the stored copy, read in the background, no longer replaces it.
    bool serverListArrived_ = false;  // under listMutex_
    ValuePipe<bool> contactListUpdatePipe_;
    ValuePipe<QList<LiveStatusItem>> liveStatusPipe_;

    mutable std::mutex avatarMutex_;
    mutable std::optional<QMap<QString, qint64>> avatarVersions_;
};
