// The chat-record search through the full-text index: the same rows in the same order as the LIKE
// scan and as a plain substring test, for Chinese and Latin text and patterns of every length;
// the index kept up to date (stores, a background build, a lagging mark), recalls and deletions.

#include "test_db_fixture.h"

#include "foundation/Queue.h"

#include <deque>
#include <random>
#include <sqlite3.h>

using dbtest::DbTest;
using dbtest::makeMessage;
using Method = ChatMsgHistoryTable::SearchMethod;

namespace {

// One message of the shared sample. Its position in kRows becomes its fingerprint, so kRows[11] is
// stored as f11. Several tests name f3, f11, f13, f15, f29 or f31 directly: add new rows at the
// end, or those names move to other texts.
struct Row {
    const char* txt;
    const char* gId;
    quint64 type;
    // Only messages with 5 here are searched. The rows with 6 and 8 hold words that queries look
    // for, so a search that forgot the type would return too much.
    quint64 msgType;
};

// Conversations c0..c3 (c2 and c3 are groups). Times repeat so that ties are ordered by row.
const Row kRows[] = {
    {"好的，明天见", "c0", 0, 5},
    {"明天 meeting at 10", "c1", 0, 5},
    {"Hello World", "c2", 2, 5},
    {"hello world!", "c0", 0, 5},
    {"HELLO", "c3", 2, 5},
    {"ok", "c1", 0, 5},
    {"OK", "c0", 0, 5},
    {"好", "c2", 2, 5},
    {"好的", "c3", 2, 5},
    {"的", "c0", 0, 5},
    {"项目更新 Update", "c1", 0, 5},
    {"100% sure", "c2", 2, 5},
    {"100 percent sure", "c3", 2, 5},
    {"a_b", "c0", 0, 5},
    {"axb", "c1", 0, 5},
    {"back\\slash", "c2", 2, 5},
    {"say \"hi\" now", "c3", 2, 5},
    {"Ünïcödé Straße ünïcödé", "c0", 0, 5},
    {"émoji 😀 here", "c1", 0, 5},
    {"😀", "c2", 2, 5},
    {"中文English混合Text", "c3", 2, 5},
    {"", "c0", 0, 5},
    {"   ", "c1", 0, 5},
    {"ab", "c2", 2, 5},
    {"abc", "c3", 2, 5},
    {"abcabc", "c0", 0, 5},
    {"xyz 好的 xyz", "c1", 0, 5},
    {"hello image", "c2", 2, 6},  // not a text message
    {"明天见 notice", "c3", 2, 8},
    {"ZZ top", "c0", 0, 5},
    {"zz", "c1", 0, 5},
    {"x%' ; DROP TABLE message;-- y", "c2", 2, 5},
    {"star * NEAR(a b) \"x\" AND", "c3", 2, 5},  // the full-text query language, as plain text
    {"ctl\x01x\x02", "c1", 0, 5},               // the index's own padding and every-text token
};

// The lengths matter: a trigram index needs three characters, so patterns of one and two take
// another way than longer ones. The case pairs tell ASCII letters, which are folded, from letters
// such as Ü, which are not. "STRASSE" must not find "Straße", and "mage" occurs only in a row that
// is not a text message.
const char* const kQueries[] = {
    "", "h", "H", "he", "HE", "hel", "Hello", "hello world", "o", "ok", "OK", "Ok", "k", "好", "好的", "明天",
    "明天见", "的", "，", "项目", "update", "UPDATE", "%", "_", "100%", "%sure", "a_b", "a%b", "\\", "back\\",
    "\\s", "\"hi\"", "\"", "ü", "Ü", "ünï", "ÜNÏ", "straße", "STRASSE", "é", "😀", "😀 h", "中文e", "中文E", "t",
    "x", "z", "Z", "zz", "ZZ", "zz ", "xyz", "nothing", "abc", "bca", "cab", "abcabc", "abcabca", " ", "  ",
    "   ", "    ", "e混", "Text", "TEXT", "mage", "notice", "s", "10", "0 ", "b", "%' ; DROP TABLE message;--", "';--",
    "*", "* n", "near(", "and", "AND", "\x01", "\x02", "l\x01", "\x01x", "x\x02", "l\x01x\x02"};

// A queue whose blocks run only when the test says so, one at a time.
class ManualQueue final : public Queue {
public:
    // Only stores the block; nothing runs before runOne is called, which lets a test look at the
    // state between two steps.
    void async(Block block) override { blocks_.push_back(std::move(block)); }
    // Runs at once, ahead of the blocks that wait, and leaves running_ as it is.
    void sync(const Block& block) override { block(); }
    // True only while runOne is inside a block, so code that asks whether it is on the queue gets
    // the answer a real queue would give.
    bool isCurrent() const override { return running_; }
    QString name() const override { return QStringLiteral("manual"); }
    // Runs the oldest block and returns false when none waits. The block leaves the deque before
    // it runs, so one that queues a successor adds it behind the others, and waiting() afterwards
    // counts only what is still to come.
    bool runOne() {
        if (blocks_.empty()) return false;
        Block b = std::move(blocks_.front());
        blocks_.pop_front();
        running_ = true;
        b();
        running_ = false;
        return true;
    }
    size_t waiting() const { return blocks_.size(); }

private:
    std::deque<Block> blocks_;
    bool running_ = false;
};

// Lowers ASCII letters only, as SQLite's LIKE does by default: A is 65 and becomes 65 + 32 = 97,
// while Ü stays. QString::toLower would also fold Ü, and expected() would then ask for hits the
// searches do not give.
QString fold(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return out;
}

// The fixture compares three answers to one query: the index, the LIKE scan, and expected(), which
// tests each text in C++. store fills the message table from kRows, expectAllQueriesAgree runs the
// comparison for each query, and indexedRows and indexIsSound look into the full-text tables
// themselves.
class SearchTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Searches in one conversation go through the index too, unless a test says otherwise.
        db->searchIndex()->setConversationScanRows(0);
    }

    // Asks db each time, because some tests close the database and open it again; a stored pointer
    // would then belong to the closed one.
    ChatMsgHistoryTable* t() { return db->chatMsgHistoryTable(); }

    // Stores kRows[from] up to but not including kRows[to], so a test can fill the table in parts
    // and still get the same fingerprints and times as in one go.
    void store(int from, int to, qint64 timeBase = 100) {
        for (int i = from; i < to; ++i) {
            const Row& r = kRows[i];
            // The times run out of row order and repeat every seven rows: with base 100, rows 0, 1
            // and 2 get 100, 105 and 103, and row 7 gets 100 again. Sorting by time and breaking
            // ties by row id are both needed to get the expected order.
            ChatMessage m = makeMessage(QStringLiteral("f%1").arg(i), QString::fromUtf8(r.gId), timeBase + (i * 5) % 7,
                                        r.type, r.msgType, QString::fromUtf8(r.txt));
            // Every third message runs the other way, so that the conversations hold both sent and
            // received messages.
            if (i % 3 == 0) std::swap(m.fid, m.tid);
            m.fid = m.fid == QStringLiteral("me") ? QStringLiteral("100") : m.fid;
            // A failed ASSERT in a helper leaves only the helper, so the calling test goes on with
            // fewer rows.
            ASSERT_TRUE(t()->insertMessage(m)) << i;
        }
    }
    void storeAll() { store(0, static_cast<int>(std::size(kRows))); }

    // What a search must give: the account's text messages not recalled that contain the query,
    // ASCII letters folded, oldest first (ties by row).
    QStringList expected(const QString& query, const QString& gId = QString()) {
        QStringList fps;
        // The statement leaves the text alone and only picks account, type and state, so this
        // answer depends on neither LIKE nor the index. Its order, time and then row id, is the
        // order demanded of a search in one conversation.
        SqliteStatement st = db->db()->prepare(QStringLiteral(
            "SELECT fp, txt, g_id FROM message WHERE account_uid = '100' AND msg_type = 5 AND revoked = 0 ORDER BY "
            "time, _id"));
        while (st.step()) {
            // A null id stands for all conversations.
            if (!gId.isNull() && st.text(2) != gId) continue;
            if (fold(st.text(1)).contains(fold(query))) fps << st.text(0);
        }
        return fps;
    }

    static QStringList fpsOf(const QList<ChatRecordInfoPtr>& hits, QStringList* targets = nullptr) {
        QStringList fps;
        // With targets given, each hit also leaves its partner, conversation and date there, so a
        // wrong order or date of the conversations shows even if the messages agree.
        for (const ChatRecordInfoPtr& hit : hits) {
            if (targets) *targets << QStringLiteral("%1/%2/%3").arg(hit->targetId, hit->gId).arg(hit->date);
            for (const ChatMessagePtr& m : hit->messages) fps << m->fp;
        }
        return fps;
    }
    // One joined string makes a failed comparison print both lists in full.
    static std::string str(const QStringList& l) { return l.join(QLatin1Char(' ')).toStdString(); }
    static QStringList fpsOf(const ChatMessageList& msgs) {
        QStringList fps;
        for (const ChatMessagePtr& m : msgs) fps << m->fp;
        return fps;
    }

    // Both searches against the substring test, for every query and conversation.
    void expectAllQueriesAgree() {
        for (const char* q : kQueries) {
            const QString query = QString::fromUtf8(q);
            SCOPED_TRACE(q);
            QStringList indexTargets, scanTargets;
            const QStringList viaIndex = fpsOf(t()->searchRecordWithText(query, Method::Index), &indexTargets);
            const QStringList viaScan = fpsOf(t()->searchRecordWithText(query, Method::Scan), &scanTargets);
            // The global search groups its rows by conversation: the same rows as the substring test.
            QStringList sortedScan = viaScan;
            QStringList all = expected(query);
            // Sorting both sides removes the grouping by conversation, which expected() does not
            // have. The order itself is checked by the next comparison, where index and scan are
            // compared unsorted.
            sortedScan.sort();
            all.sort();
            EXPECT_EQ(str(sortedScan), str(all));
            EXPECT_EQ(str(viaIndex), str(viaScan));
            EXPECT_EQ(str(indexTargets), str(scanTargets));
            // The screens' summaries: the scan's conversations, newest hit first.
            const std::string summary = summaryOf(t()->searchRecordWithText(query, Method::Scan), true);
            EXPECT_EQ(summaryOf(t()->searchRecordSummaries(query, Method::Index), false), summary);
            EXPECT_EQ(summaryOf(t()->searchRecordSummaries(query, Method::Scan), false), summary);
            for (const char* gId : {"c0", "c1", "c2", "c3"}) {
                const QString g = QString::fromLatin1(gId);
                const QStringList scoped = fpsOf(t()->searchRecordWithText(query, g, Method::Index));
                // Within one conversation there is no grouping, so here the order is compared
                // directly, with the scan and with expected().
                EXPECT_EQ(str(scoped), str(fpsOf(t()->searchRecordWithText(query, g, Method::Scan)))) << gId;
                EXPECT_EQ(str(scoped), str(expected(query, g))) << gId;
                // Page by page, in pages of one, two and the screens' twenty.
                for (int size : {1, 2, ChatMsgHistoryTable::kSearchPageSize})
                    for (Method m : {Method::Index, Method::Scan})
                        EXPECT_EQ(str(paged(query, g, size, m)), str(scoped)) << gId << " pages of " << size;
            }
        }
    }

    // A search's conversations as the screens list them: newest hit first, ties in the order the
    // full search gives them (`sortScan`); each with its count, and its text when alone.
    static std::string summaryOf(QList<ChatRecordInfoPtr> hits, bool sortScan) {
        // Summaries are passed with false and so must arrive in the right order already. The
        // scan's result is sorted here, stably, so that conversations with the same date keep the
        // order the search gave them.
        if (sortScan)
            std::stable_sort(hits.begin(), hits.end(),
                             [](const ChatRecordInfoPtr& a, const ChatRecordInfoPtr& b) { return a->date > b->date; });
        QStringList out;
        for (const ChatRecordInfoPtr& h : hits)
            out << QStringLiteral("%1/%2/%3/%4/%5/%6")
                       .arg(h->targetId, h->gId)
                       .arg(h->isGroup)
                       .arg(h->date)
                       .arg(h->hitCount())
                       .arg(h->hitCount() == 1 && !h->messages.isEmpty() ? h->messages.first()->fp : QString());
        return out.join(QLatin1Char(' ')).toStdString();
    }
    QStringList paged(const QString& query, const QString& gId, int size, Method method) {
        QStringList fps;
        ChatMsgHistoryTable::SearchCursor cursor;
        // The limit ends the loop if a cursor does not move on. The sample has 34 rows, so even
        // pages of one stay well below it.
        for (int pages = 0; pages < 100; ++pages) {
            ChatMsgHistoryTable::SearchCursor next;
            const ChatMessageList page = t()->searchRecordPage(query, gId, cursor, size, &next, method);
            EXPECT_LE(page.size(), size);
            fps << fpsOf(page);
            // A page that is not full is the last. When the hits fill it exactly, one more call
            // returns an empty page: four hits in pages of two are read as 2, 2 and 0.
            if (page.size() < size) break;
            cursor = next;
        }
        return fps;
    }

    // Counts the entries in the trigram table itself, for all accounts and conversations. The
    // quotes make the pattern a plain FTS5 string, so the space in "zz " counts; the pattern must
    // not hold a quote itself. A query that gives no row returns -1, which no expected count
    // equals.
    qint64 indexedRows(const QString& trigram) {
        SqliteStatement st = db->db()->prepare(QStringLiteral("SELECT count(*) FROM message_fts WHERE message_fts MATCH ?"));
        st.bind(1, QLatin1Char('"') + trigram + QLatin1Char('"'));
        return st.step() ? st.int64(0) : -1;
    }
    // In FTS5, inserting 'integrity-check' into the column named like the table is a command: it
    // stores nothing, and it fails when the index is damaged. Both tables have to pass.
    bool indexIsSound() {
        return db->db()->exec(QStringLiteral("INSERT INTO message_fts (message_fts, rank) VALUES ('integrity-check', 0)")) &&
               db->db()->exec(
                   QStringLiteral("INSERT INTO message_fts_short (message_fts_short, rank) VALUES ('integrity-check', 0)"));
    }
};

}  // namespace

