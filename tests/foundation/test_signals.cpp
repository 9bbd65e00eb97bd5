/*
 * Records what a subscription receives as a list of texts and compares it with the expected order
 * of values, error and completion. ManualSource emits by hand from whichever thread the test
 * chooses, an operator sits in between, and Recorder collects what comes out. Operators that hop
 * to a queue need an empty sync before the record is read. The throttles mostly take their time
 * from a fake clock, so a delay passes when the test advances it; one test runs on the main queue
 * with real Qt timers.
 */
#include "foundation/Signal.h"
#include "foundation/ValuePipe.h"
#include "support/FakeClock.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QThread>
#include <future>
#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_signals {

using testsupport::FakeClock;

namespace {

// A source the test drives by hand: it keeps the subscribers it is given.
template <class T>
struct ManualSource {
    // Shared, because the signal's lambda takes copies of these pointers and can outlive the
    // source. Subscribers stay in the vector after they end, so a later next() still reaches them
    // and they must ignore it themselves.
    std::shared_ptr<std::vector<typename Signal<T>::SubscriberPtr>> subs =
        std::make_shared<std::vector<typename Signal<T>::SubscriberPtr>>();
    std::shared_ptr<int> subscriptions = std::make_shared<int>(0);
    Signal<T> signal() const {
        auto s = subs;
        auto n = subscriptions;
        return Signal<T>([s, n](const typename Signal<T>::SubscriberPtr& sub) {
            ++*n;
            s->push_back(sub);
            // Disposing therefore does nothing at the source: silence after dispose has to come
            // from the subscription.
            return emptyDisposable();
        });
    }
    void next(const T& v) const {
        for (auto& s : *subs) s->putNext(v);
    }
    void error(const SignalError& e) const {
        for (auto& s : *subs) s->putError(e);
    }
    void complete() const {
        for (auto& s : *subs) s->putCompletion();
    }
};

// Everything a subscription received, in order: values as text, "error:<msg>", "done".
struct Recorder {
    // Events may arrive on a queue's thread while the test reads them. The callbacks hold copies
    // of both pointers, so the record stays valid even after the Recorder is gone.
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<QStringList> events = std::make_shared<QStringList>();
    DisposablePtr subscribe(const Signal<QString>& signal) const {
        auto m = mutex;
        auto ev = events;
        return signal.start(
            [m, ev](const QString& v) { std::lock_guard<std::mutex> l(*m); *ev << v; },
            [m, ev](const SignalError& e) { std::lock_guard<std::mutex> l(*m); *ev << "error:" + e.message; },
            [m, ev] { std::lock_guard<std::mutex> l(*m); *ev << "done"; });
    }
    // Hands out a copy made under the lock, so the caller can compare it while events still come
    // in.
    QStringList get() const {
        std::lock_guard<std::mutex> l(*mutex);
        return *events;
    }
};

}  // namespace

TEST(SignalTest, DisposingEndsDeliveryAndCompletionEndsTheSubscription) {
    ManualSource<QString> src;
    Recorder rec;
    auto d = rec.subscribe(src.signal());
    src.next("a");
    src.complete();
    src.next("b");  // after completion: ignored
    EXPECT_EQ(rec.get(), (QStringList{"a", "done"}));

    Recorder rec2;
    ManualSource<QString> src2;
    auto d2 = rec2.subscribe(src2.signal());
    d2->dispose();
    // The source still holds the subscriber, so this value does get sent and has to be dropped on
    // the way.
    src2.next("x");
    EXPECT_TRUE(rec2.get().isEmpty());
}

TEST(SignalTest, MapAndSingle) {
    Recorder rec;
    // The returned handle is not kept; value and completion must both arrive before subscribe
    // returns.
    rec.subscribe(Signal<int>::single(21).map([](int v) { return QString::number(v * 2); }));
    EXPECT_EQ(rec.get(), (QStringList{"42", "done"}));
}

TEST(SignalOperatorsTest, RunOnFromTheQueueItselfSubscribesSynchronously) {
    auto q = SerialQueue::create("q");
    Signal<QString> emitsDuringSubscription([](const Signal<QString>::SubscriberPtr& s) {
        s->putNext("now");
        return emptyDisposable();
    });
    QStringList seenBeforeReturn;
    q->sync([&] {
        Recorder rec;
        auto d = rec.subscribe(emitsDuringSubscription.runOn(q));
        // Read while the block on q is still running. Had runOn queued the subscription, it could
        // not have started yet and the list would be empty.
        seenBeforeReturn = rec.get();
        d->dispose();
    });
    EXPECT_EQ(seenBeforeReturn, QStringList{"now"});
}

