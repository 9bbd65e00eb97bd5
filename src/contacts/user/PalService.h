#pragma once
// What the user screens of the contacts subsystem (user information, remarks, friend requests,
// finding a user) ask of the signed-in account: its own record, the friend endpoints of the REST
// client, the roster and the conversation list. Implemented once over the account, or over a
// REST client and an optional roster for tests against the local server; screen tests use the
// recording fake in tests/contacts.

#include "foundation/Disposable.h"
#include "storage/RosterElementEntity.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class Account;
class ContactManager;
class SharedContext;

namespace contacts {

class PalService : public std::enable_shared_from_this<PalService> {
public:
    // The reply's data on success; nothing on failure (the REST client has shown its toast).
    using Reply = std::function<void(const std::optional<QVariant>& data)>;
    using Done = std::function<void(bool ok)>;

    virtual ~PalService() = default;

    // ---- what the screens ask: each reply that the server accepted changes the device (the
    // roster, the group list, the conversation list) here, before `done(true)`, also when the
    // screen has gone meanwhile ----
    // Accepts the friend request of `request`'s sender, with a remark when not empty: the sender
    // joins the roster as a friend and the request counts as processed.
    void acceptFriendRequest(const RosterElementEntityPtr& request, const QString& remark, Done done);
    // Refuses it: the request counts as processed.
    void refuseFriendRequest(const RosterElementEntityPtr& request, Done done);
    // The friend's remark: the roster, the groups' member names and the conversation's name carry it.
    void saveRemark(const RosterElementEntityPtr& user, const QString& remark, Done done);
    // The friend's do-not-disturb state: the roster keeps it.
    void setFriendMute(const RosterElementEntityPtr& user, bool mute, Done done);
    // Takes the user off the blacklist: the roster is fetched again.
    void removeFromBlacklist(const QString& uid, Done done);
    // Blacklists a friend: the friend and the conversation go (deleteFriend, type 2), and so does
    // the conversation's read mark.
    void blacklistFriend(const RosterElementEntityPtr& user, Done done);
    // Looks a user up by account name or user id, of the finder's `type`; the user's record or
    // null. A found user's do-not-disturb state goes into the muted conversations.
    void findUser(const QString& accountOrUid, const QString& type, std::function<void(const RosterElementEntityPtr&)> done);
    // Asks `friendUid` to be a friend, with the greeting and, when not empty, the remark to give them.
    void sendFriendRequest(const QString& friendUid, const QString& greeting, const QString& remark, Reply reply);
    // Saves fields of a user's profile: every entry of the JSON object text, for `uid`.
    void saveProfileFields(const QString& uid, const QString& json, Reply reply);

    // The signed-in user's record ("loginRostoer"): user id, nickname, chat id.
    virtual RosterElementEntity me() const = 0;

    // ---- the friend endpoints; each body is sent as given (the client adds the common keys) ----
    virtual void find(const QVariantMap& body, Reply reply) = 0;             // "api/friend/find"
    virtual void addFriend(const QVariantMap& body, Reply reply) = 0;        // "api/friend/addFriend"
    virtual void agreeAddFriend(const QVariantMap& body, Reply reply) = 0;   // "api/friend/agreeAddFriend"
    virtual void refuseAddFriend(const QVariantMap& body, Reply reply) = 0;  // "api/friend/refuseAddFriend"
    virtual void friendRemark(const QVariantMap& body, Reply reply) = 0;     // "api/friend/friendRemark"
    virtual void removeBlacklist(const QVariantMap& body, Reply reply) = 0;  // "api/friend/removeBlacklist"
    virtual void updateUser(const QVariantMap& body, Reply reply) = 0;       // "api/auth/updateUser"
    // "api/msg/setMuteInfo" for a one-to-one (type 0) or group (2) conversation.
    virtual void submitMuteInfo(const QString& userUid, const QString& gId, int type, bool mute,
                                std::function<void(bool ok)> done) = 0;
    // "api/friend/deleteFriend" (type 3 delete, 2 blacklist), then the conversation, its history
    // and the friend go locally; the outcome once.
    virtual void deleteFriend(const QString& friendUid, const QString& gId, int type,
                              std::function<void(bool ok)> done) = 0;

    // ---- the roster and the conversations of the device ----
    virtual RosterElementEntityPtr rosterById(const QString& uid) const = 0;
    bool isUserInRoster(const QString& uid) const { return rosterById(uid) != nullptr; }
    virtual void putFriend(const RosterElementEntityPtr& user) = 0;
    virtual void deleteContact(const QString& uid, const QString& gId) = 0;
    virtual void updateBuddyRemark(const QString& remark, const QString& uid) = 0;
    virtual void updateFriendUnnotify(bool mute, const QString& uid) = 0;
    // The account's list of muted conversations.
    virtual void muteGid(const QString& gId, bool mute) = 0;
    // Fetches the roster again (the result reaches the roster's observers).
    virtual void refreshRoster() = 0;
    virtual void refreshGroupsList() = 0;
    // Renames a conversation entry (type 0 one-to-one).
    virtual void updateChatName(const QString& name, const QString& gId, int type) = 0;
    virtual void deleteMaxReadSeq(const QString& gId) = 0;
    // How many profile photos and voices the user has; (false, 0, 0) on failure.
    virtual void resourceCounts(const QString& uid, std::function<void(bool ok, int photos, int voices)> done) = 0;
    // Calls `changed` on the main thread for every change of contacts' online states.
    virtual DisposablePtr observeOnlineStatus(std::function<void()> changed) = 0;

    // Over the signed-in account.
    static std::shared_ptr<PalService> overAccount(const std::shared_ptr<Account>& account);

    // Over a shared context's REST client; the roster operations use `roster` when given and do
    // nothing without one.
    struct Parts {
        SharedContext* context = nullptr;
        std::function<RosterElementEntity()> me;
        std::shared_ptr<ContactManager> roster;
    };
    static std::shared_ptr<PalService> over(Parts parts);
};

// A user record made from a reply object (the record's key map applies).
RosterElementEntityPtr rosterFromReply(const QVariant& data);

}  // namespace contacts
