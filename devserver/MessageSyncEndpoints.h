#pragma once
// The catch-up endpoints of the IM side: the offline briefs and pages ("api/msg/brief",
// "api/msg/query") from the packets stored while a user had no device signed in, and the
// messages of given sequence numbers ("api/msg/queryMsgBySeq"). Only conversations the signed-in
// user belongs to are answered.

#include "devserver/RestServer.h"

namespace devserver {

// Messages per offline page.
inline constexpr int kOfflinePageSize = 20;
// Sequence numbers answered per request.
inline constexpr int kMaxSeqsPerQuery = 200;

// Creates the window table and registers the three endpoints; false when the table cannot be made.
bool registerMessageSyncEndpoints(RestServer& server);

}  // namespace devserver
