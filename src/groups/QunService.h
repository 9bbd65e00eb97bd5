#pragma once
// What the groups list, the create-group picker and the join page ask of the signed-in account:
// the shared group list, the roster, and the group calls of the REST client. Implemented once over
// the account; tests of the screens use the recording fake in tests/groups.
//
// The group list is the account's own observable list (not a copy). It is changed and read on the
// main thread; an observer that may be told on another thread carries the event to the main
// thread before it reads the list.

#include "foundation/Signal.h"
#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

class Account;

namespace groups {

class QunService {
public:
    using GroupDone = std::function<void(bool ok, GroupEntityPtr group)>;

    virtual ~QunService() = default;

    // The user's groups: the list at once, then again on the main thread after it changed (a
    // burst of changes once); an empty list without an account. It ends with the account.
    virtual Signal<QList<GroupEntityPtr>> groups() const = 0;
    // The signed-in user as a user record (user_uid empty when nobody is signed in).
    virtual RosterElementEntity loginRostoer() const = 0;
    // The friends: the roster cache's own records, so a mark set on one is seen everywhere.
    virtual QList<RosterElementEntityPtr> rosterList() const = 0;

    // "api/friend/personalInformation"-style look-up of one user ("请稍候" while it runs).
    virtual void getFriendInfo(const QString& uid, std::function<void(bool, RosterElementEntityPtr)> done) = 0;
    // "api/group/createGroupChat": "userUid", "gName" and "members" (compact JSON text).
    virtual void createGroup(const QString& uid, const QString& gName, const QString& membersJson, GroupDone done) = 0;
    // "api/group/groupInformation" with "groupId" and "userUid" (as text).
    virtual void groupInformation(const QString& gid, const QString& uid, GroupDone done) = 0;
    // Joins the group by the invitation of `inviteId` (a group QR code), as the signed-in user;
    // done(true) only on the server's success.
    virtual void sweepQRcodeGroup(const QString& gid, const QString& inviteId, std::function<void(bool)> done) = 0;
    // Sends the forwarded picture (address, size) to the group as an image message.
    virtual void sendImageFile(const QString& url, const QString& gid, const QString& senderName, qint64 width,
                               qint64 height) = 0;

    static std::shared_ptr<QunService> overAccount(const std::shared_ptr<Account>& account);
};

}  // namespace groups
