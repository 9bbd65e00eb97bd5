#pragma once
// The catch-up endpoints of the IM side: the offline briefs and pages ("api/msg/brief",
// "api/msg/query") from the packets stored while a user had no device signed in, and the
// messages of given sequence numbers ("api/msg/queryMsgBySeq"). Only conversations the signed-in
// user belongs to are answered, and of a group only the messages since the user joined it. A brief also carries the user's pin and mute settings of each
// conversation and the friends who deleted or blocked the user since the last brief.

#include "devserver/RestServer.h"

namespace devserver {

// Messages per offline page.
inline constexpr int kOfflinePageSize = 20;
// Sequence numbers answered per request.
inline constexpr int kMaxSeqsPerQuery = 200;

// Notes for the next brief of `uid` that the friend `friendUid` deleted or blocked them.
void recordFriendGone(Store& store, qint64 uid, qint64 friendUid);

// Creates the window table and registers the three endpoints; false when the table cannot be made.
bool registerMessageSyncEndpoints(RestServer& server);

}  // namespace devserver
