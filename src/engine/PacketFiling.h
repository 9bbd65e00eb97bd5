#pragma once
// Which conversation a received packet may change. A packet names a conversation ("gId"), but a
// peer must not write into any conversation it likes: a one-to-one message, read mark or action
// belongs to the conversation with its sender (the server vouches for "fid"), whatever id it
// names; a group packet counts only for a group of the user's and only from a member of it.
//
//     PacketFiling filing(records, me);
//     const auto d = filing.oneToOne(*packet, PacketFiling::Kind::ReadMark);
//     if (!d.accepted()) return;          // logged with d.reason
//     packet->gId = d.gId;

#include "storage/ChatMessage.h"

#include <QString>

class PacketFiling {
public:
    enum class Kind { Message, ReadMark, Action };
    enum class Membership { Member, NotMember, Unknown };

    // What the device knows of the user's conversations and groups.
    class Records {
    public:
        virtual ~Records() = default;
        // The one-to-one conversation with the user: the roster's, else a listed conversation with
        // that user; empty when there is none.
        virtual QString conversationWithUser(const QString& uid) const = 0;
        // The user whose one-to-one conversation the id is; empty when it is nobody's.
        virtual QString userOfConversation(const QString& gid) const = 0;
        // Whether the id is one of the user's groups (the group list, or a listed group conversation).
        virtual bool isGroup(const QString& gid) const = 0;
        // Whether the user is a member of the group, as the member records tell.
        virtual Membership membership(const QString& gid, const QString& uid) const = 0;
    };

    struct Decision {
        bool file = false;
        QString gId;     // the conversation the packet changes, when filed
        QString reason;  // why it was dropped or filed elsewhere than it named; empty otherwise
        bool accepted() const { return file; }
    };

    PacketFiling(const Records& records, QString me) : records_(records), me_(std::move(me)) {}

    // A one-to-one packet (chat type 0). It goes to the conversation with the peer (the sender, or
    // the receiver for the user's own packet from another device). Without one, only a message may
    // begin a conversation, under the id the server's user record gave (`serverConversation`) or
    // else under the id it names, when that id is well formed and nobody else's.
    Decision oneToOne(const ChatMessage& packet, Kind kind, const QString& serverConversation = {}) const;

    // A group packet (chat type 2): only for one of the user's groups, from the server, the user or
    // a member (a sender the member records do not know yet counts); the group's own notices come
    // from the server only.
    Decision group(const ChatMessage& packet, Kind kind) const;

    // The other party of a one-to-one packet: "tid" for the user's own packet, else "fid".
    static QString peerOf(const ChatMessage& packet, const QString& me);
    // An id that may name a new conversation: 1 to 100 letters, digits, "_" or "-".
    static bool isWellFormedConversationId(const QString& gid);
    // Notices a group's server sends and no member may: shown as the group's own words.
    static bool isServerNotice(quint64 msgType);

private:
    bool mayBegin(const QString& gid, const QString& peer) const;

    const Records& records_;
    QString me_;
};
