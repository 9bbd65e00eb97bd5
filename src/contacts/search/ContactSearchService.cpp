/*
 * Answers the contact screens' questions in two ways: from a signed-in account, or from the parts
 * a caller supplies. Both implementations share the blacklist request helpers, while
 * removeFromBlacklist in the base class builds on the virtual removeBlacklist and putFriend. The
 * account version looks its managers up again on each call and falls back to empty results when
 * one is not there. Chat-record searches go to the database queue and return through the main
 * queue; roster and group reads return directly.
 */
#include "contacts/search/ContactSearchService.h"

#include "engine/Account.h"
#include "engine/ContactManager.h"
#include "engine/ConversationManager.h"
#include "engine/QunProvider.h"
#include "engine/SessionsManager.h"
#include "foundation/Queue.h"
#include "server/QX_HttpRestHelper.h"
#include "server/SharedContext.h"
#include "storage/MyDataBase.h"

namespace contacts {
namespace {

// The blacklist requests of both implementations.
void fetchBlacklistWith(QX_HttpRestHelper* rest, const QString& uid, std::function<void(const QVariantList&)> done) {
    // Without a REST client, or when the request fails, done is not called at all, so a caller
    // must not wait on it to end a loading state.
    if (!rest) return;
    rest->blacklistToServer({{QStringLiteral("userUid"), uid}}, [done](const RestOutcome& outcome) {
        if (outcome.ok() && done) done(outcome.object.toList());
    });
}
// Unlike fetchBlacklistWith, this reports failure too, as nullopt. An empty list is different: it
// means the request succeeded but returned no user records.
void removeBlacklistWith(QX_HttpRestHelper* rest, const QString& uid, const QString& blackMembers,
                         std::function<void(const std::optional<QVariantList>&)> done) {
    if (!rest) {
        // Here done runs inside the call, before removeBlacklistWith returns.
        if (done) done(std::nullopt);
        return;
    }
    rest->removeBlacklistToServer({{QStringLiteral("userUid"), uid}, {QStringLiteral("blackMembers"), blackMembers}},
                                  [done](const std::optional<QVariant>& data) {
                                      if (!done) return;
                                      // toList gives an empty list when the data is not a list, so
                                      // such a reply still counts as success.
                                      if (data) done(data->toList());
                                      else done(std::nullopt);
                                  });
}

// Holds the account weakly, so a screen that keeps this service does not keep a signed-out account
// alive. Each method locks it into a local, which keeps the account valid until the method
// returns.
class AccountContactSearchService final : public ContactSearchService {
public:
    explicit AccountContactSearchService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

    QList<RosterElementEntityPtr> rosterList() const override {
        const auto c = contactMgr();
        return c ? c->rosterList() : QList<RosterElementEntityPtr>();
    }
    QList<GroupEntityPtr> groupsList() const override {
        // Every step of the chain may be missing; the result is then an empty list, which looks
        // the same to the caller as an account without groups.
        const auto a = account_.lock();
        const auto q = a ? a->qunProvider() : nullptr;
        return q ? q->getGroupsListData().getDataList() : QList<GroupEntityPtr>();
    }
    RosterElementEntityPtr rosterById(const QString& uid) const override {
        const auto c = contactMgr();
        return c ? c->rosterById(uid) : nullptr;
    }
    GroupEntityPtr groupById(const QString& gid) const override {
        const auto a = account_.lock();
        const auto q = a ? a->qunProvider() : nullptr;
        return q ? q->getGroupInfoByGid(gid) : nullptr;
    }
    qint64 avatarVersion(const QString& uid) const override {
        const auto c = contactMgr();
        return c ? c->avatarVersion(uid) : 0;
    }
    QString myUserId() const override {
        const auto a = account_.lock();
        // An empty id is returned once the account is gone, and the blacklist requests take their
        // userUid from here.
        return a ? a->loginUser().userUidText() : QString();
    }
    QString myNickname() const override {
        const auto a = account_.lock();
        return a ? a->loginUser().nickname : QString();
    }
    qint64 unreadCount(const QString& uid) const override {
        const auto a = account_.lock();
        const auto s = a ? a->sessionsMgr() : nullptr;
        return s ? s->getChatMessageFlagNum(uid, 0) : 0;
    }

