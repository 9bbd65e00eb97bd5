// The open dialog's list, the engine's incoming side and the conversation list without a server:
// a duplicate counted once, the local notice that is never sent, the recent-conversations read
// and the foreground reload, the 200-message window of the shown list and the count of unseen
// newer messages.
#include "StubAccountDelegate.h"
#include "engine/ConversationManager.h"
#include "engine/DialogViewModel.h"
#include "engine/NotificationCenterFactory.h"
#include "engine/SessionsManager.h"
#include "foundation/ListChanges.h"
#include "storage/ChatKinds.h"
#include "storage/Dialog.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"
#include "support/Wait.h"

#include <gtest/gtest.h>
#include <mutex>

namespace {

// Each call makes a new object, so two calls with the same fp give two separate messages that
// share a fingerprint, which is how the tests send a duplicate. The defaults describe user 7
// writing to user 42 in conversation "conv"; a test that needs another sender or a group
// overwrites fid, gId, tid or type before handing the message on.
ChatMessagePtr incoming(const QString& fp, const QString& txt, qint64 time) {
    auto m = std::make_shared<ChatMessage>();
    m->type = ChatType::kSingle;
    m->msgType = MsgType::kText;
    m->fid = QStringLiteral("7");
    m->tid = QStringLiteral("42");
    m->gId = QStringLiteral("conv");
    m->name = QStringLiteral("Bob");
    m->txt = txt;
    m->time = time;
    m->fp = fp;
    m->sendStatus = 3;
    return m;
}

// Runs a real SessionsManager and ConversationManager for account 42 over the stub account's
// database and queues. Work is queued, so a test drains the queues before it reads a result.
class IncomingTest : public ::testing::Test {
protected:
    void SetUp() override {
        installStubTransport(clock);
        // Sessions come first because the conversation manager is constructed with them.
        sessions = std::make_shared<SessionsManager>("42", stub.db_, stub.queues_, &stub);
        cm = std::make_shared<ConversationManager>("42", stub.db_, stub.queues_, sessions, &stub);
    }
    void TearDown() override {
        // Queued work is finished before the transport environment is reset, so no leftover task
        // runs without it. The managers and the stub are still alive here, since members are
        // destroyed only after TearDown.
        stub.queues_->drain();
        TransportEnvironment::reset();
    }
    // Draining first makes the row reflect every packet handed over before the call. The result
    // can be null when the conversation has no row, so tests assert it before they read a field.
    MessageDtoPtr row() {
        stub.queues_->drain();
        return sessions->syncFindMessageDto(QStringLiteral("conv"), ChatType::kSingle);
    }

    // Members are built in this order and destroyed in reverse, so the data directory exists
    // before the stub account and outlives it.
    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    StubAccountDelegate stub;
    std::shared_ptr<SessionsManager> sessions;
    std::shared_ptr<ConversationManager> cm;
};

TEST_F(IncomingTest, APacketTheReceiveMemoryForgotIsCountedOnceAndLeavesTheRowAlone) {
    const qint64 t = clock->nowMs();
    cm->addChatMessageData(incoming(QStringLiteral("fp-1"), QStringLiteral("first"), t), false, false);
    ASSERT_TRUE(row());
    EXPECT_EQ(row()->num, 1);

    // The same packet again, after the receive memory forgot it: the database refuses the copy.
    auto again = incoming(QStringLiteral("fp-1"), QStringLiteral("first, once more"), t + 5000);
    // Both the text and the time differ from the first packet (t + 5000 against t), so any rewrite
    // of the row would show up in msg or time below.
    cm->addChatMessageData(again, false, false);
    auto r = row();
    EXPECT_EQ(r->num, 1) << "a duplicate is not unread twice";
    EXPECT_EQ(r->msg, QStringLiteral("first")) << "a duplicate does not rewrite the row";
    EXPECT_EQ(r->time, t);

    // A new message still counts.
    cm->addChatMessageData(incoming(QStringLiteral("fp-2"), QStringLiteral("second"), t + 6000), false, false);
    // One for fp-1 and one for fp-2; the refused copy in between added nothing.
    EXPECT_EQ(row()->num, 2);
    EXPECT_EQ(row()->msg, QStringLiteral("second"));
}

TEST_F(IncomingTest, TheOpenRedPacketNoticeIsShownListedAndStoredButNeverUnread) {
    QList<ChatMessagePtr> shown;
    // The subscription has to exist before the notice is inserted. The result is checked without
    // draining anything, so the handler must run within the insert call itself.
    const DisposablePtr watching =
        cm->updateMessages([&shown](const ChatMessagePtr& m, const QString&) { shown.append(m); });
    const ChatMessagePtr notice =
        cm->insertOpenRedPackLocalMessage(QStringLiteral("你领取了Bob的红包"), QStringLiteral("7"), QStringLiteral("conv"));
    ASSERT_TRUE(notice);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first(), notice);
    EXPECT_EQ(notice->msgType, MsgType::kSystemNotice);
    EXPECT_EQ(notice->type, ChatType::kSingle);
    // The notice is recorded as coming from the account's own user, 42, although it tells of Bob's
    // packet; user 7 is the addressee, as the stored tid shows.
    EXPECT_EQ(notice->fid, QStringLiteral("42"));
    EXPECT_EQ(notice->route, QStringLiteral("2"));
    EXPECT_EQ(notice->sendStatus, 1);
    EXPECT_FALSE(notice->fp.isEmpty());
    EXPECT_EQ(notice->time, clock->nowMs());

