#pragma once
// One hit of the chat-record search: the matching text messages of one conversation.

#include "storage/ChatMessage.h"

#include <QString>
#include <memory>

struct GroupEntity;
struct RosterElementEntity;

struct ChatRecordInfo {
    bool isGroup = false;
    QString targetId;          // group id, or the peer's user id in a one-to-one conversation
    QString gId;               // conversation id
    ChatMessageList messages;  // oldest first
    double date = 0;           // ms time of the newest matching message
    std::shared_ptr<GroupEntity> ge;           // filled by the search screens
    std::shared_ptr<RosterElementEntity> ree;  // filled by the search screens
};

using ChatRecordInfoPtr = std::shared_ptr<ChatRecordInfo>;
