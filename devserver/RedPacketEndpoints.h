#pragma once
// Red packets and the wallet balance (RedPacketEndpoints.cpp); false when the tables cannot be made.

#include "devserver/RestServer.h"

namespace devserver {

bool registerRedPacketEndpoints(RestServer& server);

}  // namespace devserver