TEST_F(SearchTest, IndexAndScanFindTheSameRowsInTheSameOrderForEveryPattern) {
    // Without a usable index the comparison would say nothing about it, so the test stops here.
    ASSERT_TRUE(db->searchIndex() && db->searchIndex()->isUsable());
    storeAll();
    // Another account's rows and a recalled row share the file and the index.
    auto other = open(QStringLiteral("200"));
    // Same conversation and same words as in the sample: only the account keeps this row out of
    // the results.
    ASSERT_TRUE(other->chatMsgHistoryTable()->insertMessage(
        makeMessage(QStringLiteral("o1"), QStringLiteral("c0"), 101, 0, 5, QStringLiteral("hello 好的 from 200"))));
    ASSERT_TRUE(t()->insertMessage(makeMessage(QStringLiteral("r"), QStringLiteral("c0"), 102, 0, 5,
                                               QStringLiteral("hello 好的 recalled"))));
    // A recall keeps the row in the table and marks it, so the search has to leave it out by its
    // state.
    ASSERT_TRUE(t()->deleteMessageWihtFp(QStringLiteral("r")));
    expectAllQueriesAgree();
    // The searches brought the index up to date on the way; no test code asked for it here.
    EXPECT_EQ(db->searchIndex()->backlog(), 0);
    EXPECT_TRUE(t()->searchRecordWithText(QString()).isEmpty());
    EXPECT_TRUE(indexIsSound());
}