    ChatMessagePtr stored;
    // The lookup runs on the database queue and sync waits for it, so stored is filled before the
    // assertion reads it.
    stub.queues_->dbQueue()->sync([&] { stored = stub.db_->chatMsgHistoryTable()->findHistroyMessage(notice->fp); });
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->txt, QStringLiteral("你领取了Bob的红包"));
    EXPECT_EQ(stored->tid, QStringLiteral("7"));
    EXPECT_EQ(stored->sendStatus, 1) << "stored as delivered: nothing resends it after a sign-in";
    ASSERT_TRUE(row());
    // The notice creates a conversation row like a received message does, but leaves its unread
    // count at zero.
    EXPECT_EQ(row()->num, 0);
    watching->dispose();
}

TEST_F(IncomingTest, TheRecentConversationsSignalReadsTheListOnceWithoutPublishingIt) {
    const qint64 t = clock->nowMs();
    cm->addChatMessageData(incoming(QStringLiteral("a"), QStringLiteral("older"), t), false, false);
    auto other = incoming(QStringLiteral("b"), QStringLiteral("newer"), t + 1000);
    // A different gId and sender give this message a row of its own instead of updating the one of
    // "conv".
    other->gId = QStringLiteral("conv2");
    other->fid = QStringLiteral("8");
    cm->addChatMessageData(other, false, false);
    sessions->addAddFriendReqMergeAlarm(QStringLiteral("Carol"), t + 500, 1, false, false);
    ASSERT_TRUE(row());
    // Pinning the oldest row makes the order below meaningful: by time alone it would be conv2 (t
    // + 1000), the friend request (t + 500), conv (t), while the pin has to bring conv to the
    // front.
    sessions->setAlwaysTop(true, *row());
    stub.queues_->drain();
    testsupport::drainMainQueue();

    int published = 0;
    const DisposablePtr publishing =
        sessions->subscribeSessionsListUpdate().start([&](const MessageDtoList&) { ++published; });
    // Whatever the pin or the new subscription still has to publish is flushed before the two
    // baselines are taken, so later differences can come only from the read under test.
    stub.queues_->drain();
    testsupport::drainMainQueue();
    const int loads = sessions->loadCount();
    const int publishedBefore = published;

    QList<MessageDtoList> delivered;
    bool onDbQueue = false;
    std::mutex mutex;
    // The callback runs on the database queue, not on the test's thread, hence the mutex around
    // what it writes. It records the queue it runs on because that is part of what is checked.
    const DisposablePtr picking = sessions->loadSesisonsSignal().start([&](const MessageDtoList& list) {
        std::lock_guard<std::mutex> lock(mutex);
        onDbQueue = stub.queues_->dbQueue()->isCurrent();
        delivered.append(list);
    });
    stub.queues_->drain();
    testsupport::drainMainQueue();
    // The lock is taken only after the drains. Held earlier, it would block the callback while the
    // drain waits for that same callback to finish.
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_TRUE(onDbQueue);
    QStringList order;
    for (const auto& e : delivered.first()) order << QStringLiteral("%1/%2").arg(e->type).arg(e->gId);
    EXPECT_EQ(order, (QStringList{"0/conv", "0/conv2", "3/"})) << "pinned first, then newest first";
    EXPECT_EQ(sessions->allSession().size(), 3);
    // The read fills no new load: the counter stays at its baseline although the signal delivered
    // all three rows.
    EXPECT_EQ(sessions->loadCount(), loads);
    EXPECT_EQ(published, publishedBefore) << "the published list is left alone";
    publishing->dispose();
    picking->dispose();
}

