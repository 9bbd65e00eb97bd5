// The message history table: storing, marking, paging, searching, sequence repair, accounts.

#include "test_db_fixture.h"

#include <QSet>

using dbtest::DbTest;
using dbtest::makeMessage;

namespace {

// Shared fixture for the history tests. It reaches the table through the database of DbTest and
// adds a helper that walks a conversation page by page, so tests can check what a reader would see
// in total.
class HistoryTest : public DbTest {
protected:
    ChatMsgHistoryTable* t() { return db->chatMsgHistoryTable(); }

    // Every page of the conversation, newest page first, following the returned cursor.
    QStringList pageThrough(const QString& gId, const QString& role, quint64 type, int* pages = nullptr) {
        QStringList fps;
        // A default cursor starts at the newest message; each call then hands back in next where
        // the following page begins.
        ChatMsgHistoryTable::HistoryCursor cursor;
        // The bound keeps a cursor that fails to move on from looping forever.
        for (int n = 0; n < 1000; ++n) {
            int completions = 0;
            ChatMsgHistoryTable::HistoryCursor next;
            const ChatMessageList page =
                t()->findHistroyMessages(gId, role, type, cursor, [&](bool, OfflineMsgBriefInfoPtr) { ++completions; },
                                         &next);
            // The completion must run exactly once per call and before the call returns. This
            // holds for the final empty page as well, because the check stands before the break.
            EXPECT_EQ(completions, 1);
            if (page.isEmpty()) break;
            // Counted after the empty check, so only pages with messages are included.
            if (pages) ++*pages;
            // A page is ordered oldest first while the walk goes from newest to oldest, so each
            // page is reversed to give one unbroken newest-first list.
            for (auto it = page.rbegin(); it != page.rend(); ++it) fps << (*it)->fp;
            cursor = next;
        }
        return fps;
    }
};

}  // namespace

TEST_F(HistoryTest, EveryStoredFieldComesBackAndRedPacketIdsKeep64Bits) {
    ChatMessage m = makeMessage(QStringLiteral("fp1"), QStringLiteral("g1"), 1234567890123, 2, 7);
    m.fid = QStringLiteral("7");
    m.tid = QStringLiteral("8");
    m.uid = QStringLiteral("9");
    m.name = QStringLiteral("名字");
    m.remind = QStringLiteral("1,2");
    m.avatar = QStringLiteral("55");
    m.isBot = true;
    m.showCus = true;
    m.sourceFp = QStringLiteral("src");
    m.offlinemsgbriefId = QStringLiteral("12");
    m.offlinemsgCurrentPage = 3;
    m.media = QStringLiteral("m.png");
    m.width = 640;
    m.height = 480;
    m.route = QStringLiteral("2");
    // This is 2^53 + 1. A double cannot hold it and would turn it into 9007199254740992, so the
    // check also catches a detour through floating point.
    m.redId = 9'007'199'254'740'993;  // beyond 32 and 53 bits
    m.redPackType = 2;
    m.redpackState = 1;
    // 5'000'000'000, like the file length of 6'000'000'000 below, does not fit into 32 bits.
    m.mediaRuntime = 5'000'000'000;
    m.mediaAlbum = QStringLiteral("album");
    m.mediaFileLength = 6'000'000'000;
    m.mediaName = QStringLiteral("a.pdf");
    m.mediaMd5 = QStringLiteral("md5");
    m.didRead = true;
    m.seq = 77;
    m.sendStatus = 1;
    ASSERT_TRUE(t()->insertMessage(m));

    ChatMessagePtr r = t()->findHistroyMessage(QStringLiteral("fp1"));
    ASSERT_TRUE(r);
    // The comparison runs over the field table and not a list of members, so a new field that the
    // table does not store makes this test fail until it is stored or named among the exceptions.
    const auto& fields = ChatMessage::fieldTable();
    QVariantMap expected = fields.toMap(m);
    QVariantMap actual = fields.toMap(*r);
    // Fields that the table does not keep.
    for (const char* notStored : {"retryCount", "lang", "device", "token", "gName", "signIn", "ack", "pin", "mute",
                                  "action", "readFp", "replyTextHeight"})
        expected.remove(QString::fromLatin1(notStored)), actual.remove(QString::fromLatin1(notStored));
    EXPECT_EQ(actual, expected);
}

