/*
 * Turns what the user screens ask into REST calls and, once the server has accepted one, applies
 * the matching change to the roster, group list and conversations of the device. The PalService
 * methods hold the shared sequences: build a body, call a virtual endpoint, update local state,
 * then report to the callback. The endpoints go through a REST client and a roster that a subclass
 * looks up on each call, either from a weakly held account or from parts given at construction.
 * Replies that touch the service check first that it still exists; the callback hears the outcome
 * either way.
 */
#include "contacts/user/PalService.h"

#include "engine/Account.h"
#include "engine/ContactManager.h"
#include "engine/NotificationCenterFactory.h"
#include "engine/ConversationManager.h"
#include "engine/QunProvider.h"
#include "engine/SessionsManager.h"
#include "foundation/Queue.h"
#include "server/HttpRestHelper.h"
#include "server/QX_HttpRestHelper.h"
#include "server/SharedContext.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace contacts {
namespace {

// The REST calls, over a client the subclass names; the roster calls over a roster when there is one.
class RestPalService : public PalService {
public:
    void find(const QVariantMap& body, Reply reply) override { post(&RestEndpoints::QX_FindFriendCheckToServer, body, reply); }
    void addFriend(const QVariantMap& body, Reply reply) override { post(&RestEndpoints::addFriendCheckToServer, body, reply); }
    void agreeAddFriend(const QVariantMap& body, Reply reply) override {
        post(&RestEndpoints::agreeAddFriendCheckToServer, body, reply);
    }
    void refuseAddFriend(const QVariantMap& body, Reply reply) override {
        post(&RestEndpoints::refuseAddFriendCheckToServer, body, reply);
    }
    void friendRemark(const QVariantMap& body, Reply reply) override {
        post(&RestEndpoints::friendRemarkCheckToServer, body, reply);
    }
    void removeBlacklist(const QVariantMap& body, Reply reply) override {
        post(&RestEndpoints::removeBlacklistToServer, body, reply);
    }
    // This endpoint answers with a flag and separate data, which are folded into the optional that
    // Reply expects. Data that comes with a failure is dropped, while a success with a null
    // QVariant still counts as success because the optional is engaged.
    void updateUser(const QVariantMap& body, Reply reply) override {
        QX_HttpRestHelper* client = rest();
        if (!client) return fail(reply);
        client->updateUserCheckToServer(body, [reply](bool ok, const QVariant& data) {
            if (reply) reply(ok ? std::optional<QVariant>(data) : std::nullopt);
        });
    }
    // Without a client `done(false)` runs before this method returns, so callers must be ready for
    // a callback that is synchronous.
    void submitMuteInfo(const QString& userUid, const QString& gId, int type, bool mute,
                        std::function<void(bool)> done) override {
        QX_HttpRestHelper* client = rest();
        if (!client) {
            if (done) done(false);
            return;
        }
        client->submitMuteInfoToServer(userUid, gId, type, mute, [done](bool ok) {
            if (done) done(ok);
        });
    }

    RosterElementEntityPtr rosterById(const QString& uid) const override {
        auto r = roster();
        return r ? r->rosterById(uid) : nullptr;
    }
    void putFriend(const RosterElementEntityPtr& user) override {
        if (auto r = roster()) r->putFriend(user);
    }
    void deleteContact(const QString& uid, const QString& gId) override {
        if (auto r = roster()) r->deleteContactWithUid(uid, gId);
    }
    void updateBuddyRemark(const QString& remark, const QString& uid) override {
        if (auto r = roster()) r->updateBuddyRemark(remark, uid);
    }
    void updateFriendUnnotify(bool mute, const QString& uid) override {
        if (auto r = roster()) r->updateFriendUnnotify(mute, uid);
    }
    // The subscription lives in refreshing_, one slot that successive refreshes share, so it
    // outlasts this call. The handler is empty because nothing here uses the fetched list.
    void refreshRoster() override {
        if (auto r = roster()) refreshing_->set(r->refreshRoster().start([](const QList<RosterElementEntityPtr>&) {}));
    }
    // Without a roster the caller still gets a disposable to store, and `changed` is not called.
    // The list of changed contacts is not passed on, so a listener has to read again whatever
    // states it shows.
    DisposablePtr observeOnlineStatus(std::function<void()> changed) override {
        auto r = roster();
        if (!r) return emptyDisposable();
        return r->contactOnlineStatusChanged().deliverOnMainQueue().start(
            [changed](const QList<ContactManager::LiveStatusItem>&) {
                if (changed) changed();
            });
    }

protected:
    // Both lookups may answer null, which the methods above treat as an ordinary case. They are
    // asked anew for each operation and the result is not kept, since the object behind it can go
    // away between calls.
    virtual QX_HttpRestHelper* rest() const = 0;
    virtual std::shared_ptr<ContactManager> roster() const = 0;

