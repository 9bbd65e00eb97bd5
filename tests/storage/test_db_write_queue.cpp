// Stores on the account's database queue share commits and are all committed once it drains.

#include "test_db_fixture.h"

#include "foundation/Queue.h"

using dbtest::DbTest;
using dbtest::makeMessage;

namespace {

// Rows as another connection sees them: only committed ones.
qint64 committedRows(const QString& file) {
    auto other = SqliteDb::open(file);
    if (!other) return -1;
    SqliteStatement st = other->prepare(QStringLiteral("SELECT count(*) FROM message"));
    return st.step() ? st.int64(0) : -1;
}

// Waits until the queue has run everything queued so far and the commits those stores queued in
// turn (a store queues its commit when it runs, which may be behind the first wait).
void drain(const std::shared_ptr<SerialQueue>& queue) {
    queue->sync([] {});
    queue->sync([] {});
}

}  // namespace

TEST_F(DbTest, ABacklogOnTheDatabaseQueueIsCommittedOnceItIsStored) {
    auto queue = SerialQueue::create(QStringLiteral("com.im.db.queue"));
    db->setWriteQueue(queue);
    qint64 seenByOthersWhileStoring = -1;
    queue->async([&] {
        db->chatMsgHistoryTable()->insertMessage(makeMessage(QStringLiteral("first"), QStringLiteral("g"), 1));
        seenByOthersWhileStoring = committedRows(dbFile());
    });
    for (int i = 0; i < 50; ++i) {
        queue->async([this, i] {
            EXPECT_TRUE(db->chatMsgHistoryTable()->insertMessage(makeMessage(QStringLiteral("m%1").arg(i), QStringLiteral("g"), 10 + i)));
        });
    }
    drain(queue);
    EXPECT_EQ(seenByOthersWhileStoring, 0);  // still one open transaction
    EXPECT_EQ(committedRows(dbFile()), 51);

    // A message arriving alone is committed as soon as the queue has stored it.
    queue->async([&] {
        EXPECT_TRUE(db->chatMsgHistoryTable()->insertMessage(makeMessage(QStringLiteral("alone"), QStringLiteral("g"), 99)));
    });
    drain(queue);
    EXPECT_EQ(committedRows(dbFile()), 52);

    // Duplicates inside a shared commit are still refused one by one.
    queue->sync([&] {
        EXPECT_FALSE(db->chatMsgHistoryTable()->insertMessage(makeMessage(QStringLiteral("alone"), QStringLiteral("g"), 99)));
        EXPECT_TRUE(db->chatMsgHistoryTable()->insertMessage(makeMessage(QStringLiteral("new"), QStringLiteral("g"), 100)));
    });
    drain(queue);
    EXPECT_EQ(committedRows(dbFile()), 53);
}

TEST_F(DbTest, ReleasingTheDatabaseCommitsAStoreWhoseCommitIsStillQueued) {
    auto queue = SerialQueue::create(QStringLiteral("com.im.db.queue"));
    db->setWriteQueue(queue);
    queue->sync([&] {
        db->chatMsgHistoryTable()->insertMessage(makeMessage(QStringLiteral("last"), QStringLiteral("g"), 1));
        db.reset();  // its queued commit must then do nothing
    });
    queue->sync([] {});
    EXPECT_EQ(committedRows(dbFile()), 1);
}

TEST_F(DbTest, StoresOffTheQueueCommitAtOnce) {
    auto queue = SerialQueue::create(QStringLiteral("com.im.db.queue"));
    db->setWriteQueue(queue);
    ASSERT_TRUE(db->chatMsgHistoryTable()->insertMessage(makeMessage(QStringLiteral("direct"), QStringLiteral("g"), 1)));
    EXPECT_EQ(committedRows(dbFile()), 1);
}
