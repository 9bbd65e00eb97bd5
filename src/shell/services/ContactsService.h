#pragma once
// Friends and users: the roster, avatar versions and the pending friend requests. Implemented once
// over the signed-in account; tests use the recording fake in tests/support.

#include "foundation/Signal.h"
#include "storage/RosterElementEntity.h"

#include <QList>
#include <QStringList>
#include <functional>

#include <QString>
#include <memory>

class Account;

class ContactsService {
public:
    virtual ~ContactsService() = default;

    // The friend with the id; null when not in the roster.
    virtual RosterElementEntityPtr rosterById(const QString& uid) const = 0;
    // The user's avatar version (0 when none is known).
    virtual qint64 avatarVersion(const QString& uid) const = 0;
    // The number of pending friend requests.
    virtual qint64 friendRequestCount() const = 0;

    // ---- the friend list of the contacts tab ----
    // Every publication of the whole roster, a copy of the list (on any thread).
    virtual Signal<QList<RosterElementEntityPtr>> rosterListChanges() const = 0;
    // Publishes the cached roster again (rosterListChanges).
    virtual void refreshRosterList() = 0;
    // Friends' online changes: (nickname, "1"/"0", user id) items (on the main thread).
    virtual Signal<QList<QStringList>> liveStatusChanges() const = 0;
    // A user's profile from the server; `done` runs on the main thread with the record, or null
    // when the request failed (the REST layer has shown why).
    virtual void queryUserProfile(const QString& uid, std::function<void(RosterElementEntityPtr)> done) = 0;
    // Sends an uploaded picture to a friend's one-to-one conversation, from the signed-in user.
    virtual void sendPictureToFriend(const QString& url, const QString& friendUid, const QString& gid, qint64 width,
                                     qint64 height) = 0;
    // Each subscription deletes the friend on the server, then on the device (type 3: delete).
    virtual Signal<bool> deleteFriend(const QString& uid, const QString& gid, int type) = 0;

    // ---- pending friend requests ----
    // The requesters' ids the account keeps (its "addFriendsReqs").
    virtual QStringList friendRequestIds() const = 0;
    // The requesters of a loaded list are pending: the account takes in those it lacks.
    virtual void addFriendRequestIds(const QStringList& uids) = 0;
    // The requester's requests were processed: the account lets the id go.
    virtual void removeFriendRequestId(const QString& uid) = 0;
    // The pending requests from the server, in its order; `done` runs on the main thread only on
    // success (a failure is shown by the REST layer).
    virtual void fetchFriendRequests(std::function<void(const QList<RosterElementEntityPtr>&)> done) = 0;
    // The conversation list's friend-request entry: "<summary> 邀请您成为好友", dated timeMs, with the
    // count; clearFriendRequestEntry() removes it.
    virtual void setFriendRequestEntry(const QString& summary, qint64 timeMs, qint64 count) = 0;
    virtual void clearFriendRequestEntry() = 0;

    static std::shared_ptr<ContactsService> overAccount(const std::shared_ptr<Account>& account);
};
