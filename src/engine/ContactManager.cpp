/*
 * Keeps the friend list in memory in step with the local database and the server, and tells
 * observers when it changes. The stored list is shown first and a server reply then replaces it;
 * single edits change memory and the database and then fire an update pipe, from which observers
 * read the current list. Online changes travel on a second pipe as small status items. The list
 * and its entries are guarded by listMutex_, while avatar versions have their own mutex and live
 * in user defaults. Instances come from create(), which also starts the first load.
 */
#include "engine/ContactManager.h"

#include "engine/AccountDelegate.h"
#include "engine/QueuesManager.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "server/HttpRestHelper.h"
#include "server/QX_HttpRestHelper.h"
#include "storage/ChatKinds.h"
#include "storage/MyDataBase.h"

namespace {
const QString kAvatarVersionsKey = QStringLiteral("avatarVersions");

// Reads several fields of a shared entry, so callers hold listMutex_. A null nickname becomes an
// empty text, and the status number becomes its decimal text, such as "1" for online.
ContactManager::LiveStatusItem liveItem(const RosterElementEntity& e) {
    return {e.nickname.isNull() ? QStringLiteral("") : e.nickname, QString::asprintf("%d", e.liveStatus), e.user_uid};
}
}  // namespace

std::shared_ptr<ContactManager> ContactManager::create(const QString& accountId, HttpRestHelper* http,
                                                       std::shared_ptr<MyDataBase> db,
                                                       std::shared_ptr<QueuesManager> queues,
                                                       AccountDelegate* delegate) {
    std::shared_ptr<ContactManager> m(new ContactManager(accountId, http, std::move(db), std::move(queues), delegate));
    // Cannot move into the constructor: weak_from_this() is empty until a shared_ptr owns the
    // object, so the load would find no manager to hand its list to.
    m->loadLocalData();
    return m;
}

ContactManager::ContactManager(const QString& accountId, HttpRestHelper* http, std::shared_ptr<MyDataBase> db,
                               std::shared_ptr<QueuesManager> queues, AccountDelegate* delegate)
    : accountId_(accountId), http_(http), db_(std::move(db)), queues_(std::move(queues)), delegate_(delegate) {}

ContactManager::~ContactManager() = default;

// Work is dropped without a word when there is no database or queue. With wait the caller blocks
// until the work has run; without it the call returns at once.
void ContactManager::onDb(std::function<void(MyDataBase&)> work, bool wait) {
    if (!db_ || !queues_) return;
    // The block owns a reference to the database, so queued work can still run after the manager
    // is gone.
    auto db = db_;
    auto block = [db, work = std::move(work)] { work(*db); };
    if (wait)
        queues_->dbQueue()->sync(block);
    else
        queues_->dbQueue()->async(block);
}

// Reads the table on the database queue and hands the result over on the main queue. Either hop
// may outlast the manager, hence the weak pointer.
void ContactManager::loadLocalData() {
    if (!db_ || !queues_) return;
    std::weak_ptr<ContactManager> weak = weak_from_this();
    auto db = db_;
    queues_->dbQueue()->async([weak, db] {
        RosterList read = db->friendsListTable()->fetchFriendList();
        Queue::main()->async([weak, read] {
            auto self = weak.lock();
            if (!self) return;
            {
                std::lock_guard<std::recursive_mutex> lock(self->listMutex_);
                if (self->serverListArrived_) return;  // newer than what was stored
            }
            self->replaceList(read);
            self->updateAvatarVersions(read);
            // A stored list only has to be announced. An empty one leads to a fetch from the
            // server, which must be started explicitly because refreshRoster() merely returns a
            // signal.
            if (!read.isEmpty())
                self->refresh();
            else
                self->refreshRoster().start([](const RosterList&) {});
        });
    });
}

void ContactManager::replaceList(const RosterList& list) {
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    contactList_ = list;
}

// The returned list is a snapshot, but its entries are the shared objects themselves: a later mute
// or remark change shows through it, while additions and removals do not.
ContactManager::RosterList ContactManager::rosterList() const {
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    return contactList_;
}

// Returns the live entry, not a copy, and the lock ends with the call. Take listMutex_ again
// before changing its fields.
RosterElementEntityPtr ContactManager::rosterById(const QString& uid) const {
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    for (const auto& e : contactList_)
        if (e && e->user_uid == uid) return e;
    return nullptr;
}

RosterElementEntityPtr ContactManager::rosterByGId(const QString& gid) const {
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    for (const auto& e : contactList_)
        if (e && e->gId == gid) return e;
    return nullptr;
}

