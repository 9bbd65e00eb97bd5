#pragma once
// Demo users no one is friends with, for finding a user and sending, accepting and rejecting
// friend requests: "zhouxun" (周迅, with the e-mail address zhou.xun@example.com in the profile)
// and "wuyu" (吴宇). Seeded once, after the demo users.

#include "devserver/Store.h"

namespace devserver {

bool seedDemoStrangers(Store& store);

}  // namespace devserver