    void putFriend(const RosterElementEntityPtr& entity) override {
        // A null entity is ignored, as is the whole call when there is no contact manager.
        if (const auto c = contactMgr(); c && entity) c->putFriend(entity);
    }

    void fetchBlacklist(std::function<void(const QVariantList&)> done) override {
        fetchBlacklistWith(rest(), myUserId(), std::move(done));
    }
    void removeBlacklist(const QString& blackMembers,
                         std::function<void(const std::optional<QVariantList>&)> done) override {
        removeBlacklistWith(rest(), myUserId(), blackMembers, std::move(done));
    }

    void searchChatRecords(const QString& text, std::function<void(QList<ChatRecordInfoPtr>)> done) override {
        const auto a = account_.lock();
        const auto queue = a ? a->dbQueue() : nullptr;
        const auto db = a ? a->database() : nullptr;
        if (!queue || !db) {
            // Even the empty answer is posted to the main queue, so done does not run inside this
            // call and callers can finish their own setup first.
            Queue::main()->async([done] {
                if (done) done({});
            });
            return;
        }
        // The job captures the database and its arguments by value and not this, so the service
        // may be destroyed while the search is running.
        queue->async([db, text, done] {
            QList<ChatRecordInfoPtr> hits;
            if (ChatMsgHistoryTable* table = db->chatMsgHistoryTable()) hits = table->searchRecordSummaries(text);
            // The hits are gathered on the database queue and handed over by value; done touches
            // screens, so it has to run on the main queue.
            Queue::main()->async([hits, done] {
                if (done) done(hits);
            });
        });
    }

    void searchChatRecordPage(const QString& text, const QString& gId, RecordCursor after,
                              std::function<void(ChatMessageList, RecordCursor)> done) override {
        const auto a = account_.lock();
        const auto queue = a ? a->dbQueue() : nullptr;
        const auto db = a ? a->database() : nullptr;
        if (!queue || !db) {
            Queue::main()->async([done, after] {
                // Handing back the caller's own cursor with an empty page leaves the search
                // position where it was.
                if (done) done({}, after);
            });
            return;
        }
        queue->async([db, text, gId, after, done] {
            // Starts as the incoming cursor so that, if the table is missing, the caller gets its
            // old position back rather than a default one. searchRecordPage receives it as its
            // output for the following page.
            RecordCursor next = after;
            ChatMessageList page;
            if (ChatMsgHistoryTable* table = db->chatMsgHistoryTable())
                page = table->searchRecordPage(text, gId, after, ChatMsgHistoryTable::kSearchPageSize, &next);
            Queue::main()->async([page, next, done] {
                if (done) done(page, next);
            });
        });
    }

    void sendImageFile(const QString& url, const QString& to, const QString& gid, const QString& senderName,
                       quint64 chatType, qint64 width, qint64 height) override {
        const auto a = account_.lock();
        if (const auto cm = a ? a->conversationManager() : nullptr)
            cm->sendImageFile(url, to, gid, senderName, chatType, width, height);
    }

    // Without a contact manager, done(false) runs before this returns, so the caller does not yet
    // hold the disposable at that point. Otherwise the outcome arrives on the main queue.
    DisposablePtr deleteFriend(const QString& uid, const QString& gId, int type,
                               std::function<void(bool)> done) override {
        const auto c = contactMgr();
        if (!c) {
            if (done) done(false);
            return emptyDisposable();
        }
        // Shared by both handlers below, so that an error following a delivered result does not
        // report a second, contradictory outcome. An error that comes first is reported once as
        // false.
        auto reported = std::make_shared<bool>(false);
        return c->deleteFriend(uid, gId, type)
            .deliverOnMainQueue()
            .start(
                [done, reported](bool ok) {
                    *reported = true;
                    if (done) done(ok);
                },
                [done, reported](const SignalError&) {
                    if (*reported) return;
                    *reported = true;
                    if (done) done(false);
                });
    }

private:
    // Returns an owning pointer, so the manager stays valid for the caller's statement even if the
    // account is released meanwhile.
    std::shared_ptr<ContactManager> contactMgr() const {
        const auto a = account_.lock();
        return a ? a->contactMgr() : nullptr;
    }
    // Returns a borrowed pointer, or null when the account, its context or the client is missing;
    // the blacklist helpers check for that.
    QX_HttpRestHelper* rest() const {
        const auto a = account_.lock();
        SharedContext* context = a ? a->sharedContext() : nullptr;
        return context ? context->httpHelper() : nullptr;
    }

