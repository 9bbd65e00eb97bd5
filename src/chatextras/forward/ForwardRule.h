#pragma once
// The one rule by which the forward screens send a copy of a chat message: the message's kind
// picks the engine's send, which builds a new message of the signed-in user (fresh fingerprint,
// the network time, the user as sender) reusing the message's text or server addresses, so that
// nothing is uploaded again and nothing of the original sender is carried over.
//
//   kind (msgType)  send            arguments, in order
//   5  text         sendPlainText   target id, sender name, txt, conversation id, chat type
//   6  picture      sendImageFile   media, target id, conversation id, sender name, chat type,
//                                   width, height (whole numbers, 0 when the message has none)
//   15 voice        sendVoice1      media, mediaRuntime (64-bit), target id, conversation id, ...
//   16 video        sendVideo1      media, mediaAlbum (the cover), target id, conversation id, ...
//   14 file         sendFile1       media, mediaFileLength, target id, conversation id, ...
//
// Any other kind (a red packet, a notice) is not forwarded: nothing is called, no completion
// comes, and the screen that asked stays as it is.

#include "chatextras/forward/ForwardService.h"
#include "storage/ChatMessage.h"
#include "storage/GroupEntity.h"

#include <QString>

namespace chatextras {

// Where a copy goes.
struct ForwardTarget {
    QString targetId;     // a friend's user id, or a group id
    QString gid;          // the conversation id: the one-to-one conversation, or the group id
    quint64 chatType = 0;  // 0 one-to-one, 2 group
    QString senderName;   // the name stamped on the copy
};

bool isForwardable(quint64 msgType);

// Sends the copy; false (and nothing called) for a kind that is not forwarded.
bool forwardMessage(ForwardService& engine, const ChatMessage& message, const ForwardTarget& target,
                    ForwardService::Sent done);

// The name a copy carries: in a group the user's nickname there when set, otherwise (and to a
// friend) the user's own nickname.
QString forwardSenderName(quint64 chatType, const GroupEntityPtr& group, const QString& ownNickname);

}  // namespace chatextras