TEST_F(HistoryTest, AbsentTextsAreStoredEmptyAndRouteDefaultsTo2) {
    ChatMessage m;
    m.fp = QStringLiteral("fp");
    m.gId = QStringLiteral("g");
    // The literal text "(null)" counts as absent and is stored as an empty text.
    m.txt = QStringLiteral("(null)");
    ASSERT_TRUE(t()->insertMessage(m));
    ChatMessagePtr r = t()->findHistroyMessage(QStringLiteral("fp"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->txt, QStringLiteral(""));
    // Empty and null are different here: a text that was never set goes in as null but comes back
    // as present and empty.
    EXPECT_FALSE(r->name.isNull());
    EXPECT_EQ(r->route, QStringLiteral("2"));
    EXPECT_FALSE(r->offlinemsgbriefId.isNull());  // stored empty, read back present
}

TEST_F(HistoryTest, AMessageWithoutFingerprintIsRefused) {
    EXPECT_FALSE(t()->insertMessage(makeMessage(QString(), QStringLiteral("g"), 1)));
    // The false result alone would not show that nothing was stored, so the conversation is read
    // as well.
    EXPECT_TRUE(pageThrough(QStringLiteral("g"), QStringLiteral("2"), 0).isEmpty());
}

TEST_F(HistoryTest, DuplicateInsertIsRefusedButRefreshesTheSequenceNumber) {
    ChatMessage first = makeMessage(QStringLiteral("dup"), QStringLiteral("g"), 10, 2, 5, QStringLiteral("first"));
    first.seq = 5;
    ASSERT_TRUE(t()->insertMessage(first));
    ChatMessage again = first;
    again.txt = QStringLiteral("second");
    // The copy keeps fingerprint and conversation, which makes it a duplicate, and differs in text
    // and sequence number.
    again.seq = 9;
    // False does not mean that nothing changed: the stored row keeps "first" but its seq moves
    // from 5 to 9.
    EXPECT_FALSE(t()->insertMessage(again));
    ChatMessagePtr r = t()->findHistroyMessage(QStringLiteral("dup"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->txt, QStringLiteral("first"));
    EXPECT_EQ(r->seq, 9);
    // The same fingerprint in another conversation is another row.
    EXPECT_TRUE(t()->insertMessage(makeMessage(QStringLiteral("dup"), QStringLiteral("other"), 10)));
}

TEST_F(HistoryTest, BatchInsertCountsOnlyNewRows) {
    ChatMessageList batch;
    // i % 3 gives the fingerprints b0, b1, b2, b0, b1, so the last two repeat rows of the same
    // batch. They must neither be counted nor stop the others from being stored.
    for (int i = 0; i < 5; ++i)
        batch << std::make_shared<ChatMessage>(makeMessage(QStringLiteral("b%1").arg(i % 3), QStringLiteral("g"), i));
    EXPECT_EQ(t()->insertMessages(batch), 3);
    EXPECT_EQ(pageThrough(QStringLiteral("g"), QStringLiteral("2"), 0).size(), 3);
}

TEST_F(HistoryTest, SoftDeleteIsVisibleToLookupButNotToPagesOrTheLastMessage) {
    ASSERT_TRUE(t()->insertMessage(makeMessage(QStringLiteral("a"), QStringLiteral("g"), 100)));
    ASSERT_TRUE(t()->insertMessage(makeMessage(QStringLiteral("b"), QStringLiteral("g"), 200)));
    // Marks the row as revoked and leaves it in the table, which is why the lookup by fingerprint
    // still finds it.
    ASSERT_TRUE(t()->deleteMessageWihtFp(QStringLiteral("b")));

    ChatMessagePtr b = t()->findHistroyMessage(QStringLiteral("b"));
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->revoked);
    EXPECT_EQ(pageThrough(QStringLiteral("g"), QStringLiteral("2"), 0), QStringList{QStringLiteral("a")});
    ASSERT_TRUE(t()->lastMsg(QStringLiteral("g")));
    // "b" is newer at 200 but revoked, so the last message falls back to "a" at 100.
    EXPECT_EQ(t()->lastMsg(QStringLiteral("g"))->fp, QStringLiteral("a"));
}

TEST_F(HistoryTest, PagesWithEqualTimesNeitherSkipNorRepeatRows) {
    // 130 messages, ten per time value, so page boundaries fall inside runs of equal times.
    ChatMessageList batch;
    // The integer division gives the times 1000 to 1012, each shared by ten messages, so time
    // alone cannot tell where a page should go on.
    for (int i = 0; i < 130; ++i)
        batch << std::make_shared<ChatMessage>(makeMessage(QStringLiteral("m%1").arg(i), QStringLiteral("g"), 1000 + i / 10));
    ASSERT_EQ(t()->insertMessages(batch), 130);

    int pages = 0;
    const QStringList fps = pageThrough(QStringLiteral("g"), QStringLiteral("2"), 0, &pages);
    // At 40 rows a page, 130 messages make 40 + 40 + 40 + 10. The empty page that ends the walk is
    // not counted.
    EXPECT_EQ(pages, 4);
    EXPECT_EQ(fps.size(), 130);
    // The list length rules out skipped rows, and the set of the same size rules out repeated
    // ones.
    EXPECT_EQ(QSet<QString>(fps.begin(), fps.end()).size(), 130);
    // m120 to m129 share one time, so m129 in front shows that among equal times the row inserted
    // last counts as the newest.
    EXPECT_EQ(fps.first(), QStringLiteral("m129"));
    EXPECT_EQ(fps.last(), QStringLiteral("m0"));
}

TEST_F(HistoryTest, APageIsOldestFirstAndStrictlyOlderThanTheTime) {
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(t()->insertMessage(makeMessage(QStringLiteral("m%1").arg(i), QStringLiteral("g"), 100 + i)));
    // The times run from 100 to 149. Strictly below 145 leaves 100 to 144, which is 45 rows, and
    // the page takes the newest 40 of them: 105 to 144.
    const ChatMessageList page = t()->findHistroyMessages(QStringLiteral("g"), QStringLiteral("2"), 0, 145, {});
    ASSERT_EQ(page.size(), 40);
    EXPECT_EQ(page.first()->time, 105);
    EXPECT_EQ(page.last()->time, 144);
}

// One combination of the reader's role and the conversation type, with the number of rows that the
// first page should then hold.
struct HiddenCase {
    const char* name;
    const char* role;
    quint64 type;
    int expectedVisibleInFirstPage;
};

// GoogleTest finds this function through the namespace of HiddenCase, so it must stay beside the
// struct. Without it a failure would show the raw bytes of the parameter instead of its name.
void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only GetParam, so the database setup still comes from HistoryTest.
class HiddenNoticeTest : public HistoryTest, public ::testing::WithParamInterface<HiddenCase> {};

// 10 plain messages, then 45 administrator-only notices (more than one page) on top of them.
TEST_P(HiddenNoticeTest, AdminOnlyNoticesAcrossAPageBoundary) {
    const HiddenCase& c = GetParam();
    // The 45 notices take these types in turn, so each type occurs nine times and one that is not
    // hidden would show up in the count.
    const quint64 noticeTypes[] = {8, 91, 93, 95, 98};
    ChatMessageList batch;
    for (int i = 0; i < 10; ++i)
        batch << std::make_shared<ChatMessage>(makeMessage(QStringLiteral("v%1").arg(i), QStringLiteral("g"), 100 + i, c.type));
    // At 200 to 244 the notices are all newer than the plain messages at 100 to 109. The newest
    // forty rows are therefore notices only, and a reader who may not see them has to be taken
    // further back.
    for (int i = 0; i < 45; ++i)
        batch << std::make_shared<ChatMessage>(makeMessage(QStringLiteral("n%1").arg(i), QStringLiteral("g"), 200 + i,
                                                           c.type, noticeTypes[i % 5]));
    ASSERT_EQ(t()->insertMessages(batch), 55);

    int completions = 0;
    const ChatMessageList page = t()->findHistroyMessages(QStringLiteral("g"), QString::fromLatin1(c.role), c.type, 1000,
                                                          [&](bool, OfflineMsgBriefInfoPtr) { ++completions; });
    // Going past the hidden rows must not run the completion a second time.
    EXPECT_EQ(completions, 1);
    // Where the notices are visible, they fill the page with 40. Where they are hidden, the 10
    // plain messages are all that is left, and the page must hold them instead of coming back
    // empty.
    EXPECT_EQ(page.size(), c.expectedVisibleInFirstPage);
    if (c.expectedVisibleInFirstPage == 10) {
        EXPECT_EQ(page.first()->fp, QStringLiteral("v0"));
        EXPECT_EQ(page.last()->fp, QStringLiteral("v9"));
    }
}

// The three cases show that hiding needs both role "2" and type 2: role "1" sees the notices in
// type 2, and role "2" sees them in type 0. The last argument uses the name as the test's suffix,
// so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Roles, HiddenNoticeTest,
                         ::testing::Values(HiddenCase{"PlainMemberSkipsToOlderVisibleRows", "2", 2, 10},
                                           HiddenCase{"AdministratorSeesThem", "1", 2, 40},
                                           HiddenCase{"OneToOneShowsThem", "2", 0, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryTest, OnlyHiddenRowsToTheEndGiveAnEmptyPageAndOneCompletion) {
    // 85 hidden rows are more than two pages of 40, so the search has to continue through several
    // stretches without a visible row and still stop at the end.
    for (int i = 0; i < 85; ++i)
        ASSERT_TRUE(t()->insertMessage(makeMessage(QStringLiteral("n%1").arg(i), QStringLiteral("g"), 100 + i, 2, 8)));
    int completions = 0;
    // Starts as true, so the false expected below can only have been set by the callback.
    bool flag = true;
    const ChatMessageList page = t()->findHistroyMessages(QStringLiteral("g"), QStringLiteral("2"), 2, 1000,
                                                          [&](bool f, OfflineMsgBriefInfoPtr brief) {
                                                              ++completions;
                                                              flag = f;
                                                              EXPECT_FALSE(brief);
                                                          });
    EXPECT_TRUE(page.isEmpty());
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(flag);
}

TEST_F(HistoryTest, APageReachingTheLastLoadedOfflinePagesReportsItsBrief) {
    OfflineMsgBriefInfo brief;
    brief.gId = QStringLiteral("g");
    brief.readTime = QStringLiteral("1");
    brief.currTime = QStringLiteral("2");
    brief.chatType = QStringLiteral("0");
    brief.pageSize = QStringLiteral("20");
    ASSERT_TRUE(db->offlineMsgBriefTable()->insertOrUpdate(brief));
    // The id is dereferenced without a check, which relies on the asserted insert just before.
    const qint64 briefId = *db->offlineMsgBriefTable()->findOfflineMsgBriefId(brief);
    ASSERT_TRUE(db->offlineMsgBriefTable()->updatePageWithID(briefId, 3));

    // Pairs the offline page noted on the message with the flag the completion should report while
    // the brief stands at page 3: page 1 gives false and page 2 gives true.
    struct Case {
        int messagePage;
        bool expectFlag;
    };
    for (const Case c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.messagePage);
        // Both cases use the fingerprint "off". Without clearing the conversation, the second
        // insert would be refused as a duplicate and the row would keep page 1.
        ASSERT_TRUE(t()->deleteMessages(QStringLiteral("g"), 0));
        ChatMessage m = makeMessage(QStringLiteral("off"), QStringLiteral("g"), 50);
        m.offlinemsgbriefId = QString::number(briefId);
        m.offlinemsgCurrentPage = c.messagePage;
        ASSERT_TRUE(t()->insertMessage(m));
        // Starts as the opposite of the expected value, so a callback that never ran would be
        // noticed.
        bool flag = !c.expectFlag;
        OfflineMsgBriefInfoPtr got;
        t()->findHistroyMessages(QStringLiteral("g"), QStringLiteral("2"), 0, 100, [&](bool f, OfflineMsgBriefInfoPtr b) {
            flag = f;
            got = b;
        });
        EXPECT_EQ(flag, c.expectFlag);
        // The brief is handed over in both cases; only the flag tells them apart.
        ASSERT_TRUE(got);
        EXPECT_EQ(got->briefIdValue(), briefId);
        EXPECT_EQ(got->pageValue(), 3);
    }
}

TEST_F(HistoryTest, LastMessageSkipsFutureAdminOnlyAndMarkedRows) {
    // "ok" is the oldest of the four rows, so lastMsg returns it only if each of the other three
    // is passed over for its own reason.
    ChatMessage visible = makeMessage(QStringLiteral("ok"), QStringLiteral("g"), now - 10);
    ChatMessage future = makeMessage(QStringLiteral("future"), QStringLiteral("g"), now + 10);
    ChatMessage adminOnly = makeMessage(QStringLiteral("admin"), QStringLiteral("g"), now - 5);
    adminOnly.showCus = true;
    ChatMessage marked = makeMessage(QStringLiteral("marked"), QStringLiteral("g"), now - 1, 2);
    for (const ChatMessage& m : {visible, future, adminOnly, marked}) ASSERT_TRUE(t()->insertMessage(m));
    ASSERT_TRUE(t()->deleteMessageWihtFp(QStringLiteral("marked")));
    ChatMessagePtr last = t()->lastMsg(QStringLiteral("g"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->fp, QStringLiteral("ok"));
    // A conversation without messages gives a null pointer, so callers must test the result before
    // using it.
    EXPECT_FALSE(t()->lastMsg(QStringLiteral("none")));
}

TEST_F(HistoryTest, SearchMatchesQuotesAndPercentLiterallyAndSkipsRecalledMessages) {
    const QString texts[] = {QStringLiteral("it's a test"), QStringLiteral("say \"hi\" now"), QStringLiteral("100% sure"),
                             QStringLiteral("HELLO world"), QStringLiteral("'; DROP TABLE message; --")};
    // Each text gets its own conversation, c0 to c4, so a fingerprint in the result names exactly
    // one text.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(t()->insertMessage(makeMessage(QStringLiteral("s%1").arg(i), QStringLiteral("c%1").arg(i), 10 + i, 0, 5, texts[i])));
    // Contains "it's" in the same conversation as s0, so it would turn up in the first query if
    // revoked rows were searched.
    ChatMessage recalled = makeMessage(QStringLiteral("r"), QStringLiteral("c0"), 99, 0, 5, QStringLiteral("it's gone"));
    ASSERT_TRUE(t()->insertMessage(recalled));
    ASSERT_TRUE(t()->deleteMessageWihtFp(QStringLiteral("r")));
    // Also contains "it's", but has message type 6 where the other rows have 5, and must not be
    // found.
    ChatMessage image = makeMessage(QStringLiteral("img"), QStringLiteral("c0"), 98, 0, 6, QStringLiteral("it's an image"));
    ASSERT_TRUE(t()->insertMessage(image));

    struct Case {
        const char* query;
        QStringList fps;
    };
    // Were "%" treated as a wildcard, "s%e" would match both "it's a test" and "100% sure", so the
    // empty result shows that it is taken literally.
    const Case cases[] = {
        {"it's", {QStringLiteral("s0")}},
        {"\"hi\"", {QStringLiteral("s1")}},
        {"100%", {QStringLiteral("s2")}},
        {"s%e", {}},                                             // "%" is a plain character
        {"hello", {QStringLiteral("s3")}},                       // ASCII without regard to case
        {"DROP TABLE", {QStringLiteral("s4")}},
        {"nothing like this", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        QStringList got;
        // Hits are grouped by conversation, so their messages are flattened into one list for the
        // comparison.
        for (const ChatRecordInfoPtr& hit : t()->searchRecordWithText(QString::fromUtf8(c.query)))
            for (const ChatMessagePtr& m : hit->messages) got << m->fp;
        EXPECT_EQ(got, c.fps);
    }
    // The second argument limits the search to one conversation.
    EXPECT_EQ(t()->searchRecordWithText(QStringLiteral("it's"), QStringLiteral("c0")).size(), 1);
    // The row with the SQL-like text can still be read after all the searches, so neither storing
    // it nor searching for it was run as a statement.
    EXPECT_EQ(t()->findHistroyMessages(QStringLiteral("c4"), QStringLiteral("2"), 0, 1000, {}).size(), 1);
}

TEST_F(HistoryTest, SearchGivesOneHitPerConversationWithItsMessagesOldestFirst) {
    // The assertion inside returns from the lambda only, so after a failed insert the test
    // continues and fails again further down.
    auto add = [&](const QString& fp, const QString& gId, qint64 time, quint64 type, const QString& fid, const QString& tid) {
        ChatMessage m = makeMessage(fp, gId, time, type, 5, QStringLiteral("find me"));
        m.fid = fid;
        m.tid = tid;
        ASSERT_TRUE(t()->insertMessage(m));
    };
    // The rows are added out of time order, so the order checked below must come from the search
    // and not from insertion.
    add(QStringLiteral("p1"), QStringLiteral("c"), 30, 0, QStringLiteral("100"), QStringLiteral("7"));  // sent
    add(QStringLiteral("g1"), QStringLiteral("grp"), 20, 2, QStringLiteral("9"), QStringLiteral("100"));
    add(QStringLiteral("p0"), QStringLiteral("c"), 10, 0, QStringLiteral("7"), QStringLiteral("100"));  // received
    add(QStringLiteral("p2"), QStringLiteral("c"), 50, 0, QStringLiteral("100"), QStringLiteral("7"));  // sent

    const QList<ChatRecordInfoPtr> hits = t()->searchRecordWithText(QStringLiteral("find"));
    ASSERT_EQ(hits.size(), 2);
    // In a one-to-one conversation the target is the other side. The account is 100, so it is 7
    // both for p1, where 7 is the tid, and for p0, where 7 is the fid.
    EXPECT_EQ(hits[0]->targetId, QStringLiteral("7"));
    EXPECT_FALSE(hits[0]->isGroup);
    EXPECT_EQ(hits[0]->gId, QStringLiteral("c"));
    // The hit carries the time of its newest message, 50. That also puts it before the group,
    // whose only message is at 20.
    EXPECT_EQ(hits[0]->date, 50.0);
    ASSERT_EQ(hits[0]->messages.size(), 3);
    // Inside a hit the order is the reverse of the order of hits: the messages run 10, 30, 50.
    EXPECT_EQ(hits[0]->messages[0]->fp, QStringLiteral("p0"));
    EXPECT_EQ(hits[0]->messages[2]->fp, QStringLiteral("p2"));
    // For a group the target is the conversation id; fid and tid play no part.
    EXPECT_EQ(hits[1]->targetId, QStringLiteral("grp"));
    EXPECT_TRUE(hits[1]->isGroup);
}

TEST_F(HistoryTest, RecentSequenceNumbersBelowAGivenOne) {
    EXPECT_TRUE(t()->findRecentlyMessagesSerialNumber(QStringLiteral("g"), 10).msgs.isEmpty());
    // max stays unset when nothing is found, so it must be tested before its value is used.
    EXPECT_FALSE(t()->findRecentlyMessagesSerialNumber(QStringLiteral("g"), 10).max);

    ChatMessageList batch;
    for (int i = 0; i <= 60; ++i) {
        auto m = std::make_shared<ChatMessage>(makeMessage(QStringLiteral("q%1").arg(i), QStringLiteral("g"), i, 2));
        m->seq = i;  // seq 0 means none and is never listed
        batch << m;
    }
    ASSERT_EQ(t()->insertMessages(batch), 61);
    const auto r = t()->findRecentlyMessagesSerialNumber(QStringLiteral("g"), 55);
    // The limit is 49 rows, taken downwards from just below the given number: 54 down to 54 - 48 =
    // 6.
    ASSERT_EQ(r.msgs.size(), 49);
    EXPECT_EQ(r.max, 54);
    EXPECT_EQ(r.min, 6);
    EXPECT_EQ(r.msgs.first()->seq, 54);
    EXPECT_EQ(r.msgs.first()->gId, QStringLiteral("g"));
    EXPECT_EQ(r.msgs.first()->type, 2u);
    EXPECT_TRUE(r.msgs.first()->fp.isNull());  // only three columns are read
    const auto few = t()->findRecentlyMessagesSerialNumber(QStringLiteral("g"), 3);
    // Below 3 only 2 and 1 remain, since the row with seq 0 is left out. That is why min is 1 and
    // not 0.
    EXPECT_EQ(few.msgs.size(), 2);
    EXPECT_EQ(few.min, 1);
}

TEST_F(HistoryTest, StatusReadMarkMediaRedPacketTimeAndNameUpdates) {
    ChatMessage mine = makeMessage(QStringLiteral("mine"), QStringLiteral("g"), 10);
    // 100 is the account's own id, so this message counts as sent; "other" keeps a different
    // sender and counts as received.
    mine.fid = QStringLiteral("100");
    mine.sendStatus = 0;
    mine.redId = 5'000'000'000;
    ChatMessage other = makeMessage(QStringLiteral("other"), QStringLiteral("g"), 20);
    other.sendStatus = 3;
    ASSERT_TRUE(t()->insertMessage(mine));
    ASSERT_TRUE(t()->insertMessage(other));

    // Only "mine" with status 0 is still being sent; the 3 of "other" does not count.
    EXPECT_EQ(t()->fetchSendingStatus().size(), 1);
    EXPECT_EQ(t()->latestReceiveMsgTime(), 20);
    ASSERT_TRUE(t()->updateMessages({QStringLiteral("mine")}, 1));
    EXPECT_TRUE(t()->fetchSendingStatus().isEmpty());
    EXPECT_EQ(t()->latestReceiveMsgTime(), 20);
    // An empty list is accepted as success, so callers need not check for it first.
    EXPECT_TRUE(t()->updateMessages({}, 2));
    mine.sendStatus = 2;
    // Takes the new status from the message itself, unlike updateMessages, which gets a list of
    // fingerprints and one status for all of them.
    ASSERT_TRUE(t()->updateMessageSendStatus(mine));
    ASSERT_TRUE(t()->updateMessageDidRead(QStringLiteral("mine"), QStringLiteral("g")));
    // Rows are matched by the red packet id, again one beyond 32 bits. "other" has no such id, so
    // its state must remain 0 at the end.
    ASSERT_TRUE(t()->updateRedPackState(4, 5'000'000'000, QStringLiteral("g")));
    ASSERT_TRUE(t()->updateMessageTimeWithFp(QStringLiteral("mine"), QStringLiteral("g"), 30));
    mine.media = QStringLiteral("new.png");
    ASSERT_TRUE(t()->updateMediaWithMessage(mine));
    // Only fid and name are filled in, so the sender id is what selects the rows: "other" is
    // renamed.
    ChatMessage rename;
    rename.fid = QStringLiteral("peer");
    rename.name = QStringLiteral("new name");
    ASSERT_TRUE(t()->updateMessageGroupName(rename));
    ASSERT_TRUE(t()->updateMessagesDidRead({QStringLiteral("other")}, QStringLiteral("g")));

    ChatMessagePtr r = t()->findHistroyMessage(QStringLiteral("mine"));
    EXPECT_EQ(r->sendStatus, 2);
    EXPECT_TRUE(r->didRead);
    EXPECT_EQ(r->redpackState, 4);
    EXPECT_EQ(r->time, 30);
    EXPECT_EQ(r->media, QStringLiteral("new.png"));
    EXPECT_EQ(r->mediaAlbum, QStringLiteral(""));
    ChatMessagePtr o = t()->findHistroyMessage(QStringLiteral("other"));
    EXPECT_EQ(o->name, QStringLiteral("new name"));
    EXPECT_TRUE(o->didRead);
    EXPECT_EQ(o->redpackState, 0);
}

TEST_F(HistoryTest, ConversationDeletesRemoveRowsByTypeAndCleanTime) {
    // Gives the times 10, 20, 30 and 40, all in type 2.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(t()->insertMessage(makeMessage(QStringLiteral("a%1").arg(i), QStringLiteral("g"), 10 * (i + 1), 2)));
    ASSERT_TRUE(t()->insertMessage(makeMessage(QStringLiteral("b"), QStringLiteral("g"), 10, 0)));
    // The clean time is inclusive: 10 and 20 are removed, while 30 and 40 stay.
    ASSERT_TRUE(t()->deleteMessagesWithCleanTime(20, QStringLiteral("g"), 2));
    EXPECT_EQ(pageThrough(QStringLiteral("g"), QStringLiteral("1"), 2), (QStringList{QStringLiteral("a3"), QStringLiteral("a2")}));
    ASSERT_TRUE(t()->deleteMessages(QStringLiteral("g"), 2));
    EXPECT_TRUE(pageThrough(QStringLiteral("g"), QStringLiteral("1"), 2).isEmpty());
    // "b" has the same gId and a time below the clean time but type 0, so both deletes must leave
    // it alone.
    EXPECT_TRUE(t()->existMessage(QStringLiteral("b")));
    EXPECT_FALSE(t()->existMessage(QStringLiteral("a0")));
}

TEST_F(HistoryTest, TwoAccountsInOneFileNeverSeeEachOthersRows) {
    // Both handles work on the same stored data, so only the account keeps the rows apart.
    auto other = open(QStringLiteral("200"));
    ChatMsgHistoryTable* b = other->chatMsgHistoryTable();
    ChatMessage m = makeMessage(QStringLiteral("same"), QStringLiteral("g"), 10, 0, 5, QStringLiteral("shared text"));
    m.fid = QStringLiteral("100");
    m.sendStatus = 0;
    ASSERT_TRUE(t()->insertMessage(m));
    // The sender is switched to the second account's own id, so in each account the row is a
    // message it sent itself.
    m.fid = QStringLiteral("200");
    ASSERT_TRUE(b->insertMessage(m));  // same fingerprint, other account: its own row
    ChatMessage lost = makeMessage(QStringLiteral("l"), QStringLiteral("g"), 1, 2);
    lost.seq = 3;
    // The table of lost messages is filled for the first account only, to check the separation
    // there too.
    ASSERT_TRUE(db->receiverMessageLostTable()->insert(lost));

    // From here the first account changes its row and the second must notice nothing: not revoked,
    // status still 0 and still found by the search.
    ASSERT_TRUE(t()->deleteMessageWihtFp(QStringLiteral("same")));
    ASSERT_TRUE(t()->updateMessages({QStringLiteral("same")}, 1));
    EXPECT_FALSE(b->findHistroyMessage(QStringLiteral("same"))->revoked);
    EXPECT_EQ(b->findHistroyMessage(QStringLiteral("same"))->sendStatus, 0);
    EXPECT_EQ(b->fetchSendingStatus().size(), 1);
    EXPECT_EQ(b->searchRecordWithText(QStringLiteral("shared")).size(), 1);
    // The first account's own copy is revoked, so its search is empty although the other account
    // still has a match.
    EXPECT_TRUE(t()->searchRecordWithText(QStringLiteral("shared")).isEmpty());
    EXPECT_TRUE(other->receiverMessageLostTable()->findRecord().isEmpty());

    // Now the other direction: the second account deletes its row for good, and the first keeps
    // its own, which existMessage finds even though it is revoked.
    ASSERT_TRUE(b->deleteMessages(QStringLiteral("g"), 0));
    EXPECT_TRUE(t()->existMessage(QStringLiteral("same")));
    EXPECT_FALSE(b->existMessage(QStringLiteral("same")));
}
