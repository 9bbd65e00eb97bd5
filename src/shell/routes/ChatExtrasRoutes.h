#pragma once
// The chat extras: the sticker store, forwarding and the chat-record search.

#include "shell/navigation/Route.h"
#include "storage/ChatRecordInfo.h"

#include <QString>
#include <functional>

namespace Routes {

struct ChatRecordDetailArgs {
    ChatRecordInfoPtr chatRecordInfo = {};
    QString searchText = {};
};
// The forward screen of a chat message; `confirm` runs once it was forwarded.
struct ForwardArgs {
    ChatMessagePtr temp_msg_p;
    std::function<void()> confirm;
};

struct Emoji { static constexpr char name[] = "EmojiViewController"; using Args = NoArgs; };
struct SearchChatRecord { static constexpr char name[] = "SearchChatRecordVC"; using Args = NoArgs; };
struct ChatRecordDetail { static constexpr char name[] = "ChatRecordDetailVC"; using Args = ChatRecordDetailArgs; };
struct Forward { static constexpr char name[] = "ForwardViewController"; using Args = ForwardArgs; };

}  // namespace Routes
