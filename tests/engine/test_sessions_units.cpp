// The conversation list and the message engine's local rules without a server: folding messages
// and recalls into rows, drafts and their order, and the read-sequence map.
#include "StubAccountDelegate.h"
#include "engine/AccountDelegate.h"
#include "engine/ConversationManager.h"
#include "engine/QueuesManager.h"
#include "engine/SessionsManager.h"
#include "foundation/UserDefaults.h"
#include "storage/MyDataBase.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "transport/TransportEnvironment.h"

#include <gtest/gtest.h>

namespace {

using ListStub = StubAccountDelegate;

ChatMessagePtr message(quint64 type, quint64 msgType, const QString& fid, const QString& txt, qint64 time,
                       const QString& remind = QString(), const QString& name = QStringLiteral("Bob")) {
    auto m = std::make_shared<ChatMessage>();
    m->type = type;
    m->msgType = msgType;
    m->fid = fid;
    m->tid = type == 2 ? QStringLiteral("0") : QStringLiteral("42");
    m->gId = QStringLiteral("conv");
    m->txt = txt;
    m->time = time;
    m->remind = remind;
    m->name = name;
    m->fp = QStringLiteral("fp-%1-%2").arg(time).arg(txt);
    return m;
}

class SessionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        installStubTransport(clock);
        sessions = std::make_shared<SessionsManager>("42", stub.db_, stub.queues_, &stub);
    }
    void TearDown() override {
        stub.queues_->drain();
        TransportEnvironment::reset();
    }
    MessageDtoPtr row(qint32 type) {
        stub.queues_->drain();
        return sessions->syncFindMessageDto(QStringLiteral("conv"), type);
    }

    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    ListStub stub;
    std::shared_ptr<SessionsManager> sessions;
};

TEST_F(SessionsTest, MessagesFoldIntoTheirRowWithNamePrefixCountsAndMentions) {
    const qint64 t = clock->nowMs();
    struct Step {
        const char* what;
        ChatMessagePtr m;
        qint64 add;
        QString msg;
        qint64 num;
        QString remind;
    } steps[] = {
        {"member's group text", message(2, 5, "7", "hi", t, "-1"), 1, "Bob：hi", 1, "-1"},
        {"own group text", message(2, 5, "42", "mine", t + 1), 0, "mine", 1, "-1"},
        {"system notice", message(2, 93, "7", "notice", t + 2), 0, "notice", 1, "-1"},
        {"everyone again", message(2, 5, "7", "all", t + 3, "-1,8"), 1, "Bob：all", 2, "-1,-1"},
        {"older message counts, text stays", message(2, 5, "7", "old", t - 100), 1, "Bob：all", 3, "-1,-1"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        sessions->addChatMessageAlarm(s.m, QStringLiteral("Group"), s.add);
        auto r = row(2);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->msg, s.msg);
        EXPECT_EQ(r->num, s.num);
        EXPECT_EQ(r->remind, s.remind);
        EXPECT_EQ(r->tid, QStringLiteral("conv"));
        EXPECT_EQ(r->name, QStringLiteral("Group"));
    }
    // A recall with count -1 lowers the count and drops the recalled mention.
    auto recall = message(2, 98, "7", "Bob 撤回一条消息", t + 10, "-1");
    sessions->updateMessageRecallAlarm(recall, QStringLiteral("Group"), -1);
    auto r = row(2);
    EXPECT_EQ(r->num, 2);
    EXPECT_EQ(r->remind, QStringLiteral(""));
    EXPECT_EQ(r->time, t + 10);
    // Down to zero, never below.
    for (int i = 0; i < 4; ++i) sessions->updateMessageRecallAlarm(recall, QString(), -1);
    EXPECT_EQ(row(2)->num, 0);
}

TEST_F(SessionsTest, DraftsMoveTheirConversationAndAnEmptyDraftCreatesNothing) {
    sessions->updateChatDraft(QString(), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("conv"), 0);
    EXPECT_FALSE(row(0));
    const qint64 t = clock->nowMs();
    sessions->addChatMessageAlarm(message(0, 5, "7", "first", t), QStringLiteral("A"), 1);
    auto other = message(0, 5, "8", "newer", t + 10);
    other->gId = QStringLiteral("other");
    sessions->addChatMessageAlarm(other, QStringLiteral("B"), 1);
    stub.queues_->drain();
    ASSERT_TRUE(testsupport::waitUntil([&] { return sessions->allSession().size() == 2; }));
    EXPECT_EQ(sessions->allSession().first()->gId, QStringLiteral("other"));

    clock->advance(1000);
    sessions->updateChatDraft(QStringLiteral("typing"), QStringLiteral("A"), QStringLiteral("7"), QStringLiteral("conv"), 0);
    stub.queues_->drain();
    EXPECT_EQ(sessions->allSession().first()->gId, QStringLiteral("conv"));
    EXPECT_EQ(sessions->findChatDraft(QStringLiteral("conv"), 0), QStringLiteral("typing"));
    sessions->updateChatDraft(QString(), QStringLiteral("A"), QStringLiteral("7"), QStringLiteral("conv"), 0);
    stub.queues_->drain();
    EXPECT_EQ(sessions->allSession().first()->gId, QStringLiteral("other"));

    // A row made by a draft alone is a text row with an empty last message.
    sessions->updateChatDraft(QStringLiteral("hello"), QStringLiteral("C"), QStringLiteral("9"), QStringLiteral("fresh"), 0);
    auto fresh = sessions->syncFindMessageDto(QStringLiteral("fresh"), 0);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->msgType, 5u);
    EXPECT_TRUE(fresh->msg.isEmpty());
    EXPECT_EQ(fresh->num, 0);
}

