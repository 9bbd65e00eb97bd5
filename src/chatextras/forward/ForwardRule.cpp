/*
 * Maps a message's kind to one of the engine's sends and works out the name its copy carries. The
 * caller resolves the name first and puts it in the target. The returned flag then tells whether a
 * send was called and a completion can be expected.
 */
#include "chatextras/forward/ForwardRule.h"

#include "storage/ChatKinds.h"

namespace chatextras {

// Holds the same five kinds as the switch in forwardMessage; a kind added to one has to be added
// to the other.
bool isForwardable(quint64 msgType) {
    switch (msgType) {
    case MsgType::kText:
    case MsgType::kImage:
    case MsgType::kFile:
    case MsgType::kVoice:
    case MsgType::kVideo: return true;
    default: return false;
    }
}

// On false, `done` is dropped without being run, so the caller must not wait for it. The text send
// takes the sender name before the text and the conversation id, the others after the conversation
// id; these are all strings, so the compiler would not notice a swap.
bool forwardMessage(ForwardService& engine, const ChatMessage& m, const ForwardTarget& t, ForwardService::Sent done) {
    switch (m.msgType) {
    case MsgType::kText:
        engine.sendPlainText(t.targetId, t.senderName, m.txt, t.gid, t.chatType, std::move(done));
        return true;
    case MsgType::kImage:
        engine.sendImageFile(m.media, t.targetId, t.gid, t.senderName, t.chatType, m.width, m.height, std::move(done));
        return true;
    case MsgType::kVoice:
        engine.sendVoice1(m.media, m.mediaRuntime, t.targetId, t.gid, t.senderName, t.chatType, std::move(done));
        return true;
    case MsgType::kVideo:
        engine.sendVideo1(m.media, m.mediaAlbum, t.targetId, t.gid, t.senderName, t.chatType, std::move(done));
        return true;
    case MsgType::kFile:
        engine.sendFile1(m.media, m.mediaFileLength, t.targetId, t.gid, t.senderName, t.chatType, std::move(done));
        return true;
    default: return false;
    }
}

QString forwardSenderName(quint64 chatType, const GroupEntityPtr& group, const QString& ownNickname) {
    if (chatType == ChatType::kGroup && group && !group->nickname_ingroup.isEmpty()) return group->nickname_ingroup;
    return ownNickname;
}

}  // namespace chatextras
