#pragma once
// The version that the group screens put into member avatar addresses. Members change their
// pictures without telling the group, so these screens fetch them again now and then: the epoch
// of an account is renewed each time the group information screen comes on screen and after an
// invitation, and stays the same in between (the tiles then come from the image cache). Kept in
// memory only, per signed-in account; it never touches the user's own avatar version.
// Main thread.

#include <QString>
#include <QtGlobal>

namespace groups {

class MemberAvatarEpoch {
public:
    // The account's epoch; the first call for an account starts one.
    static qint64 current(const QString& accountUid);
    // A new epoch for the account, above every earlier one; returns it.
    static qint64 renew(const QString& accountUid);
    // Forgets every account's epoch (tests).
    static void resetForTests();
};

}  // namespace groups