    static void fail(const Reply& reply) {
        if (reply) reply(std::nullopt);
    }
    // Sends the body to the endpoint named by a member pointer, so the overrides above differ only
    // in which endpoint they pick. Without a client the reply gets nullopt at once. An empty
    // `reply` is allowed: the request is still sent and its answer is dropped.
    void post(void (RestEndpoints::*op)(const QVariantMap&, const RestEndpoints::ObjectOrNothing&),
              const QVariantMap& body, const Reply& reply) {
        QX_HttpRestHelper* client = rest();
        if (!client) return fail(reply);
        (client->*op)(body, [reply](const std::optional<QVariant>& data) {
            if (reply) reply(data);
        });
    }

    std::shared_ptr<MetaDisposable> refreshing_ = std::make_shared<MetaDisposable>();
};

// Works over the account without extending its life: each method locks the weak pointer for its
// own call. Once the account has gone, lookups give empty results, actions do nothing, and methods
// with a callback report failure.
class AccountPalService final : public RestPalService {
public:
    explicit AccountPalService(const std::shared_ptr<Account>& account) : account_(account) {}

    RosterElementEntity me() const override {
        auto a = account_.lock();
        return a ? a->loginRostoer() : RosterElementEntity();
    }
    // The roster's signal does the whole deletion, so nothing is removed here. The type is passed
    // on unchanged, which lets blacklistFriend() use the same path with 2 as a plain deletion does
    // with 3.
    void deleteFriend(const QString& friendUid, const QString& gId, int type, std::function<void(bool)> done) override {
        auto r = roster();
        if (!r) {
            if (done) done(false);
            return;
        }
        // The signal answers on the thread of the reply; the screens take it on the main thread.
        deleting_->set(r->deleteFriend(friendUid, gId, type).deliverOnMainQueue().start([done](bool ok) {
            if (done) done(ok);
        }));
    }
    void muteGid(const QString& gId, bool mute) override {
        if (auto a = account_.lock()) a->muteGid(gId, mute);
    }
    void refreshGroupsList() override {
        auto a = account_.lock();
        // The conditional folds two cases, no account and no provider, into one null test. The
        // locked `a` stays in scope, so the account lives on while its provider is being used.
        if (auto groups = a ? a->qunProvider() : nullptr) groups->refreshGroupsList(nullptr);
    }
    void updateChatName(const QString& name, const QString& gId, int type) override {
        auto a = account_.lock();
        if (auto sessions = a ? a->sessionsMgr() : nullptr) sessions->updateChatName(name, gId, type);
    }
    // Goes through the account's httpRestHelper(), not the client that rest() returns. A failure
    // also reports zero counts, so the flag is what tells it from a user who has no photos or
    // voices.
    void resourceCounts(const QString& uid, std::function<void(bool, int, int)> done) override {
        auto a = account_.lock();
        HttpRestHelper* facade = a ? a->httpRestHelper() : nullptr;
        if (!facade) {
            if (done) done(false, 0, 0);
            return;
        }
        facade->queryPhotosOrVoicesCountFromServer(uid, [done](bool ok, int photos, int voices) {
            if (done) done(ok, photos, voices);
        });
    }
    void deleteMaxReadSeq(const QString& gId) override {
        auto a = account_.lock();
        if (auto cm = a ? a->conversationManager() : nullptr) cm->deleteMaxReadSeqWithGid(gId);
    }

protected:
    QX_HttpRestHelper* rest() const override {
        auto a = account_.lock();
        return a ? a->restClient() : nullptr;
    }
    std::shared_ptr<ContactManager> roster() const override {
        auto a = account_.lock();
        return a ? a->contactMgr() : nullptr;
    }

private:
    std::weak_ptr<Account> account_;
    std::shared_ptr<MetaDisposable> deleting_ = std::make_shared<MetaDisposable>();
};

// Works over the parts handed in at construction. Whether parts_.roster is set decides the mode
// for good, because parts_ is not changed later: either the roster methods go to the base class,
// or they work on the local_ table. Mute and online-status calls are not overridden, so without a
// roster they have no effect.
class PartsPalService final : public RestPalService {
public:
    explicit PartsPalService(Parts parts) : parts_(std::move(parts)) {}

