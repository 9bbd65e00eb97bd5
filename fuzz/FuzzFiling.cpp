// The fuzz entry for the filing of received packets: which conversation a packet may change.
#include "FuzzEntries.h"
#include "FilingWorld.h"

#include "engine/PacketFiling.h"
#include "storage/ChatKinds.h"
#include "transport/MessageFactory.h"

#include <cstdio>

namespace fuzzentry {

namespace {

// The signed-in user of the filing world; the filing rules and the checks below must use the same
// id.
const QString kMe = FilingWorld::me();

// Prints the packet and the conversation chosen for it before checkFailed() aborts, so a crash can
// be read without decoding the input.
void expect(bool holds, const char* what, const ChatMessage& p, const PacketFiling::Decision& d) {
    if (holds) return;
    std::fprintf(stderr, "packet type=%llu msgType=%llu fid=%s tid=%s gId=%s -> filed in %s\n",
                 static_cast<unsigned long long>(p.type), static_cast<unsigned long long>(p.msgType), qPrintable(p.fid),
                 qPrintable(p.tid), qPrintable(p.gId), qPrintable(d.gId));
    checkFailed(what);
}

}  // namespace

// Inputs that are empty, do not parse or are refused return early, since only an accepted decision
// can break a rule.
void imFiling(const QByteArray& data) {
    if (data.isEmpty()) return;
    const FilingWorld world(static_cast<unsigned char>(data.at(0)));
    const ChatMessagePtr p = MessageFactory::initWithReceiveData(data.mid(1));
    if (!p) return;
    const PacketFiling filing(world, kMe);
    // Whatever is neither a read mark nor an action counts as a message, receipts and sign-in
    // replies included.
    const PacketFiling::Kind kind = p->msgType == MsgType::kDidRead ? PacketFiling::Kind::ReadMark
                                    : p->msgType == MsgType::kAction ? PacketFiling::Kind::Action
                                                                     : PacketFiling::Kind::Message;
    if (p->type == quint64(ChatType::kGroup)) {
        const PacketFiling::Decision d = filing.group(*p, kind);
        if (!d.accepted()) return;
        expect(d.gId == p->gId && world.isGroup(d.gId), "a group packet changes only its own group, one of the user's", *p, d);
        // An empty sender stands for the server; it and the user's own packets are exempt from the
        // two member checks.
        const bool fromServerOrMe = p->fid.isEmpty() || p->fid == kMe;
        // Only a definite NotMember fails: a sender whose membership is not known may still be
        // accepted.
        expect(fromServerOrMe || world.membership(d.gId, p->fid) != PacketFiling::Membership::NotMember,
               "a group packet counts only from a member", *p, d);
        expect(fromServerOrMe || kind != PacketFiling::Kind::Message || !PacketFiling::isServerNotice(p->msgType),
               "no member posts the group's notice", *p, d);
        return;
    }
    const PacketFiling::Decision d = filing.oneToOne(*p, kind, world.server);
    if (!d.accepted()) return;
    // The peer is the other side: from 9 to the user it is fid 9, and from the user to 9 it is tid
    // 9.
    const QString peer = p->fid == kMe ? p->tid : p->fid;
    expect(!peer.isEmpty(), "a one-to-one packet has a peer", *p, d);
    // Never a conversation of anyone else, nor a group.
    for (auto it = world.conversations.begin(); it != world.conversations.end(); ++it)
        expect(it.key() == peer || it.value() != d.gId, "no packet writes into another user's conversation", *p, d);
    expect(!world.isGroup(d.gId), "a one-to-one packet never writes into a group", *p, d);
    // An empty result means the peer has no conversation yet, and the rules for a new one follow.
    const QString known = world.conversationWithUser(peer);
    if (!known.isEmpty()) {
        expect(d.gId == known, "a known peer's packet goes to its conversation", *p, d);
        return;
    }
    expect(kind == PacketFiling::Kind::Message, "only a message begins a conversation", *p, d);
    expect(d.gId == world.server || d.gId == p->gId, "a new conversation takes the server's id or the named one", *p, d);
    // The id may come from the packet's own gId, so its form is checked too.
    expect(PacketFiling::isWellFormedConversationId(d.gId) && d.gId != kMe, "a new conversation has a plain id", *p, d);
}

}  // namespace fuzzentry
