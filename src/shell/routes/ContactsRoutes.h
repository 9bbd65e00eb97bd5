#pragma once
// The contacts tab, friend requests, user information, finding users, the contact search and its
// result lists, the blacklist and the friend pickers.

#include "shell/navigation/Route.h"
#include "storage/ChatRecordInfo.h"
#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QList>
#include <QString>
#include <functional>

namespace Routes {

struct FriendReqProcessArgs {
    RosterElementEntityPtr datas;  // the user who sent the request
};
struct FriendInfoArgs {
    RosterElementEntityPtr datas;
    bool canOpenChat = false;
    bool addFriend = false;
    bool isFromGroup = false;
};
struct FriendReqSendArgs {
    RosterElementEntityPtr datas;
};
// A user's photo and voice counts, one settings-style row each.
struct UserAlbumArgs {
    RosterElementEntityPtr datas;
};
// The friend and group search: browse (any other value), picture forward ("1") or picker ("2",
// the tapped friend or group goes to returnBlock, the other pointer null).
struct SearchContactArgs {
    QString isForward = {};
    std::function<void(const RosterElementEntityPtr& ree, const GroupEntityPtr& ge)> returnBlock = {};
};
// The full list of one kind of search hit: 0 friends and groups, any other value chat records.
struct SearchContactMoreArgs {
    QList<ChatRecordInfoPtr> dataList = {};
    int type = 0;
    QString searchText = {};
};
// The broadcast friend picker: the chosen friends, in the order chosen, after every change.
struct ContactMsgArgs {
    std::function<void(const QList<RosterElementEntityPtr>& selectArr)> returnBlock = {};
};
// Users found by a keyword, in the keyword result table.
struct FindKeywordArgs {
    QList<RosterElementEntityPtr> frendLists = {};
};
// The friends tab as the friend step of a picture share ("1"; the picture is Singleton's).
struct ContactForwardArgs {
    QString isForward = QStringLiteral("1");
};

struct Contacts { static constexpr char name[] = "ContactViewController"; using Args = NoArgs; };
struct Verifications { static constexpr char name[] = "FicatiViController"; using Args = NoArgs; };
struct FriendReqProcess { static constexpr char name[] = "PalProcessController"; using Args = FriendReqProcessArgs; };
struct FindFriend { static constexpr char name[] = "FindPalController"; using Args = NoArgs; };
struct FriendInfo { static constexpr char name[] = "PersonalinfoViewController"; using Args = FriendInfoArgs; };
struct FriendReqSend { static constexpr char name[] = "PalReqSendController"; using Args = FriendReqSendArgs; };
struct UserAlbum { static constexpr char name[] = "UserAlbumViewController"; using Args = UserAlbumArgs; };
struct SearchContact { static constexpr char name[] = "SearchContactViewController"; using Args = SearchContactArgs; };
struct SearchContactMore { static constexpr char name[] = "SearchContactMoreVC"; using Args = SearchContactMoreArgs; };
struct ContactMsg { static constexpr char name[] = "ContactMsgController"; using Args = ContactMsgArgs; };
struct FindKeyword { static constexpr char name[] = "FindKeywordViewController"; using Args = FindKeywordArgs; };
struct ContactForward { static constexpr char name[] = "ContactForwardViewController"; using Args = ContactForwardArgs; };
struct Blacklist { static constexpr char name[] = "BlacklistViewController"; using Args = NoArgs; };

}  // namespace Routes