TEST_F(SearchTest, PercentUnderscoreAndBackslashAreMatchedLiterally) {
    storeAll();
    struct Case {
        const char* query;
        QStringList fps;
    };
    // Each pattern has a row that it would find wrongly as a wildcard: "100%" would also match
    // "100 percent sure", and "a_b" would match "axb". For "%", f31 comes before f11 because its
    // time is 100 + 155 % 7 = 101 against 100 + 55 % 7 = 106.
    const Case cases[] = {
        {"100%", {QStringLiteral("f11")}},
        {"%", {QStringLiteral("f31"), QStringLiteral("f11")}},  // grouped by conversation, both in c2
        {"%' ; DROP TABLE message;--", {QStringLiteral("f31")}},
        {"a_b", {QStringLiteral("f13")}},
        {"_", {QStringLiteral("f13")}},
        {"\\", {QStringLiteral("f15")}},
        {"a%b", {}},
    };
    for (const Case& c : cases) {
        for (Method m : {Method::Index, Method::Scan}) {
            SCOPED_TRACE(std::string(c.query) + (m == Method::Index ? " index" : " scan"));
            EXPECT_EQ(str(fpsOf(t()->searchRecordWithText(QString::fromUtf8(c.query), m))), str(c.fps));
        }
    }
}

TEST_F(SearchTest, RowsAboveTheMarkAreScannedUntilIndexed) {
    // With a limit of 0 a search does not index anything first, so the backlog stays for the
    // searches to deal with.
    db->searchIndex()->setSearchCatchUpLimit(0);
    store(0, 12);
    ASSERT_TRUE(db->searchIndex()->catchUp(5, 2));
    // The mark is the highest row id that is indexed, and the backlog is what lies above it: of
    // twelve rows, five are done and seven remain.
    EXPECT_EQ(db->searchIndex()->mark(), 5);
    EXPECT_EQ(db->searchIndex()->backlog(), 7);
    store(12, static_cast<int>(std::size(kRows)));
    EXPECT_GT(db->searchIndex()->backlog(), 0);
    // Hits now come partly from the index, partly from a scan of the rows above the mark. They
    // must be merged into one order without a row missing or given twice.
    expectAllQueriesAgree();
    EXPECT_GT(db->searchIndex()->backlog(), 0);  // the search did not catch up
    ASSERT_TRUE(db->searchIndex()->catchUp());
    EXPECT_EQ(db->searchIndex()->backlog(), 0);
    expectAllQueriesAgree();
}