    // Without a roster the service keeps the friends it was told about, and a refresh reads the
    // server's list.
    RosterElementEntityPtr rosterById(const QString& uid) const override {
        // QHash::value() gives a null pointer for an unknown id and inserts nothing, so a lookup
        // leaves the table as it was.
        return parts_.roster ? RestPalService::rosterById(uid) : local_.value(uid);
    }
    void putFriend(const RosterElementEntityPtr& user) override {
        if (parts_.roster) return RestPalService::putFriend(user);
        // A second record with the same user id replaces the first. The table shares the record
        // with the caller and makes no copy, so a later change to its fields shows on both sides.
        if (user) local_.insert(user->user_uid, user);
    }
    void deleteContact(const QString& uid, const QString& gId) override {
        if (parts_.roster) return RestPalService::deleteContact(uid, gId);
        local_.remove(uid);
    }
    void updateBuddyRemark(const QString& remark, const QString& uid) override {
        if (parts_.roster) return RestPalService::updateBuddyRemark(remark, uid);
        // Changes the stored record in place, so everyone holding the same pointer sees the new
        // remark. An unknown id is ignored.
        if (auto f = local_.value(uid)) f->buddyRemark = remark;
    }
    void refreshRoster() override {
        if (parts_.roster) return RestPalService::refreshRoster();
        QX_HttpRestHelper* client = rest();
        if (!client) return;
        client->post_interface(QStringLiteral("api/auth/getFriendsList"), {{QStringLiteral("userUid"), me().user_uid}},
                               [this, alive = std::weak_ptr<int>(alive_)](bool ok, const QVariant& data) {
                                   if (!ok || alive.expired()) return;
                                   local_.clear();
                                   for (const QVariant& entry : data.toList())
                                       if (auto f = rosterFromReply(entry)) local_.insert(f->user_uid, f);
                               });
    }

