// The offline-sync bookkeeping: sync windows, page briefs and lost sequence numbers.

#include "test_db_fixture.h"

using dbtest::DbTest;
using dbtest::makeMessage;

namespace {

// The first field is left null. Rows read back still carry the account id of the database they
// were stored through.
OfflineMsgTimeInfo window(const char* read, const char* curr) {
    return OfflineMsgTimeInfo{QString(), QString::fromLatin1(read), QString::fromLatin1(curr)};
}

// Numbers travel as strings in a brief, so chat type 2 is stored as "2". The page fields not set
// here keep their defaults, which the paging test relies on.
OfflineMsgBriefInfo brief(const char* gId, const char* read, const char* curr, int chatType = 2) {
    OfflineMsgBriefInfo b;
    b.gId = QString::fromLatin1(gId);
    b.readTime = QString::fromLatin1(read);
    b.currTime = QString::fromLatin1(curr);
    b.chatType = QString::number(chatType);
    b.pageSize = QStringLiteral("20");
    return b;
}

// Type, group id and sequence number are what the tests vary. The text and the zero are filler for
// makeMessage.
ChatMessage lost(const char* gId, qint64 seq, quint64 type = 2) {
    ChatMessage m = makeMessage(QStringLiteral("x"), QString::fromLatin1(gId), 0, type);
    m.seq = seq;
    return m;
}

}  // namespace

TEST_F(DbTest, TheSyncWindowIsExtendedWhileStoredAndStartsAgainAfterItsDeletion) {
    OfflineMsgTimeTable* t = db->offlineMsgTimeTable();
    // An account holds one window. Storing 100-200 and then 150-300 leaves 100-300: the first
    // start is kept, so the earlier part of the span is not dropped.
    ASSERT_TRUE(t->insertOrUpdate(window("100", "200")));
    ASSERT_TRUE(t->insertOrUpdate(window("150", "300")));  // only the end moves
    auto rows = t->queryOfflineMsgTime();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->readTime, QStringLiteral("100"));
    EXPECT_EQ(rows[0]->currTime, QStringLiteral("300"));
    EXPECT_EQ(rows[0]->accountId, QStringLiteral("100"));

    // The window is deleted only with both of its stored times.
    t->deleteWithRecordWithReadTime(QStringLiteral("100"), QStringLiteral("200"));
    // The start 100 matches, but the stored end has moved from 200 to 300, so a delete with the
    // outdated end leaves the row in place.
    EXPECT_EQ(t->queryOfflineMsgTime().size(), 1);
    ASSERT_TRUE(t->deleteWithRecordWithReadTime(QStringLiteral("100"), QStringLiteral("300")));
    EXPECT_TRUE(t->queryOfflineMsgTime().isEmpty());
    // No start is left to preserve after the deletion, so 400 is taken as given.
    ASSERT_TRUE(t->insertOrUpdate(window("400", "500")));
    rows = t->queryOfflineMsgTime();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->readTime, QStringLiteral("400"));

    // Another account has its own window.
    auto other = open(QStringLiteral("200"));
    ASSERT_TRUE(other->offlineMsgTimeTable()->insertOrUpdate(window("1", "2")));
    EXPECT_EQ(other->offlineMsgTimeTable()->queryOfflineMsgTime().size(), 1);
    EXPECT_EQ(t->queryOfflineMsgTime().size(), 1);
    EXPECT_EQ(t->queryOfflineMsgTime()[0]->readTime, QStringLiteral("400"));
}

