// The chat screen's display window over a fake conversation: how many rows a load shows, the cut
// back to 20 while following the bottom (and not while scrolled up or with a menu up), paging from
// inside the loaded list and from its start (the store fetch 0.6 s later on the fake clock), the
// pull-down header's end after 0.5 s, the one-to-one read receipt sent once per new seq, recalled
// messages, recall notices and quotes looked up off the screen's turn.
#include "ChatScreenFixture.h"
#include "chat/screen/ChatScreenRules.h"

using namespace testsupport;
using chat::rules::windowStart;

namespace {

class ChatScreenWindow : public ChatScreenFixture {};

struct WindowCase {
    int stored;
    int pageSize;
    QStringList expected;
};

TEST_F(ChatScreenWindow, AFirstLoadShowsAllUpTo19AndElseTheNewest20) {
    for (const WindowCase& c : {WindowCase{19, 20, fpRange(1, 19)}, WindowCase{45, 45, fpRange(26, 45)},
                                WindowCase{20, 20, fpRange(1, 20)}, WindowCase{0, 20, {}}}) {
        screen_.reset();
        source = std::make_shared<FakeChatDialogSource>();
        source->store = conversation(c.stored);
        source->pageSize = c.pageSize;
        appear();
        EXPECT_EQ(shown(), c.expected) << c.stored;
        EXPECT_EQ(modelRows(), c.expected) << c.stored;
    }
}

TEST_F(ChatScreenWindow, TheStartRuleAsATable) {
    struct Row {
        int n, anchor, start;
    };
    for (const Row& r : {Row{19, -1, 0}, Row{19, 5, 0}, Row{45, -1, 25}, Row{45, 7, 7}, Row{45, 30, 25}, Row{45, 25, 25},
                         Row{20, 0, 0}})
        EXPECT_EQ(windowStart(r.n, r.anchor), r.start) << r.n << " " << r.anchor;
}

TEST_F(ChatScreenWindow, AnAnswerBeforeTheFirstAppearanceIsShownWhenTheScreenAppears) {
    source->store = conversation(10);
    auto* s = screen();
    s->viewDidLoad();
    source->deliver();  // the answer came before the screen appeared
    settle();
    EXPECT_TRUE(shown().isEmpty());  // not before it appears
    s->viewWillAppear();
    EXPECT_EQ(shown(), fpRange(1, 10));
}

// 31 loaded messages: the newest 20, then a page of 11 makes a window of 31.
class GrownWindow : public ChatScreenWindow {
protected:
    void grow(bool atBottom, bool menu) {
        source->store = conversation(31);
        source->pageSize = 31;
        auto* s = appear();
        ASSERT_EQ(shown(), fpRange(12, 31));
        scrollUp();
        s->loadMessages();
        ASSERT_EQ(shown(), fpRange(1, 31));
        ASSERT_EQ(modelRows(), fpRange(1, 31));
        if (atBottom) restAtBottom(); else scrollUp();
        s->setMenuVisible(menu);
        scrolls.clear();
        s->reloadMessages();
        settle();
    }
};

TEST_F(GrownWindow, AtTheBottomAWindowOf31IsCutBackToTheNewest20) {
    grow(true, false);
    EXPECT_EQ(shown(), fpRange(12, 31));
    EXPECT_EQ(modelRows(), fpRange(12, 31));
    EXPECT_EQ(scrolls, QStringList{"bottom"});
}

TEST_F(GrownWindow, ScrolledUpTheWindowStaysAndTheListDoesNotJump) {
    grow(false, false);
    EXPECT_EQ(shown(), fpRange(1, 31));
    EXPECT_TRUE(scrolls.isEmpty()) << scrolls.join(',').toStdString();
}

TEST_F(GrownWindow, WithAMenuUpTheWindowStays) {
    grow(true, true);
    EXPECT_EQ(shown(), fpRange(1, 31));
    EXPECT_TRUE(scrolls.isEmpty());
}

TEST_F(ChatScreenWindow, ScrolledUpANewMessageGrowsTheWindowAndKeepsItsOldest) {
    source->store = conversation(45);
    source->pageSize = 45;
    appear();
    scrollUp();
    source->push(chatMessage(46));
    settle();
    EXPECT_EQ(shown(), fpRange(26, 46));  // the oldest shown stays
    source->push(chatMessage(47));
    settle();
    EXPECT_EQ(shown(), fpRange(26, 47));
    EXPECT_EQ(modelRows(), fpRange(26, 47));
}

TEST_F(ChatScreenWindow, AMessageThatSortsFirstComesInWhileTheWindowHoldsFewerThan20) {
    // Another device's clock: an arriving message older than every shown one.
    for (const int stored : {3, 25}) {
        screen_.reset();
        source = std::make_shared<FakeChatDialogSource>();
        source->store = conversation(stored);
        source->pageSize = stored;
        appear();
        auto early = chatMessage(0);
        ListChange<ChatMessagePtr> c;
        c.kind = ListChange<ChatMessagePtr>::Inserted;
        c.key = early->fp;
        c.to = 0;
        c.value = early;
        source->refresh({c});
        settle();
        // A short conversation shows it; a window of 20 keeps its rows (the message waits above).
        EXPECT_EQ(shown().contains(QStringLiteral("m0")), stored < 20) << stored;
        EXPECT_EQ(shown().size(), std::min(stored + 1, 20)) << stored;
    }
}

TEST_F(ChatScreenWindow, PagingFromIndex7InsertsTheSevenOlderAndKeepsTheFormerFirstAtTheBottom) {
    source->store = conversation(27);
    source->pageSize = 27;
    auto* s = appear();
    ASSERT_EQ(shown(), fpRange(8, 27));
    scrolls.clear();
    s->loadMessages();
    EXPECT_EQ(shown(), fpRange(1, 27));
    EXPECT_EQ(modelRows(), fpRange(1, 27));
    EXPECT_EQ(scrolls, QStringList{"row:7:bottom"});
    EXPECT_TRUE(source->pendingHistory.empty());
}

TEST_F(ChatScreenWindow, PagingFromIndex0FetchesTheNextPageAfter06SecondsAndPutsTheFormerFirstBelowTheTop) {
    source->store = conversation(40);
    source->pageSize = 19;
    auto* s = appear();
    ASSERT_EQ(shown(), fpRange(22, 40));
    scrolls.clear();
    s->loadMessages();
    EXPECT_TRUE(source->pendingHistory.empty());
    clock->advance(599);
    EXPECT_TRUE(source->pendingHistory.empty());
    clock->advance(1);
    ASSERT_EQ(source->pendingHistory.size(), 1u);
    source->deliver();
    ASSERT_TRUE(settleMeasures());
    EXPECT_EQ(shown(), fpRange(3, 40));
    EXPECT_EQ(modelRows(), fpRange(3, 40));
    EXPECT_EQ(fps(s->messages()), fpRange(3, 40));
    EXPECT_EQ(scrolls, QStringList{"row:18:top"});  // m22 was first; m21 sits at the top
}

TEST_F(ChatScreenWindow, ALargeStorePageGrowsTheWindowBy20AndTheRestComesAtTheNextPull) {
    source->store = conversation(100);
    source->pageSize = 40;
    auto* s = appear();
    ASSERT_EQ(shown(), fpRange(81, 100));
    s->loadMessages();
    ASSERT_EQ(shown(), fpRange(61, 100));
    scrolls.clear();
    s->loadMessages();
    clock->advance(600);
    source->deliver();
    ASSERT_TRUE(settleMeasures());
    EXPECT_EQ(fps(s->messages()), fpRange(21, 100));
    EXPECT_EQ(shown(), fpRange(41, 100));
    EXPECT_EQ(modelRows(), fpRange(41, 100));
    EXPECT_EQ(scrolls, QStringList{"row:19:top"});  // m61 was first; m60 sits at the top
    s->loadMessages();
    EXPECT_TRUE(source->pendingHistory.empty());
    EXPECT_EQ(shown(), fpRange(21, 100));
}

TEST_F(ChatScreenWindow, ThePullDownHeaderEndsRefreshingHalfASecondLater) {
    source->store = conversation(27);
    source->pageSize = 27;
    auto* s = appear();
    chat::MessageListModel* model = s->listModel();
    model->pulled(120);
    model->released();
    ASSERT_TRUE(model->refreshing());
    EXPECT_EQ(shown(), fpRange(1, 27));  // the page was taken from the loaded messages
    clock->advance(499);
    EXPECT_TRUE(model->refreshing());
    clock->advance(1);
    EXPECT_FALSE(model->refreshing());
}

TEST_F(ChatScreenWindow, AFailedFirstLoadLeavesTheListEmpty) {
    source->store = conversation(10);
    source->failHistory = true;
    appear();
    EXPECT_TRUE(shown().isEmpty());
}

// ---- read receipts ----

TEST_F(ChatScreenWindow, AReloadSendsOneReceiptPerNewSeqAndNotAtEveryRefresh) {
    source->store = conversation(12);  // m12 is the newest received (12 % 3 == 0 is mine: make it received)
    source->store[11]->fid = kPeer;
    source->store[11]->tid = kMe;
    source->ownSeq.insert(kGid, 10);
    auto* s = appear();
    // I am the reader (fid); the sender is told (tid).
    EXPECT_EQ(source->log.filter("receipt"), QStringList{"receipt:10001_10002:10001:10002:12:0"});
    s->reloadMessages();
    source->changed({QStringLiteral("m11")});
    settle();
    EXPECT_EQ(source->count("receipt"), 1);  // the same seq is not told twice
    source->push(chatMessage(13));
    settle();
    EXPECT_EQ(source->log.filter("receipt").last(), "receipt:10001_10002:10001:10002:13:0");
    EXPECT_EQ(source->count("receipt"), 2);
    source->push(chatMessage(15, false));  // my own message: nothing to tell
    settle();
    EXPECT_EQ(source->count("receipt"), 2);
    EXPECT_EQ(source->ownSeq.value(kGid), 13);
}

TEST_F(ChatScreenWindow, NoReceiptAtOrBelowTheOwnReadPosition) {
    source->store = conversation(11);
    source->ownSeq.insert(kGid, 11);
    appear();
    EXPECT_EQ(source->count("receipt"), 0);
}

TEST_F(ChatScreenWindow, TheEarliestOfEqualSeqsIsTold) {
    source->store = conversation(4);
    source->store[3]->seq = 2;  // m4 (received) has seq 2 like m2
    source->store[2]->fid = kPeer;
    source->store[2]->tid = kMe;
    source->store[2]->seq = 0;  // no seq: never told
    appear();
    const ChatMessagePtr chosen = chat::rules::newestReceived(source->store, kMe);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->fp, "m2");
    EXPECT_EQ(source->log.filter("receipt"), QStringList{"receipt:10001_10002:10001:10002:2:0"});
}

