// Offline catch-up against the local server: briefs, automatic and on-demand pages, retries.
#include "MessageSyncFixture.h"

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
