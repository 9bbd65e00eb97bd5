// The conversation list table and the ordering of its rows.

#include "test_db_fixture.h"

#include <algorithm>

using dbtest::DbTest;

namespace {

// By default the row is an unpinned one of type 0 without a draft. The name is always filled,
// since the table refuses a row whose name is null.
MessageDto row(const QString& gId, qint64 time, bool top = false, const QString& draft = QString(), qint64 draftTime = 0,
               qint32 type = 0) {
    MessageDto d;
    d.gId = gId;
    d.name = gId + QStringLiteral("-name");
    d.time = time;
    d.isTop = top;
    d.edit = draft;
    d.draftTime = draftTime;
    d.type = type;
    d.msgType = 5;
    d.msg = QStringLiteral("last");
    return d;
}

class ChatListTest : public DbTest {
protected:
    ChatListTable* t() { return db->chatListTable(); }

    // The list as the session manager builds it: pinned and unpinned rows, sorted.
    QStringList sortedList() {
        // findHistory filters by the pin flag, so both values are queried and joined. The rows are
        // copied out of their pointers because lessThan is applied to the objects, and the stable
        // sort keeps rows that compare equal in the order the queries gave them.
        QList<MessageDto> all;
        for (int top : {1, 0})
            for (const MessageDtoPtr& d : t()->findHistory(top)) all << *d;
        std::stable_sort(all.begin(), all.end(), MessageDto::lessThan);
        QStringList ids;
        for (const MessageDto& d : all) ids << d.gId;
        return ids;
    }
};

}  // namespace

TEST(MessageDtoTest, EffectiveTimeAndOrder) {
    struct Case {
        const char* name;
        MessageDto a;
        MessageDto b;
        // Negative means that a is listed before b.
        int expected;  // a.compare(b)
    };
    // Pinning is compared first, then the effective time, which is the later of time and draftTime
    // but takes draftTime into account only when there is draft text. With time 10 and a draft at
    // 30 the row counts as 30 and goes before 20; with an empty draft it stays at 10 and goes
    // after.
    const Case cases[] = {
        {"LaterFirst", row("a", 20), row("b", 10), -1},
        {"EarlierLast", row("a", 10), row("b", 20), 1},
        {"PinnedBeforeLater", row("a", 1, true), row("b", 99), -1},
        {"UnpinnedAfterPinned", row("a", 99), row("b", 1, true), 1},
        {"DraftLaterThanLastMessage", row("a", 10, false, "draft", 30), row("b", 20), -1},
        {"DraftEarlierCountsNothing", row("a", 10, false, "draft", 5), row("b", 20), 1},
        {"EmptyDraftIgnoresDraftTime", row("a", 10, false, "", 30), row("b", 20), 1},
        {"SameTimeNotOrdered", row("a", 10), row("b", 10), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.compare(c.b), c.expected);
        // Swapping the sides must flip the sign, as the sort would be undefined with an
        // inconsistent comparison.
        EXPECT_EQ(c.b.compare(c.a), -c.expected);
    }
    EXPECT_EQ(row("a", 10, false, "d", 10).effectiveTime(), 10);
    EXPECT_EQ(row("a", 10, false, "d", 12).effectiveTime(), 12);
}

