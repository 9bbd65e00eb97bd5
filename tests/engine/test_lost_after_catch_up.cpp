// A text lost on the link just before the device went off the link, with more texts than the
// hole search looks back over arriving through the offline catch-up afterwards: the hole is found
// among the caught-up texts and repaired.
#include "MessageSyncFixture.h"

using namespace enginetest;

namespace {

class LostAfterCatchUpTest : public MessageSyncTest {
protected:
    // demo1's link drops; it comes back only when the clock moves on.
    void leaveTheLink() {
        control.control({{"dropLinksOf", demo1.uid}});
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return control.control({{"devicesOf", demo1.uid}}).value("count").toInt() == 0; }));
    }
};

TEST_F(LostAfterCatchUpTest, AHoleBelowCaughtUpTextsIsRecordedAndRepaired) {
    signIn();
    sendTexts(1, 1);
    ASSERT_TRUE(waitStored(fpOf(1)));

    // demo1 leaves the link; text 2 is lost (the server takes it as delivered), 3 to 60 wait.
    leaveTheLink();
    sendTexts(2, 2);
    devSync({{"forgetOfflineOf", demo1.uid}});
    sendTexts(3, 60);

    const int pagesBefore = sync()->pageRequestCount();
    clock->advanceSeconds(1);  // reconnect
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedCount(3, 60) == 58; }));
    EXPECT_GT(sync()->pageRequestCount(), pagesBefore) << "3 to 60 came through the catch-up";
    // Texts over the link again: the hole search below them covers 49 stored texts only.
    sendTexts(61, 62);
    ASSERT_TRUE(waitStored(fpOf(62)));
    account->queues()->drain();
    EXPECT_EQ(openSeqs(), QList<qint64>{2});

    clock->advanceSeconds(Account::kLostQuerySeconds);
    ASSERT_TRUE(waitStored(fpOf(2)));
    EXPECT_EQ(storedCount(1, 62), 62);
    account->queues()->drain();
    EXPECT_TRUE(openSeqs().isEmpty());
}

TEST_F(LostAfterCatchUpTest, PagesLeftForTheChatHistoryAreNotFetchedByTheRepair) {
    signIn();
    sendTexts(1, 1);
    ASSERT_TRUE(waitStored(fpOf(1)));

    // 160 texts wait: eight pages, the three oldest left until the chat history reaches them.
    leaveTheLink();
    sendTexts(2, 161);
    clock->advanceSeconds(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedCount(62, 161) == 100; }));
    account->queues()->drain();
    EXPECT_TRUE(openSeqs().isEmpty());

    const int requests = repair()->requestCount();
    clock->advanceSeconds(Account::kLostQuerySeconds);
    account->queues()->drain();
    EXPECT_EQ(repair()->requestCount(), requests);
    EXPECT_EQ(storedCount(2, 61), 0);
}

}  // namespace
