// The lost-sequence repair and the offline catch-up of the conversation engine: both run in
// their own objects, made on first use and wired here to the account's REST client, the screen
// callbacks, the read-sequence map, the roster and the group list.
#include "engine/AccountDelegate.h"
#include "engine/ContactManager.h"
#include "engine/ConversationManager.h"
#include "engine/LostMessageRepair.h"
#include "engine/OfflineMessageSync.h"
#include "engine/QunProvider.h"
#include "foundation/Json.h"
#include "foundation/Queue.h"
#include "server/QX_HttpRestHelper.h"
#include "storage/ChatKinds.h"
#include "transport/TransportEnvironment.h"

std::shared_ptr<LostMessageRepair> ConversationManager::lostMessageRepair() {
    // The lock spans both the check and the creation, so two threads cannot each make an object.
    // offlineMessageSync() takes the same non-recursive mutex, so neither accessor may be called
    // while it is held.
    std::lock_guard<std::mutex> lock(syncMutex_);
    if (lostRepair_) return lostRepair_;
    // This object owns the repair object, which keeps these callbacks; a strong pointer in them
    // would form a cycle and neither would be freed. It also requires the manager to be held by a
    // shared_ptr, otherwise the weak pointer is empty and the callbacks do nothing.
    std::weak_ptr<ConversationManager> weak = weak_from_this();
    AccountDelegate* delegate = delegate_;
    LostMessageRepair::Env env;
    env.loginUid = loginUid_;
    env.db = db_;
    env.queues = queues_;
    env.post = [delegate](const QVariantMap& body, const RestEndpoints::ObjectOrNothing& done) {
        // The client is asked for at each request instead of being captured once. Without one,
        // `done` gets nullopt straight away on the calling thread, so the requester still receives
        // an answer.
        QX_HttpRestHelper* rest = delegate ? delegate->restClient() : nullptr;
        if (!rest) return done(std::nullopt);
        rest->apiSeqMsgToServer(body, done);
    };
    env.show = [weak](const ChatMessagePtr& m) {
        // The empty fingerprint says that the message replaces no shown copy.
        if (auto self = weak.lock()) self->callUpdate(m, QString());
    };
    lostRepair_ = std::make_shared<LostMessageRepair>(std::move(env));
    return lostRepair_;
}