// The pipe carries only a tick. The list is read when the tick arrives, so a subscriber gets the
// current contents and not those at the time of subscribing; a manager already gone yields an
// empty list.
Signal<ContactManager::RosterList> ContactManager::contactListUpdatedSignal() const {
    std::weak_ptr<const ContactManager> weak = weak_from_this();
    return contactListUpdatePipe_.signal().map([weak](const bool&) {
        auto self = weak.lock();
        return self ? self->rosterList() : RosterList();
    });
}

void ContactManager::refresh() { contactListUpdatePipe_.putNext(true); }

// The request goes out on subscription, not when this is called. Success delivers the list and
// completes; every failure ends in the same error, -1304, whatever its cause.
Signal<ContactManager::RosterList> ContactManager::refreshRoster() {
    std::weak_ptr<ContactManager> weak = weak_from_this();
    return Signal<RosterList>([weak](const Signal<RosterList>::SubscriberPtr& s) -> DisposablePtr {
        auto self = weak.lock();
        const auto fail = [s](bool turnedAway = false) {
            // A refresh the REST client's 2 s gate turned away was never sent; the gate says so.
            if (!turnedAway) IMLOG(QStringLiteral("【RosterProvider】好友列表从服务端获取失败."));
            s->putError(SignalError{QStringLiteral("data error"), -1304});
        };
        if (!self || !self->http_) {
            fail();
            return emptyDisposable();
        }
        self->http_->submitGetRosterToServer(
            self->accountId_, [weak, s, fail](HttpRestHelper::Status status, const RosterList& list) {
                auto me = weak.lock();
                // A manager released while the request was under way counts as a failure too. The
                // Busy status changes only the logging, not the error.
                if (!me || status != HttpRestHelper::Status::Success)
                    return fail(status == HttpRestHelper::Status::Busy);
                {
                    std::lock_guard<std::recursive_mutex> lock(me->listMutex_);
                    // Raised before the list is replaced, so a slower read of the stored list sees
                    // it and gives way.
                    me->serverListArrived_ = true;
                }
                me->replaceList(list);
                me->updateAvatarVersions(list);
                // Must follow replaceList(), because observers read the list at the moment of the
                // tick and would otherwise get the old one.
                me->refresh();
                s->putNext(list);
                s->putCompletion();
                UserDefaults::setValue(QStringLiteral("contact_list_load_complete"), true);
            });
        // Nothing here cancels the request: after a subscriber disposes, the reply still updates
        // the list.
        return emptyDisposable();
    });
}

void ContactManager::queryFriendInfoWithUid(const QString& uid,
                                            std::function<void(bool, RosterElementEntityPtr)> complete) {
    QX_HttpRestHelper* rest = delegate_ ? delegate_->restClient() : nullptr;
    if (!rest || uid.isEmpty()) {
        // Even an immediate failure is reported through the main queue, so complete does not run
        // inside the caller's own call.
        Queue::main()->async([complete] {
            if (complete) complete(false, nullptr);
        });
        return;
    }
    std::weak_ptr<ContactManager> weak = weak_from_this();
    rest->QX_PersonalInformationCheckToServer(
        {{QStringLiteral("userUid"), uid}}, [weak, complete](const std::optional<QVariant>& object) {
            RosterElementEntityPtr entity;
            // Only a non-empty map is parsed; any other reply leaves the entity null and ends as
            // "not a friend".
            if (object && object->typeId() == QMetaType::QVariantMap && !object->toMap().isEmpty())
                entity = HttpRestHelper::rosterFromReply(*object);
            // Someone who is not a friend still reaches complete with false and a filled entity,
            // so callers must not take a non-null entity for friendship. Only a friend is put in
            // the list.
            const bool isFriend = entity && entity->isFriend == QLatin1String("1");
            if (isFriend)
                if (auto self = weak.lock()) self->putFriend(entity);
            // Runs even when the manager has been released; only the storing above is skipped.
            if (complete) complete(isFriend, entity);
        });
}

