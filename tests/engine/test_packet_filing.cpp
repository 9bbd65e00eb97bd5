// Which conversation a received packet may change (the filing rule on a small world of records),
// the member records of groups (paging, joined reads, forgetting), the sender names of group
// messages and the bound on message times.
#include "FilingWorld.h"
#include "engine/ConversationRecords.h"
#include "engine/GroupMemberDirectory.h"
#include "engine/MessageTime.h"
#include "engine/PacketFiling.h"
#include "storage/ChatKinds.h"
#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_packet_filing {

namespace {

// This id is handed to PacketFiling and to groupSenderName as the user's own, so a packet whose
// fid equals it counts as the user's, and its peer is then read from tid.
const QString kMe = QStringLiteral("100");

// The user 100 with a friend 101 ("c101"), a listed stranger 102 ("c102"), a user 103 never met,
// and the groups "g1" (members 100, 101, 104) and "g2" (members not read).
struct World : fuzzentry::FilingWorld {
    World() : FilingWorld(kEverything) {}
};

// Builds the least a filing decision needs. The fingerprint depends on the sender alone ("101"
// gives "1700000000000-101-iOS1"), so two packets of one sender share it; the cases here are
// judged one at a time and do not rely on it being unique.
ChatMessage packet(quint64 type, const QString& fid, const QString& tid, const QString& gid, quint64 msgType = 5) {
    ChatMessage p;
    p.type = type;
    p.fid = fid;
    p.tid = tid;
    p.gId = gid;
    p.msgType = msgType;
    p.fp = QStringLiteral("1700000000000-%1-iOS1").arg(fid);
    return p;
}

using K = PacketFiling::Kind;

struct OneToOneCase {
    const char* name;
    QString fid, tid, gId;
    K kind;
    // Empty where the server gave no record. It matters only for a peer the device does not know
    // yet: for 103, "c103" here wins over the "c101" named in the packet.
    QString server;    // the conversation id of the server's record of the peer
    QString expected;  // empty: dropped
};

TEST(PacketFilingTest, OneToOnePacketsGoToTheConversationWithTheirSender) {
    // For a known peer the device's own record decides, so 101 always lands in "c101" whatever gId
    // says. For the user's own packet the peer is tid, so 100 writing to 102 lands in "c102". An
    // unknown peer gets the server's id if no other conversation has it, else the id it names
    // itself, provided that is well formed and not taken: with server id "c101", which belongs to
    // 101, user 103 falls back to "n103". Read marks and actions do not begin a conversation, so
    // the same "n103" is dropped for them.
    const OneToOneCase cases[] = {
        {"the friend's own conversation", "101", kMe, "c101", K::Message, "", "c101"},
        {"naming another user's conversation", "101", kMe, "c102", K::Message, "", "c101"},
        {"naming a group", "101", kMe, "g1", K::Message, "", "c101"},
        {"naming nothing", "101", kMe, "", K::Message, "", "c101"},
        {"naming a path", "101", kMe, "../../../../outside/pwned_gid", K::Message, "", "c101"},
        {"a read mark naming another conversation", "101", kMe, "c102", K::ReadMark, "", "c101"},
        {"an action naming another conversation", "101", kMe, "c102", K::Action, "", "c101"},
        {"a listed stranger", "102", kMe, "c101", K::Message, "", "c102"},
        {"the user's own packet from another device", kMe, "102", "c101", K::Message, "", "c102"},
        {"a new user under the server's id", "103", kMe, "c101", K::Message, "c103", "c103"},
        {"a new user under its own new id", "103", kMe, "n103", K::Message, "", "n103"},
        {"a new user naming a friend's conversation", "103", kMe, "c101", K::Message, "", ""},
        {"a new user naming a group", "103", kMe, "g2", K::Message, "", ""},
        {"a new user naming the user", "103", kMe, kMe, K::Message, "", ""},
        {"a new user naming a path", "103", kMe, "../x", K::Message, "", ""},
        {"a new user naming nothing", "103", kMe, "", K::Message, "", ""},
        {"a new user whose server id is another's", "103", kMe, "n103", K::Message, "c101", "n103"},
        {"a read mark of a new user", "103", kMe, "n103", K::ReadMark, "", ""},
        {"an action of a new user", "103", kMe, "n103", K::Action, "", ""},
        {"no sender", "", kMe, "c101", K::Message, "", ""},
        {"the user's own packet to nobody", kMe, "", "c101", K::Message, "", ""},
    };
    World world;
    const PacketFiling filing(world, kMe);
    for (const OneToOneCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = filing.oneToOne(packet(ChatType::kSingle, c.fid, c.tid, c.gId), c.kind, c.server);
        EXPECT_EQ(d.accepted(), !c.expected.isEmpty()) << d.reason.toStdString();
        // A dropped packet must also carry an empty gId, so a caller that overlooks accepted()
        // gets no conversation to write to.
        EXPECT_EQ(d.gId, c.expected);
        // The reason is more than an error text. A dropped packet must have one, and an accepted
        // packet has one exactly when it was filed elsewhere than it asked: 101 naming "c102" is
        // filed under "c101" with a reason, while 101 naming "c101" leaves it empty.
        EXPECT_EQ(d.reason.isEmpty(), !d.accepted() ? false : c.gId == c.expected);
    }
}

struct GroupCase {
    const char* name;
    QString fid, gId;
    quint64 msgType;
    bool filed;
};

TEST(PacketFilingTest, GroupPacketsCountOnlyFromMembersForTheirGroup) {
    // Membership is held against a sender only when the member list is known: 103 is refused in
    // "g1" but accepted in "g2", whose members were not read. Types 93, 8 and 94 count as notices
    // here and are refused when they carry a member's id; 93 passes with an empty fid. Type 98 is
    // open to members, so it must not be swept up with the notices.
    const GroupCase cases[] = {
        {"a member's text", "101", "g1", 5, true},
        {"the user's own text", kMe, "g1", 5, true},
        {"a non-member's text", "103", "g1", 5, false},
        {"a sender of a group whose members were not read", "103", "g2", 5, true},
        {"a group the user is not in", "101", "g9", 5, false},
        {"no group", "101", "", 5, false},
        {"the server's notice", "", "g1", 93, true},
        {"a member's packet posing as a notice", "101", "g1", 93, false},
        {"a member's packet posing as a system notice", "104", "g1", 8, false},
        {"a member's packet posing as a name change", "104", "g1", 94, false},
        {"a member's recall", "101", "g1", 98, true},
    };
    World world;
    const PacketFiling filing(world, kMe);
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The group id is passed as both tid and gId, so no case here covers the two disagreeing.
        const auto d = filing.group(packet(ChatType::kGroup, c.fid, c.gId, c.gId, c.msgType), K::Message);
        EXPECT_EQ(d.accepted(), c.filed) << d.reason.toStdString();
        EXPECT_EQ(d.gId, c.filed ? c.gId : QString());
    }
    // A read mark is no notice, whatever its type field says; a non-member's still does not count.
    EXPECT_TRUE(filing.group(packet(ChatType::kGroup, "101", "g1", "g1", 93), K::ReadMark).accepted());
    EXPECT_FALSE(filing.group(packet(ChatType::kGroup, "103", "g1", "g1", 18), K::ReadMark).accepted());
}

