#pragma once
// The chat types (Message::type, MessageDto::type) and message types (Message::msgType) by
// name. The values are the wire's and the database's; never renumber them.

#include <QtGlobal>

namespace ChatType {
inline constexpr qint32 kSingle = 0;     // one-to-one chat
inline constexpr qint32 kTemporary = 1;  // a chat listed and acted on like a one-to-one chat
inline constexpr qint32 kGroup = 2;      // group chat
// Entries of the conversation list that are not chats.
inline constexpr qint32 kFriendRequest = 3;   // the friend-request entry (memory only)
inline constexpr qint32 kFriendRejected = 4;  // a friend request was refused
inline constexpr qint32 kGuide = 6;           // the guide
inline constexpr qint32 kHelp = 7;            // the questions-and-answers page
inline constexpr qint32 kNotice = 8;          // a notice shown as an alert

// One-to-one, temporary and group chats (the entries with a conversation behind them).
constexpr bool isChat(qint64 type) { return type == kSingle || type == kTemporary || type == kGroup; }
}  // namespace ChatType

namespace MsgType {
// Transport control (from the server itself).
inline constexpr quint64 kSignIn = 0;     // sign-in reply
inline constexpr quint64 kOnline = 1;     // a friend came online
inline constexpr quint64 kOffline = 2;    // a friend went offline
inline constexpr quint64 kReceipt = 3;    // delivery receipt
inline constexpr quint64 kKeepAlive = 4;  // keep-alive reply
inline constexpr quint64 kSignOut = 13;   // sign-out request
// Chat messages.
inline constexpr quint64 kText = 5;
inline constexpr quint64 kImage = 6;
inline constexpr quint64 kRedPacket = 7;
inline constexpr quint64 kSystemNotice = 8;  // a system notice shown in the chat
inline constexpr quint64 kFile = 14;
inline constexpr quint64 kVoice = 15;
inline constexpr quint64 kVideo = 16;
// Friends.
inline constexpr quint64 kFriendRequest = 9;
inline constexpr quint64 kFriendAccepted = 10;
// Chat actions and read receipts.
inline constexpr quint64 kAction = 17;
inline constexpr quint64 kDidRead = 18;
// Conversation operations (from the user's own devices).
inline constexpr quint64 kClearUnread = 19;
inline constexpr quint64 kPin = 20;
inline constexpr quint64 kDeleteConversation = 21;
inline constexpr quint64 kMute = 22;
// System messages: both friend-removed types mean the same, and so do both group-notice types.
inline constexpr quint64 kFriendRemoved = 30;     // a friendship ended
inline constexpr quint64 kFriendRemovedToo = 31;  // a friendship ended
inline constexpr quint64 kAvatarChanged = 40;
inline constexpr quint64 kRejected = 90;          // an own message was refused
inline constexpr quint64 kMutedNotice = 91;       // the user may not speak in the group
inline constexpr quint64 kRemovedFromGroup = 92;  // the user is no longer in the group
inline constexpr quint64 kGroupNotice = 93;       // the group is read before the notice is stored
inline constexpr quint64 kGroupChanged = 94;      // a group's name or picture changed
inline constexpr quint64 kMemberRemoved = 95;     // a member was removed from the group
inline constexpr quint64 kGroupNoticeToo = 96;    // the group is read before the notice is stored
inline constexpr quint64 kGroupDismissed = 97;    // the group was dissolved
inline constexpr quint64 kRecall = 98;            // a message was recalled
inline constexpr quint64 kSessionExpired = 99;    // the sign-in expired

// The server's own control packets (sign-in reply, presence, receipt, keep-alive reply).
constexpr bool isControl(quint64 type) { return type <= kKeepAlive; }
// The system messages, each handled once (by the fingerprint of the packet that caused it).
constexpr bool isSystem(quint64 type) {
    return type == kFriendRemoved || type == kFriendRemovedToo || type == kAvatarChanged ||
           (type >= kRejected && type <= kSessionExpired);
}
}  // namespace MsgType