TEST_F(ChatListTest, ConversationOrderWithPinsAndDrafts) {
    for (const MessageDto& d : {row("old", 10), row("new", 50), row("pinnedOld", 5, true), row("pinnedNew", 40, true),
                                row("drafted", 20, false, "unsent", 60)})
        ASSERT_TRUE(t()->insertAlarmHistory(&d));
    // The pinned rows come first at 40 and 5. Among the others "drafted" counts as 60 because of
    // its draft, ahead of 50 and 10.
    EXPECT_EQ(sortedList(), (QStringList{"pinnedNew", "pinnedOld", "drafted", "new", "old"}));

    // The draft is stored by its time; once emptied the row sorts by its last-message time again.
    MessageDtoPtr drafted = t()->findMessageDto(QStringLiteral("drafted"), 0);
    ASSERT_TRUE(drafted);
    // Insert wrote the effective time, 60, into the time column, so the original 20 can no longer
    // be read from the row.
    EXPECT_EQ(drafted->time, 60);
    // The caller has to supply the last-message time again; emptying the draft alone would leave
    // the row sorted at 60.
    drafted->time = 20;
    drafted->edit = QString();
    ASSERT_TRUE(t()->updateAlarmHistory(drafted));
    EXPECT_EQ(sortedList(), (QStringList{"pinnedNew", "pinnedOld", "new", "drafted", "old"}));

    // Unpinning moves a row among the others by time.
    MessageDtoPtr p = t()->findMessageDto(QStringLiteral("pinnedNew"), 0);
    p->isTop = false;
    ASSERT_TRUE(t()->updateAlwaysTop(p));
    // At time 40 the unpinned row lands between "new" at 50 and "drafted" at 20.
    EXPECT_EQ(sortedList(), (QStringList{"pinnedOld", "new", "pinnedNew", "drafted", "old"}));
}

// A row is identified by gId and type together. Inserting the same pair again overwrites the
// content, here msg, and the count stays at 1.
TEST_F(ChatListTest, InsertReplacesTheRowOfTheSameConversationAndType) {
    MessageDto a = row("c", 10);
    ASSERT_TRUE(t()->insertAlarmHistory(&a));
    a.msg = QStringLiteral("newer");
    a.num = 3;
    ASSERT_TRUE(t()->insertAlarmHistory(&a));
    EXPECT_EQ(t()->existsChatListCount(QStringLiteral("c"), 0), 1);
    EXPECT_EQ(t()->findMessageDto(QStringLiteral("c"), 0)->msg, QStringLiteral("newer"));
    // Same id, another type: a second row.
    MessageDto request = row("c", 10, false, QString(), 0, 3);
    ASSERT_TRUE(t()->insertAlarmHistory(&request));
    EXPECT_EQ(t()->existsChatListCount(QStringLiteral("c"), 3), 1);
    // The argument is the pin flag, not the type, so the rows of type 0 and type 3 are both
    // returned.
    EXPECT_EQ(t()->findHistory(0).size(), 2);
}

TEST_F(ChatListTest, RowsWithoutNameOrRecordAreRefused) {
    MessageDto noName = row("c", 1);
    noName.name = QString();
    EXPECT_FALSE(t()->insertAlarmHistory(&noName));
    // The cast gives the null argument a definite pointer type; the table must refuse it instead
    // of reading through it.
    EXPECT_FALSE(t()->insertAlarmHistory(static_cast<const MessageDto*>(nullptr)));
    EXPECT_FALSE(t()->updateAlarmHistory(static_cast<const MessageDto*>(nullptr)));
    EXPECT_EQ(t()->existsChatListCount(QStringLiteral("c"), 0), 0);
}

TEST_F(ChatListTest, EveryFieldRoundTrips) {
    // Both times exceed 32 bits, so a narrowing anywhere on the way would show.
    MessageDto d = row("g", 123456789012, true, "draft", 223456789012, 2);
    d.showCus = 1;
    d.fid = QStringLiteral("7");
    d.replyFp = QStringLiteral("fp");
    d.num = 4;
    d.remind = QStringLiteral("1,2");
    d.tid = QStringLiteral("tid");
    d.seq = 99;
    ASSERT_TRUE(t()->insertAlarmHistory(&d));
    MessageDtoPtr r = t()->findMessageDto(QStringLiteral("g"), 2);
    ASSERT_TRUE(r);
    MessageDto expected = d;
    // The draft is later than the message, so the stored time is 223456789012 and not the
    // 123456789012 that was passed in.
    expected.time = d.effectiveTime();
    // Comparing whole field maps means a field later added to fieldTable is checked here without
    // changing the test.
    EXPECT_EQ(MessageDto::fieldTable().toMap(*r), MessageDto::fieldTable().toMap(expected));
}