TEST(SignalOperatorsTest, RunOnSubscribesOnTheQueue) {
    auto q = SerialQueue::create("q");
    std::atomic<bool> onQueue{false};
    Signal<QString> probe([&](const Signal<QString>::SubscriberPtr& s) {
        onQueue = q->isCurrent();
        s->putNext("x");
        return emptyDisposable();
    });
    Recorder rec;
    auto d = rec.subscribe(probe.runOn(q));
    // Subscribing from outside q only hands a block over, so wait for it before reading the flag
    // and the record.
    q->sync([] {});
    EXPECT_TRUE(onQueue);
    EXPECT_EQ(rec.get(), QStringList{"x"});
    d->dispose();
}

TEST(SignalOperatorsTest, RunOnDisposedBeforeItsBlockRunsNeverSubscribes) {
    auto q = SerialQueue::create("q");
    std::promise<void> gate;
    auto opened = gate.get_future().share();
    q->async([opened] { opened.wait(); });  // keeps the queue busy
    ManualSource<QString> src;
    Recorder rec;
    auto d = rec.subscribe(src.signal().runOn(q));
    // The subscribing block is still stuck behind the gate here, so disposal has to reach it
    // before it runs. The subscription count of 0 then shows that the source was never asked.
    d->dispose();
    gate.set_value();
    q->sync([] {});
    EXPECT_EQ(*src.subscriptions, 0);
}