TEST_F(SearchTest, ASearchCatchesUpASmallBacklogFirst) {
    storeAll();
    // No write queue is set, so storing alone leaves the rows unindexed.
    EXPECT_GT(db->searchIndex()->backlog(), 0);
    EXPECT_EQ(str(fpsOf(t()->searchRecordWithText(QStringLiteral("好的"), QStringLiteral("c3")))),
              str(expected(QStringLiteral("好的"), QStringLiteral("c3"))));
    EXPECT_EQ(db->searchIndex()->backlog(), 0);
    // These are f2, f3 and f4, written "Hello", "hello" and "HELLO", so the index holds folded
    // letters. "hello image" is not a text message and is not counted.
    EXPECT_EQ(indexedRows(QStringLiteral("hel")), 3);
}

TEST_F(SearchTest, RecallsAndDeletionsLeaveTheIndex) {
    storeAll();
    ASSERT_TRUE(db->searchIndex()->catchUp());
    ASSERT_EQ(indexedRows(QStringLiteral("hel")), 3);  // f2 (c2), f3 (c0), f4 (c3)
    // Only "ZZ top" has this trigram; the row "zz" is too short to have one.
    ASSERT_EQ(indexedRows(QStringLiteral("zz ")), 1);

    ASSERT_TRUE(t()->deleteMessageWihtFp(QStringLiteral("f3")));
    EXPECT_EQ(indexedRows(QStringLiteral("hel")), 2);
    ASSERT_TRUE(t()->deleteMessageWihtFp(QStringLiteral("f3")));  // recalled twice: taken out once
    EXPECT_EQ(indexedRows(QStringLiteral("hel")), 2);
    ASSERT_TRUE(t()->deleteMessages(QStringLiteral("c3"), 2));
    // f4 went with conversation c3, which leaves f2.
    EXPECT_EQ(indexedRows(QStringLiteral("hel")), 1);
    const qint64 timeOfZzTop = 100 + (29 * 5) % 7;  // f29, "ZZ top" in c0
    // The clean time is inclusive. f29 has the time 100 + 145 % 7 = 105: cleaning up to 104 keeps
    // it, cleaning up to 105 removes it.
    ASSERT_TRUE(t()->deleteMessagesWithCleanTime(timeOfZzTop - 1, QStringLiteral("c0"), 0));
    EXPECT_EQ(indexedRows(QStringLiteral("zz ")), 1);
    ASSERT_TRUE(t()->deleteMessagesWithCleanTime(timeOfZzTop, QStringLiteral("c0"), 0));
    EXPECT_EQ(indexedRows(QStringLiteral("zz ")), 0);
    EXPECT_TRUE(indexIsSound());
    expectAllQueriesAgree();

    // Rows not yet indexed are recalled and deleted without touching the index.
    db->searchIndex()->setSearchCatchUpLimit(0);
    ASSERT_TRUE(t()->insertMessage(makeMessage(QStringLiteral("late"), QStringLiteral("c1"), 200, 0, 5,
                                               QStringLiteral("late hello"))));
    ASSERT_TRUE(t()->deleteMessageWihtFp(QStringLiteral("late")));
    // One call has to handle both kinds of row: the older messages of c1 are in the index and must
    // be taken out, while the late one lies above the mark and was never added.
    ASSERT_TRUE(t()->deleteMessages(QStringLiteral("c1"), 0));
    // Catching up must pass over the recalled and deleted rows, so the count stays at one, which
    // is f2.
    ASSERT_TRUE(db->searchIndex()->catchUp());
    EXPECT_EQ(indexedRows(QStringLiteral("hel")), 1);
    EXPECT_TRUE(indexIsSound());
    expectAllQueriesAgree();
}

