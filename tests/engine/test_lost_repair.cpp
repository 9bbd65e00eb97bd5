// Lost-sequence repair: which holes are recorded, how they are asked for, and closing them
// against the local server.
#include "MessageSyncFixture.h"
#include "StubAccountDelegate.h"

#include <atomic>
#include <mutex>

using namespace enginetest;

namespace {

// Keeps the order given, newest first in the cases below. The first number sets both bounds and
// later ones widen them; an empty list leaves both unset, which is the "nothing stored" case.
ChatMsgHistoryTable::RecentSeqs recent(const QList<qint64>& seqs) {
    ChatMsgHistoryTable::RecentSeqs r;
    for (qint64 s : seqs) {
        auto m = std::make_shared<ChatMessage>();
        m->seq = s;
        r.msgs << m;
        r.max = r.max ? std::max(*r.max, s) : s;
        r.min = r.min ? std::min(*r.min, s) : s;
    }
    return r;
}

// Both ends are included, and the result is empty when from is above to.
QList<qint64> range(qint64 from, qint64 to) {
    QList<qint64> out;
    for (qint64 n = from; n <= to; ++n) out << n;
    return out;
}

TEST(LostMessageRepairUnits, HolesBelowANewMessage) {
    struct Case {
        const char* name;
        QList<qint64> stored;  // below the new message, newest first
        QList<qint64> recorded;
    };
    // The span is the highest stored number minus the lowest. Up to 80, all missing numbers
    // between them are recorded; above that, just the 39 next to each end. With 100 and 1 the span
    // is 99, so 41 to 60 are left out; with 82 and 1 it is 81, and 41 and 42 are left out.
    const Case cases[] = {
        {"one hole in a short run", {13, 11, 10}, {12}},
        {"no hole", {12, 11, 10}, {}},
        {"nothing stored", {}, {}},
        {"span above 80: both edges only", {100, 1}, range(2, 40) + range(61, 99)},
        {"span of exactly 80: everything", {81, 1}, range(2, 80)},
        {"span of 81: edges", {82, 1}, range(2, 40) + range(43, 81)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LostMessageRepair::missingNumbers(recent(c.stored)), c.recorded) << c.name;
}

TEST(LostMessageRepairUnits, ChunksOfFiftyHighestFirst) {
    const auto sizes = [](const QList<QList<qint64>>& chunks) {
        QList<qsizetype> out;
        for (const auto& c : chunks) out << c.size();
        return out;
    };
    EXPECT_EQ(sizes(LostMessageRepair::chunks(range(1, 120))), (QList<qsizetype>{50, 50, 20}));
    EXPECT_EQ(sizes(LostMessageRepair::chunks(range(1, 50))), (QList<qsizetype>{50}));
    EXPECT_TRUE(LostMessageRepair::chunks({}).isEmpty());
    // The input rises from 1 to 120 but the chunks run downwards: 120 to 71, 70 to 21, and the
    // remainder 20 to 1. The newest gaps are therefore asked for first.
    const auto chunks = LostMessageRepair::chunks(range(1, 120));
    EXPECT_EQ(chunks[0].first(), 120);
    EXPECT_EQ(chunks[0].last(), 71);
    EXPECT_EQ(chunks[2].first(), 20);
    EXPECT_EQ(chunks[2].last(), 1);
}

// The first message of a conversation over the link since start bridges the gap down to the
// highest stored number at once (a killed run may have lost what the link had delivered); later
// messages keep the usual window.
TEST(LostMessageRepairUnits, TheFirstMessageSinceStartRecordsTheWholeGapBelowIt) {
    testsupport::ScopedDataDir dataDir;
    StubAccountDelegate stub;
    // Inserts the row synchronously and returns a copy, so a message is already in the table when
    // recordNotReceivedMsg() looks for what lies below it.
    auto store = [&](qint64 seq, const QString& gid) {
        ChatMessage m;
        m.gId = gid;
        m.type = 0;
        m.seq = seq;
        m.fid = QStringLiteral("7");
        m.fp = QStringLiteral("%1-%2").arg(gid).arg(seq);
        stub.queues_->dbQueue()->sync([&] { stub.db_->chatMsgHistoryTable()->insertMessage(m); });
        return std::make_shared<ChatMessage>(m);
    };
    // Gathers the open numbers of one conversation from all its records and sorts them, so that
    // the checks do not depend on how the table groups or orders them.
    auto open = [&](const QString& gid) {
        QList<qint64> out;
        stub.queues_->dbQueue()->sync([&] {
            for (const QVariant& r : stub.db_->receiverMessageLostTable()->findRecord())
                if (r.toMap().value("gId").toString() == gid)
                    for (const QVariant& s : r.toMap().value("seqs").toList()) out << s.toLongLong();
        });
        std::sort(out.begin(), out.end());
        return out;
    };
    // These rows exist before the repair object is made and are not reported to it, so they play
    // the part of what an earlier run had stored.
    for (qint64 seq : {10, 11}) store(seq, "a");
    store(5, "far");
    LostMessageRepair::Env env;
    env.loginUid = QStringLiteral("42");
    env.db = stub.db_;
    env.queues = stub.queues_;
    auto repair = std::make_shared<LostMessageRepair>(env);

    // The highest number stored below 20 is 11, so 12 to 19 are recorded at once.
    repair->recordNotReceivedMsg(store(20, "a"));
    stub.queues_->drain();
    EXPECT_EQ(open("a"), range(12, 19)) << "the first message since start";
    repair->recordNotReceivedMsg(store(30, "a"));
    stub.queues_->drain();
    EXPECT_EQ(open("a"), range(12, 19)) << "a later one finds 21 to 29 only when the next arrives";

    // "First since start" is judged per conversation: "a" has had messages already, yet "far"
    // still gets its gap bridged. The gap down to 5 is wider than the limit, so recording stops
    // kStartGap numbers below 3000.
    repair->recordNotReceivedMsg(store(3000, "far"));
    stub.queues_->drain();
    EXPECT_EQ(open("far"), range(3000 - LostMessageRepair::kStartGap, 2999)) << "at most 1000, nearest first";

    // A conversation with nothing stored below has no known start.
    repair->recordNotReceivedMsg(store(50, "new"));
    stub.queues_->drain();
    EXPECT_TRUE(open("new").isEmpty());
}

class LostRepairTest : public MessageSyncTest {};

TEST_F(LostRepairTest, HolesAreRecordedAskedForInChunksAndClosed) {
    // The server holds texts 1..130 (sequence numbers equal to i) that never reached demo1.
    sendTexts(1, 130);
    // Has to come before signIn(), otherwise the waiting texts would arrive through the offline
    // catch-up and leave no holes.
    devSync({{"forgetOfflineOf", demo1.uid}});
    signIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return sync()->briefRequestCount() == 1; }));

    // Only 1, 5 and 130 arrive over the link, then 131 through the server.
    for (int i : {1, 5, 130}) {
        deliver(i, i);
        ASSERT_TRUE(waitStored(fpOf(i)));
    }
    EXPECT_EQ(openSeqs(), range(2, 4)) << "130 finds 2 to 4 missing below it";
    sendTexts(131, 131);
    ASSERT_TRUE(waitStored(fpOf(131)));
    account->queues()->drain();
    // Below 131 the stored numbers are 130, 5 and 1, a span of 129, so just the edges count: 2 to
    // 40 without the stored 5, and 91 to 129. That makes 3 + 35 + 39 = 77 numbers, and 76 once 129
    // has arrived.
    EXPECT_EQ(openSeqs(), range(2, 4) + range(6, 40) + range(91, 129));

    // A number that arrives by the link is closed at once.
    deliver(129, 129);
    ASSERT_TRUE(waitStored(fpOf(129)));
    account->queues()->drain();
    EXPECT_FALSE(openSeqs().contains(129));
    const qsizetype open = openSeqs().size();
    ASSERT_EQ(open, 76);

    // The minute query: 76 numbers in two requests; every number comes back and is closed.
    const int before = repair()->requestCount();
    // Moving the clock makes the periodic query due. Its 76 numbers are split into 50 and 26,
    // hence two requests.
    clock->advanceSeconds(Account::kLostQuerySeconds);
    EXPECT_EQ(repair()->requestCount() - before, 2);
    // Five texts came over the link or through the server (1, 5, 129, 130 and 131); the other 76
    // come from the repair.
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedCount(1, 131) == 5 + 76; }));
    account->queues()->drain();
    EXPECT_TRUE(openSeqs().isEmpty());
    auto repaired = storedMessage(fpOf(100));
    ASSERT_TRUE(repaired);
    EXPECT_EQ(repaired->seq, 100);
    EXPECT_EQ(repaired->sendStatus, 3);
    EXPECT_EQ(storedCount(41, 90), 0) << "the middle of a wide gap waits for the next message";
}

