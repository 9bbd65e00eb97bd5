/*
 * Checks the order and the thread in which queues run blocks and timers fire. A serial queue runs
 * its blocks one after another on a thread of its own, so an empty sync works as a barrier: when
 * it returns, the blocks handed over earlier have finished and plain variables can be read without
 * a lock. Work for the main queue runs only while the main loop turns, which is why those tests
 * poll with waitUntil instead of blocking. Qt timers are tested against the real loop, the fake
 * clock's timers by advancing time by hand.
 */
#include "foundation/Queue.h"
#include "foundation/Timer.h"
#include "support/FakeClock.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <set>
#include <future>
#include <gtest/gtest.h>
#include <vector>

using testsupport::FakeClock;
using testsupport::waitUntil;

TEST(SerialQueueTest, SyncOnItsOwnQueueRunsInline) {
    auto q = SerialQueue::create("com.im.db.queue");
    std::vector<int> order;
    q->sync([&] {
        order.push_back(1);
        q->sync([&] { order.push_back(2); });  // would deadlock if it were queued
        order.push_back(3);
    });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(SerialQueueTest, RunsBlocksInTheOrderHandedOverOnOneThread) {
    auto q = SerialQueue::create("com.im.message.queue");
    std::vector<int> seen;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 2000; ++i)
        q->async([&, i] {
            seen.push_back(i);
            threads.insert(std::this_thread::get_id());
        });
    // Queued behind the 2000 blocks, so both containers are complete and no longer written to once
    // it returns.
    q->sync([] {});
    ASSERT_EQ(seen.size(), 2000u);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(seen[i], i);
    EXPECT_EQ(threads.size(), 1u);
    // The one thread used must also not be the caller's.
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(SerialQueueTest, IsCurrentOnlyOnItsOwnThread) {
    auto a = SerialQueue::create("a");
    auto b = SerialQueue::create("b");
    EXPECT_FALSE(a->isCurrent());
    // The flags start out opposite to what is expected, so a block that never ran would fail the
    // checks.
    bool aOnA = false, bOnA = true, mainOnA = true;
    a->sync([&] {
        aOnA = a->isCurrent();
        bOnA = b->isCurrent();
        mainOnA = Queue::main()->isCurrent();
    });
    EXPECT_TRUE(aOnA);
    EXPECT_FALSE(bOnA);
    EXPECT_FALSE(mainOnA);
    EXPECT_TRUE(Queue::main()->isCurrent());
    EXPECT_EQ(a->name(), "a");
}

TEST(SerialQueueTest, SyncFromAnotherQueueWaitsForTheBlock) {
    auto a = SerialQueue::create("a");
    auto b = SerialQueue::create("b");
    std::atomic<int> value{0};
    int seenAfterSync = -1;
    a->sync([&] {
        // Blocks a's thread until b has stored 42. If sync returned early, seenAfterSync could be
        // 0.
        b->sync([&] { value = 42; });
        seenAfterSync = value;
    });
    EXPECT_EQ(seenAfterSync, 42);
}

TEST(SerialQueueTest, DispatchRunsInlineOnlyWhenAlreadyOnTheQueue) {
    auto q = SerialQueue::create("q");
    std::vector<int> order;
    q->sync([&] {
        q->dispatch([&] { order.push_back(1); });
        order.push_back(2);
        // async queues even from the queue's own thread, so 4 has to wait for the running block to
        // end and lands after 3, although it was handed over before it.
        q->async([&] { order.push_back(4); });
        order.push_back(3);
    });
    // The first sync may return before the block that pushes 4 has run; this one waits for it.
    q->sync([] {});
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(SerialQueueTest, DestructionRunsTheBlocksStillWaiting) {
    std::atomic<int> ran{0};
    {
        auto q = SerialQueue::create("q");
        std::promise<void> gate;
        auto opened = gate.get_future().share();
        // Holds the queue so the ten increments pile up behind this block. The block has its own
        // copy of the shared future, because gate is destroyed before q at the end of the scope.
        q->async([opened] { opened.wait(); });
        for (int i = 0; i < 10; ++i)
            q->async([&] { ++ran; });
        gate.set_value();
    }
    EXPECT_EQ(ran, 10);
}

TEST(SerialQueueTest, ReleasedFromItsOwnBlockEndsWithoutDeadlock) {
    auto q = SerialQueue::create("q");
    std::promise<void> done;
    auto finished = done.get_future();
    std::weak_ptr<SerialQueue> weak = q;
    // q is empty once it has been moved into the capture, so the call goes through a plain pointer
    // taken beforehand.
    SerialQueue* raw = q.get();
    raw->async([q = std::move(q), &done]() mutable {
        q.reset();  // the last owner lets go here; its destructor runs on its own thread
        done.set_value();
    });
    // done is set after the reset in the same block. A destructor that waited for its own thread
    // would never get there, and the test would hang here.
    finished.wait();
    EXPECT_TRUE(waitUntil([&] { return weak.expired(); }));
}

TEST(SerialQueueTest, ABlockThatThrowsDoesNotStopTheQueue) {
    auto q = SerialQueue::create("q");
    bool after = false;
    // An exception that left the thread's function would end the whole process, so the queue has
    // to catch it around the block and go on to the next.
    q->async([] { throw std::runtime_error("boom"); });
    q->async([&] { after = true; });
    q->sync([] {});
    EXPECT_TRUE(after);
}

TEST(MainQueueTest, WorkFromAWorkerComesBackToTheMainThreadInOrder) {
    auto q = SerialQueue::create("q");
    // Only touched on the main thread, by the posted blocks and by the test itself, so it needs no
    // lock.
    std::vector<int> seen;
    bool allOnMain = true;
    q->async([&] {
        for (int i = 0; i < 50; ++i)
            Queue::main()->async([&, i] {
                allOnMain = allOnMain && QThread::currentThread() == qApp->thread();
                seen.push_back(i);
            });
    });
    // A sync on q would show only that the blocks were posted; they run while this wait keeps the
    // main loop turning.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 50; }));
    EXPECT_TRUE(allOnMain);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(seen[i], i);
}

TEST(MainQueueTest, SyncFromAWorkerWaitsForTheMainThread) {
    auto q = SerialQueue::create("q");
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> returned{false};
    // Must be async: with sync the main thread would wait for q while q waits for the main thread.
    q->async([&] {
        Queue::main()->sync([&] { ranOnMain = QThread::currentThread() == qApp->thread(); });
        // Copied after sync returns, so if sync did not wait, this could store false and the wait
        // below would run out.
        returned = ranOnMain.load();
    });
    ASSERT_TRUE(waitUntil([&] { return returned.load(); }));
    EXPECT_TRUE(ranOnMain);
}

// Timers -------------------------------------------------------------------------------------

TEST(QtTimerTest, ZeroSingleShotFiresOnceOnTheMainLoopAndStopCancelsIt) {
    int fired = 0;
    auto timer = TimerFactory::qt()->createTimer([&] { ++fired; });
    // The second argument says whether the timer repeats.
    timer->start(std::chrono::milliseconds(0), false);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(fired, 0);  // never synchronously
    ASSERT_TRUE(waitUntil([&] { return fired == 1; }));
    EXPECT_FALSE(timer->isActive());

    // Adds 100 instead of 1, so a firing after stop would stand out as 101.
    auto cancelled = TimerFactory::qt()->createTimer([&] { fired += 100; });
    cancelled->start(std::chrono::milliseconds(0), false);
    cancelled->stop();
    testsupport::drainMainQueue();
    testsupport::drainMainQueue();
    EXPECT_EQ(fired, 1);
}

TEST(QtTimerTest, StartedFromAWorkerFiresOnTheMainThread) {
    auto q = SerialQueue::create("q");
    std::atomic<bool> onMain{false};
    std::atomic<int> fired{0};
    std::unique_ptr<Timer> timer;
    // The timer is created and started on q's thread, yet its callback has to run on the main
    // thread.
    q->sync([&] {
        timer = TimerFactory::qt()->createTimer([&] {
            onMain = QThread::currentThread() == qApp->thread();
            ++fired;
        });
        timer->start(std::chrono::milliseconds(0), false);
    });
    ASSERT_TRUE(waitUntil([&] { return fired.load() == 1; }));
    EXPECT_TRUE(onMain);
    q->sync([&] { timer.reset(); });
    // The timer lets its QTimer go on the main thread, by deleteLater: both happen before the end,
    // or the QTimer is never freed.
    std::atomic<bool> released{false};
    Queue::main()->async([&] { released = true; });
    ASSERT_TRUE(waitUntil([&] { return released.load(); }));
    // Deferred deletes are sent by hand, because the test does not return to an event loop that
    // would handle them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A running timer destroyed on the main thread must not leave its QTimer firing into freed
// state: the loop below keeps running timer events without ever handling deferred deletes.
TEST(QtTimerTest, DestroyedWhileRunningNeverFiresAgain) {
    int fired = 0;
    auto timer = TimerFactory::qt()->createTimer([&] { ++fired; });
    timer->start(std::chrono::milliseconds(0), true);
    ASSERT_TRUE(waitUntil([&] { return fired >= 2; }));
    timer.reset();
    const int firedBefore = fired;
    int turns = 0;
    // A second zero-delay timer proves that the loop really delivered timeouts: after 20 turns of
    // it, a leftover repeating timer would have fired as well.
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [&] { ++turns; });
    pump.start(0);
    ASSERT_TRUE(waitUntil([&] { return turns >= 20; }));
    EXPECT_EQ(fired, firedBefore);
}

// Destroyed inside its own callback: the QTimer that is delivering the timeout outlives it safely.
TEST(QtTimerTest, DestroyedInsideItsOwnCallback) {
    int fired = 0;
    std::unique_ptr<Timer> timer;
    timer = TimerFactory::qt()->createTimer([&] {
        ++fired;
        // Destroys the object whose callback is running. The timer was started as repeating, so
        // the final count of 1 shows that this also ended the repetition.
        timer.reset();
    });
    timer->start(std::chrono::milliseconds(0), true);
    ASSERT_TRUE(waitUntil([&] { return !timer; }));
    int turns = 0;
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [&] { ++turns; });
    pump.start(0);
    ASSERT_TRUE(waitUntil([&] { return turns >= 20; }));
    EXPECT_EQ(fired, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(FakeClockTest, AdvanceFiresDueTimersInTimeOrder) {
    // The arguments are the starting wall clock in milliseconds and the starting uptime in
    // seconds.
    FakeClock clock(1'000'000, 10.0);
    QStringList fired;
    auto a = clock.createTimer([&] { fired << QString("a@%1").arg(clock.nowMs() - 1'000'000); });
    auto b = clock.createTimer([&] { fired << QString("b@%1").arg(clock.nowMs() - 1'000'000); });
    auto c = clock.createTimer([&] { fired << QString("c@%1").arg(clock.nowMs() - 1'000'000); });
    a->start(std::chrono::milliseconds(300), true);
    b->start(std::chrono::milliseconds(500), false);
    c->start(std::chrono::milliseconds(300), false);
    clock.advance(299);
    EXPECT_TRUE(fired.empty());
    clock.advance(701);
    // In total 1000 ms pass. a repeats at 300, 600 and 900, c is due once at 300 and b once at
    // 500. At 300 a goes before c, as it was started first, and each callback sees the clock at
    // its own due time, not at the end of the jump.
    EXPECT_EQ(fired, (QStringList{"a@300", "c@300", "b@500", "a@600", "a@900"}));
    EXPECT_EQ(clock.nowMs(), 1'001'000);
    EXPECT_DOUBLE_EQ(clock.uptime(), 11.0);
    // Only the repeating a is still running.
    EXPECT_EQ(clock.activeTimerCount(), 1);
}

TEST(FakeClockTest, SettingTheWallClockMovesNeitherUptimeNorTimers) {
    FakeClock clock(1'000'000, 10.0);
    int fired = 0;
    auto t = clock.createTimer([&] { ++fired; });
    t->startSeconds(5, false);
    // Jumps the wall clock far past the five seconds. The timer counts elapsed time, so it still
    // needs the 5000 ms advance, which ends at 9'000'000 + 5000.
    clock.setNowMs(9'000'000);
    EXPECT_EQ(fired, 0);
    EXPECT_DOUBLE_EQ(clock.uptime(), 10.0);
    clock.advance(5000);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(clock.nowMs(), 9'005'000);
}

TEST(FakeClockTest, ATimerStoppedOrDestroyedInsideAnotherTimersCallbackDoesNotFire) {
    FakeClock clock;
    int secondFired = 0;
    std::unique_ptr<Timer> second = clock.createTimer([&] { ++secondFired; });
    auto first = clock.createTimer([&] { second.reset(); });
    // Both timers are due at 100 ms. second was created earlier but is started later, so first
    // fires first and destroys it while it is already due.
    first->start(std::chrono::milliseconds(100), false);
    second->start(std::chrono::milliseconds(100), false);
    clock.advance(1000);
    EXPECT_EQ(secondFired, 0);
}

TEST(SystemClockTest, UptimeIsPositiveAndMonotonic) {
    const double a = Clock::system()->uptime();
    const double b = Clock::system()->uptime();
    EXPECT_GT(a, 0);
    // Two readings in a row may be equal, so only going backwards counts as a failure.
    EXPECT_GE(b, a);
}