TEST(PacketFilingTest, ConversationIdsThatMayBeginAConversation) {
    for (const char* good : {"1", "100001_100002", "abc-DEF_9", "1000000000000001"})
        EXPECT_TRUE(PacketFiling::isWellFormedConversationId(QString::fromLatin1(good))) << good;
    // The trailing newline catches a pattern whose end anchor tolerates one, and the last entry is
    // a single non-ASCII letter in UTF-8, which a Unicode-aware letter test would let through.
    // That entry is also why this loop decodes with fromUtf8.
    for (const char* bad : {"", "../x", "a/b", "a b", "a.b", "a\\b", "x\n", "\xe4\xbd\xa0"})
        EXPECT_FALSE(PacketFiling::isWellFormedConversationId(QString::fromUtf8(bad))) << bad;
    // The length limit is inclusive: 100 characters pass and 101 do not.
    EXPECT_TRUE(PacketFiling::isWellFormedConversationId(QString(100, QLatin1Char('a'))));
    EXPECT_FALSE(PacketFiling::isWellFormedConversationId(QString(101, QLatin1Char('a'))));
}

// ---- member records ----

struct PageServer {
    // Every call, answered later by answer().
    struct Call {
        QString gid;
        int page;
        GroupMemberDirectory::PageDone done;
    };
    // Calls still waiting for an answer, oldest first. Its size therefore tells a test how many
    // page reads are under way.
    QList<Call> calls;
    GroupMemberDirectory::FetchPage fetch() {
        // The lambda keeps a pointer to this server, so each test declares the server before the
        // directory and it is destroyed after it. Nothing is answered from inside the call, which
        // lets a test act while a read is under way.
        return [this](const QString& gid, int page, int size, GroupMemberDirectory::PageDone done) {
            EXPECT_EQ(size, GroupMemberDirectory::kPageSize);
            calls.append({gid, page, std::move(done)});
        };
    }
    // Answers the oldest call with members first..first+count-1 ("m<n>").
    void answer(int first, int count, bool ok = true) {
        ASSERT_FALSE(calls.isEmpty());
        // The call is taken off the list before it is answered, because done() may ask for the
        // next page at once and append to the same list. Left in place, it would be counted along
        // with the new call.
        Call c = calls.takeFirst();
        QList<GroupMemberEntityPtr> list;
        for (int i = first; i < first + count; ++i) {
            auto m = std::make_shared<GroupMemberEntity>();
            m->user_uid = QStringLiteral("m%1").arg(i);
            m->nickname = QStringLiteral("Member %1").arg(i);
            m->role = i == 0 ? QStringLiteral("0") : QStringLiteral("2");
            list.append(m);
        }
        // A failed answer hands over an empty list whatever count was asked for.
        c.done(ok, ok ? list : QList<GroupMemberEntityPtr>());
    }
};