TEST_F(SearchTest, StoresOnTheDatabaseQueueKeepTheIndexUpToDateInBatches) {
    auto queue = SerialQueue::create(QStringLiteral("search.db.queue"));
    db->setWriteQueue(queue);
    const qint64 batch = MessageSearchIndex::kBatchRows;
    // One row fewer than a batch, so that the next store is the one that starts the indexing.
    for (qint64 n = 0; n < batch - 1; ++n) {
        queue->async([this, n] {
            t()->insertMessage(makeMessage(QStringLiteral("q%1").arg(n), QStringLiteral("c0"), 1000 + n, 0, 5,
                                           QStringLiteral("queued %1").arg(n)));
        });
    }
    // The queue is serial, so an empty block run with sync returns only after all stores queued
    // before it.
    queue->sync([] {});
    EXPECT_EQ(db->searchIndex()->backlog(), batch - 1);  // below a batch: left for later
    queue->async([this] {
        t()->insertMessage(makeMessage(QStringLiteral("last"), QStringLiteral("c0"), 5000, 0, 5, QStringLiteral("queued")));
    });
    // The indexing queues blocks of its own, and each sync waits only for those queued so far,
    // hence the repetition. The limit of 100 rounds makes a build that never ends fail the check
    // below and not hang.
    for (int i = 0; i < 100 && (db->searchIndex()->isBuilding() || db->searchIndex()->backlog() > 0); ++i)
        queue->sync([] {});
    EXPECT_EQ(db->searchIndex()->backlog(), 0);
    // The batch - 1 numbered texts and the last one all contain "queued".
    EXPECT_EQ(indexedRows(QStringLiteral("que")), batch);
    db->setWriteQueue(nullptr);
}

