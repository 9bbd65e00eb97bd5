#pragma once
// The conversation settings of the messages tab: pin ("api/msg/setPinInfo"), do-not-disturb
// ("api/msg/setMuteInfo"), read marks ("api/msg/clearUnread", one conversation or all of them)
// and deletion ("api/msg/cleanChatInfo"). Kept per user and conversation; only the signed-in
// user's own conversations are answered.

#include "devserver/RestServer.h"

namespace devserver {

// Creates the tables and registers the four endpoints (and, with test endpoints on,
// "api/dev/conversationSettings"); false when the tables cannot be made.
bool registerSessionEndpoints(RestServer& server);

}  // namespace devserver
