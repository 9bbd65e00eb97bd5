#pragma once
// The demo users' own profile details: an invitation code, a signature and one binding each
// (demo1 a QQ number, demo2 an e-mail address). Seeded once, after the demo users; a user who has
// a signature already keeps what they have.

#include "devserver/Store.h"

namespace devserver {

bool seedDemoProfiles(Store& store);
// Every seeded user that has never signed in and has no sex set gets a sex, a registration some
// weeks or months back and a last sign-in in the last days, so that user information shows real
// rows; run after the other seeds. Users that signed in keep their own.
bool seedDemoUserDetails(Store& store, qint64 nowMs);

}  // namespace devserver