TEST_F(DbTest, BriefsArePagedAndListedUntilTheirFirstPageLoads) {
    OfflineMsgBriefTable* t = db->offlineMsgBriefTable();
    ASSERT_TRUE(t->insertOrUpdate(brief("g1", "1", "2")));
    ASSERT_TRUE(t->insertOrUpdate(brief("g2", "1", "2", 0)));
    // A brief is looked up by its group and window. The id is kept as an optional so that later
    // lookups can be compared with it directly.
    const auto id1 = t->findOfflineMsgBriefId(brief("g1", "1", "2"));
    ASSERT_TRUE(id1);
    // A different end time alone is enough to miss.
    EXPECT_FALSE(t->findOfflineMsgBriefId(brief("g1", "1", "3")));

    auto failed = t->getLoadFaildData();
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[0]->gId, QStringLiteral("g1"));
    EXPECT_EQ(failed[0]->pageSizeValue(), 20);
    EXPECT_EQ(failed[0]->chatTypeValue(), 2);
    // The value accessors turn the stored strings into numbers, and a field that was never set
    // reads as 0.
    EXPECT_EQ(failed[0]->sunPageValue(), 0);

    // With these two values stored, g1 leaves the list although its page, 1, is still below 4. The
    // list covers briefs whose first page is outstanding, not every unfinished one.
    ASSERT_TRUE(t->updateSunPageWithID(*id1, 4));
    ASSERT_TRUE(t->updatePageWithID(*id1, 1));
    failed = t->getLoadFaildData();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0]->gId, QStringLiteral("g2"));

    // insertOrUpdate of the brief of the same window moves its page instead of adding one.
    OfflineMsgBriefInfo again = brief("g1", "1", "2");
    again.page = QStringLiteral("3");
    ASSERT_TRUE(t->insertOrUpdate(again));
    // The unchanged id shows that the row was updated in place, so ids held by callers stay
    // usable.
    EXPECT_EQ(t->findOfflineMsgBriefId(again), id1);
    // A later window with the same read time gets a brief of its own: the earlier brief keeps its
    // window, so its pages not yet fetched are still asked for under it.
    const OfflineMsgBriefInfo later = brief("g1", "1", "9");
    ASSERT_TRUE(t->insertOrUpdate(later));
    const auto laterId = t->findOfflineMsgBriefId(later);
    ASSERT_TRUE(laterId);
    EXPECT_NE(*laterId, *id1);
    EXPECT_EQ(t->findOfflineMsgBriefId(brief("g1", "1", "2")), id1);

    // Both g1 briefs are removed so that g2 is the only one left for the account check below.
    ASSERT_TRUE(t->deleteWithID(*id1));
    EXPECT_FALSE(t->findOfflineMsgBriefId(again));
    ASSERT_TRUE(t->deleteWithID(*laterId));

    // Operations by id do not reach another account's brief.
    auto other = open(QStringLiteral("200"));
    const auto id2 = t->findOfflineMsgBriefId(brief("g2", "1", "2", 0));
    ASSERT_TRUE(id2);
    // Both calls return true although the id belongs to account 100. Success here does not mean
    // that a row was changed.
    ASSERT_TRUE(other->offlineMsgBriefTable()->updatePageWithID(*id2, 5));
    ASSERT_TRUE(other->offlineMsgBriefTable()->deleteWithID(*id2));
    // One check covers both calls: g2 would have left this list if its page had become 5 or if it
    // had been deleted.
    EXPECT_EQ(t->getLoadFaildData().size(), 1);
    EXPECT_TRUE(other->offlineMsgBriefTable()->getLoadFaildData().isEmpty());
}

TEST_F(DbTest, LostSequenceNumbersAreRecordedOnceAndClosedWithoutDeletion) {
    ReceiverMessageLostTable* t = db->receiverMessageLostTable();
    ASSERT_TRUE(t->insert(lost("A", 5)));
    ASSERT_TRUE(t->insert(lost("B", 3)));
    ASSERT_TRUE(t->insert(lost("A", 7)));
    ASSERT_TRUE(t->insert(lost("A", 7, 0)));  // another chat type is another conversation
    // Type, group and number together identify a record. A 5 of type 2 is already there, so the
    // insert is refused with false.
    EXPECT_FALSE(t->insert(lost("A", 5)));

    // Records are gathered per type and group, with the numbers ascending inside each. A therefore
    // appears twice, once for type 2 with 5 and 7 and once for type 0 with 7.
    const QVariantList expected{
        QVariantMap{{"type", qint64(2)}, {"gId", "A"}, {"seqs", QVariantList{qint64(5), qint64(7)}}},
        QVariantMap{{"type", qint64(2)}, {"gId", "B"}, {"seqs", QVariantList{qint64(3)}}},
        QVariantMap{{"type", qint64(0)}, {"gId", "A"}, {"seqs", QVariantList{qint64(7)}}},
    };
    EXPECT_EQ(t->findRecord(), expected);

    // Closing hides a number from findRecord but keeps its record, which is why the repeated
    // insert below fails. B vanishes from the result because its only number is closed.
    ASSERT_TRUE(t->deleteMsg(lost("A", 5)));
    ASSERT_TRUE(t->deleteMsg(lost("B", 3)));
    EXPECT_EQ(t->findRecord(), (QVariantList{
                                   QVariantMap{{"type", qint64(2)}, {"gId", "A"}, {"seqs", QVariantList{qint64(7)}}},
                                   QVariantMap{{"type", qint64(0)}, {"gId", "A"}, {"seqs", QVariantList{qint64(7)}}},
                               }));
    EXPECT_FALSE(t->insert(lost("A", 5)));  // a received number is never recorded again

    auto other = open(QStringLiteral("200"));
    EXPECT_TRUE(other->receiverMessageLostTable()->findRecord().isEmpty());
    // A 5 is closed for account 100 but still new to account 200, so closed numbers are kept per
    // account as well.
    EXPECT_TRUE(other->receiverMessageLostTable()->insert(lost("A", 5)));
}
