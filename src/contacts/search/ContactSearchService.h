#pragma once
// What the contact search, its result lists, the blacklist, the broadcast friend picker and the
// keyword result table ask of the signed-in account: the cached roster and groups (the very
// records of the caches; the screens read them and only the pickers touch `isSel`), the blacklist
// requests, the chat-record search on the database queue, the picture send of the forward use and
// a friend's deletion. Implemented once over the account; tests use the fake in tests/contacts.

#include "foundation/Disposable.h"
#include "storage/ChatMsgHistoryTable.h"
#include "storage/ChatRecordInfo.h"
#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class Account;
class SharedContext;

namespace contacts {

class ContactSearchService : public std::enable_shared_from_this<ContactSearchService> {
public:
    virtual ~ContactSearchService() = default;

    // The roster cache in its order, and the group list in its order.
    virtual QList<RosterElementEntityPtr> rosterList() const = 0;
    virtual QList<GroupEntityPtr> groupsList() const = 0;
    virtual RosterElementEntityPtr rosterById(const QString& uid) const = 0;
    virtual GroupEntityPtr groupById(const QString& gid) const = 0;
    virtual qint64 avatarVersion(const QString& uid) const = 0;
    // The signed-in user's id and nickname.
    virtual QString myUserId() const = 0;
    virtual QString myNickname() const = 0;
    // The unread count of the one-to-one conversation with the user.
    virtual qint64 unreadCount(const QString& uid) const = 0;

    // Puts a user into the roster (cache, friends table, roster signal).
    virtual void putFriend(const RosterElementEntityPtr& entity) = 0;

    // "api/friend/userPullBlack": completes only on success, with the reply's list.
    virtual void fetchBlacklist(std::function<void(const QVariantList& list)> done) = 0;
    // "api/friend/removeBlacklist" with the compact "blackMembers" text: the reply's list of user
    // records on success, nothing on failure.
    virtual void removeBlacklist(const QString& blackMembers,
                                 std::function<void(const std::optional<QVariantList>& users)> done) = 0;
    // Takes the users of `blackMembers` off the blacklist: each user record of the reply goes into
    // the roster here, also when the screen has gone, then `done` tells whether it succeeded.
    void removeFromBlacklist(const QString& blackMembers, std::function<void(bool ok)> done);

    // The chat-record search: runs on the account's database queue and completes on the main
    // thread; the caller never waits for it. One hit per conversation, newest hit first, with its
    // number of matching messages (the message itself only for a lone hit).
    virtual void searchChatRecords(const QString& text, std::function<void(QList<ChatRecordInfoPtr>)> done) = 0;
    // One page of a conversation's matching text messages, oldest first, after the cursor, with
    // the cursor of the following page; on the database queue, completing on the main thread.
    using RecordCursor = ChatMsgHistoryTable::SearchCursor;
    virtual void searchChatRecordPage(const QString& text, const QString& gId, RecordCursor after,
                                      std::function<void(ChatMessageList page, RecordCursor next)> done) = 0;

    // Sends a picture message (the completion of the send is not reported).
    virtual void sendImageFile(const QString& url, const QString& to, const QString& gid, const QString& senderName,
                               quint64 chatType, qint64 width, qint64 height) = 0;

    // Deletes a friend on the server, then locally; the outcome on the main thread. Disposing the
    // returned subscription drops the outcome.
    virtual DisposablePtr deleteFriend(const QString& uid, const QString& gId, int type, std::function<void(bool)> done) = 0;

    static std::shared_ptr<ContactSearchService> overAccount(const std::shared_ptr<Account>& account);

    // Over a shared context's REST client (tests against the local server): the roster and its
    // changes come from the caller; no groups, chat records or picture sends.
    struct Parts {
        SharedContext* context = nullptr;
        QString uid;
        std::function<QList<RosterElementEntityPtr>()> roster;
        std::function<void(const RosterElementEntityPtr&)> putFriend;
    };
    static std::shared_ptr<ContactSearchService> over(Parts parts);
};

}  // namespace contacts