TEST_F(IncomingTest, ComingBackToTheForegroundReloadsTheList) {
    stub.queues_->drain();
    // Loads queued by the set-up are finished first, so the difference of one below belongs to the
    // notification alone.
    const int loads = sessions->loadCount();
    NotificationCenter::defaultCenter().post(NotificationCenter::ApplicationWillEnterForeground);
    stub.queues_->drain();
    EXPECT_EQ(sessions->loadCount(), loads + 1);

    // A manager that is gone no longer listens.
    std::weak_ptr<SessionsManager> gone = sessions;
    // The conversation manager was constructed with this sessions pointer, so both are released
    // before the weak pointer is checked. An expired pointer also shows that neither the
    // notification registration nor a queued task keeps the manager alive.
    cm.reset();
    sessions.reset();
    ASSERT_TRUE(gone.expired());
    // Nothing is left to compare here; the step passes if the post and the drain do not reach the
    // destroyed manager.
    NotificationCenter::defaultCenter().post(NotificationCenter::ApplicationWillEnterForeground);
    stub.queues_->drain();
}

// ---------------------------------------------------------------------------------------------
// The shown list of a one-to-one dialog with user 7. Without an account the model only applies
// the events it is handed, which is what these cases need.

class DialogListTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto roster = std::make_shared<RosterElementEntity>();
        roster->user_uid = QStringLiteral("7");
        roster->chatid = QStringLiteral("conv");
        model = DialogViewModel::create(Dialog::c2cDialog(roster), nullptr);
        // Registered before the first message, so the batches cover the list from its empty state
        // onward.
        model->onMessagesChanged([this](const DialogViewModel::MessageChanges& c) { batches.append(c); });
    }
    // Adds messages m0..m(n-1), one second apart, as live events.
    void fill(int n) {
        // Message mi gets time 1000 * (i + 1), so m0 is at 1000 and m249 at 250000, and message mi
        // sits at index i of the list.
        for (int i = 0; i < n; ++i)
            model->refreshMessage(incoming(QStringLiteral("m%1").arg(i), QStringLiteral("t%1").arg(i), 1000 * (i + 1)),
                                  QString());
        testsupport::drainMainQueue();
    }

    std::shared_ptr<DialogViewModel> model;
    QList<DialogViewModel::MessageChanges> batches;
};

TEST_F(DialogListTest, ACopyWithinTheLast200OnlyTakesItsSequenceNumberAnOlderOneIsShownAgain) {
    // With 250 messages the last 200 are indexes 50 to 249, so 50 is the oldest one still compared
    // and 49 the first one outside.
    fill(250);
    ASSERT_EQ(model->messages().size(), 250);

    struct Case {
        const char* what;
        int index;       // the shown message whose fingerprint comes again
        bool addedAgain;
    } cases[] = {
        {"the newest", 249, false},
        {"the 200th from the end", 50, false},
        {"the 201st from the end", 49, true},
    };
    // The order of the cases matters: the first two leave the list as it is, so index and name
    // still match, while the last one adds a message and would shift the positions after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype before = model->messages().size();
        auto copy = incoming(QStringLiteral("m%1").arg(c.index), QStringLiteral("copy"), 1000 * (c.index + 1));
        // A value such as 950 for index 50 occurs nowhere else, so finding it on the shown message
        // proves that it came from the copy.
        copy->seq = 900 + c.index;
        model->refreshMessage(copy, QString());
        testsupport::drainMainQueue();
        EXPECT_EQ(model->messages().size(), before + (c.addedAgain ? 1 : 0));
        if (!c.addedAgain) {
            const ChatMessagePtr shown = model->messages().at(c.index);
            EXPECT_EQ(shown->seq, 900 + c.index);
            EXPECT_EQ(shown->txt, QStringLiteral("t%1").arg(c.index)) << "the shown copy keeps its content";
        }
    }
}

