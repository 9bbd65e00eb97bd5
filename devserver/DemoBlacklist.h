#pragma once
// The friendship a blacklisting ends, kept so that taking the user off the blacklist gives it
// back (both directions, each side's remark), and the demo data: demo1 has blacklisted one former
// friend, "demo_black" (陈小黑, password "demo-pass-1"), whom demo1 had named "老陈".

#include "devserver/Store.h"

namespace devserver {

// Keeps the friendship of uid and blackUid (when they are friends) before the blacklisting ends it.
bool keepBlacklistedFriendship(Store& store, qint64 uid, qint64 blackUid);
// Gives back the friendship kept for (uid, blackUid), with both remarks, and forgets it; false
// when none was kept.
bool restoreBlacklistedFriendship(Store& store, qint64 uid, qint64 blackUid);

// Needs demo1 (Store::seedDemo); seeding twice changes nothing. False on a storage failure.
bool seedDemoBlacklist(Store& store);

}  // namespace devserver
