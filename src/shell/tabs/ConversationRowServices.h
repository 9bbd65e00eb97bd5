#pragma once
// What a conversation row needs beyond the conversation, from the services of the screen's stack:
// the signed-in user (the rows' "@me" marks), the mute state (one-to-one chats by the friend's
// conversation, groups by id) and the avatar versions (of the friend, of the group). The lists
// of conversations (the messages tab, the forward screen) use it alike.

#include "shell/navigation/ScreenContext.h"
#include "shell/tabs/ConversationRowModel.h"

ConversationRowContext conversationRowContext(const ScreenContext& context);
