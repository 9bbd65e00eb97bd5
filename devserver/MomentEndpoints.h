#pragma once
// The friend circle's endpoints (MomentEndpoints.cpp) over MomentStore.

#include "devserver/RestServer.h"

namespace devserver {

// Opens the friend-circle tables and registers the endpoints; false when the tables cannot be made.
bool registerMomentEndpoints(RestServer& server);

}  // namespace devserver
