// Offline catch-up against the local server: briefs, automatic and on-demand pages, retries.
#include "MessageSyncFixture.h"

#include "engine/QueuesManager.h"

#include <atomic>
#include <mutex>
#include <vector>

using namespace enginetest;

namespace {

class OfflineSyncTest : public MessageSyncTest {};

TEST_F(OfflineSyncTest, EightPagesWaitingGiveFiveAtSignInAndTheSixthWhenTheHistoryReachesIt) {
    // 150 texts at 20 a page: 8 pages, the newest first.
    sendTexts(1, 150);
    ASSERT_EQ(control.control({{"offlineCountFor", demo1.uid}}).value("count").toInt(), 150);
    signIn();

    ASSERT_TRUE(testsupport::waitUntil([&] { return storedCount(1, 150) == 100; }));
    EXPECT_EQ(stored(51, 150).size(), 100) << "pages 1 to 5 are the 100 newest";
    EXPECT_EQ(sync()->pageRequestCount(), 5);
    auto newest = storedMessage(fpOf(150));
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->sendStatus, 3);
    EXPECT_EQ(newest->offlinemsgCurrentPage, 1);
    // The conversation is listed with the texts it missed.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto row = onDb([&](MyDataBase& db) { return db.chatListTable()->findMessageDto(conversation(), 0); });
        return row && row->num == 150;
    }));

    // Nothing more comes until the history is read back to the gap.
    testsupport::drainMainQueue();
    account->queues()->drain();
    EXPECT_EQ(storedCount(1, 150), 100);

    auto cm = account->conversationManager();
    ChatMsgHistoryTable::HistoryCursor cursor;
    for (int page = 0; page < 3; ++page) {
        bool done = false;
        cm->loadChatMessageHistory(conversation(), 0, cursor,
                                   [&](bool, const ChatMessageList&, ChatMsgHistoryTable::HistoryCursor next) {
                                       cursor = next;
                                       done = true;
                                   });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedCount(1, 150) == 120; }));
    EXPECT_EQ(stored(31, 50).size(), 20) << "page 6 is the next 20 back";
    EXPECT_EQ(storedMessage(fpOf(31))->offlinemsgCurrentPage, 6);
    account->queues()->drain();
    EXPECT_EQ(storedCount(1, 150), 120) << "an on-demand page fetches no further page by itself";
}

TEST_F(OfflineSyncTest, AFailedPageIsAskedTwiceMoreThenLeftForTheNextPass) {
    sendTexts(1, 30);
    devSync({{"failPages", 3}});
    signIn();

    ASSERT_TRUE(testsupport::waitUntil([&] { return sync()->failedPageCount() == 3; }));
    testsupport::drainMainQueue();
    account->queues()->drain();
    EXPECT_EQ(sync()->pageRequestCount(), 3);
    EXPECT_EQ(storedCount(1, 30), 0);
    EXPECT_EQ(sync()->briefRequestCount(), 1);
    const auto waiting = onDb([](MyDataBase& db) { return db.offlineMsgBriefTable()->getLoadFaildData(); });
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting.first()->gId, conversation());

    // The next 20-second pass asks for the first page again; the window itself is done.
    clock->advanceSeconds(Account::kOfflineQuerySeconds);
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedCount(1, 30) == 30; }));
    EXPECT_EQ(sync()->briefRequestCount(), 1);
    account->queues()->drain();
    EXPECT_TRUE(onDb([](MyDataBase& db) { return db.offlineMsgBriefTable()->getLoadFaildData(); }).isEmpty());
}

TEST_F(OfflineSyncTest, AWindowWithNoStoredMessageBehindItIsDroppedWhenItsBriefArrives) {
    // A fresh device has no read time; an empty brief reply still closes its window, so the
    // 20-second pass does not ask for it again.
    signIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return sync()->briefRequestCount() == 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return onDb([](MyDataBase& db) { return db.offlineMsgTimeTable()->queryOfflineMsgTime(); }).isEmpty();
    }));
    clock->advanceSeconds(Account::kOfflineQuerySeconds);
    EXPECT_EQ(sync()->briefRequestCount(), 1);
}

}  // namespace

namespace {

// Page requests against a stand-in server that answers only when told to.
TEST(OfflineMessageSyncUnits, AtMostFifteenPagesAreOutstanding) {
    auto queues = std::make_shared<QueuesManager>();
    std::mutex mutex;
    std::vector<RestEndpoints::ObjectOrNothing> waiting;
    std::atomic<int> posted{0};
    OfflineMessageSync::Env env;
    env.queues = queues;
    env.postPage = [&](const QVariantMap&, const RestEndpoints::ObjectOrNothing& done) {
        std::lock_guard<std::mutex> lock(mutex);
        waiting.push_back(done);
        ++posted;
    };
    auto sync = std::make_shared<OfflineMessageSync>(env);
    // Retry count 2: a failure is not asked again.
    for (int i = 0; i < 20; ++i)
        sync->queryOfflineMsg(OfflineMessageSync::PageRequest{0, "", QString::number(i), 1, 20, "1", i, 2});
    ASSERT_TRUE(testsupport::waitUntil([&] { return posted == OfflineMessageSync::kMaxPagesInFlight; }));

    // Each answer (a failure on its last attempt here) frees one slot.
    for (int answered = 0; answered < 5; ++answered) {
        RestEndpoints::ObjectOrNothing done;
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = waiting[size_t(answered)];
        }
        done(std::nullopt);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return posted == OfflineMessageSync::kMaxPagesInFlight + answered + 1; }));
    }
    EXPECT_EQ(sync->failedPageCount(), 5);
    sync->stop();
}

}  // namespace