Signal<bool> ContactManager::deleteFriend(const QString& friendUid, const QString& gid, int type) {
    std::weak_ptr<ContactManager> weak = weak_from_this();
    return Signal<bool>([weak, friendUid, gid, type](const Signal<bool>::SubscriberPtr& s) -> DisposablePtr {
        auto self = weak.lock();
        QX_HttpRestHelper* rest = self && self->delegate_ ? self->delegate_->restClient() : nullptr;
        // Failure is sent as the value false and not as a signal error. Observers of the list are
        // ticked after either outcome.
        const auto finish = [weak, s](bool ok) {
            s->putNext(ok);
            s->putCompletion();
            if (auto me = weak.lock()) me->refresh();
        };
        if (!rest) {
            finish(false);
            return emptyDisposable();
        }
        const QVariantMap params{{QStringLiteral("friendUid"), friendUid},
                                 {QStringLiteral("userUid"), self->accountId_},
                                 {QStringLiteral("type"), QString::number(type)}};
        rest->deleteFriendCheckToServer(params, [weak, friendUid, gid, finish](const std::optional<QVariant>& object) {
            auto me = weak.lock();
            // Any reply that carries a value counts as success; its contents are not examined
            // here.
            if (!object || !me) return finish(false);
            // Removes the conversation and its messages without waiting. It is queued ahead of the
            // friends-table delete in deleteFromLocalData(), which does wait.
            me->onDb(
                [gid](MyDataBase& db) {
                    db.chatListTable()->deleteChatHistory(gid, ChatType::kSingle);
                    db.chatMsgHistoryTable()->deleteMessages(gid, ChatType::kSingle);
                },
                false);
            me->deleteFromLocalData(friendUid, gid);
            finish(true);
        });
        return emptyDisposable();
    });
}

void ContactManager::putFriend(const RosterElementEntityPtr& entity) {
    if (!entity) return;
    putFriend(0, entity);
    // The database gets a copy made here, so its write does not touch the shared entry. Waiting
    // for it means the row has been handled before observers are told.
    const RosterElementEntity copy = *entity;
    onDb([copy](MyDataBase& db) { db.friendsListTable()->insertOrUpdate(copy); }, true);
    refresh();
}

void ContactManager::putFriend(int index, const RosterElementEntityPtr& entity) {
    if (!entity) return;
    {
        std::lock_guard<std::recursive_mutex> lock(listMutex_);
        RosterList list = contactList_;
        // Dropping the old entry first makes this an insert or a move, with one entry per user id.
        // The index is clamped to the shortened list: with 3 entries including this user, index 3
        // becomes 2, and -1 becomes 0.
        list.removeIf([&](const RosterElementEntityPtr& e) { return e && e->user_uid == entity->user_uid; });
        list.insert(std::clamp<qsizetype>(index, 0, list.size()), entity);
        contactList_ = list;
    }
    // Called after listMutex_ is released, so the two mutexes are not held together here.
    updateAvatarVersion(entity->avatarVersion, entity->user_uid);
}

// Returns true whether or not an entry matched, so the result does not tell if the user was in the
// list.
bool ContactManager::remove(const QString& uid) {
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    RosterList list = contactList_;
    list.removeIf([&](const RosterElementEntityPtr& e) { return e && e->user_uid == uid; });
    contactList_ = list;
    return true;
}

void ContactManager::deleteFromLocalData(const QString& uid, const QString&) {
    remove(uid);
    onDb([uid](MyDataBase& db) { db.friendsListTable()->deleteFriend(uid); }, true);
}

void ContactManager::deleteContactWithUid(const QString& uid, const QString& gid) {
    deleteFromLocalData(uid, gid);
    refresh();
}

void ContactManager::deleteContactWithUid1(const QString& uid) {
    remove(uid);
    onDb([uid](MyDataBase& db) { db.friendsListTable()->deleteFriend(uid); }, true);
    refresh();
}

void ContactManager::updateBuddyRemark(const QString& remark, const QString& uid) {
    onDb([remark, uid](MyDataBase& db) { db.friendsListTable()->updateBuddyRemark(remark, uid); }, true);
    {
        std::lock_guard<std::recursive_mutex> lock(listMutex_);
        // rosterById() locks listMutex_ again on the same thread, which works only because the
        // mutex is recursive.
        if (auto e = rosterById(uid)) e->buddyRemark = remark;
    }
    refresh();
}

// The database is updated even when the user is not in the list in memory, as can happen before
// the list has loaded. In that case neither the delegate nor the observers are told.
void ContactManager::updateFriendUnnotify(bool mute, const QString& uid) {
    if (auto e = rosterById(uid)) {
        // Told by the entry's gId, not by the user id, and before listMutex_ is taken, so the
        // delegate is not called under the lock.
        if (delegate_) delegate_->muteGid(e->gId, mute);
        {
            std::lock_guard<std::recursive_mutex> lock(listMutex_);
            e->mute = mute;
        }
        refresh();
    }
    onDb([mute, uid](MyDataBase& db) { db.friendsListTable()->updateUnnotify(mute, uid); }, false);
}

