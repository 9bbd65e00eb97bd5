/*
 * Checks how values travel from a source to its subscribers: through a ValuePipe, which keeps
 * nothing, a ValuePromise, which holds a current value, and a PipePack, which turns inputs into
 * runs spaced by a delay. Callbacks append to local lists, and the assertions compare those with
 * the expected sequence. The PipePack tests share PackHarness, whose serial queue has to be
 * drained, and whose fake clock has to be moved, before the recorded runs are compared.
 */
#include "foundation/ValuePipe.h"
#include "support/FakeClock.h"

#include <QStringList>
#include <gtest/gtest.h>

using testsupport::FakeClock;

TEST(ValuePipeTest, DeliversOnlyValuesPutAfterSubscribingInSubscriptionOrder) {
    ValuePipe<int> pipe;
    pipe.putNext(1);  // nobody listens: nothing is kept
    std::vector<QString> seen;
    // Both callbacks write into one vector, so the comparison also proves the order of delivery:
    // a2 before b2.
    auto a = pipe.signal().start([&](int v) { seen.push_back(QString("a%1").arg(v)); });
    auto b = pipe.signal().start([&](int v) { seen.push_back(QString("b%1").arg(v)); });
    pipe.putNext(2);
    EXPECT_EQ(seen, (std::vector<QString>{"a2", "b2"}));
}

TEST(ValuePipeTest, DisposingRemovesExactlyThatSubscriber) {
    ValuePipe<int> pipe;
    std::vector<int> a, b, c;
    auto da = pipe.signal().start([&](int v) { a.push_back(v); });
    auto db = pipe.signal().start([&](int v) { b.push_back(v); });
    auto dc = pipe.signal().start([&](int v) { c.push_back(v); });
    db->dispose();
    pipe.putNext(7);
    EXPECT_EQ(a, std::vector<int>{7});
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(c, std::vector<int>{7});
    EXPECT_EQ(pipe.subscriberCount(), 2u);
}

TEST(ValuePipeTest, ACallbackMayPutAndSubscribeWithoutDeadlock) {
    ValuePipe<int> pipe;
    std::vector<int> seen;
    DisposablePtr late;
    // Putting 1 records 1, adds the late subscriber and puts 2 from inside the callback. The
    // nested put reaches both subscribers (2, then 102). There is no 101: the late one does not
    // get the value whose delivery was under way when it subscribed.
    auto d = pipe.signal().start([&](int v) {
        seen.push_back(v);
        if (v == 1) {
            late = pipe.signal().start([&](int w) { seen.push_back(100 + w); });
            pipe.putNext(2);
        }
    });
    pipe.putNext(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 102}));
}

TEST(ValuePipeTest, TheSignalHoldsThePipeWeakly) {
    Signal<int> signal;
    {
        ValuePipe<int> pipe;
        signal = pipe.signal();
    }
    bool got = false;
    // Starting on a signal whose pipe is gone must still return a usable handle, as the next line
    // dereferences it.
    auto d = signal.start([&](int) { got = true; });
    d->dispose();  // disposing after the pipe is gone does nothing
    EXPECT_FALSE(got);
}

struct PromiseCase {
    const char* name;
    bool ignoreRepeated;
    std::vector<int> sets;
    std::vector<int> expected;
};

class ValuePromiseRepeatTest : public ::testing::TestWithParam<PromiseCase> {};

TEST_P(ValuePromiseRepeatTest, Delivers) {
    const auto& c = GetParam();
    // The promise starts without a value, so the first set passes even when repeats are ignored. A
    // repeat is judged against the current value only: 5, 6, 6, 5 gives 5, 6, 5.
    ValuePromise<int> promise(c.ignoreRepeated);
    std::vector<int> seen;
    auto d = promise.get().start([&](int v) { seen.push_back(v); });
    for (int v : c.sets)
        promise.set(v);
    EXPECT_EQ(seen, c.expected) << c.name;
}

