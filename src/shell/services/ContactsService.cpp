/*
 * Serves friend, roster and friend-request calls from the signed-in account. A call locks a weak
 * reference, goes on to the manager or REST helper it needs, and takes a fallback when the account
 * or that part is missing. Nothing is cached here, so answers follow the account's current state.
 * The fallbacks differ: queryUserProfile completes with null, while fetchFriendRequests stays
 * silent.
 */
#include "shell/services/ContactsService.h"

#include "engine/Account.h"
#include "engine/ContactManager.h"
#include "engine/ConversationManager.h"
#include "engine/SessionsManager.h"
#include "server/HttpRestHelper.h"
#include "storage/ChatKinds.h"

namespace {

class AccountContactsService final : public ContactsService {
public:
    // Holding the account weakly keeps a long-lived screen from extending its life; once the
    // account is destroyed, this object stays on its fallbacks for good.
    explicit AccountContactsService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

    RosterElementEntityPtr rosterById(const QString& uid) const override {
        const auto c = contacts();
        return c ? c->rosterById(uid) : nullptr;
    }
    qint64 avatarVersion(const QString& uid) const override {
        const auto c = contacts();
        return c ? c->avatarVersion(uid) : 0;
    }
    qint64 friendRequestCount() const override {
        const auto a = account_.lock();
        return a ? a->addFriendsReqs().size() : 0;
    }

    // ---- the friend list of the contacts tab ----
    Signal<QList<RosterElementEntityPtr>> rosterListChanges() const override {
        const auto c = contacts();
        // A stream that never emits, so a subscriber coming after sign-out sees no publication
        // rather than an empty roster.
        return c ? c->contactListUpdatedSignal() : Signal<QList<RosterElementEntityPtr>>::never();
    }
    void refreshRosterList() override {
        if (const auto c = contacts()) c->refresh();
    }
    Signal<QList<QStringList>> liveStatusChanges() const override {
        const auto c = contacts();
        return c ? c->contactOnlineStatusChanged() : Signal<QList<QStringList>>::never();
    }
    void queryUserProfile(const QString& uid, std::function<void(RosterElementEntityPtr)> done) override {
        const auto a = account_.lock();
        // Completes with null inside this very call when there is nothing to ask; otherwise `done`
        // runs from the request's callback, so callers must cope with both orders.
        if (!a || !a->httpRestHelper()) {
            if (done) done(nullptr);
            return;
        }
        a->httpRestHelper()->submitGetFriendInfoToServer(uid, [done](bool ok, RosterElementEntityPtr r) {
            if (done) done(ok ? r : nullptr);
        });
    }
    void sendPictureToFriend(const QString& url, const QString& friendUid, const QString& gid, qint64 width,
                             qint64 height) override {
        const auto a = account_.lock();
        const auto cm = a ? a->conversationManager() : nullptr;
        if (cm) cm->sendImageFile(url, friendUid, gid, a->loginUser().nickname, ChatType::kSingle, width, height);
    }
    Signal<bool> deleteFriend(const QString& uid, const QString& gid, int type) override {
        const auto c = contacts();
        return c ? c->deleteFriend(uid, gid, type) : Signal<bool>::single(false);
    }

    // ---- pending friend requests ----
    QStringList friendRequestIds() const override {
        const auto a = account_.lock();
        return a ? a->addFriendsReqs() : QStringList();
    }
    // The account's list follows the server's pending requests: it is fetched again when a
    // loaded requester is missing from it or a request was processed.
    void addFriendRequestIds(const QStringList& uids) override {
        const auto a = account_.lock();
        if (!a) return;
        const QStringList known = a->addFriendsReqs();
        // Stops at the first unknown id, as one fetch covers the whole list: known {a, b} with
        // uids {a, c, d} fetches once at c and does not look at d. The ids themselves are not
        // stored here, and an empty list fetches nothing.
        for (const QString& uid : uids)
            if (!known.contains(uid)) return a->fetchOfflineFriendRequest();
    }
    void removeFriendRequestId(const QString& uid) override {
        const auto a = account_.lock();
        // The id is not erased here; it goes when the new fetch no longer brings it, so call this
        // after the server has processed the request. An unknown id costs no fetch.
        if (a && a->addFriendsReqs().contains(uid)) a->fetchOfflineFriendRequest();
    }
    void fetchFriendRequests(std::function<void(const QList<RosterElementEntityPtr>&)> done) override {
        const auto a = account_.lock();
        // Unlike queryUserProfile, returns without calling `done`, so a caller must not rely on it
        // to end a busy state.
        if (!a || !a->httpRestHelper()) return;
        a->httpRestHelper()->submitGetOfflineAddFriendsReqToServer(
            a->loginRostoer().user_uid, [done](bool ok, const QList<RosterElementEntityPtr>& list) {
                if (ok && done) done(list);
            });
    }
    void setFriendRequestEntry(const QString& summary, qint64 timeMs, qint64 count) override {
        const auto a = account_.lock();
        if (const auto s = a ? a->sessionsMgr() : nullptr) s->addAddFriendReqMergeAlarm(summary, timeMs, count, true, false);
    }
    void clearFriendRequestEntry() override {
        const auto a = account_.lock();
        if (const auto s = a ? a->sessionsMgr() : nullptr) s->resetAddFriendReqAlarmFlagNum();
    }

private:
    // The returned shared pointer keeps the manager alive for the call even though the lock on the
    // account ends here.
    std::shared_ptr<ContactManager> contacts() const {
        const auto a = account_.lock();
        return a ? a->contactMgr() : nullptr;
    }

    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<ContactsService> ContactsService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountContactsService>(account);
}