TEST_F(DialogListTest, TheUnseenCountOnlyMovesForwardAndFollowsNewMessages) {
    EXPECT_EQ(model->updateLastReadMessage(nullptr), 0) << "nothing shown";
    fill(10);
    // Reads the list at the time of the call, so indexes 10 and 11 become valid once the two new
    // messages have arrived.
    const auto at = [&](int i) { return model->messages().at(i); };
    struct Step {
        const char* what;
        int shownIndex;   // the message the screen shows now
        int newMessages;  // live messages arriving before the step
        qint64 unseen;
    } steps[] = {
        {"first call remembers the last message", 3, 0, 0},
        {"scrolling up does not move it back", 2, 0, 0},
        {"two new messages below", 5, 2, 2},
        {"scrolling down to one of them", 10, 0, 1},
        {"back up again keeps it", 0, 0, 1},
        {"down to the end", 11, 0, 0},
    };
    // Counts across all steps, so each new message has its own fingerprint. Their times start at
    // 100000, well after m9 at 10000, which puts them at indexes 10 and 11.
    int added = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        for (int i = 0; i < s.newMessages; ++i, ++added)
            model->refreshMessage(
                incoming(QStringLiteral("n%1").arg(added), QStringLiteral("new"), 100000 + 1000 * added), QString());
        testsupport::drainMainQueue();
        // The first call marks the end of the list, index 9, whatever is on screen. After two
        // arrivals the last index is 11, so 11 - 9 = 2 are unseen; showing index 10 moves the mark
        // and leaves 1, index 0 does not move it back, and index 11 leaves 0.
        EXPECT_EQ(model->updateLastReadMessage(at(s.shownIndex)), s.unseen);
    }
}

TEST_F(DialogListTest, EachEventPublishesExactlyItsOwnEditsAndTheyRebuildTheList) {
    // Starts empty and is changed only by the published batches. If an edit were missing, doubled
    // or given a wrong position, it would stop matching the model's own list.
    ChatMessageList replayed;
    const auto replay = [&] {
        testsupport::drainMainQueue();
        // The exchange empties batches while taking them, which lets each step below count only
        // the batch it caused.
        for (const auto& b : std::exchange(batches, {})) applyListChanges(replayed, b);
    };
    fill(5);
    replay();
    EXPECT_EQ(replayed, model->messages());

    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList kinds;  // the kinds of the one batch published ("I", "R", "U")
    };
    const auto kindsOf = [](const DialogViewModel::MessageChanges& b) {
        QStringList out;
        // The kind's number is used as an index into the letters, so they have to stay in the
        // order of the enum: 0 is I, 1 is R, 2 is M and 3 is U.
        for (const auto& c : b) out << QStringLiteral("IRMU").at(int(c.kind));
        return out;
    };
    auto late = incoming(QStringLiteral("late"), QStringLiteral("older"), 2500);  // between m1 and m2
    // Only the fingerprint ties this to the shown m3; the new send state is the change it carries.
    auto failed = incoming(QStringLiteral("m3"), QString(), 0);
    failed->sendStatus = 2;
    auto receipt = incoming(QStringLiteral("r"), QString(), 0);
    // The message that was read is named by readFp; the receipt's own fingerprint, r, matches
    // nothing in the list.
    receipt->readFp = QStringLiteral("m4");
    // The steps build on one another and the calls run only when act is invoked, so the deletion
    // takes whatever message is first at that moment.
    const Step steps[] = {
        {"a message arrives", [&] { model->refreshMessage(incoming(QStringLiteral("m5"), QStringLiteral("t5"), 6000), QString()); }, {"I"}},
        {"an older one lands in its place", [&] { model->refreshMessage(late, QString()); }, {"I"}},
        {"a send state changes in place", [&] { model->refreshMessageStatus(failed, false); }, {"U"}},
        {"a read mark", [&] { model->refreshMessageDidRead(receipt); }, {"U"}},
        {"a recall replaces its message", [&] { model->refreshMessage(incoming(QStringLiteral("x"), QStringLiteral("notice"), 7000), QStringLiteral("m0")); },
         {"R", "I"}},
        {"a deletion", [&] { model->deleteMessage(model->messages().at(0), false); }, {"R"}},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.act();
        testsupport::drainMainQueue();
        // The recall's removal and insertion have to arrive together in one batch, or a listener
        // would see the list between the two.
        ASSERT_EQ(batches.size(), 1);
        EXPECT_EQ(kindsOf(batches.first()), st.kinds);
        replay();
        EXPECT_EQ(replayed, model->messages());
    }
    // The recall took m0 out and the deletion took m1, the first one left, so the message at 2500
    // is now ahead of m2 at 3000. The recall notice, at 7000, did not take m0's place at the
    // front.
    EXPECT_EQ(model->messages().at(0)->fp, QStringLiteral("late"));  // kept its place by time
}

