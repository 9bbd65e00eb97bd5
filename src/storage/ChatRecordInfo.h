#pragma once
// One hit of the chat-record search: the matching text messages of one conversation.

#include "storage/ChatMessage.h"

#include <QString>
#include <algorithm>
#include <memory>

struct GroupEntity;
struct RosterElementEntity;

struct ChatRecordInfo {
    bool isGroup = false;
    QString targetId;          // group id, or the peer's user id in a one-to-one conversation
    QString gId;               // conversation id
    ChatMessageList messages;  // oldest first; in a summary only a lone hit (see matchCount)
    int matchCount = 0;        // matching messages of a summary, which need not all be in `messages`
    double date = 0;           // ms time of the newest matching message
    std::shared_ptr<GroupEntity> ge;           // filled by the search screens
    std::shared_ptr<RosterElementEntity> ree;  // filled by the search screens

    // The number of matching messages the hit stands for.
    int hitCount() const { return std::max(matchCount, static_cast<int>(messages.size())); }
};

using ChatRecordInfoPtr = std::shared_ptr<ChatRecordInfo>;
