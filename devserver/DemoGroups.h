#pragma once
// Demo groups around demo1, with Chinese and Latin names, for trying the groups screens: one demo1
// owns (administrators, a muted member, a notice and a drawn picture), one it administers, one it
// is an ordinary member of, one of about 60 members (for paging), one it has muted, one it is not
// in, and one that was dissolved. Their other members are the seeded demo friends where those
// exist, else demo users of their own ("qun01" ..., password "demo-pass-1"); three of them are
// demo1's friends. The groups sort below the demo group,
// which stays demo1's newest and largest id. Seeding twice changes nothing.

#include "devserver/RestServer.h"
#include "devserver/Store.h"

#include <QString>

namespace devserver {

// Needs demo1 and demo2 (Store::seedDemo); false on a storage failure.
bool seedDemoGroups(Store& store, const QString& dataDir);

// The pages the demo group's web menu opens ("/pages/demo-group.html" and its icon).
void registerDemoGroupPages(RestServer& server);

}  // namespace devserver