    std::weak_ptr<Account> account_;
};

// Works without an account: the roster functions may be left unset, in which case the roster reads
// as empty and putFriend does nothing. The context is a raw pointer that this class does not own,
// so it must outlive the service.
class ContextContactSearchService final : public ContactSearchService {
public:
    explicit ContextContactSearchService(Parts parts) : parts_(std::move(parts)) {}

    QList<RosterElementEntityPtr> rosterList() const override {
        return parts_.roster ? parts_.roster() : QList<RosterElementEntityPtr>();
    }
    QList<GroupEntityPtr> groupsList() const override { return {}; }
    RosterElementEntityPtr rosterById(const QString& uid) const override {
        // Asks the caller's function for the whole roster on each lookup and scans it; with
        // duplicate ids the first record wins.
        for (const RosterElementEntityPtr& r : rosterList())
            if (r && r->user_uid == uid) return r;
        return nullptr;
    }
    GroupEntityPtr groupById(const QString&) const override { return nullptr; }
    qint64 avatarVersion(const QString&) const override { return 0; }
    QString myUserId() const override { return parts_.uid; }
    QString myNickname() const override { return QString(); }
    qint64 unreadCount(const QString&) const override { return 0; }
    void putFriend(const RosterElementEntityPtr& entity) override {
        if (parts_.putFriend && entity) parts_.putFriend(entity);
    }
    void fetchBlacklist(std::function<void(const QVariantList&)> done) override {
        fetchBlacklistWith(rest(), parts_.uid, std::move(done));
    }
    void removeBlacklist(const QString& blackMembers,
                         std::function<void(const std::optional<QVariantList>&)> done) override {
        removeBlacklistWith(rest(), parts_.uid, blackMembers, std::move(done));
    }
    void searchChatRecords(const QString&, std::function<void(QList<ChatRecordInfoPtr>)> done) override {
        // Posted rather than called directly, to keep the same timing as the account version.
        Queue::main()->async([done] {
            if (done) done({});
        });
    }
    void searchChatRecordPage(const QString&, const QString&, RecordCursor after,
                              std::function<void(ChatMessageList, RecordCursor)> done) override {
        Queue::main()->async([done, after] {
            if (done) done({}, after);
        });
    }
    void sendImageFile(const QString&, const QString&, const QString&, const QString&, quint64, qint64,
                       qint64) override {}
    DisposablePtr deleteFriend(const QString&, const QString&, int, std::function<void(bool)> done) override {
        // Deletion is not supported here, so it fails at once, inside the call.
        if (done) done(false);
        return emptyDisposable();
    }

private:
    QX_HttpRestHelper* rest() const { return parts_.context ? parts_.context->httpHelper() : nullptr; }
    Parts parts_;
};

}  // namespace

std::shared_ptr<ContactSearchService> ContactSearchService::over(Parts parts) {
    return std::make_shared<ContextContactSearchService>(std::move(parts));
}

// On success the users are put into the roster before done runs, so done can already read them
// there. An empty reply list still reports true, since only the presence of a list is tested.
void ContactSearchService::removeFromBlacklist(const QString& blackMembers, std::function<void(bool ok)> done) {
    // The weak reference does not extend the service's life. If it has gone by the time the reply
    // comes, no user is stored, but done is still told the outcome. weak_from_this needs an object
    // owned by a shared_ptr, which both factories provide.
    removeBlacklist(blackMembers, [service = weak_from_this(), done](const std::optional<QVariantList>& users) {
        if (const auto self = users ? service.lock() : nullptr)
            for (const QVariant& u : *users) {
                auto ree = std::make_shared<RosterElementEntity>();
                RosterElementEntity::fieldTable().fill(*ree, u.toMap());
                // A record without an id could not be looked up in the roster, so it is skipped.
                if (!ree->user_uid.isEmpty()) self->putFriend(ree);
            }
        if (done) done(users.has_value());
    });
}

std::shared_ptr<ContactSearchService> ContactSearchService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountContactSearchService>(account);
}

}  // namespace contacts