TEST_F(SessionsTest, ReadSequenceMapOnlyRisesAndIsKeptInUserDefaults) {
    auto cm = std::make_shared<ConversationManager>("42", stub.db_, stub.queues_, sessions, &stub);
    cm->updateDidReadMaxSeq(7, QStringLiteral("c1"));
    cm->updateDidReadMaxSeq(5, QStringLiteral("c1"));
    cm->updateDidReadMaxSeq(3, QString());
    EXPECT_EQ(cm->didReadMaxSeq(QStringLiteral("c1")), 7);
    EXPECT_EQ(cm->didReadMaxSeq(QString()), 0);
    EXPECT_EQ(UserDefaults::value(QStringLiteral("maxSeqDict")).toMap().value("c1").toLongLong(), 7);
    auto other = std::make_shared<ConversationManager>("42", stub.db_, stub.queues_, sessions, &stub);
    EXPECT_EQ(other->didReadMaxSeq(QStringLiteral("c1")), 7) << "one map for the device";
    other->deleteMaxReadSeqWithGid(QStringLiteral("c1"));
    auto third = std::make_shared<ConversationManager>("42", stub.db_, stub.queues_, sessions, &stub);
    EXPECT_EQ(third->didReadMaxSeq(QStringLiteral("c1")), 0);
}

TEST_F(SessionsTest, UnreadIncrementSkipsOwnHiddenAndFriendAcceptedMessages) {
    auto cm = std::make_shared<ConversationManager>("42", stub.db_, stub.queues_, sessions, &stub);
    struct Case {
        const char* fid;
        quint64 msgType;
        bool hidden;
        qint64 expected;
    } cases[] = {{"7", 5, false, 1}, {"42", 5, false, 0}, {"7", 5, true, 0}, {"7", 10, false, 0}};
    for (const auto& c : cases) {
        ChatMessage m;
        m.fid = c.fid;
        m.msgType = c.msgType;
        EXPECT_EQ(cm->unreadIncrement(m, c.hidden), c.expected) << c.fid << " " << c.msgType << " " << c.hidden;
    }
}

TEST_F(SessionsTest, RecallIsAcceptedOnlyFromTheSenderInTheSameConversation) {
    auto cm = std::make_shared<ConversationManager>("42", stub.db_, stub.queues_, sessions, &stub);
    ChatMessage target;
    target.gId = "conv";
    target.fid = "7";
    struct Case {
        const char* gid;
        const char* fid;
        quint64 type;
        bool allowed;
    } cases[] = {{"conv", "7", 0, true}, {"conv", "8", 0, false}, {"elsewhere", "7", 0, false},
                 {"conv", "7", 2, false}, {"conv", "", 0, false}};
    for (const auto& c : cases) {
        ChatMessage recall;
        recall.gId = c.gid;
        recall.fid = c.fid;
        recall.type = c.type;
        EXPECT_EQ(cm->mayRecall(recall, target), c.allowed) << c.gid << " " << c.fid << " " << c.type;
    }
}


TEST_F(SessionsTest, EveryLoadGivesTheUnreadTotalsAlsoWhenTheListReadsTheSame) {
    // The friend-request badge counts the account's request list, read when the totals come: the
    // last request handled by a user with no conversations leaves the list empty twice in a row
    // (the entry cleared by the screen, then the server's empty request list), and the second
    // load must still tell the badges.
    QList<QList<qint64>> totals;
    std::mutex mutex;
    auto feed = sessions->allUnReadMessagesCountSignal().start([&](const QList<qint64>& t) {
        std::lock_guard<std::mutex> lock(mutex);
        totals.append(t);
    });
    auto count = [&] {
        stub.queues_->drain();
        std::lock_guard<std::mutex> lock(mutex);
        return totals.size();
    };
    const auto start = count();
    struct Step {
        const char* what;
        std::function<void()> change;
        QList<qint64> expected;
    } steps[] = {
        {"a request arrives", [&] { sessions->addAddFriendReqMergeAlarm("Ann", clock->nowMs(), 1, true, true); }, {1, 1}},
        {"the screen clears the entry", [&] { sessions->resetAddFriendReqAlarmFlagNum(); }, {0, 0}},
        {"the server's empty list clears it again", [&] { sessions->resetAddFriendReqAlarmFlagNum(); }, {0, 0}},
        {"a plain reload", [&] { sessions->loadSessions(); }, {0, 0}},
    };
    qsizetype seen = start;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        ASSERT_EQ(count(), seen + 1);
        seen += 1;
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(totals.last(), s.expected);
    }
    feed->dispose();
}

}  // namespace
