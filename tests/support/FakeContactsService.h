/*
 * Answers contact queries from plain fields, and completes most requests before the call returns,
 * so a test needs no event loop to see the result. Two cases leave the caller waiting: a profile
 * query while holdProfile is set, and a friend-request fetch while fetchFails is set. The roster
 * and live-status streams carry what is put into their pipes, by the test or by
 * refreshRosterList(). The friend-request methods share requestIds and the count derived from it,
 * while the conversation list's entry is set and cleared separately.
 */
#pragma once
// A ContactsService over fields the test fills: the roster, avatar versions, friend requests.
// What acts (fetches, sends, the request entry) is recorded in `log`.

#include "shell/services/ContactsService.h"
#include "foundation/ValuePipe.h"
#include "support/CallLog.h"

#include <QHash>
#include <functional>
#include <optional>

namespace testsupport {

class FakeContactsService : public ContactsService {
public:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    // Backs rosterById() and is filled by addFriend(). It is independent of rosterList: a friend
    // added here does not show up in refreshRosterList() until the test puts it in that list too.
    QHash<QString, RosterElementEntityPtr> roster;
    QHash<QString, qint64> avatarVersions;
    // Recomputed from requestIds by addFriendRequestIds() and removeFriendRequestId(), so a value
    // set by hand lasts until the next such call. Filling requestIds directly leaves this number
    // as it was.
    qint64 friendRequests = 0;

    // An unknown uid yields a null pointer, which is how a test presents someone who is not a
    // friend.
    RosterElementEntityPtr rosterById(const QString& uid) const override { return roster.value(uid); }
    qint64 avatarVersion(const QString& uid) const override { return avatarVersions.value(uid, 0); }
    qint64 friendRequestCount() const override { return friendRequests; }

    // ---- the friend list of the contacts tab ----
    ValuePipe<QList<RosterElementEntityPtr>> rosterPipe;  // what rosterListChanges() delivers
    ValuePipe<QList<QStringList>> livePipe;               // what liveStatusChanges() delivers
    QList<RosterElementEntityPtr> rosterList;             // what refreshRosterList() publishes
    // The profile queryUserProfile() answers with (null: a failure); held back while `holdProfile`.
    RosterElementEntityPtr profile;
    bool holdProfile = false;
    // Holds one callback: a second held query replaces the first. Clearing holdProfile does not
    // run it; the test calls it with the profile of its choice, after checking that the caller
    // passed a callback at all.
    std::function<void(RosterElementEntityPtr)> heldProfile;
    bool deleteSucceeds = true;

    Signal<QList<RosterElementEntityPtr>> rosterListChanges() const override { return rosterPipe.signal(); }
    void refreshRosterList() override {
        log->record(QStringLiteral("refreshRosterList"));
        rosterPipe.putNext(rosterList);
    }
    Signal<QList<QStringList>> liveStatusChanges() const override { return livePipe.signal(); }
    void queryUserProfile(const QString& uid, std::function<void(RosterElementEntityPtr)> done) override {
        log->record(QStringLiteral("queryUserProfile"), {{QStringLiteral("uid"), uid}});
        if (holdProfile)
            heldProfile = std::move(done);
        else if (done)
            done(profile);
    }
    void sendPictureToFriend(const QString& url, const QString& friendUid, const QString& gid, qint64 width,
                             qint64 height) override {
        log->record(QStringLiteral("sendPictureToFriend"),
                    {{QStringLiteral("url"), url}, {QStringLiteral("to"), friendUid}, {QStringLiteral("gid"), gid},
                     {QStringLiteral("width"), width}, {QStringLiteral("height"), height}});
    }
    Signal<bool> deleteFriend(const QString& uid, const QString& gid, int type) override {
        log->record(QStringLiteral("deleteFriend"),
                    {{QStringLiteral("uid"), uid}, {QStringLiteral("gid"), gid}, {QStringLiteral("type"), type}});
        // The result is taken from deleteSucceeds, but roster and rosterList stay untouched even
        // on success. A test that expects the friend to vanish removes it and publishes the list
        // itself.
        return Signal<bool>::single(deleteSucceeds);
    }

    // ---- pending friend requests ----
    QStringList requestIds;                        // the account's "addFriendsReqs"
    QList<RosterElementEntityPtr> pendingRequests;  // what fetchFriendRequests() answers
    bool fetchFails = false;                        // then it never completes
    struct Entry {
        QString summary;
        qint64 timeMs = 0;
        qint64 count = 0;
    };
    std::optional<Entry> entry;  // the conversation list's friend-request entry

    QStringList friendRequestIds() const override { return requestIds; }
    void addFriendRequestIds(const QStringList& uids) override {
        log->record(QStringLiteral("addFriendRequestIds"), {{QStringLiteral("uids"), uids}});
        // Each uid is checked against the list as it grows, so repeats within the argument are
        // dropped as well: with "7" stored, adding "7", "8", "8" leaves "7", "8" and a count of 2.
        for (const QString& uid : uids)
            if (!requestIds.contains(uid)) requestIds << uid;
        friendRequests = requestIds.size();
    }
    void removeFriendRequestId(const QString& uid) override {
        log->record(QStringLiteral("removeFriendRequestId"), {{QStringLiteral("uid"), uid}});
        requestIds.removeAll(uid);
        friendRequests = requestIds.size();
    }
    void fetchFriendRequests(std::function<void(const QList<RosterElementEntityPtr>&)> done) override {
        log->record(QStringLiteral("fetchFriendRequests"));
        // The answer does not touch requestIds or the count; the ids change through the add and
        // remove calls.
        if (!fetchFails && done) done(pendingRequests);
    }
    void setFriendRequestEntry(const QString& summary, qint64 timeMs, qint64 count) override {
        log->record(QStringLiteral("setFriendRequestEntry"), {{QStringLiteral("summary"), summary},
                                                              {QStringLiteral("time"), timeMs},
                                                              {QStringLiteral("count"), count}});
        entry = Entry{summary, timeMs, count};
    }
    void clearFriendRequestEntry() override {
        log->record(QStringLiteral("clearFriendRequestEntry"));
        entry.reset();
    }

    // A friend in the roster (its conversation id `gId`), with an avatar version.
    RosterElementEntityPtr addFriend(const QString& uid, const QString& gId = QString(), qint64 version = 0) {
        auto f = std::make_shared<RosterElementEntity>();
        f->user_uid = uid;
        f->gId = gId;
        roster.insert(uid, f);
        // Version 0 is not stored, so adding the same uid again keeps an earlier version: 5
        // followed by 0 still gives avatarVersion() 5, although the roster now holds the new
        // object.
        if (version) avatarVersions.insert(uid, version);
        // This is the object the roster holds, so further fields set through it are seen by
        // rosterById().
        return f;
    }
};

}  // namespace testsupport