TEST_F(ChatScreenWindow, AOneToOneWindowNeverShowsARecalledMessageAGroupWindowKeepsIt) {
    source->store = conversation(5);
    source->store[2]->revoked = true;
    appear();
    EXPECT_EQ(shown(), (QStringList{"m1", "m2", "m4", "m5"}));

    screen_.reset();
    source = std::make_shared<FakeChatDialogSource>();
    source->store = conversation(5, 2);
    source->store[2]->revoked = true;
    appear();
    EXPECT_EQ(shown(), fpRange(1, 5));
    EXPECT_EQ(source->count("receipt"), 0);
}

TEST_F(ChatScreenWindow, ARecallNoticeShowsTheNameAndTheRecallText) {
    source->store = conversation(3);
    source->store[1]->msgType = 98;
    source->store[1]->name = QStringLiteral("Ann");
    source->store[1]->txt.clear();
    appear();
    EXPECT_EQ(source->store[1]->txt, QStringLiteral("Ann 撤回一条消息"));
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    screen()->reloadMessages();
    EXPECT_EQ(source->store[1]->txt, QStringLiteral("Ann ") + mlxTr(QStringLiteral("撤回一条消息")));
    EXPECT_NE(source->store[1]->txt, QStringLiteral("Ann 撤回一条消息"));
}