TEST_F(LostRepairTest, RequestsCarryTheirOwnChunkAndAFailureLeavesTheNumbersOpen) {
    signIn();
    // 120 open numbers of one group, answered by a stand-in server.
    const QString gid = demoGroup();
    onDb([&](MyDataBase& db) {
        for (qint64 n = 1; n <= 120; ++n) {
            ChatMessage m;
            m.type = 2;
            m.gId = gid;
            m.seq = n;
            db.receiverMessageLostTable()->insert(m);
        }
        return true;
    });
    // Requests are made on the engine's queues while the test reads them on the main thread.
    QList<QVariantMap> bodies;
    std::mutex bodiesMutex;
    auto bodyCount = [&] {
        std::lock_guard<std::mutex> lock(bodiesMutex);
        return bodies.size();
    };
    std::atomic<bool> answer{false};
    LostMessageRepair::Env env;
    env.loginUid = demo1.uid;
    env.db = account->database();
    env.queues = account->queues();
    // Stands in for the server call. The body is noted before the answer is chosen, so failed
    // requests are counted too; an empty optional is the failure.
    env.post = [&](const QVariantMap& body, const RestEndpoints::ObjectOrNothing& done) {
        {
            std::lock_guard<std::mutex> lock(bodiesMutex);
            bodies << body;
        }
        if (!answer) return done(std::nullopt);
        QVariantList messages;
        for (const QString& t : body.value("seqs").toString().split(',')) {
            // Number 7 alone is given this user as its sender, so that the last checks can tell a
            // message sent from another device (status 1) from a received one (status 3).
            const bool mine = t == "7";
            messages << QVariantMap{{"type", 2}, {"gId", gid}, {"seq", t.toLongLong()}, {"fp", "rep-" + t},
                                    {"fid", mine ? demo1.uid : demo2.uid}, {"msgType", 5}, {"txt", t}};
        }
        done(QVariant(messages));
    };
    auto repairer = std::make_shared<LostMessageRepair>(env);

    repairer->queryNotReceivedMsg();
    ASSERT_TRUE(testsupport::waitUntil([&] { return bodyCount() == 3; }));
    // The third body is noted before its answer has been handled. Draining completes that
    // handling, so the open numbers are final and no request is adding to bodies while they are
    // read.
    account->queues()->drain();
    EXPECT_EQ(openSeqs().size(), 120) << "a failed request closes nothing";
    const QStringList first = bodies[0].value("seqs").toString().split(',');
    EXPECT_EQ(first.size(), 50);
    EXPECT_EQ(first.first(), "120");
    EXPECT_EQ(bodies[1].value("seqs").toString().split(',').first(), "70");
    EXPECT_EQ(bodies[2].value("seqs").toString(), "20,19,18,17,16,15,14,13,12,11,10,9,8,7,6,5,4,3,2,1");
    EXPECT_EQ(bodies[0].value("chatType").toLongLong(), 2);
    EXPECT_EQ(bodies[0].value("gId").toString(), gid);
    EXPECT_EQ(bodies[0].value("temp_param").toString(), "temp_param");

    // The next query asks again; the answers are stored and every number closes.
    answer = true;
    repairer->queryNotReceivedMsg();
    // Nothing was closed the first time, so the same 120 numbers make three more requests, six in
    // total.
    ASSERT_TRUE(testsupport::waitUntil([&] { return bodyCount() == 6; }));
    account->queues()->drain();
    EXPECT_TRUE(openSeqs().isEmpty());
    EXPECT_EQ(storedMessage("rep-7")->sendStatus, 1) << "sent by this user from another device";
    EXPECT_EQ(storedMessage("rep-8")->sendStatus, 3);
}

}  // namespace