TEST(SignalOperatorsTest, DeliverOnMainQueueBringsEventsToTheMainThreadInOrder) {
    auto q = SerialQueue::create("q");
    ManualSource<QString> src;
    std::atomic<bool> allOnMain{true};
    // Written only by callbacks on the main thread, so no lock is needed although the source emits
    // from q.
    QStringList seen;
    bool done = false;
    auto d = src.signal().deliverOnMainQueue().start(
        [&](const QString& v) {
            allOnMain = allOnMain && QThread::currentThread() == qApp->thread();
            seen << v;
        },
        {}, [&] { done = true; });
    q->async([&] {
        for (int i = 0; i < 20; ++i)
            src.next(QString::number(i));
        src.complete();
    });
    // Completion travels behind the values, so once done is set all 20 must already be there.
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_TRUE(allOnMain);
    ASSERT_EQ(seen.size(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(seen[i], QString::number(i));
}

// throttleToLastOn: each row is a script of steps against a 500 ms delay; "v:x" puts value x,
// "t:N" advances the clock N ms, "done"/"err" end the source; after every step the queue is
// drained and the received events are compared with the row's expectation at the end.
struct ThrottleCase {
    // Printed when a row fails. The generated test names use the row's index instead, as these
    // sentences hold characters gtest does not allow in a name.
    const char* name;
    // A step "dispose" is understood too; it ends the subscription from the receiving side.
    QStringList steps;
    QStringList expected;
};

class ThrottleToLastTest : public ::testing::TestWithParam<ThrottleCase> {};

TEST_P(ThrottleToLastTest, DeliversAsDescribed) {
    const auto& c = GetParam();
    auto clock = std::make_shared<FakeClock>();
    auto q = SerialQueue::create("throttle");
    ManualSource<QString> src;
    Recorder rec;
    // The delay is given in seconds: 0.5 is the 500 ms the rows count with.
    auto d = rec.subscribe(src.signal().throttleToLastOn(q, 0.5, clock));
    for (const QString& step : c.steps) {
        if (step.startsWith("v:"))
            src.next(step.mid(2));
        else if (step.startsWith("t:")) {
            q->sync([] {});
            clock->advance(step.mid(2).toLongLong());
        } else if (step == "done")
            src.complete();
        else if (step == "err")
            src.error({"bad", 1});
        else if (step == "dispose") {
            q->sync([] {});
            d->dispose();
        }
        // Finishes each step before the next one starts: a value's timer must be running before
        // the clock moves, and what the clock fires must have run on q before the record is
        // compared.
        q->sync([] {});
    }
    EXPECT_EQ(rec.get(), c.expected) << c.name;
    // A subscription never ended holds itself (subscriber and upstream refer to each other).
    d->dispose();
}

// Only the first value of a subscription passes at once; after that the latest value passes when
// 500 ms go by without a newer one. In "burst resolved" a passes at 0, b at 100 is replaced by c
// at 200, and c passes at 700. In "two bursts" a repeats at 500, then b and c arrive at 600 and
// only c passes, at 1100. A value counts as committed once its delay has run out: completion then
// waits one more delay, otherwise it brings the waiting value out with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThrottleToLastTest,
    ::testing::Values(
        ThrottleCase{"lone value: at once, and again after the delay",
                     {"v:a", "t:499"}, {"a"}},
        ThrottleCase{"lone value, delay passed", {"v:a", "t:500", "t:5000"}, {"a", "a"}},
        ThrottleCase{"burst after the first value: a at once, c after the quiet delay",
                     {"v:a", "t:100", "v:b", "t:100", "v:c", "t:499"}, {"a"}},
        ThrottleCase{"burst resolved", {"v:a", "t:100", "v:b", "t:100", "v:c", "t:500"}, {"a", "c"}},
        ThrottleCase{"two bursts", {"v:a", "t:600", "v:b", "v:c", "t:600", "v:d", "t:600"},
                     {"a", "a", "c", "d"}},
        ThrottleCase{"completion right after an uncommitted value passes both at once",
                     {"v:a", "t:100", "v:b", "done"}, {"a", "b", "done"}},
        ThrottleCase{"completion after a committed value waits one delay",
                     {"v:a", "t:500", "done", "t:499"}, {"a", "a"}},
        ThrottleCase{"completion after a committed value, delay passed",
                     {"v:a", "t:500", "done", "t:500"}, {"a", "a", "done"}},
        ThrottleCase{"completion without values", {"done", "t:500"}, {"done"}},
        ThrottleCase{"error drops the pending value", {"v:a", "v:b", "err", "t:1000"}, {"a", "error:bad"}},
        ThrottleCase{"nothing after disposal", {"v:a", "v:b", "dispose", "t:1000"}, {"a"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SignalOperatorsTest, ThrottlePassesTheFirstAtOnceThenTheLatestPerTick) {
    auto clock = std::make_shared<FakeClock>();
    auto q = SerialQueue::create("q");
    ManualSource<QString> src;
    Recorder rec;
    auto d = rec.subscribe(src.signal().throttle(1.0, q, clock));
    src.next("a");
    src.next("b");
    src.next("c");
    q->sync([] {});
    // a passes at once, while b and c wait for the tick. By then c has replaced b, so b is never
    // delivered.
    EXPECT_EQ(rec.get(), QStringList{"a"});
    clock->advance(1000);
    q->sync([] {});
    EXPECT_EQ(rec.get(), (QStringList{"a", "c"}));
    clock->advance(3000);  // ticks without values pass nothing
    q->sync([] {});
    EXPECT_EQ(rec.get(), (QStringList{"a", "c"}));
    // The timer goes on ticking while there is nothing to pass on.
    EXPECT_EQ(clock->activeTimerCount(), 1);
    src.next("d");
    src.complete();
    q->sync([] {});
    // d and the completion arrive without a further tick, and the end of the signal stops the
    // timer.
    EXPECT_EQ(rec.get(), (QStringList{"a", "c", "d", "done"}));
    EXPECT_EQ(clock->activeTimerCount(), 0);
}

TEST(SignalOperatorsTest, ThrottleToLastOnTheMainQueueWithQtTimers) {
    // The real timers: delay 0 fires as soon as the main loop is free.
    ValuePipe<QString> pipe;
    QStringList seen;
    auto d = pipe.signal().throttleToLastOn(Queue::main(), 0.0, TimerFactory::qt()).start(
        [&](const QString& v) { seen << v; });
    pipe.putNext("a");
    pipe.putNext("b");
    pipe.putNext("c");
    // The test already runs on the main queue, so a comes through inside putNext. b and c wait for
    // the timer, and c replaces b.
    EXPECT_EQ(seen, QStringList{"a"});
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (QStringList{"a", "c"}));
    d->dispose();
}

}  // namespace test_signals
