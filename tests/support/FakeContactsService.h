#pragma once
// A ContactsService over fields the test fills: the roster, avatar versions, friend requests.
// Nothing here acts, so nothing is recorded; `log` is there for tests that share one.

#include "shell/services/ContactsService.h"
#include "support/CallLog.h"

#include <QHash>

namespace testsupport {

class FakeContactsService : public ContactsService {
public:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    QHash<QString, RosterElementEntityPtr> roster;
    QHash<QString, qint64> avatarVersions;
    qint64 friendRequests = 0;

    RosterElementEntityPtr rosterById(const QString& uid) const override { return roster.value(uid); }
    qint64 avatarVersion(const QString& uid) const override { return avatarVersions.value(uid, 0); }
    qint64 friendRequestCount() const override { return friendRequests; }

    // A friend in the roster (its conversation id `gId`), with an avatar version.
    RosterElementEntityPtr addFriend(const QString& uid, const QString& gId = QString(), qint64 version = 0) {
        auto f = std::make_shared<RosterElementEntity>();
        f->user_uid = uid;
        f->gId = gId;
        roster.insert(uid, f);
        if (version) avatarVersions.insert(uid, version);
        return f;
    }
};

}  // namespace testsupport
