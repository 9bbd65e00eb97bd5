#pragma once
// The application's screens as the screen factory knows them: one route per screen, named by the
// screen's class, and the arguments it is opened with. A screen's creator reads exactly its
// route's Args (ViewControllerFactory::route checks that at compile time), so an opener cannot
// hand a screen a value it does not read.
//
// A new screen: add its Args (or use NoArgs) and its route below, list the route in All, and
// register it with one ViewControllerFactory::route line in its subsystem's install().

#include "shell/media/ImageBrowseModel.h"
#include "storage/ChatRecordInfo.h"
#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstddef>
#include <functional>
#include <type_traits>

namespace Routes {

// ---- arguments; the field names are the properties of the screens they fill ----

struct NoArgs {};

struct FriendReqProcessArgs {
    RosterElementEntityPtr datas;  // the user who sent the request
};
struct WebArgs {
    QString webUrl;
    uint type = 0;  // MX_WebViewController::Type
    QString groupId;
    QString homePathUrl;
};
struct ChatArgs {
    RosterElementEntityPtr ree;  // the friend
    QString seletedFp = {};      // a message to locate (the chat-record search), else empty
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
struct GroupChatArgs {
    QString gid;
    QString gname;
    QString seletedFp = {};  // a message to locate (the chat-record search), else empty
};
struct GroupInfoArgs {
    GroupEntityPtr datas;
    std::function<void(bool)> exitObserverBlock;  // true right before a leave/dissolve request, false when it ends
};
struct GroupNoticeArgs {
    GroupEntityPtr datas;
};
struct GroupAllMembersArgs {
    GroupEntityPtr datas;
};
struct GroupInfoEditArgs {
    int changeType = 0;
    GroupEntityPtr groupInfo;
    // Told (request code, result code) when the editor hands a result back: (4, -1) after the
    // notice was announced to all members, which closes the opener too.
    std::function<void(int requestCode, int resultCode)> resultBack = {};
};
struct GroupNickNameEditArgs {
    GroupEntityPtr groupInfo;
};
struct GroupMembersArgs {
    int usedFor = 0;
    QString gid;
    bool isGroupOwner = false;
    QPointer<QObject> delegate;
};
// The invite and remove pickers; the completion gets the invited friends or the removed ids.
struct GroupAddMemberArgs {
    GroupEntityPtr group;
    std::function<void(const QList<RosterElementEntityPtr>&)> addMemberCompletion = {};
};
struct GroupRemoveMemberArgs {
    GroupEntityPtr group;
    std::function<void(const QStringList&)> removeMemberCompletion = {};
};
struct BigFileViewerArgs {
    QString fileName;
    QString fileDir;
    QString fileMd5;
    qint64 fileLength = 0;
    QString fileUrl;
    bool canDownload = false;
};
struct WalletArgs {
    QString avatarpath;
    QString username;
    QString chat_id;
};
struct OpenRedArgs {
    QVariantMap redDic;
};
struct ChangeAvatarArgs {
    QString avatarUrl;
};
struct AuthenticationArgs {
    QString name;
    QString idCard;
    bool canEdit = true;
};
struct QRcodeLoginArgs {
    QString webUrl;
};
struct TreatyArgs {
    bool isFuWu = true;  // the service agreement, else the privacy terms
};
struct AddGroupInfoArgs {
    QString gid;
    QString inviteId;
    GroupEntityPtr group;
};
struct GroupSelectMemberArgs {
    QString gid;
};
struct TransferGroupOwnerArgs {
    QString gid;
};
struct GroupMuteArgs {
    QString gid;
};
struct QRCodeArgs {
    QString type;  // "user"
};
// The full-screen voice recorder: the limit in seconds (none when not above 0) and what the
// presenting chat does with a sent or cancelled recording (unset: the recorder just closes).
struct VoiceRecordArgs {
    double maxDuration = 60;
    std::function<void(const QString& path)> didFinishWithAudioAtPath;
    std::function<void()> didCancel;
};
struct ImageBrowseArgs {
    ImageBrowseItems browseItemArray;
    int currentIndex = 0;
};
struct PagedImageBrowserArgs {
    ImageBrowseItems items;
    int currentIndex = 0;
    QPointer<QObject> popupDelegate;  // its goToController slot runs when the browser closes on a theme change
};
struct MediaPlayerArgs {
    QString URLString;    // an http(s) address to stream, else a file name in the video folder
    QString originalUrl;  // where the video comes from; an http(s) address is fetched to save it
};
// A user's photo and voice counts, one settings-style row each.
struct UserAlbumArgs {
    RosterElementEntityPtr datas;
};
// A user's moments, opened from the user information screen.
struct UserCircleFriendsArgs {
    RosterElementEntityPtr firendInfo;
};
struct DocumentPreviewArgs {
    QString localURL;  // a local file (path or file URL)
    QString fileName;  // the title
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
struct ChatRecordDetailArgs {
    ChatRecordInfoPtr chatRecordInfo = {};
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

// The forward screen of a chat message; `confirm` runs once it was forwarded.
struct ForwardArgs {
    ChatMessagePtr temp_msg_p;
    std::function<void()> confirm;
};
// The friends tab as the friend step of a picture share ("1"; the picture is Singleton's).
struct ContactForwardArgs {
    QString isForward = QStringLiteral("1");
};

// ---- the routes ----

// Tab roots and the "me" pages.
struct Messages { static constexpr char name[] = "MessageViewController"; using Args = NoArgs; };
struct Contacts { static constexpr char name[] = "ContactViewController"; using Args = NoArgs; };
struct Findings { static constexpr char name[] = "FindingsViewController"; using Args = NoArgs; };
struct Personal { static constexpr char name[] = "PersonalViewController"; using Args = NoArgs; };
struct Mine { static constexpr char name[] = "MineViewController"; using Args = NoArgs; };
struct User { static constexpr char name[] = "UserViewController"; using Args = NoArgs; };
struct PhotoAlbum { static constexpr char name[] = "PhotoAlbumViewController"; using Args = NoArgs; };
struct Emoji { static constexpr char name[] = "EmojiViewController"; using Args = NoArgs; };
struct Setting { static constexpr char name[] = "SettingViewController"; using Args = NoArgs; };
struct ChangeAvatar { static constexpr char name[] = "ProfileAvatarViewController"; using Args = ChangeAvatarArgs; };
struct QRCode { static constexpr char name[] = "QRCodeViewController"; using Args = QRCodeArgs; };
// Sign-in and the real-name gate.
struct ForgetPassword { static constexpr char name[] = "ForgetViewController"; using Args = NoArgs; };
struct Authentication { static constexpr char name[] = "AuthenticationViewController"; using Args = AuthenticationArgs; };
struct QRcodeLogin { static constexpr char name[] = "QRcodeLoginViewController"; using Args = QRcodeLoginArgs; };
struct Treaty { static constexpr char name[] = "TreatyController"; using Args = TreatyArgs; };
// Chats, contacts and friend requests.
struct Chat { static constexpr char name[] = "TalkViewController"; using Args = ChatArgs; };
struct SearchChatRecord { static constexpr char name[] = "SearchChatRecordVC"; using Args = NoArgs; };
struct ContactForward { static constexpr char name[] = "ContactForwardViewController"; using Args = ContactForwardArgs; };
struct Forward { static constexpr char name[] = "ForwardViewController"; using Args = ForwardArgs; };
struct Verifications { static constexpr char name[] = "FicatiViController"; using Args = NoArgs; };
struct FriendReqProcess { static constexpr char name[] = "PalProcessController"; using Args = FriendReqProcessArgs; };
struct FindFriend { static constexpr char name[] = "FindPalController"; using Args = NoArgs; };
struct FriendInfo { static constexpr char name[] = "PersonalinfoViewController"; using Args = FriendInfoArgs; };
struct FriendReqSend { static constexpr char name[] = "PalReqSendController"; using Args = FriendReqSendArgs; };
struct ScanQRCode { static constexpr char name[] = "ScanQRCodeViewController"; using Args = NoArgs; };
struct CircleFriends { static constexpr char name[] = "CircleFriendsViewController"; using Args = NoArgs; };
struct UserCircleFriends { static constexpr char name[] = "UserCircleFriendsController"; using Args = UserCircleFriendsArgs; };
struct UserAlbum { static constexpr char name[] = "UserAlbumViewController"; using Args = UserAlbumArgs; };
// Groups.
struct GroupList { static constexpr char name[] = "QunsController"; using Args = NoArgs; };
struct GroupChat { static constexpr char name[] = "GroupTalkController"; using Args = GroupChatArgs; };
struct GroupInfo { static constexpr char name[] = "QunViewinfoViewController"; using Args = GroupInfoArgs; };
struct GroupNotice { static constexpr char name[] = "GroupNoticeViewController"; using Args = GroupNoticeArgs; };
struct GroupAllMembers { static constexpr char name[] = "GroupAllMemController"; using Args = GroupAllMembersArgs; };
struct GroupInfoEdit { static constexpr char name[] = "QunMsgEditController"; using Args = GroupInfoEditArgs; };
struct GroupMembers { static constexpr char name[] = "QunMemController"; using Args = GroupMembersArgs; };
struct GroupSelectMember { static constexpr char name[] = "QunSelectMemberViewController"; using Args = GroupSelectMemberArgs; };
struct AddGroupInfo { static constexpr char name[] = "AddQunInfoController"; using Args = AddGroupInfoArgs; };
struct GroupAddMember { static constexpr char name[] = "GroupAddMemberViewController"; using Args = GroupAddMemberArgs; };
struct GroupRemoveMember { static constexpr char name[] = "GroupRemoveMemberViewController"; using Args = GroupRemoveMemberArgs; };
struct TransferGroupOwner { static constexpr char name[] = "TransferGroupOwnerViewController"; using Args = TransferGroupOwnerArgs; };
struct GroupMute { static constexpr char name[] = "GroupMuteViewController"; using Args = GroupMuteArgs; };
struct GroupNickNameEdit { static constexpr char name[] = "EditGroupNickNameViewController"; using Args = GroupNickNameEditArgs; };
// Media and files.
struct Web { static constexpr char name[] = "MX_WebViewController"; using Args = WebArgs; };
struct BigFileViewer { static constexpr char name[] = "BigFileViewerController"; using Args = BigFileViewerArgs; };
struct ImageBrowse { static constexpr char name[] = "ImageBrowseViewController"; using Args = ImageBrowseArgs; };
struct PagedImageBrowser { static constexpr char name[] = "PagedImageBrowser"; using Args = PagedImageBrowserArgs; };
struct MediaPlayer { static constexpr char name[] = "MediaPlayerController"; using Args = MediaPlayerArgs; };
struct DocumentPreview { static constexpr char name[] = "DocumentPreviewController"; using Args = DocumentPreviewArgs; };
// Settings.
struct AccountSafety { static constexpr char name[] = "AccountsafetyViewController"; using Args = NoArgs; };
struct NewmsgNotice { static constexpr char name[] = "NewmsgNoticeViewController"; using Args = NoArgs; };
struct Nodisturb { static constexpr char name[] = "NodisturbViewController"; using Args = NoArgs; };
struct Privacy { static constexpr char name[] = "PrivacyViewController"; using Args = NoArgs; };
struct AddmeWay { static constexpr char name[] = "AddmeWayViewController"; using Args = NoArgs; };
struct Blacklist { static constexpr char name[] = "BlacklistViewController"; using Args = NoArgs; };
struct Aboutmlx { static constexpr char name[] = "AboutmlxViewController"; using Args = NoArgs; };
struct Suggest { static constexpr char name[] = "SuggestViewController"; using Args = NoArgs; };
struct SetFontSize { static constexpr char name[] = "SetFontSizeViewController"; using Args = NoArgs; };
struct ChooseLanguage { static constexpr char name[] = "ChooseLanguageViewController"; using Args = NoArgs; };
struct ChangeIcon { static constexpr char name[] = "ChangeIconViewController"; using Args = NoArgs; };
// Wallet and red packets.
struct Wallet { static constexpr char name[] = "MyWalletViewController"; using Args = WalletArgs; };
struct PayMoneyList { static constexpr char name[] = "ModifyListController"; using Args = NoArgs; };
struct OpenRed { static constexpr char name[] = "OpenHongCardController"; using Args = OpenRedArgs; };
// Contact search, its result lists, the blacklist and the broadcast friend picker.
struct SearchContact { static constexpr char name[] = "SearchContactViewController"; using Args = SearchContactArgs; };
struct SearchContactMore { static constexpr char name[] = "SearchContactMoreVC"; using Args = SearchContactMoreArgs; };
struct ChatRecordDetail { static constexpr char name[] = "ChatRecordDetailVC"; using Args = ChatRecordDetailArgs; };
struct ContactMsg { static constexpr char name[] = "ContactMsgController"; using Args = ContactMsgArgs; };
struct FindKeyword { static constexpr char name[] = "FindKeywordViewController"; using Args = FindKeywordArgs; };
// Chat screens.
struct VoiceRecord { static constexpr char name[] = "VoiceRecorderViewController"; using Args = VoiceRecordArgs; };

// ---- the table of every route ----

namespace detail {
constexpr bool sameName(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}
}  // namespace detail

template <class... Rs>
struct RouteList {
    static constexpr std::size_t size = sizeof...(Rs);
    template <class R>
    static constexpr bool contains = (std::is_same_v<R, Rs> || ...);
    // Calls f.template operator()<R>() for every route, in order.
    template <class F>
    static void forEach(F&& f) {
        (f.template operator()<Rs>(), ...);
    }
    static constexpr bool namesDistinct() {
        const char* names[] = {Rs::name...};
        for (std::size_t i = 0; i < size; ++i)
            for (std::size_t j = i + 1; j < size; ++j)
                if (detail::sameName(names[i], names[j])) return false;
        return true;
    }
};

using All = RouteList<Messages, Contacts, Findings, Personal, Mine, User, PhotoAlbum, Emoji, Setting, ChangeAvatar,
                      QRCode, ForgetPassword, Authentication, QRcodeLogin, Treaty, Chat, SearchChatRecord, Verifications,
                      FriendReqProcess, FindFriend, FriendInfo, FriendReqSend, ScanQRCode, CircleFriends, GroupList,
                      GroupChat, GroupInfo, GroupNotice, GroupAllMembers, GroupInfoEdit, GroupMembers,
                      GroupSelectMember, AddGroupInfo, Web, BigFileViewer, ImageBrowse, PagedImageBrowser, MediaPlayer,
                      DocumentPreview, Wallet, PayMoneyList, OpenRed,
                      AccountSafety, NewmsgNotice, Nodisturb, Privacy, AddmeWay, Blacklist, Aboutmlx, Suggest,
                      SetFontSize, ChooseLanguage, ChangeIcon, VoiceRecord, UserCircleFriends, UserAlbum, SearchContact, SearchContactMore,
                      ChatRecordDetail, ContactMsg, FindKeyword, ContactForward, GroupNickNameEdit, TransferGroupOwner, GroupMute,
                      GroupAddMember, GroupRemoveMember, Forward>;

static_assert(All::namesDistinct(), "two routes share a screen name");

}  // namespace Routes