TEST_F(SearchTest, AnExistingDatabaseIsIndexedInTheBackgroundInSteps) {
    // A database written before the index existed, and one indexed in the first way (trigrams
    // without positions under the message's row id, every row done).
    const char* const kOldFiles[] = {
        "DROP TABLE message_fts; DROP TABLE message_fts_short; DROP TABLE message_search_mark; DROP TABLE "
        "message_search_conv",
        "DROP TABLE message_fts; DROP TABLE message_fts_short; DROP TABLE message_search_conv; CREATE VIRTUAL TABLE message_fts USING fts5(body, "
        "content='', tokenize='trigram case_sensitive 1', detail=none, columnsize=0); INSERT INTO message_fts (rowid, "
        "body) SELECT _id, txt FROM message; UPDATE message_search_mark SET format = 1, last_row = (SELECT max(_id) "
        "FROM message)",
    };
    // Two full chunks and 17 rows more, so the build has full steps as well as a shorter last one.
    const qint64 count = MessageSearchIndex::kChunkRows * 2 + 17;
    for (const char* oldFile : kOldFiles) {
        SCOPED_TRACE(oldFile);
        db.reset();
        db = open(QStringLiteral("100"));
        // The second round works in the same file, so the rows of the first must go.
        db->db()->exec(QStringLiteral("DELETE FROM message"));
        ChatMessageList rows;
        for (qint64 n = 0; n < count; ++n)
            rows << std::make_shared<ChatMessage>(makeMessage(QStringLiteral("e%1").arg(n), QStringLiteral("c%1").arg(n % 5),
                                                              n, 0, 5, QStringLiteral("text %1 号码").arg(n)));
        ASSERT_EQ(t()->insertMessages(rows), count);
        // Steps are measured in row ids, and after the deletion above the ids need not start at 1.
        // The loop over the steps therefore works with the first id found.
        const qint64 firstRow = [&] {
            SqliteStatement st = db->db()->prepare(QStringLiteral("SELECT min(_id) FROM message"));
            return st.step() ? st.int64(0) : -1;
        }();
        ASSERT_TRUE(db->db()->exec(QString::fromUtf8(oldFile)));
        // The old state must be on disk before the next open, since opening is what finds the
        // missing or older tables.
        db.reset();
        db = open(QStringLiteral("100"));
        ASSERT_TRUE(db->searchIndex()->isUsable());
        // Even the second file starts from zero: its own mark said that every row was done, but in
        // a format that no longer serves.
        EXPECT_EQ(db->searchIndex()->mark(), 0);
        // Until the build is done, the searches scan what it has not covered.
        db->searchIndex()->setSearchCatchUpLimit(0);
        EXPECT_EQ(summaryOf(t()->searchRecordSummaries(QStringLiteral("17 号码")), false),
                  summaryOf(t()->searchRecordWithText(QStringLiteral("17 号码"), Method::Scan), true));
        auto queue = std::make_shared<ManualQueue>();
        // Setting the queue starts the build, so one block waits although nothing was stored
        // since.
        db->setWriteQueue(queue);
        // One step per block, each queued behind whatever else waits.
        for (qint64 step = 1; step * MessageSearchIndex::kChunkRows < firstRow + count; ++step) {
            // Exactly one block: each step queues the next only when it is done, so stores that
            // arrive meanwhile get their turn in between.
            ASSERT_EQ(queue->waiting(), 1u);
            ASSERT_TRUE(queue->runOne());
            EXPECT_EQ(db->searchIndex()->mark(), step * MessageSearchIndex::kChunkRows);
            // Half-built, the index knows only the rows up to the mark, and the summaries must
            // still equal a full scan.
            EXPECT_EQ(summaryOf(t()->searchRecordSummaries(QStringLiteral("号")), false),
                      summaryOf(t()->searchRecordWithText(QStringLiteral("号"), Method::Scan), true));
        }
        ASSERT_TRUE(queue->runOne());
        EXPECT_EQ(queue->waiting(), 0u);
        EXPECT_FALSE(db->searchIndex()->isBuilding());
        EXPECT_EQ(db->searchIndex()->backlog(), 0);
        // A space and two characters make up one trigram, which is in each of the texts.
        EXPECT_EQ(indexedRows(QStringLiteral(" 号码")), count);
        EXPECT_EQ(fpsOf(t()->searchRecordWithText(QStringLiteral("17 号码"))).size(),
                  fpsOf(t()->searchRecordWithText(QStringLiteral("17 号码"), Method::Scan)).size());
        // A single character is shorter than a trigram, so this checks the way for short patterns.
        EXPECT_EQ(fpsOf(t()->searchRecordWithText(QStringLiteral("号"))).size(), count);
        EXPECT_EQ(summaryOf(t()->searchRecordSummaries(QStringLiteral("号")), false),
                  summaryOf(t()->searchRecordWithText(QStringLiteral("号"), Method::Scan), true));
        EXPECT_TRUE(indexIsSound());
        db->setWriteQueue(nullptr);
    }
}

