// The account's filing of received packets: the conversation each may change, and the names of
// group senders from the device's own records.
#include "engine/Account.h"

#include "engine/ContactManager.h"
#include "engine/ConversationRecords.h"
#include "engine/GroupMemberDirectory.h"
#include "engine/QunProvider.h"
#include "engine/SessionsManager.h"
#include "foundation/Log.h"
#include "storage/ChatKinds.h"

namespace {

const char* kindName(PacketFiling::Kind kind) {
    switch (kind) {
    case PacketFiling::Kind::Message: return "message";
    case PacketFiling::Kind::ReadMark: return "read mark";
    case PacketFiling::Kind::Action: return "action";
    }
    return "packet";
}

// A decision with an empty reason leaves no trace here, so the log holds just the packets that
// were dropped or filed with a remark. The accepted form prints both the gId the packet named and
// the one it was filed under.
void logDecision(const ChatMessage& p, PacketFiling::Kind kind, const PacketFiling::Decision& d) {
    if (d.reason.isEmpty()) return;
    if (d.accepted())
        IMLOG(QStringLiteral("%1 filed in its sender's conversation (%2): fp=%3 fid=%4 named gId=%5, filed gId=%6")
                  .arg(QLatin1String(kindName(kind)), d.reason, p.fp, p.fid, p.gId, d.gId));
    else
        IMLOG(QStringLiteral("%1 dropped (%2): fp=%3 fid=%4 type=%5 msgType=%6 gId=%7")
                  .arg(QLatin1String(kindName(kind)), d.reason, p.fp, p.fid)
                  .arg(p.type)
                  .arg(p.msgType)
                  .arg(p.gId));
}

}  // namespace

PacketFiling::Decision Account::fileOneToOne(const ChatMessage& packet, PacketFiling::Kind kind,
                                              const QString& serverConversation) const {
    const ConversationRecords records(contactMgr_, qunProvider_, sessionsMgr_, members_);
    // The decision is returned without touching the packet: a caller has to check accepted() and
    // then copy d.gId into the packet itself, as fileByChatType and the one-to-one insertion do.
    const PacketFiling::Decision d = PacketFiling(records, uid_).oneToOne(packet, kind, serverConversation);
    logDecision(packet, kind, d);
    return d;
}

PacketFiling::Decision Account::fileInGroup(const ChatMessage& packet, PacketFiling::Kind kind) const {
    const ConversationRecords records(contactMgr_, qunProvider_, sessionsMgr_, members_);
    const PacketFiling::Decision d = PacketFiling(records, uid_).group(packet, kind);
    logDecision(packet, kind, d);
    return d;
}

bool Account::fileByChatType(ChatMessage& packet, PacketFiling::Kind kind) const {
    const PacketFiling::Decision d =
        packet.type == quint64(ChatType::kGroup) ? fileInGroup(packet, kind) : fileOneToOne(packet, kind);
    if (d.accepted()) packet.gId = d.gId;
    return d.accepted();
}

// An empty sender id and the user's own id count as known, since neither needs a member record.
// next may run before this returns or later from the refresh, so callers must put everything that
// depends on it inside next.
void Account::afterSenderLookUp(const ChatMessagePtr& packet, std::function<void()> next) {
    if (!members_) return next();
    const bool known = packet->fid.isEmpty() || isCurrentUser(packet->fid) ||
                       members_->member(packet->gId, packet->fid).has_value();
    // While the group's members are read, later packets of the group wait behind the earlier ones,
    // so that they are stored in the order they came (a recall after its message).
    if (known && !members_->isReading(packet->gId)) return next();
    // The flag that refresh reports is ignored: next runs the same way whatever the outcome, and
    // the filing that follows decides with the records there are.
    members_->refresh(packet->gId, [next = std::move(next)](bool) { next(); });
}

QString Account::senderNameInGroup(const ChatMessage& packet, const GroupEntity& group) const {
    // The shared pointer stays in a local because groupSenderName gets only the raw pointer, which
    // has to stay valid during the call.
    const RosterElementEntityPtr friendRecord = packet.fid.isEmpty() ? nullptr : rosterByUid(packet.fid);
    return groupSenderName(packet, group, members_.get(), friendRecord.get(), uid_, loginUser().nickname);
}
