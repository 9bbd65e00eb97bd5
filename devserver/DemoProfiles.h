#pragma once
// The demo users' own profile details: an invitation code, a signature and one binding each
// (demo1 a QQ number, demo2 an e-mail address). Seeded once, after the demo users; a user who has
// a signature already keeps what they have.

#include "devserver/Store.h"

namespace devserver {

bool seedDemoProfiles(Store& store);

}  // namespace devserver
