#pragma once
// The chat extras: the sticker store, forwarding, mass sending and the chat-record search.

#include "shell/navigation/Route.h"
#include "storage/ChatRecordInfo.h"
#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class ForwardConfirmation;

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
// The next steps of a forward: the friends (then the groups) as targets of the same message. The
// opener's confirmation travels along and still runs once, after the engine reported.
struct ForwardContactArgs {
    ChatMessagePtr temp_msg_p;
    std::shared_ptr<ForwardConfirmation> confirm;
};
struct ForwardGroupArgs {
    ChatMessagePtr temp_msg_p;
    std::shared_ptr<ForwardConfirmation> confirm;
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

// The mass-send composer: the chosen friends and the chosen groups (either may be empty).
struct FriendSendGroupMsgArgs {
    QList<RosterElementEntityPtr> selectArr = {};
    QList<GroupEntityPtr> groupselectArr = {};
};

struct Emoji { static constexpr char name[] = "EmojiViewController"; using Args = NoArgs; };
struct MoreNewHot { static constexpr char name[] = "MoreNewHotViewController"; using Args = MoreNewHotArgs; };
struct EmojiDetails { static constexpr char name[] = "EmojiDetailsViewController"; using Args = EmojiDetailsArgs; };
struct EmojiMana { static constexpr char name[] = "EmojiManaViewController"; using Args = NoArgs; };
struct SearchChatRecord { static constexpr char name[] = "SearchChatRecordVC"; using Args = NoArgs; };
struct ChatRecordDetail { static constexpr char name[] = "ChatRecordDetailVC"; using Args = ChatRecordDetailArgs; };
struct Forward { static constexpr char name[] = "ForwardViewController"; using Args = ForwardArgs; };
struct ForwardContact { static constexpr char name[] = "ForWrodContactViewController"; using Args = ForwardContactArgs; };
struct ForwardGroup { static constexpr char name[] = "ForWardGroupController"; using Args = ForwardGroupArgs; };
// Mass sending: the friend and group choosers, then the composer.
struct AllSend { static constexpr char name[] = "AllSendViewController"; using Args = NoArgs; };
struct FriendSendGroupMsg { static constexpr char name[] = "FriendSendGroupMsgController"; using Args = FriendSendGroupMsgArgs; };
// The picture share: the picture the Singleton record holds, to a recent chat, a friend or a group.
struct PictureShare { static constexpr char name[] = "RecentContactViewController"; using Args = NoArgs; };

}  // namespace Routes
