#pragma once
// The three event protocols through which the transport reports upward. The signed-in account
// implements all three and sets itself on the client core.

#include "storage/ChatMessage.h"
#include "transport/MessageFactory.h"

#include <QList>
#include <QString>

// Link events.
class ChatBaseEvent {
public:
    virtual ~ChatBaseEvent() = default;
    // A sign-in reply was accepted (code 0).
    virtual void onLoginMessage(int code) = 0;
    // The keep-alive watch declared the link lost (code -1).
    virtual void onLinkCloseMessage(int code) = 0;
    // The server refused the sign-in's token (code 403); the transport stopped retrying.
    virtual void onLoginRefused(int code) = 0;
};

// Data events.
class ChatTransDataEvent {
public:
    virtual ~ChatTransDataEvent() = default;
    virtual void updateContactOnline(bool online, const QString& uid) = 0;
    virtual void processACKMsg(const ChatMessagePtr& packet) = 0;           // MsgType::kReceipt
    // Text, image, red packet, system notice, file, voice and video.
    virtual void processCommonMsg(const ChatMessagePtr& packet) = 0;
    virtual void processSystemMsg(const ChatMessagePtr& packet) = 0;        // MsgType::isSystem
    virtual void processAddFriendMsg(const ChatMessagePtr& packet) = 0;     // MsgType::kFriendRequest
    virtual void processAgreeFriendRequest(const ChatMessagePtr& packet) = 0;  // MsgType::kFriendAccepted
    virtual void processActionMsg(const ChatMessagePtr& packet) = 0;        // MsgType::kAction
    virtual void processDidReadMsg(const ChatMessagePtr& packet) = 0;       // MsgType::kDidRead
    // MsgType::kClearUnread, kPin, kDeleteConversation and kMute.
    virtual void processConversationMsg(const ChatMessagePtr& packet) = 0;
    virtual void onErrorResponse(int code, const QString& message) = 0;
    // Before every sign-in packet.
    virtual void recordOffLineMsgTime() = 0;
    // A new sign-in reply with code 200.
    virtual void imLoginSuccess() = 0;
};

// Delivery events.
class MessageQoSEvent {
public:
    virtual ~MessageQoSEvent() = default;
    // Packets given up by the resend daemon, as clones.
    virtual void messagesLost(const QList<MessagePtr>& lost) = 0;
    // A server receipt; the packet is null when it was no longer awaiting one.
    virtual void messagesBeReceived(const MessagePtr& packet, const QString& fp) = 0;
};
