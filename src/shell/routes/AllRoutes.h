#pragma once
// Every route of the application, for the routes test (which checks that each is registered once,
// by its subsystem). A new route goes into its area's header and into All below; only the routes
// test includes this file.

#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/routes/MomentsRoutes.h"
#include "shell/routes/ProfileRoutes.h"
#include "shell/routes/ShellRoutes.h"
#include "shell/routes/SignInRoutes.h"
#include "shell/routes/WalletRoutes.h"

namespace Routes {

using All = RouteList<
    // the shell
    Messages, Findings, Personal, Mine,
    // sign-in
    ForgetPassword, Authentication, QRcodeLogin, Treaty, Area,
    // chats
    Chat, GroupChat, VoiceRecord,
    // chat extras
    Emoji, SearchChatRecord, ChatRecordDetail, Forward, ForwardContact, ForwardGroup, PictureShare, MoreNewHot,
    EmojiDetails, EmojiMana, AllSend, FriendSendGroupMsg,
    // contacts
    Contacts, Verifications, FriendReqProcess, FindFriend, FriendInfo, FriendReqSend, UserAlbum, SearchContact,
    SearchContactMore, ContactMsg, FindKeyword, ContactForward, Blacklist,
    // groups
    GroupList, GroupInfo, GroupNotice, GroupAllMembers, GroupInfoEdit, GroupMembers, GroupSelectMember, AddGroupInfo,
    GroupAddMember, GroupRemoveMember, TransferGroupOwner, GroupMute, GroupNickNameEdit,
    // media
    Web, BigFileViewer, ImageBrowse, PagedImageBrowser, MediaPlayer, DocumentPreview, QRCode, ScanQRCode,
    MyLocation, BDlocation,
    // profile
    User, ChangeAvatar, Setting, AccountSafety, NewmsgNotice, Nodisturb, Privacy, AddmeWay, Aboutmlx, Suggest,
    SetFontSize, ChooseLanguage, ChangeIcon,
    // moments
    CircleFriends, UserCircleFriends, PhotoAlbum, ChangeBg, PublishMoment, UserCircleFriendDetail,
    UserCircleFriendImgDetail, FriendCircle, FriendCircleComment,
    // wallet
    Wallet, PayMoneyList, OpenRed, SendRed, RedRecords, PayPassword, WalletSafety, BankCards, AddBankCard, Withdraw,
    WithdrawDetails, Bills, BillDetail, ExpenseRecords, Recharges, RechargeDetail>;

static_assert(All::namesDistinct(), "two routes share a screen name");

}  // namespace Routes
