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

// The full list of one kind of sticker set ("0" new, "1" hot) under the title.
struct MoreNewHotArgs {
    QString strTitle = {};
    QString type = {};
};
// One sticker set by its id and name.
struct EmojiDetailsArgs {
    QString emojiSetId = {};
    QString emojiSetName = {};
};

struct Emoji { static constexpr char name[] = "EmojiViewController"; using Args = NoArgs; };
struct MoreNewHot { static constexpr char name[] = "MoreNewHotViewController"; using Args = MoreNewHotArgs; };
struct EmojiDetails { static constexpr char name[] = "EmojiDetailsViewController"; using Args = EmojiDetailsArgs; };
struct EmojiMana { static constexpr char name[] = "EmojiManaViewController"; using Args = NoArgs; };
struct SearchChatRecord { static constexpr char name[] = "SearchChatRecordVC"; using Args = NoArgs; };
struct ChatRecordDetail { static constexpr char name[] = "ChatRecordDetailVC"; using Args = ChatRecordDetailArgs; };
struct Forward { static constexpr char name[] = "ForwardViewController"; using Args = ForwardArgs; };

}  // namespace Routes
