/*
 * Decides which conversation a packet is filed in, or drops it with a reason. One-to-one packets
 * go by their peer: the conversation recorded for that peer wins, then serverConversation, then
 * the id the packet names. Group packets depend on the user's groups and the sender's membership.
 */
#include "engine/PacketFiling.h"

#include "storage/ChatKinds.h"

namespace {

PacketFiling::Decision fileIn(const QString& gid, const QString& reason = {}) { return {true, gid, reason}; }
PacketFiling::Decision drop(const QString& reason) { return {false, QString(), reason}; }

}  // namespace

// For me "7", a packet from "7" to "9" and one from "9" to "7" both give "9". With an empty me the
// sender is returned.
QString PacketFiling::peerOf(const ChatMessage& packet, const QString& me) {
    return !me.isEmpty() && packet.fid == me ? packet.tid : packet.fid;
}

bool PacketFiling::isWellFormedConversationId(const QString& gid) {
    if (gid.isEmpty() || gid.size() > 100) return false;
    for (QChar c : gid) {
        const char16_t u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' ||
                        u == '-';
        if (!ok) return false;
    }
    return true;
}

bool PacketFiling::isServerNotice(quint64 msgType) {
    return msgType == MsgType::kSystemNotice || msgType == MsgType::kGroupNotice ||
           msgType == MsgType::kGroupChanged || msgType == MsgType::kGroupNoticeToo;
}

// A new conversation may not take the user's own id, a group's id or one recorded for another
// user; an id without an owner, or already owned by this peer, passes.
bool PacketFiling::mayBegin(const QString& gid, const QString& peer) const {
    if (!isWellFormedConversationId(gid) || gid == me_) return false;
    if (records_.isGroup(gid)) return false;
    const QString owner = records_.userOfConversation(gid);
    return owner.isEmpty() || owner == peer;
}

PacketFiling::Decision PacketFiling::oneToOne(const ChatMessage& packet, Kind kind,
                                              const QString& serverConversation) const {
    const QString peer = peerOf(packet, me_);
    if (peer.isEmpty()) return drop(QStringLiteral("no peer"));
    // A recorded conversation overrides the packet's own id; a mismatch still files the packet,
    // with the reason noting it.
    const QString known = records_.conversationWithUser(peer);
    if (!known.isEmpty())
        return fileIn(known, packet.gId == known ? QString() : QStringLiteral("named another conversation"));
    // Read marks and actions change what exists; only a message begins a conversation.
    if (kind != Kind::Message) return drop(QStringLiteral("no conversation with the sender"));
    // A serverConversation that fails mayBegin does not drop the packet; its own id is tried next.
    if (!serverConversation.isEmpty() && mayBegin(serverConversation, peer))
        return fileIn(serverConversation, packet.gId == serverConversation ? QString()
                                                                           : QStringLiteral("named another conversation"));
    if (mayBegin(packet.gId, peer)) return fileIn(packet.gId);
    return drop(QStringLiteral("names a conversation that is not the sender's"));
}

PacketFiling::Decision PacketFiling::group(const ChatMessage& packet, Kind kind) const {
    if (packet.gId.isEmpty()) return drop(QStringLiteral("no group"));
    if (!records_.isGroup(packet.gId)) return drop(QStringLiteral("not one of the user's groups"));
    const bool fromServer = packet.fid.isEmpty();
    if (fromServer || packet.fid == me_) return fileIn(packet.gId);
    if (kind == Kind::Message && isServerNotice(packet.msgType))
        return drop(QStringLiteral("a member's packet posing as a notice"));
    // Only a definite NotMember drops the packet; any other membership answer lets it through.
    if (records_.membership(packet.gId, packet.fid) == Membership::NotMember)
        return drop(QStringLiteral("the sender is not a member"));
    return fileIn(packet.gId);
}