TEST(GroupMemberDirectoryTest, ReadsEveryPageOnceForAllWhoAskMeanwhile) {
    PageServer server;
    qint64 now = 1'000'000;
    auto dir = GroupMemberDirectory::create(server.fetch());
    // The clock reads the test's variable by reference, so adding to now further down moves the
    // directory's time without waiting.
    dir->setClock([&] { return now; });
    QList<bool> answers;
    dir->refresh("g", [&](bool ok) { answers << ok; });
    dir->refresh("g", [&](bool ok) { answers << ok; });
    ASSERT_EQ(server.calls.size(), 1) << "the second asker joins the read";
    EXPECT_FALSE(dir->isLoaded("g"));
    EXPECT_TRUE(dir->isReading("g"));
    // A full page may have another behind it, so the directory asks for page 2 from within this
    // answer and keeps both askers waiting.
    server.answer(0, GroupMemberDirectory::kPageSize);
    ASSERT_EQ(server.calls.size(), 1);
    EXPECT_EQ(server.calls.first().page, 2);
    // A page shorter than kPageSize ends the read. With 200 to a page these are m200 to m202,
    // hence m201 is found and m203 is not.
    server.answer(GroupMemberDirectory::kPageSize, 3);
    EXPECT_EQ(answers, (QList<bool>{true, true}));
    EXPECT_TRUE(dir->isLoaded("g"));
    EXPECT_FALSE(dir->isReading("g"));
    EXPECT_EQ(dir->member("g", "m201")->nickname, "Member 201");
    EXPECT_EQ(dir->member("g", "m0")->role, "0");
    EXPECT_FALSE(dir->member("g", "m203"));
    EXPECT_FALSE(dir->member("other", "m0"));

    // Asked again at once: no second read; later: read again.
    dir->refresh("g", [&](bool ok) { answers << ok; });
    EXPECT_TRUE(server.calls.isEmpty());
    // The third asker is still answered, at once and from the records held; only the read is
    // saved.
    EXPECT_EQ(answers.size(), 3);
    // Exactly the interval is enough for a new read, so the bound is inclusive.
    now += GroupMemberDirectory::kMinIntervalMs;
    dir->refresh("g", nullptr);
    EXPECT_EQ(server.calls.size(), 1);
}