TEST_F(ChatListTest, SingleColumnUpdates) {
    // Two rows share the id "x" and differ in type, 2 and 0, so each update below shows whether it
    // picks its row by type as well.
    MessageDto g = row("x", 10, false, QString(), 0, 2);
    g.remind = QStringLiteral("5");
    g.num = 2;
    MessageDto p = row("x", 10);
    p.remind = QStringLiteral("5");
    p.num = 7;
    ASSERT_TRUE(t()->insertAlarmHistory(&g));
    ASSERT_TRUE(t()->insertAlarmHistory(&p));

    // No type is passed, yet only the row of type 2 loses its reminder.
    ASSERT_TRUE(t()->clearRemind(QStringLiteral("x")));
    EXPECT_EQ(t()->findMessageDto(QStringLiteral("x"), 2)->remind, QStringLiteral(""));
    EXPECT_EQ(t()->findMessageDto(QStringLiteral("x"), 0)->remind, QStringLiteral("5"));  // one-to-one untouched

    ASSERT_TRUE(t()->updateNum(QStringLiteral("x"), 9, 2));
    EXPECT_EQ(t()->findMessageDto(QStringLiteral("x"), 2)->num, 9);
    // Takes no id and applies to the whole list: the 7 of the type 0 row becomes 0.
    ASSERT_TRUE(t()->clearUnreadNum());
    EXPECT_EQ(t()->findMessageDto(QStringLiteral("x"), 0)->num, 0);

    ASSERT_TRUE(t()->updateChatName(QStringLiteral("renamed"), QStringLiteral("x"), 2));
    EXPECT_EQ(t()->findMessageDto(QStringLiteral("x"), 2)->name, QStringLiteral("renamed"));

    // The fixture's clock is set by hand because updateChatDraft stamps the draft with it. 5000 is
    // later than the row's time of 10, so it becomes the effective time too.
    now = 5000;
    ASSERT_TRUE(t()->updateChatDraft(QStringLiteral("typing"), QStringLiteral("x"), 0));
    EXPECT_EQ(t()->findChatDraft(QStringLiteral("x"), 0), QStringLiteral("typing"));
    EXPECT_EQ(t()->findMessageDto(QStringLiteral("x"), 0)->draftTime, 5000);
    EXPECT_EQ(t()->findMessageDto(QStringLiteral("x"), 0)->effectiveTime(), 5000);
    // A draft for an unknown conversation reports success but creates no row, so a true result
    // does not prove that the text was kept.
    ASSERT_TRUE(t()->updateChatDraft(QStringLiteral("lost"), QStringLiteral("nobody"), 0));
    EXPECT_EQ(t()->existsChatListCount(QStringLiteral("nobody"), 0), 0);
    EXPECT_EQ(t()->findChatDraft(QStringLiteral("nobody"), 0), QStringLiteral(""));

    ASSERT_TRUE(t()->deleteChatHistory(QStringLiteral("x"), 2));
    EXPECT_FALSE(t()->findMessageDto(QStringLiteral("x"), 2));
    EXPECT_TRUE(t()->findMessageDto(QStringLiteral("x"), 0));
}

TEST_F(ChatListTest, TwoAccountsKeepSeparateLists) {
    // A second account is opened beside the fixture's own, and the same row is put into both
    // lists.
    auto other = open(QStringLiteral("200"));
    MessageDto d = row("c", 10);
    d.num = 3;
    ASSERT_TRUE(t()->insertAlarmHistory(&d));
    ASSERT_TRUE(other->chatListTable()->insertAlarmHistory(&d));
    // Neither this call nor the delete may reach the other account, whose row must still exist
    // with its unread number of 3.
    ASSERT_TRUE(t()->clearUnreadNum());
    ASSERT_TRUE(t()->deleteChatHistory(QStringLiteral("c"), 0));
    MessageDtoPtr theirs = other->chatListTable()->findMessageDto(QStringLiteral("c"), 0);
    ASSERT_TRUE(theirs);
    EXPECT_EQ(theirs->num, 3);
    EXPECT_TRUE(t()->findHistory(0).isEmpty());
}