namespace {

TEST_F(LostRepairTest, TheServerAnswersOnlyConversationsOfTheUser) {
    sendTexts(1, 2);
    signIn();
    struct Case {
        const char* name;
        QVariantMap body;
        bool answered;
    };
    const Case cases[] = {
        {"own conversation", {{"chatType", 0}, {"gId", conversation()}, {"seqs", "2,1"}}, true},
        {"peer id alone", {{"chatType", 0}, {"gId", demo2.uid}, {"seqs", "1"}}, true},
        {"someone else's", {{"chatType", 0}, {"gId", demo2.uid + "_99999999"}, {"seqs", "1"}}, false},
        {"group not joined", {{"chatType", 2}, {"gId", "no-such-group"}, {"seqs", "1"}}, false},
        {"malformed numbers", {{"chatType", 0}, {"gId", conversation()}, {"seqs", "1;DROP"}}, false},
    };
    for (const Case& c : cases) {
        // Two levels of optional: the outer one says that the callback ran, the inner one whether
        // the server gave an answer. A refusal is thus told apart from a reply that is still on
        // its way.
        std::optional<std::optional<QVariant>> reply;
        context->helper->apiSeqMsgToServer(c.body, [&](const std::optional<QVariant>& r) { reply = r; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return reply.has_value(); })) << c.name;
        EXPECT_EQ(reply->has_value(), c.answered) << c.name;
        if (c.answered && c.body.value("seqs") == "2,1") {
            // Two numbers were asked for and both texts exist, so an answer holding fewer would
            // mean that one was dropped.
            EXPECT_EQ((*reply)->toList().size(), 2) << c.name;
        }
    }
}

}  // namespace