std::shared_ptr<OfflineMessageSync> ConversationManager::offlineMessageSync() {
    std::lock_guard<std::mutex> lock(syncMutex_);
    if (offlineSync_) return offlineSync_;
    std::weak_ptr<ConversationManager> weak = weak_from_this();
    AccountDelegate* delegate = delegate_;
    // Turns a RestEndpoints member function into a request callback, so the brief and page
    // requests share one way of handling an absent client.
    auto post = [delegate](void (RestEndpoints::*op)(const QVariantMap&, const RestEndpoints::ObjectOrNothing&)) {
        return [delegate, op](const QVariantMap& body, const RestEndpoints::ObjectOrNothing& done) {
            QX_HttpRestHelper* rest = delegate ? delegate->restClient() : nullptr;
            if (!rest) return done(std::nullopt);
            (rest->*op)(body, done);
        };
    };
    OfflineMessageSync::Env env;
    env.loginUid = loginUid_;
    env.db = db_;
    env.queues = queues_;
    env.sessions = sessions_;
    env.delegate = delegate_;
    env.nowMs = [] { return TransportEnvironment::current().nowMs(); };
    env.postBrief = post(&RestEndpoints::apiBriefMsgToServer);
    env.postPage = post(&RestEndpoints::apiQueryToServer);
    env.deleteGroup = [weak](const QString& gid) {
        if (auto self = weak.lock()) self->deleteGroupMsgInfo(gid);
    };
    env.bridgeGap = [weak](MyDataBase& db, const ChatMessage& oldest) {
        // Calling lostMessageRepair() makes the repair object if needed and locks syncMutex_, so
        // this callback must not run during the construction below, when that mutex is already
        // held.
        if (auto self = weak.lock()) self->lostMessageRepair()->bridgeGapOnce(db, oldest);
    };
    env.raiseReadSeq = [weak](const QString& gid, qint64 seq) {
        // The arguments swap places here: the callback takes the id first, updateDidReadMaxSeq the
        // sequence number first.
        if (auto self = weak.lock()) self->updateDidReadMaxSeq(seq, gid);
    };
    env.forgetReadSeq = [weak](const QString& gid) {
        if (auto self = weak.lock()) self->deleteMaxReadSeqWithGid(gid);
    };
    // The roster and the group list are looked up when a step needs them; work that must run on
    // the main queue holds them weakly, so it does nothing once the account is gone.
    env.removeFriend = [delegate](const QString& uid) {
        if (auto contacts = delegate ? delegate->contactMgr() : nullptr) contacts->deleteContactWithUid1(uid);
    };
    env.setMute = [delegate](qint64 chatType, const QString& gid, const QString& peer, bool mute) {
        if (!delegate) return;
        if (chatType == ChatType::kGroup) {
            std::weak_ptr<QunProvider> groups = delegate->qunProvider();
            // With no group list to update, the mute is recorded directly on the delegate, on the
            // calling thread.
            if (groups.expired()) return delegate->muteGid(gid, mute);
            // The group list changes on the main queue.
            Queue::main()->async([groups, gid, mute] {
                if (auto g = groups.lock()) g->updateGroupUnnotify(mute, gid);
            });
            return;
        }
        auto contacts = delegate->contactMgr();
        // The entry decides whether the delegate must be told as well. If peer 9 is recorded under
        // conversation "a" and the brief names "b", updateFriendUnnotify handles 9 and muteGid
        // then mutes "b"; if the record also says "b", the second call is skipped.
        const RosterElementEntityPtr friendEntry = contacts ? contacts->rosterById(peer) : nullptr;
        if (contacts) contacts->updateFriendUnnotify(mute, peer);
        // The friend's record mutes its own conversation id; a peer not (yet) in the roster, or
        // one recorded under another id, is muted by the brief's conversation id.
        if (!friendEntry || friendEntry->gId != gid) delegate->muteGid(gid, mute);
    };
    env.updateAvatar = [delegate](const QString& uid, const QString& avatar) {
        if (auto contacts = delegate ? delegate->contactMgr() : nullptr)
            contacts->updateAvatarVersion(Json::leadingInteger(avatar), uid);
    };
    env.rosterHasConversation = [delegate](const QString& gid) {
        auto contacts = delegate ? delegate->contactMgr() : nullptr;
        // An absent contact manager gives the same false as a conversation that is not in the
        // roster, so the caller cannot tell the two apart.
        return contacts && contacts->rosterByGId(gid) != nullptr;
    };
    env.fetchGroup = [delegate](const QString& gid, std::function<void(bool, GroupEntityPtr)> done) {
        // The pointer stays empty without a delegate, so that case and a group list released
        // before the queued step runs end alike: `done(false, nullptr)` from the main queue.
        std::weak_ptr<QunProvider> groups;
        if (delegate) groups = delegate->qunProvider();
        Queue::main()->async([groups, gid, done] {
            auto g = groups.lock();
            if (!g) return done(false, nullptr);
            g->queryGroupInfoToServer(gid, done);
        });
    };
    env.fetchUser = [delegate](const QString& uid, std::function<void(bool, RosterElementEntityPtr)> done) {
        std::weak_ptr<ContactManager> contacts;
        if (delegate) contacts = delegate->contactMgr();
        Queue::main()->async([contacts, uid, done] {
            auto c = contacts.lock();
            // `done` is called on this path too, so a caller waiting for the user's details is not
            // left without a result.
            if (!c) return done(false, nullptr);
            c->queryFriendInfoWithUid(uid, done);
        });
    };
    env.reload = [weak](const QString& gid, qint64 chatType) {
        auto self = weak.lock();
        if (!self) return;
        // Goes through callReload so that the general subscribers and the dialog open on this
        // conversation both hear of it.
        self->callReload(gid, chatType);
    };
    // The environment is moved into the new object, so every callback has to be set before this
    // line; later changes to `env` would not reach it.
    offlineSync_ = std::make_shared<OfflineMessageSync>(std::move(env));
    return offlineSync_;
}

void ConversationManager::recordNotReceivedMsg(const ChatMessagePtr& message) {
    // Like the other forwarding methods below, this creates its helper on first use, and the
    // accessor has released syncMutex_ before the helper's method runs.
    lostMessageRepair()->recordNotReceivedMsg(message);
}

void ConversationManager::queryNotReceivedMsg() { lostMessageRepair()->queryNotReceivedMsg(); }

void ConversationManager::recordOffLineMsgTime() { offlineMessageSync()->recordOffLineMsgTime(); }

void ConversationManager::queryHistoryOfflineSessions() { offlineMessageSync()->queryHistoryOfflineSessions(); }

void ConversationManager::loadOfflineMsgFromServer(const OfflineMsgBriefInfo& brief, qint64 page) {
    // The fields are filled by position and several are numbers, so a swapped pair could compile
    // unnoticed; keep this order in step with PageRequest. Only the page number comes from the
    // caller, while the conversation, times, page size and brief id come from the brief.
    offlineMessageSync()->loadOfflineMsgFromServer(OfflineMessageSync::PageRequest{
        brief.chatTypeValue(), brief.readTime, brief.gId, page, brief.pageSizeValue(), brief.currTime,
        brief.briefIdValue(), 0});
}