// The generator builds names from the index because gtest allows no spaces or colons in them; the
// readable case name is printed on failure instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValuePromiseRepeatTest,
    ::testing::Values(PromiseCase{"ignore repeated: equal values once", true, {5, 5}, {5}},
                      PromiseCase{"keep repeated: both", false, {5, 5}, {5, 5}},
                      PromiseCase{"ignore repeated: changes pass", true, {5, 6, 6, 5}, {5, 6, 5}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ValuePromiseTest, ALateSubscriberGetsTheCurrentValueFirst) {
    ValuePromise<QString> withDefault(QString("default"), true);
    QStringList seen;
    auto d = withDefault.get().start([&](const QString& v) { seen << v; });
    EXPECT_EQ(seen, QStringList{"default"});

    ValuePromise<std::shared_ptr<int>> empty;
    int calls = 0;
    auto e = empty.get().start([&](const std::shared_ptr<int>&) { ++calls; });
    EXPECT_EQ(calls, 0);  // no value: nothing on subscription
}

TEST(ValuePromiseTest, SettingNoValueDeliversNoValueToEverySubscriber) {
    ValuePromise<std::shared_ptr<int>> promise(std::make_shared<int>(3), true);
    std::vector<std::shared_ptr<int>> a, b;
    auto da = promise.get().start([&](const std::shared_ptr<int>& v) { a.push_back(v); });
    auto db = promise.get().start([&](const std::shared_ptr<int>& v) { b.push_back(v); });
    promise.set(nullptr);
    // ASSERT stops the test here, since the lines below index the second element.
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(*a[0], 3);
    EXPECT_EQ(a[1], nullptr);
    EXPECT_EQ(b[1], nullptr);
    promise.set(nullptr);  // no value again: unchanged
    EXPECT_EQ(a.size(), 2u);
    promise.set(std::make_shared<int>(3));  // a different object with an equal value: a change
    EXPECT_EQ(a.size(), 3u);
    // The two 3s live at different addresses, so comparing pointers would deliver this one too and
    // make the size 4.
    promise.set(std::make_shared<int>(3));  // equal to the current value: ignored
    EXPECT_EQ(a.size(), 3u);
}

TEST(ValuePromiseTest, SetValueStoresWithoutDelivering) {
    ValuePromise<int> promise;
    std::vector<int> seen;
    auto d = promise.get().start([&](int v) { seen.push_back(v); });
    promise.setValue(9);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(promise.value(), 9);
    std::vector<int> late;
    auto e = promise.get().start([&](int v) { late.push_back(v); });
    EXPECT_EQ(late, std::vector<int>{9});
}

// PipePack ------------------------------------------------------------------------------------

namespace {
// Tests declare the harness before their PipePack, so the pack is destroyed first and the `this`
// captured by the run handle stays valid.
struct PackHarness {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<SerialQueue> queue = SerialQueue::create("pack");
    std::mutex mutex;
    std::vector<int> runs;     // inputs of the runs, in order
    std::map<int, std::shared_ptr<ValuePipe<QString>>> slow;  // the pending value of each run

    void drain() { queue->sync([] {}); }
    // The first drain lets queued work set its timers from the old time; the second finishes what
    // the move released, before the test looks.
    void advance(qint64 ms) {
        drain();
        clock->advance(ms);
        drain();
    }
    PipePack<int, QString>::RunHandle handle() {
        return [this](const int& v) {
            auto pipe = std::make_shared<ValuePipe<QString>>();
            std::lock_guard<std::mutex> l(mutex);
            runs.push_back(v);
            // The key is the size after the push, so runs are numbered from 1 and a repeated input
            // still gets its own pipe.
            slow[int(runs.size())] = pipe;
            // The run's value arrives only when the test puts it.
            return Signal<QString>([pipe](const Signal<QString>::SubscriberPtr& s) {
                return pipe->signal().startWith(s);
            });
        };
    }
};
}  // namespace

TEST(PipePackTest, FirstInputRunsAtOnceAndAgainAfterTheDelayABurstRunsOnceWithItsLast) {
    PackHarness h;
    PipePack<int, QString> pack(0.5, h.queue, false, QString(), h.clock);
    pack.registerRunHandle(h.handle());
    pack.nextInput(1);
    h.drain();
    EXPECT_EQ(h.runs, std::vector<int>{1});
    h.advance(500);
    EXPECT_EQ(h.runs, (std::vector<int>{1, 1}));
    pack.nextInput(2);
    h.advance(200);
    pack.nextInput(3);
    h.advance(200);
    pack.nextInput(4);
    // Input 4 came at 900 ms and restarted the 500 ms wait, so its run is due at 1400. This stops
    // at 1399, and the next step reaches it.
    h.advance(499);
    EXPECT_EQ(h.runs, (std::vector<int>{1, 1}));
    h.advance(1);
    EXPECT_EQ(h.runs, (std::vector<int>{1, 1, 4}));
}

TEST(PipePackTest, ASlowRunIsCancelledByTheNextAndItsValueNeverReachesTheOutput) {
    PackHarness h;
    PipePack<int, QString> pack(0.5, h.queue, true, QString("initial"), h.clock);
    pack.registerRunHandle(h.handle());
    QStringList out;
    auto d = pack.outSignal().start([&](const QString& v) { out << v; });
    EXPECT_EQ(out, QStringList{"initial"});

    pack.nextInput(1);  // run 1 starts at once and waits for its value
    h.advance(500);     // run 2 (the same input after the delay) cancels run 1
    // Without two runs, slow[2] below would insert a null pointer and the put would dereference
    // it.
    ASSERT_EQ(h.runs.size(), 2u);
    h.slow[1]->putNext("stale");
    h.slow[2]->putNext("fresh");
    EXPECT_EQ(out, (QStringList{"initial", "fresh"}));
    h.slow[2]->putNext("fresh");  // the promise ignores a repeated value
    EXPECT_EQ(out, (QStringList{"initial", "fresh"}));
}

TEST(PipePackTest, PipeModeOutputAndNoHandlerDropsInput) {
    PackHarness h;
    PipePack<int, QString> pack(0.5, h.queue, false, QString("ignored"), h.clock);
    QStringList out;
    auto d = pack.outSignal().start([&](const QString& v) { out << v; });
    pack.nextInput(1);  // no handler yet: dropped
    h.advance(1000);
    EXPECT_TRUE(out.isEmpty());
    // Registering a handler later does not bring the dropped 1 back: only the two 5s appear in the
    // output.
    pack.registerRunHandle([](const int& v) { return Signal<QString>::single(QString::number(v)); });
    pack.runNextEvent(5);
    pack.runNextEvent(5);
    EXPECT_EQ(out, (QStringList{"5", "5"}));  // a pipe repeats
}

TEST(PipePackTest, GoingAwayCancelsTheCurrentRun) {
    PackHarness h;
    QStringList out;
    DisposablePtr d;
    std::shared_ptr<ValuePipe<QString>> pending;
    {
        PipePack<int, QString> pack(0.5, h.queue, false, QString(), h.clock);
        pack.registerRunHandle(h.handle());
        d = pack.outSignal().start([&](const QString& v) { out << v; });
        pack.nextInput(1);
        h.drain();
        pending = h.slow[1];
    }
    // Destroying the pack has to dispose its subscription to the run's signal, which leaves the
    // pipe without listeners.
    EXPECT_EQ(pending->subscriberCount(), 0u);
    // Goes well past the 500 ms delay, when input 1 would have run a second time had the pack
    // lived.
    h.advance(1000);
    EXPECT_EQ(h.runs, std::vector<int>{1});
}