    RosterElementEntity me() const override { return parts_.me ? parts_.me() : RosterElementEntity(); }
    void deleteFriend(const QString& friendUid, const QString& gId, int type, std::function<void(bool)> done) override {
        QX_HttpRestHelper* client = rest();
        if (!client) {
            if (done) done(false);
            return;
        }
        const QVariantMap body{{QStringLiteral("friendUid"), friendUid},
                               {QStringLiteral("userUid"), me().user_uid},
                               {QStringLiteral("type"), QString::number(type)}};
        client->deleteFriendCheckToServer(
            body, [this, alive = std::weak_ptr<int>(alive_), friendUid, gId, done](const std::optional<QVariant>& data) {
                // The local removal comes before `done`, so the callback already finds the friend
                // gone. If the service no longer exists the removal is skipped, yet `done` still
                // reports the server's answer.
                if (data && !alive.expired()) deleteContact(friendUid, gId);
                if (done) done(data.has_value());
            });
    }
    // The parts include no mute list, groups or conversations, so these calls are accepted and
    // dropped. That lets the shared sequences in PalService call them without asking which
    // implementation they run on.
    void muteGid(const QString&, bool) override {}
    void refreshGroupsList() override {}
    void updateChatName(const QString&, const QString&, int) override {}
    void deleteMaxReadSeq(const QString&) override {}
    void resourceCounts(const QString&, std::function<void(bool, int, int)> done) override {
        if (done) done(false, 0, 0);
    }

protected:
    // The context is a plain pointer that the service does not own, so it must outlive the
    // service.
    QX_HttpRestHelper* rest() const override { return parts_.context ? parts_.context->httpHelper() : nullptr; }
    std::shared_ptr<ContactManager> roster() const override { return parts_.roster; }

private:
    Parts parts_;
    QHash<QString, RosterElementEntityPtr> local_;
    // A lifetime token whose value is not read. The service holds the only lasting strong
    // reference, so the weak copies in pending replies expire when it is destroyed.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace

void PalService::acceptFriendRequest(const RosterElementEntityPtr& request, const QString& remark, Done done) {
    if (!request) return done(false);
    QVariantMap body{{QStringLiteral("friendUid"), request->user_uid}, {QStringLiteral("userUid"), me().user_uid}};
    if (!remark.isEmpty()) body.insert(QStringLiteral("buddyRemark"), remark);
    // The request record and `done` are captured by value and stay alive until the answer arrives.
    // The service is captured weakly, so a pending call does not keep it in existence.
    agreeAddFriend(body, [service = weak_from_this(), request, done](const std::optional<QVariant>& data) {
        const auto self = service.lock();
        if (data && self) {
            RosterElementEntityPtr added = rosterFromReply(*data);
            // When the reply holds no record, the request's own data stands in. It is copied, so
            // that marking the new friend below leaves the request record untouched.
            if (!added) added = std::make_shared<RosterElementEntity>(*request);
            added->isFriend = QStringLiteral("1");
            self->putFriend(added);
        }
        // Outside the check on the service, because the server has accepted the request whether or
        // not the service is still there.
        if (data) NotificationCenterFactory::processCompleteFriendReq_POST(request->user_uid);
        if (done) done(data.has_value());
    });
}

void PalService::refuseFriendRequest(const RosterElementEntityPtr& request, Done done) {
    if (!request) return done(false);
    const QVariantMap body{{QStringLiteral("desc"), request->userDesc.isNull() ? QString("") : request->userDesc},
                           {QStringLiteral("friendUid"), request->user_uid},
                           {QStringLiteral("userUid"), me().user_uid}};
    refuseAddFriend(body, [request, done](const std::optional<QVariant>& data) {
        if (data) NotificationCenterFactory::processCompleteFriendReq_POST(request->user_uid);
        if (done) done(data.has_value());
    });
}

void PalService::saveRemark(const RosterElementEntityPtr& user, const QString& remark, Done done) {
    if (!user) return done(false);
    const QVariantMap body{{QStringLiteral("buddyDesc"), QString()},
                           {QStringLiteral("friendUid"), user->user_uid},
                           {QStringLiteral("buddyRemark"), remark},
                           {QStringLiteral("userUid"), me().user_uid}};
    // The ids are copied now, so the reply updates the user and conversation the request was made
    // for, even if the shared record changes meanwhile.
    const QString uid = user->user_uid;
    const QString gId = user->gId;
    friendRemark(body, [service = weak_from_this(), uid, gId, remark, done](const std::optional<QVariant>& data) {
        if (const auto self = data ? service.lock() : nullptr) {
            self->updateBuddyRemark(remark, uid);
            self->refreshGroupsList();
            // A record without a `gId` names no conversation, so there is nothing to rename.
            if (!gId.isEmpty()) self->updateChatName(remark, gId, 0);
        }
        if (done) done(data.has_value());
    });
}

void PalService::setFriendMute(const RosterElementEntityPtr& user, bool mute, Done done) {
    if (!user) return done(false);
    const QString uid = user->user_uid;
    // The roster changes only after the server has accepted, so a failure needs no rollback. The
    // type 0 marks a one-to-one conversation.
    submitMuteInfo(me().user_uid, user->gId, 0, mute, [service = weak_from_this(), uid, mute, done](bool ok) {
        if (const auto self = ok ? service.lock() : nullptr) self->updateFriendUnnotify(mute, uid);
        if (done) done(ok);
    });
}

void PalService::removeFromBlacklist(const QString& uid, Done done) {
    // The members travel as JSON text inside one string value, not as a nested list: for the id 42
    // the text is [{"userUid":"42"}]. The outer `userUid` is the signed-in user, the inner one the
    // user being released.
    const QJsonArray members{QJsonObject{{QStringLiteral("userUid"), uid}}};
    const QString json = QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact));
    const QVariantMap body{{QStringLiteral("userUid"), me().user_uid}, {QStringLiteral("blackMembers"), json}};
    removeBlacklist(body, [service = weak_from_this(), done](const std::optional<QVariant>& data) {
        // This only starts the fetch; `done` does not wait for it, so the roster may still be the
        // old one when the callback runs.
        if (const auto self = data ? service.lock() : nullptr) self->refreshRoster();
        if (done) done(data.has_value());
    });
}