TEST(GroupMemberDirectoryTest, AFailedReadKeepsWhatWasKnownAndMayBeTriedAgainAtOnce) {
    PageServer server;
    auto dir = GroupMemberDirectory::create(server.fetch());
    dir->setClock([] { return qint64(5'000); });
    dir->refresh("g", nullptr);
    server.answer(0, 2);
    ASSERT_TRUE(dir->member("g", "m1"));
    // Starts as true so that the false expected below can only come from the callback.
    bool answer = true;
    // The clock stands still at 5000, so without forgetting the group the next refresh would be
    // answered from the fresh records and no read would be there to fail.
    dir->forget("g");
    dir->refresh("g", [&](bool ok) { answer = ok; });
    server.answer(0, 0, false);
    EXPECT_FALSE(answer);
    EXPECT_FALSE(dir->isLoaded("g"));
    dir->refresh("g", nullptr);
    EXPECT_EQ(server.calls.size(), 1) << "a failure does not wait for the interval";
}

TEST(GroupMemberDirectoryTest, AReadBegunBeforeAChangeIsReadAgain) {
    PageServer server;
    auto dir = GroupMemberDirectory::create(server.fetch());
    dir->setClock([] { return qint64(5'000); });
    bool answered = false;
    dir->refresh("g", [&](bool) { answered = true; });
    dir->forget("g");  // a member joined while the list was on its way
    // This answer predates the forget, so it is thrown away and the directory starts over by
    // itself. The asker hears nothing until the second list is in.
    server.answer(0, 2);
    EXPECT_FALSE(answered);
    EXPECT_FALSE(dir->isLoaded("g"));
    ASSERT_EQ(server.calls.size(), 1);
    server.answer(0, 3);
    EXPECT_TRUE(answered);
    // m2 is only in the second answer (m0 to m2, against m0 and m1 in the first), which proves the
    // stale list was not the one kept.
    EXPECT_TRUE(dir->member("g", "m2"));
}

// ---- sender names ----

TEST(GroupSenderNameTest, NamesComeFromTheDevicesRecords) {
    PageServer server;
    auto dir = GroupMemberDirectory::create(server.fetch());
    dir->refresh("g1", nullptr);
    {
        QList<GroupMemberEntityPtr> list;
        auto add = [&](const char* uid, const char* nick, const char* inGroup) {
            auto m = std::make_shared<GroupMemberEntity>();
            m->user_uid = uid;
            m->nickname = nick;
            m->nickname_ingroup = inGroup;
            list.append(m);
        };
        add("201", "Alice", "Ali in the group");
        // A nickname of blanks counts as none, so 202 falls through to the remark or to "Bob".
        // Record 203 has no name at all and leaves the choice to the roster.
        add("202", "Bob", " ");
        add("203", "", "");
        server.calls.takeFirst().done(true, list);
    }
    GroupEntity group;
    group.g_id = "g1";
    group.g_owner_user_uid = "200";
    group.g_owner_name = "The Owner";
    group.nickname_ingroup = "Me here";
    RosterElementEntity remarked;
    remarked.nickname = "Bob";
    remarked.buddyRemark = "Bobby";
    RosterElementEntity plainFriend;
    plainFriend.nickname = "Carol";

    // The cases walk down the order of preference: nickname in the group, the user's remark, the
    // member's nickname, the roster's nickname, the group record's owner name. The packet's own
    // name is used only when all of these give nothing, and not for a recall (98), where the bare
    // id is shown instead.
    struct Case {
        const char* name;
        QString fid;
        QString packetName;
        quint64 msgType;
        const RosterElementEntity* friendRecord;
        QString expected;
    } cases[] = {
        {"group nickname first", "201", "Demo One", 5, nullptr, "Ali in the group"},
        {"the user's remark for a friend", "202", "Demo One", 5, &remarked, "Bobby"},
        {"the member's nickname", "202", "系统通知", 5, nullptr, "Bob"},
        {"the roster's nickname", "203", "Demo One", 5, &plainFriend, "Carol"},
        {"the owner by the group record", "200", "someone", 5, nullptr, "The Owner"},
        {"the user's own message", kMe, "x", 5, nullptr, "Me here"},
        {"an unknown sender keeps its own name", "299", "Stranger", 5, nullptr, "Stranger"},
        {"an unknown sender's recall is named by id", "299", "Demo One", 98, nullptr, "299"},
        {"an unknown sender without a name", "299", "  ", 5, nullptr, "299"},
        {"the server's notice keeps its text", "", "", 93, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChatMessage p = packet(ChatType::kGroup, c.fid, "g1", "g1", c.msgType);
        p.name = c.packetName;
        EXPECT_EQ(groupSenderName(p, group, dir.get(), c.friendRecord, kMe, "Me"), c.expected);
    }
    // Without a nickname in the group, the user's own message takes the name passed as the last
    // argument.
    group.nickname_ingroup.clear();
    ChatMessage own = packet(ChatType::kGroup, kMe, "g1", "g1");
    EXPECT_EQ(groupSenderName(own, group, dir.get(), nullptr, kMe, "Me"), "Me");
}

// ---- times ----

TEST(MessageTimeTest, TimesStayWithinADayAheadAndAfter1970) {
    const qint64 now = 1'700'000'000'000LL;
    const struct {
        qint64 time, expected;
    } cases[] = {
        {now, now},
        {now - 365LL * 86'400'000, now - 365LL * 86'400'000},
        {now + MessageTime::kMaxAheadMs, now + MessageTime::kMaxAheadMs},
        {now + MessageTime::kMaxAheadMs + 1, now + MessageTime::kMaxAheadMs},
        {std::numeric_limits<qint64>::max(), now + MessageTime::kMaxAheadMs},
        {-1, 0},
        {std::numeric_limits<qint64>::min(), 0},
    };
    // Only times before 0 or more than kMaxAheadMs past now are moved, to the nearest bound; a
    // time a year back stays as it is. The limit itself is allowed, and one millisecond more is
    // cut back to it.
    for (const auto& c : cases) EXPECT_EQ(MessageTime::bounded(c.time, now), c.expected) << c.time;
    // A clock near the end of the range does not overflow.
    EXPECT_EQ(MessageTime::bounded(std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max() - 5),
              std::numeric_limits<qint64>::max() - 5);
}

}  // namespace

}  // namespace test_packet_filing
