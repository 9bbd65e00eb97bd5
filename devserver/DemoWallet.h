#pragma once
// Money for the demo users: a balance of 1000.00 and the pay password "123456" (demo4 none, so
// that it shows the way to set one) for every demo account that has no wallet yet. Seeding twice
// changes nothing.

#include "devserver/Store.h"

namespace devserver {

bool seedDemoWallet(Store& store);

}  // namespace devserver
