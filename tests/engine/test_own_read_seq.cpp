// The two read numbers of a one-to-one conversation: the peer's mark (its receipts, the ticks of my
// messages) and my own read position (the receipts I sent). They never move each other; the own
// one only rises and is kept in the user defaults.
#include "StubAccountDelegate.h"
#include "engine/ConversationManager.h"
#include "engine/SessionsManager.h"
#include "foundation/UserDefaults.h"
#include "storage/ChatMsgHistoryTable.h"
#include "storage/MyDataBase.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"
#include "transport/TransportEnvironment.h"

#include <gtest/gtest.h>

namespace {

class OwnReadSeqTest : public ::testing::Test {
protected:
    void SetUp() override {
        installStubTransport(clock);
        sessions = std::make_shared<SessionsManager>("42", stub.db_, stub.queues_, &stub);
    }
    void TearDown() override {
        stub.queues_->drain();
        TransportEnvironment::reset();
    }
    std::shared_ptr<ConversationManager> manager() {
        return std::make_shared<ConversationManager>("42", stub.db_, stub.queues_, sessions, &stub);
    }

    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    StubAccountDelegate stub;
    std::shared_ptr<SessionsManager> sessions;
};

TEST_F(OwnReadSeqTest, MyReadPositionAndThePeersMarkAreTwoNumbers) {
    auto cm = manager();
    cm->raiseOwnReadSeq(12, QStringLiteral("c1"));
    EXPECT_EQ(cm->ownReadSeq(QStringLiteral("c1")), 12);
    EXPECT_EQ(cm->didReadMaxSeq(QStringLiteral("c1")), 0) << "my receipts are not the peer's reading";

    auto receipt = std::make_shared<ChatMessage>();
    receipt->type = 0;
    receipt->gId = QStringLiteral("c1");
    receipt->seq = 30;
    cm->messageDidRead(receipt);
    EXPECT_EQ(cm->didReadMaxSeq(QStringLiteral("c1")), 30);
    EXPECT_EQ(cm->ownReadSeq(QStringLiteral("c1")), 12) << "the peer's receipt is not my reading";
}

TEST_F(OwnReadSeqTest, TheOwnPositionOnlyRisesAndIsKept) {
    auto cm = manager();
    cm->raiseOwnReadSeq(9, QStringLiteral("c1"));
    cm->raiseOwnReadSeq(4, QStringLiteral("c1"));
    cm->raiseOwnReadSeq(0, QStringLiteral("c2"));
    cm->raiseOwnReadSeq(5, QString());
    EXPECT_EQ(cm->ownReadSeq(QStringLiteral("c1")), 9);
    EXPECT_EQ(cm->ownReadSeq(QStringLiteral("c2")), 0);
    EXPECT_EQ(cm->ownReadSeq(QString()), 0);
    EXPECT_EQ(UserDefaults::value(QStringLiteral("ownReadSeqDict")).toMap().value("c1").toLongLong(), 9);
    EXPECT_FALSE(UserDefaults::value(QStringLiteral("maxSeqDict")).toMap().contains("c1"));
    EXPECT_EQ(manager()->ownReadSeq(QStringLiteral("c1")), 9) << "kept for the next start";
}

TEST_F(OwnReadSeqTest, TheServersReceiptGivesAnOwnMessageItsSequenceNumber) {
    // Without it my copies keep seq 0 and the peer's mark can never reach them.
    auto cm = manager();
    ChatMessage own;
    own.fp = QStringLiteral("f1");
    own.fid = QStringLiteral("42");
    own.tid = QStringLiteral("7");
    own.gId = QStringLiteral("c1");
    own.msgType = 5;
    own.sendStatus = 1;
    ASSERT_TRUE(stub.db_->chatMsgHistoryTable()->insertMessage(own));
    QList<qint64> told;
    auto keep = cm->updateSendStautsMesssage([&told](const ChatMessagePtr& m, bool) { told << m->seq; });

    cm->processReceiptSeq(QStringLiteral("f1"), 8);
    cm->processReceiptSeq(QStringLiteral("f1"), 8);  // a repeated receipt changes nothing
    cm->processReceiptSeq(QStringLiteral("unknown"), 9);
    stub.queues_->drain();
    EXPECT_EQ(told, QList<qint64>{8});
    ASSERT_TRUE(stub.db_->chatMsgHistoryTable()->findHistroyMessage(QStringLiteral("f1")));
    EXPECT_EQ(stub.db_->chatMsgHistoryTable()->findHistroyMessage(QStringLiteral("f1"))->seq, 8);
}

}  // namespace
