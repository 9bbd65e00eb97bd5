#pragma once
// A small set of the device's records for the filing of received packets, chosen by bits: the
// user 100 with a friend 101 (conversation "c101"), a listed stranger 102 ("c102"), a user 103 it
// never met; the group "g1" (members 100, 101 and 104, when read) and "g2"; and the conversation
// id the server's record gives for a new peer. Used by the fuzz target and the engine's tests.

#include "engine/PacketFiling.h"

#include <QHash>
#include <QSet>

namespace fuzzentry {

class FilingWorld : public PacketFiling::Records {
public:
    static constexpr unsigned kFriend = 1;         // 101 has "c101"
    static constexpr unsigned kStranger = 2;       // 102 has "c102"
    static constexpr unsigned kMembersRead = 4;    // g1's members are known
    static constexpr unsigned kSecondGroup = 8;    // g2 is one of the user's groups
    // Bits 4 and 5: the server's id for a new peer: none, "c103", "c101" (another's), "g1" (a group).
    static constexpr unsigned kEverything = kFriend | kStranger | kMembersRead | kSecondGroup;

    static QString me() { return QStringLiteral("100"); }

    explicit FilingWorld(unsigned bits) {
        if (bits & kFriend) conversations.insert(QStringLiteral("101"), QStringLiteral("c101"));
        if (bits & kStranger) conversations.insert(QStringLiteral("102"), QStringLiteral("c102"));
        groups.insert(QStringLiteral("g1"));
        if (bits & kMembersRead) members.insert(QStringLiteral("g1"), {me(), QStringLiteral("101"), QStringLiteral("104")});
        if (bits & kSecondGroup) groups.insert(QStringLiteral("g2"));
        static const char* const kServerIds[] = {"", "c103", "c101", "g1"};
        server = QString::fromLatin1(kServerIds[(bits >> 4) & 3]);
    }

    QString conversationWithUser(const QString& uid) const override { return conversations.value(uid); }
    QString userOfConversation(const QString& gid) const override {
        for (auto it = conversations.begin(); it != conversations.end(); ++it)
            if (it.value() == gid) return it.key();
        return {};
    }
    bool isGroup(const QString& gid) const override { return groups.contains(gid); }
    PacketFiling::Membership membership(const QString& gid, const QString& uid) const override {
        if (!members.contains(gid)) return PacketFiling::Membership::Unknown;
        return members.value(gid).contains(uid) ? PacketFiling::Membership::Member : PacketFiling::Membership::NotMember;
    }

    QHash<QString, QString> conversations;
    QSet<QString> groups;
    QHash<QString, QSet<QString>> members;
    QString server;
};

}  // namespace fuzzentry