void PalService::blacklistFriend(const RosterElementEntityPtr& user, Done done) {
    if (!user) return done(false);
    const QString gId = user->gId;
    // deleteFriend() already takes the friend out locally, which leaves only the read mark to
    // clear, and only when there is a `gId` to find it by.
    deleteFriend(user->user_uid, gId, 2, [service = weak_from_this(), gId, done](bool ok) {
        if (const auto self = ok ? service.lock() : nullptr; self && !gId.isEmpty()) self->deleteMaxReadSeq(gId);
        if (done) done(ok);
    });
}

void PalService::findUser(const QString& accountOrUid, const QString& type,
                          std::function<void(const RosterElementEntityPtr&)> done) {
    find({{QStringLiteral("account"), accountOrUid}, {QStringLiteral("type"), type}},
         [service = weak_from_this(), done](const std::optional<QVariant>& data) {
             // A null user means either that the call failed or that the reply held no record; the
             // callback cannot tell the two apart.
             const RosterElementEntityPtr user = data ? rosterFromReply(*data) : nullptr;
             // The state is passed on when it is false as well as when it is true, so the local
             // setting follows the found record in both directions. The user is not added to the
             // roster.
             if (const auto self = user ? service.lock() : nullptr; self && !user->gId.isEmpty())
                 self->muteGid(user->gId, user->mute);
             if (done) done(user);
         });
}

void PalService::sendFriendRequest(const QString& friendUid, const QString& greeting, const QString& remark,
                                   Reply reply) {
    QVariantMap body{{QStringLiteral("desc"), greeting.isNull() ? QString("") : greeting},
                     {QStringLiteral("friendUid"), friendUid},
                     {QStringLiteral("userUid"), me().user_uid}};
    if (!remark.isEmpty()) body.insert(QStringLiteral("buddyRemark"), remark);
    addFriend(body, std::move(reply));
}

void PalService::saveProfileFields(const QString& uid, const QString& json, Reply reply) {
    // Text that does not parse to a JSON object gives an empty map, and the body then carries only
    // the user id. The id is inserted after parsing, so it overrides a `userUid` inside the text.
    QVariantMap body = QJsonDocument::fromJson(json.toUtf8()).object().toVariantMap();
    body.insert(QStringLiteral("userUid"), uid);
    updateUser(body, std::move(reply));
}

std::shared_ptr<PalService> PalService::overAccount(const std::shared_ptr<Account>& account) {
    return account ? std::make_shared<AccountPalService>(account) : nullptr;
}

// Services have to be owned by a shared_ptr, as both factories ensure: otherwise weak_from_this()
// gives an empty pointer and the local updates after a reply are skipped.
std::shared_ptr<PalService> PalService::over(Parts parts) { return std::make_shared<PartsPalService>(std::move(parts)); }

RosterElementEntityPtr rosterFromReply(const QVariant& data) {
    const QVariantMap map = data.toMap();
    // toMap() gives an empty map for data that is not a map, so null covers both a wrong type and
    // an empty object.
    if (map.isEmpty()) return nullptr;
    auto user = std::make_shared<RosterElementEntity>();
    RosterElementEntity::fieldTable().fill(*user, map);
    return user;
}

}  // namespace contacts