TEST_F(ChatScreenWindow, AQuoteOutsideTheLoadedMessagesIsLookedUpOnceAndTheRowGetsIt) {
    source->store = conversation(3);
    auto reply = source->store[2];
    reply->sourceFp = QStringLiteral("old");
    auto old = chatMessage(100);
    old->fp = QStringLiteral("old");
    old->txt = QStringLiteral("the quoted words");
    source->stored.insert("old", old);
    auto* s = appear();
    EXPECT_EQ(source->count("findHistoryMessage"), 1);
    const int row = s->listModel()->rowOf("m3");
    EXPECT_FALSE(s->listModel()->data(s->listModel()->index(row), chat::MessageListModel::HasReplyRole).toBool());
    s->reloadMessages();
    EXPECT_EQ(source->count("findHistoryMessage"), 1);  // still on its way: not asked again
    source->deliverQuotes();
    const QModelIndex index = s->listModel()->index(s->listModel()->rowOf("m3"));
    EXPECT_TRUE(s->listModel()->data(index, chat::MessageListModel::HasReplyRole).toBool());
    EXPECT_EQ(s->listModel()->data(index, chat::MessageListModel::ReplyTextRole).toString(), "the quoted words");
    EXPECT_EQ(shown(), fpRange(1, 3));
}

TEST_F(ChatScreenWindow, AQuotedFriendMessageShowsTheRemarkAndARecalledOneTheDeletedText) {
    source->store = conversation(4);
    source->store[2]->sourceFp = "m1";  // the friend's message
    source->store[3]->sourceFp = "m2";
    source->store[1]->revoked = true;   // recalled: not shown, but quoted
    auto* s = screen();
    s->setBuddyRemark(QStringLiteral("老王"));
    appear();
    auto role = [&](const QString& fp, int r) { return s->listModel()->data(s->listModel()->index(s->listModel()->rowOf(fp)), r).toString(); };
    EXPECT_EQ(role("m3", chat::MessageListModel::ReplyNameRole), QStringLiteral("老王"));
    EXPECT_EQ(role("m4", chat::MessageListModel::ReplyTextRole), QStringLiteral("消息已删除"));
    EXPECT_EQ(source->store[0]->name, QStringLiteral("Ann"));  // the message itself keeps its name
}

TEST_F(ChatScreenWindow, TheSelectedFingerprintIsBroughtIntoTheWindowAndScrolledTo) {
    source->store = conversation(45);
    source->pageSize = 45;
    screen()->setSeletedFp("m3");
    int scrolledTo = -1;
    QObject::connect(screen(), &chat::ChatViewController::scrollToRowRequested, [&](int row, bool atTop, bool) {
        if (atTop) scrolledTo = row;
    });
    appear();
    EXPECT_EQ(screen()->findSelectedMessagesIndex(), 2);
    EXPECT_TRUE(shown().contains(QStringLiteral("m3")));
    EXPECT_EQ(shown().last(), QStringLiteral("m45"));
    EXPECT_EQ(scrolledTo, screen()->listModel()->rowOf(QStringLiteral("m3")));
}

}  // namespace