// An id not in the list is ignored altogether, without a database write.
void ContactManager::updateOnline(bool isOnline, const QString& uid) {
    if (auto e = rosterById(uid)) isOnline ? online(e) : offline(e);
}

// Updates memory, then observers, then the database. The item is copied out under the lock and
// sent after it is released, so subscribers do not run while listMutex_ is held.
void ContactManager::setLive(const RosterElementEntityPtr& entity, int state) {
    if (!entity) return;
    LiveStatusItem item;
    {
        std::lock_guard<std::recursive_mutex> lock(listMutex_);
        entity->updateLiveStatus(state);
        item = liveItem(*entity);
    }
    liveStatusPipe_.putNext({item});
    const QString uid = entity->user_uid;
    onDb([state, uid](MyDataBase& db) { db.friendsListTable()->updateLiveStatus(state, uid); }, true);
}

void ContactManager::online(const RosterElementEntityPtr& entity) { setLive(entity, 1); }
void ContactManager::offline(const RosterElementEntityPtr& entity) { setLive(entity, 0); }

// Sends one batch for the whole list instead of a tick per friend, and leaves the stored statuses
// as they are. An empty list still sends an empty batch.
void ContactManager::offlineAll() {
    QList<LiveStatusItem> items;
    {
        std::lock_guard<std::recursive_mutex> lock(listMutex_);
        for (const auto& e : contactList_) {
            if (!e) continue;
            e->offline();
            items.append(liveItem(*e));
        }
    }
    liveStatusPipe_.putNext(items);
}

// The caller must hold avatarMutex_; it is not recursive, so this must not lock it again. User
// defaults are read on first use only, and later calls work on the cached map.
void ContactManager::loadAvatarVersionsLocked() const {
    if (avatarVersions_) return;
    QMap<QString, qint64> map;
    const QVariantMap stored = UserDefaults::value(kAvatarVersionsKey).toMap();
    for (auto it = stored.begin(); it != stored.end(); ++it) map.insert(it.key(), it.value().toLongLong());
    avatarVersions_ = map;
}

// The caller holds avatarMutex_. The whole map is rewritten each time, except that an empty or
// unloaded one is not, which leaves the stored value untouched.
void ContactManager::storeAvatarVersionsLocked(bool) const {
    if (!avatarVersions_ || avatarVersions_->isEmpty()) return;
    QVariantMap out;
    for (auto it = avatarVersions_->begin(); it != avatarVersions_->end(); ++it) out.insert(it.key(), it.value());
    // User defaults are written through at once.
    UserDefaults::setValue(kAvatarVersionsKey, out);
}

// An unknown user gives 0, the same floor updateAvatarVersion() compares against.
qint64 ContactManager::avatarVersion(const QString& uid) const {
    std::lock_guard<std::mutex> lock(avatarMutex_);
    loadAvatarVersionsLocked();
    return avatarVersions_->value(uid, 0);
}

// Versions only rise here: with 5 stored, 5 or 3 changes nothing and 6 is written. Zero, negative
// versions and empty ids are turned away before the lock.
void ContactManager::updateAvatarVersion(qint64 version, const QString& uid) {
    if (version <= 0 || uid.isEmpty()) return;
    std::lock_guard<std::mutex> lock(avatarMutex_);
    loadAvatarVersionsLocked();
    if (version <= avatarVersions_->value(uid, 0)) return;
    avatarVersions_->insert(uid, version);
    storeAvatarVersionsLocked(true);
}

// Takes each listed version as it stands, even a lower one, unlike the single update above. Users
// absent from the list keep their entries, and the map is written once after the loop instead of
// once per friend.
void ContactManager::updateAvatarVersions(const RosterList& list) {
    std::lock_guard<std::mutex> lock(avatarMutex_);
    loadAvatarVersionsLocked();
    for (const auto& e : list)
        if (e && !e->user_uid.isEmpty()) avatarVersions_->insert(e->user_uid, e->avatarVersion);
    storeAvatarVersionsLocked(false);
}

QMap<QString, qint64> ContactManager::avatarVersions() const {
    std::lock_guard<std::mutex> lock(avatarMutex_);
    loadAvatarVersionsLocked();
    // Safe to dereference because the load above always leaves a map, if only an empty one. The
    // caller gets a copy that later updates do not change.
    return *avatarVersions_;
}