TEST_F(IncomingTest, ADialogHearsOnlyItsOwnConversation) {
    // All three dialogs write to the same list with their own prefix, so a message heard by the
    // wrong dialog adds a line and breaks the comparison. The handlers keep a pointer to this
    // object, which therefore has to stay in place while they are subscribed.
    struct Heard {
        QStringList lines;
        ConversationManager::DialogHandlers handlers(const QString& who) {
            ConversationManager::DialogHandlers h;
            h.update = [this, who](const ChatMessagePtr& m, const QString&) { lines << who + ":update:" + m->fp; };
            h.status = [this, who](const ChatMessagePtr& m, bool) { lines << who + ":status:" + m->fp; };
            h.didRead = [this, who](const ChatMessagePtr& m) { lines << who + ":read:" + m->fp; };
            return h;
        }
    } heard;
    // A dialog is registered with both its peer or group id and its conversation id, because the
    // events below do not all carry the peer.
    const DisposablePtr withSeven = cm->subscribeDialog(ChatType::kSingle, QStringLiteral("7"), QStringLiteral("conv"), heard.handlers("7"));
    const DisposablePtr withEight = cm->subscribeDialog(ChatType::kSingle, QStringLiteral("8"), QStringLiteral("conv8"), heard.handlers("8"));
    const DisposablePtr group = cm->subscribeDialog(ChatType::kGroup, QStringLiteral("g1"), QStringLiteral("g1"), heard.handlers("g1"));

    const qint64 t = clock->nowMs();
    cm->addChatMessageData(incoming(QStringLiteral("from7"), QStringLiteral("hi"), t), false, false);
    auto fromEight = incoming(QStringLiteral("from8"), QStringLiteral("hey"), t + 1);
    fromEight->fid = QStringLiteral("8");
    fromEight->gId = QStringLiteral("conv8");
    cm->addChatMessageData(fromEight, false, false);
    auto inGroup = incoming(QStringLiteral("ing1"), QStringLiteral("all"), t + 2);
    // The sender is still user 7, so this also checks that a group message from 7 stays out of the
    // one-to-one dialog with 7.
    inGroup->type = ChatType::kGroup;
    inGroup->gId = QStringLiteral("g1");
    inGroup->tid = QStringLiteral("g1");
    cm->addChatMessageData(inGroup, false, false);
    auto receipt = incoming(QStringLiteral("receipt"), QString(), t + 3);  // 7 read my messages
    cm->messageDidRead(receipt);
    // No peer id is given here, so the dialog with 8 can be found only through the conversation id
    // conv8 from its subscription.
    cm->asyncProcessFailMessage(QStringLiteral("mine8"), ChatType::kSingle, QStringLiteral("conv8"));  // names its conversation only
    stub.queues_->drain();
    // Five events give exactly five lines, in the order they were handed in.
    EXPECT_EQ(heard.lines, (QStringList{"7:update:from7", "8:update:from8", "g1:update:ing1", "7:read:receipt",
                                        "8:status:mine8"}));
    EXPECT_EQ(cm->dialogSubscribers(ConversationManager::dialogKey(ChatType::kSingle, QStringLiteral("7"))), 1u);
    withSeven->dispose();
    // Disposing takes the subscriber out at once; the count is read without a drain.
    EXPECT_EQ(cm->dialogSubscribers(ConversationManager::dialogKey(ChatType::kSingle, QStringLiteral("7"))), 0u);
}

}  // namespace