TEST_F(SearchTest, ClosingRecordsStatisticsForTheTablesItsQueriesUsed) {
    storeAll();
    int completions = 0;
    // Runs a history query so that the connection has used the message table before it closes. The
    // completion is called before the method returns, as the count is checked right after.
    t()->findHistroyMessages(QStringLiteral("c0"), QStringLiteral("1"), 0, 1000, [&](bool, OfflineMsgBriefInfoPtr) { ++completions; });
    EXPECT_EQ(completions, 1);
    // The statistics are written on closing, so the database has to be closed before the file is
    // looked at.
    db.reset();
    // A plain SQLite connection, so that reading the file does not run the client's own opening
    // and closing steps.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dbFile().toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // sqlite_stat1 exists only once statistics were gathered, so without them this prepare already
    // fails.
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT count(*) FROM sqlite_stat1 WHERE tbl = 'message'", -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_GT(sqlite3_column_int(st, 0), 0);
    // The statement has to be finalized first; sqlite3_close refuses to close a connection with
    // open statements.
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

TEST_F(SearchTest, ASearchThroughTheIndexDoesNotReadEveryRow) {
    ChatMessageList rows;
    for (int n = 0; n < 3000; ++n)
        rows << std::make_shared<ChatMessage>(makeMessage(QStringLiteral("v%1").arg(n), QStringLiteral("c%1").arg(n % 9),
                                                          n, n % 2 ? 2 : 0, 5, QStringLiteral("line %1 of 好的 text").arg(n)));
    // The one row with these words, changed before it is stored, so each query below has exactly
    // one hit among 3000 rows.
    rows[1234]->txt += QStringLiteral(" 台风 needle");
    ASSERT_EQ(t()->insertMessages(rows), 3000);
    ASSERT_TRUE(db->searchIndex()->catchUp());
    // Virtual machine steps, counted in units of 100.
    qint64 steps = 0;
    // SQLite calls this after every 100 steps. The comma expression counts and then returns 0; any
    // other value would interrupt the query. Counting steps instead of time makes the result
    // independent of the machine's speed.
    sqlite3_progress_handler(
        db->db()->handle(), 100, [](void* counter) { return ++*static_cast<qint64*>(counter), 0; }, &steps);
    auto cost = [&](const char* query, Method method) {
        steps = 0;
        EXPECT_EQ(t()->searchRecordWithText(QString::fromUtf8(query), method).size(), 1) << query;
        return steps;
    };
    for (const char* query : {"needle", "台风", "台"}) {
        SCOPED_TRACE(query);
        // The index has to cost less than a twentieth of the scan, for a long pattern as well as
        // for two characters and one.
        EXPECT_LT(cost(query, Method::Index) * 20, cost(query, Method::Scan));
    }
    // The handler holds the address of a local variable, so it must be removed before the test
    // returns and the fixture closes the database.
    sqlite3_progress_handler(db->db()->handle(), 0, nullptr, nullptr);
}

TEST_F(SearchTest, ASearchInASmallConversationReadsItsRowsInsteadOfTheIndex) {
    ChatMessageList rows;
    for (int n = 0; n < 3000; ++n)
        rows << std::make_shared<ChatMessage>(makeMessage(QStringLiteral("w%1").arg(n), n < 2990 ? QStringLiteral("big") : QStringLiteral("small"),
                                                          n, 0, 5, QStringLiteral("好的吗 %1").arg(n)));
    ASSERT_EQ(t()->insertMessages(rows), 3000);
    ASSERT_TRUE(db->searchIndex()->catchUp());
    qint64 steps = 0;
    sqlite3_progress_handler(
        db->db()->handle(), 100, [](void* counter) { return ++*static_cast<qint64*>(counter), 0; }, &steps);
    auto cost = [&](const QString& gId, Method method, int expect) {
        steps = 0;
        EXPECT_EQ(t()->searchRecordWithText(QStringLiteral("好的吗"), gId, method).size(), expect) << gId.toStdString();
        return steps;
    };
    // "small" has exactly 10 messages and so is just within the limit; "big" has 2990.
    db->searchIndex()->setConversationScanRows(10);
    const qint64 small = cost(QStringLiteral("small"), Method::Index, 10);
    // Finding out how large the conversation is costs something too, so up to twice the scan is
    // allowed. The 5 covers counts so small that doubling leaves no room.
    EXPECT_LE(small, cost(QStringLiteral("small"), Method::Scan, 10) * 2 + 5);
    EXPECT_LT(small * 20, cost(QStringLiteral("big"), Method::Index, 2990));  // more than 10 rows: the index
    // Through the index, too, only the conversation's own hits are read (its row id ranges).
    db->searchIndex()->setConversationScanRows(0);
    EXPECT_LT(cost(QStringLiteral("small"), Method::Index, 10) * 20, cost(QStringLiteral("big"), Method::Index, 2990));
    sqlite3_progress_handler(db->db()->handle(), 0, nullptr, nullptr);
}

TEST_F(SearchTest, AShortPatternInMostTextsIsScanned) {
    ChatMessageList rows;
    for (int n = 0; n < 3000; ++n)
        rows << std::make_shared<ChatMessage>(makeMessage(QStringLiteral("m%1").arg(n), QStringLiteral("c%1").arg(n % 7), n,
                                                          0, 5, QStringLiteral("see every edge %1").arg(n)));
    // Replaces the whole text, so this is the one row without an "e" and the only one with 鑫.
    rows[17]->txt = QStringLiteral("稀有 鑫");
    ASSERT_EQ(t()->insertMessages(rows), 3000);
    ASSERT_TRUE(db->searchIndex()->catchUp());
    EXPECT_TRUE(db->searchIndex()->isInMostRows(MessageSearchIndex::candidatesFor(QStringLiteral("e"))));
    // The capital gives the same answer, because the pattern is folded like the texts.
    EXPECT_TRUE(db->searchIndex()->isInMostRows(MessageSearchIndex::candidatesFor(QStringLiteral("E"))));
    EXPECT_FALSE(db->searchIndex()->isInMostRows(MessageSearchIndex::candidatesFor(QStringLiteral("鑫"))));
    // "every" is in the same 2999 texts, but it is long enough for trigrams, and the check
    // concerns short patterns only.
    EXPECT_FALSE(db->searchIndex()->isInMostRows(MessageSearchIndex::candidatesFor(QStringLiteral("every"))));
    EXPECT_EQ(fpsOf(t()->searchRecordWithText(QStringLiteral("E"))).size(), 2999);
    EXPECT_EQ(str(fpsOf(t()->searchRecordWithText(QStringLiteral("鑫")))), "m17");
}

TEST_F(SearchTest, SummariesOfConversationsWithManyHitsCountFromTheIndexAndEqualTheScan) {
    // Conversations with more hits than are read by row id, times out of row order and tied, a
    // peer in two conversations, hits only among the oldest rows, recalled rows, another account's
    // rows and rows stored after the index was brought up to date.
    const QString words[] = {QStringLiteral("alpha 好的"), QStringLiteral("Beta 😀"), QStringLiteral("100% a_b"),
                             QStringLiteral("say \"hi\" it's"), QStringLiteral("好 gamma")};
    ChatMessageList rows;
    // A fixed seed gives the same rows in each run. The generator's numbers are taken with %
    // because the standard fixes them, while the library's distributions may differ between
    // platforms.
    std::mt19937 rng(11);
    // Only collects a message in rows; storing is done later and in groups. The partner follows
    // from the sender: what account 100 sends goes to peer1, everything else goes to 100.
    const auto add = [&](const QString& fp, const QString& gId, qint64 time, quint64 type, const QString& fid,
                         const QString& txt) {
        ChatMessage m = makeMessage(fp, gId, time, type, 5, txt);
        m.fid = fid;
        m.tid = fid == QStringLiteral("100") ? QStringLiteral("peer1") : QStringLiteral("100");
        rows << std::make_shared<ChatMessage>(std::move(m));
    };
    // Each of the five texts comes up 48 times in the group. Its times are drawn from 1000 to
    // 1299, and each message of peer1-old has 1299, so that conversations can tie for the newest
    // hit.
    for (int n = 0; n < 240; ++n) {
        add(QStringLiteral("g%1").arg(n), QStringLiteral("grp"), 1000 + static_cast<qint64>(rng() % 300), 2,
            QStringLiteral("m%1").arg(n % 4), words[n % 5]);
        // The same peer in two conversation ids, one ending at the group's newest time.
        add(QStringLiteral("p%1").arg(n), n % 2 ? QStringLiteral("peer1") : QStringLiteral("peer1-old"),
            n % 2 ? 900 + n : 1299, 0, n % 3 ? QStringLiteral("peer1") : QStringLiteral("100"), words[(n + 1) % 5]);
    }
    // Sixty hits among the oldest rows, four hundred newer rows without them.
    for (int n = 0; n < 460; ++n)
        add(QStringLiteral("o%1").arg(n), QStringLiteral("old"), n, 0, QStringLiteral("peer2"),
            n < 60 ? QStringLiteral("needle 好的 %1").arg(n) : QStringLiteral("hay %1").arg(n));
    ASSERT_EQ(t()->insertMessages(rows), rows.size());
    auto other = open(QStringLiteral("200"));
    // Newest of all at 5000 and with words that are searched for: if the account were not checked,
    // it would change the group's count and date.
    ChatMessage foreign = makeMessage(QStringLiteral("x1"), QStringLiteral("grp"), 5000, 2, 5, QStringLiteral("alpha needle 好的"));
    ASSERT_TRUE(other->chatMsgHistoryTable()->insertMessage(foreign));
    ASSERT_TRUE(db->searchIndex()->catchUp());
    // Recalled after the index was built, so their entries have to be taken out again; otherwise
    // the counts from the index would be too high.
    for (const char* fp : {"g7", "g200", "p3", "o5"}) ASSERT_TRUE(t()->deleteMessageWihtFp(QString::fromLatin1(fp)));
    // Must come before the two late rows are searched for, or the first search would index them.
    db->searchIndex()->setSearchCatchUpLimit(0);
    // late1 is stored last but is older than most of its group, so the newest hit cannot be taken
    // from the highest row id. late2 opens a conversation of which the index knows nothing.
    add(QStringLiteral("late1"), QStringLiteral("grp"), 1001, 2, QStringLiteral("m1"), QStringLiteral("alpha late"));
    add(QStringLiteral("late2"), QStringLiteral("new"), 2000, 0, QStringLiteral("peer3"), QStringLiteral("needle late"));
    // These are the two messages just added; the earlier ones are already stored.
    ASSERT_TRUE(t()->insertMessage(*rows[rows.size() - 2]));
    ASSERT_TRUE(t()->insertMessage(*rows.last()));
    ASSERT_GT(db->searchIndex()->backlog(), 0);

    for (const char* q : {"alpha", "ALPHA", "a", "好", "好的", "😀", "e", "%", "_", "a_b", "\"hi\"", "'", "needle",
                          "hay", "", " ", "gamma 好", "zz"}) {
        SCOPED_TRACE(q);
        const QString query = QString::fromUtf8(q);
        // The reference is the full search by scan, cut down to summaries. Both ways of asking for
        // summaries have to equal it.
        const std::string scan = summaryOf(t()->searchRecordWithText(query, Method::Scan), true);
        EXPECT_EQ(summaryOf(t()->searchRecordSummaries(query, Method::Index), false), scan);
        EXPECT_EQ(summaryOf(t()->searchRecordSummaries(query, Method::Scan), false), scan);
    }
    EXPECT_GT(db->searchIndex()->backlog(), 0);  // the searches scanned the late rows

    // The counts come from the index alone: texts changed behind its back (which the client never
    // does) leave them as they were, while a scan sees the change.
    ASSERT_TRUE(db->searchIndex()->catchUp());
    // Partner and number of hits for each conversation, in the order given, so that the two
    // methods can be compared as strings.
    const auto counts = [&](Method m) {
        QStringList out;
        for (const ChatRecordInfoPtr& h : t()->searchRecordSummaries(QStringLiteral("好的"), m))
            out << QStringLiteral("%1:%2").arg(h->targetId).arg(h->hitCount());
        return out.join(QLatin1Char(' ')).toStdString();
    };
    const std::string before = counts(Method::Index);
    EXPECT_EQ(before, counts(Method::Scan));
    // Written with plain SQL past the table's methods, so nothing tells the index. The scan reads
    // the texts and loses the group's hits, while counts that come from the index cannot change.
    ASSERT_TRUE(db->db()->exec(QStringLiteral("UPDATE message SET txt = 'changed' WHERE g_id = 'grp'")));
    EXPECT_EQ(counts(Method::Index), before);
    EXPECT_NE(counts(Method::Scan), before);
}
