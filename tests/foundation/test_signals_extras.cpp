/*
 * Covers the helpers built around signals: a promise that keeps its latest value, holders that
 * dispose what they are given, an object bound to one queue, small value types and worker threads.
 * Callbacks bump counters, so the expected number shows both that something ran and that it did
 * not run twice. A dictionary or meta holder that has been disposed disposes whatever it is given
 * afterwards. In the queue and thread tests, results are read only after a sync, a stop, a future
 * or a destructor has waited for the work.
 */
#include "foundation/SignalExtras.h"
#include "foundation/WorkerThreads.h"

#include <QThread>
#include <future>
#include <gtest/gtest.h>

TEST(PromiseTest, ReplaysTheLatestValueOfItsSourceToLateSubscribers) {
    ValuePipe<int> source;
    Promise<int> promise;
    promise.set(source.signal());
    // Nobody has subscribed to the promise yet. It listens to the source from set() on, so it
    // keeps 2 and the 1 is lost.
    source.putNext(1);
    source.putNext(2);
    std::vector<int> seen;
    auto d = promise.get().start([&](int v) { seen.push_back(v); });
    source.putNext(3);
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));

    // A new source replaces the old one and clears the value.
    ValuePipe<int> other;
    promise.set(other.signal());
    // Goes nowhere, as the promise has let go of this source. The subscriber d is carried over to
    // the new one and receives 4 without subscribing again.
    source.putNext(99);
    other.putNext(4);
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(source.subscriberCount(), 0u);
}

TEST(PromiseTest, TheFirstAccessSignalStartsWithTheFirstSubscriptionOnly) {
    int starts = 0;
    Signal<QString> initial([&](const Signal<QString>::SubscriberPtr& s) {
        ++starts;
        s->putNext("loaded");
        return emptyDisposable();
    });
    auto promise = Promise<QString>::withInitializeOnFirstAccess(initial);
    EXPECT_EQ(starts, 0);
    QStringList a, b;
    auto da = promise->get().start([&](const QString& v) { a << v; });
    // Served from the value kept after the first subscription, so the initial signal is not
    // started again.
    auto db = promise->get().start([&](const QString& v) { b << v; });
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(a, QStringList{"loaded"});
    EXPECT_EQ(b, QStringList{"loaded"});
}

TEST(PromiseTest, NoValueIsSkippedUnlessAsked) {
    // A null given here counts as a value that is present: a subscriber that keeps nulls gets it
    // at once, one that ignores them gets nothing.
    Promise<std::shared_ptr<int>> promise(nullptr);
    int ignoring = 0, keeping = 0;
    auto d1 = promise.getIgnoreNilValue(true).start([&](const std::shared_ptr<int>&) { ++ignoring; });
    auto d2 = promise.getIgnoreNilValue(false).start([&](const std::shared_ptr<int>&) { ++keeping; });
    EXPECT_EQ(ignoring, 0);
    EXPECT_EQ(keeping, 1);
    bool deinit = false;
    {
        Promise<int> p;
        p.setOnDeinit([&] { deinit = true; });
    }
    EXPECT_TRUE(deinit);
}

TEST(DisposableDictTest, ReplacesByKeyAndDisposesEverythingOnce) {
    DisposableDict<QString> dict;
    int a = 0, b = 0, c = 0, late = 0;
    dict.set(makeDisposable([&] { ++a; }), "k");
    dict.set(makeDisposable([&] { ++b; }), "k");  // replaces and disposes a
    dict.set(nullptr, "k");                        // stores nothing, keeps b
    dict.set(makeDisposable([&] { ++c; }), "other");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    dict.dispose();
    // The second call must change nothing, so b and c stay at 1.
    dict.dispose();
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);
    dict.set(makeDisposable([&] { ++late; }), "k");  // after disposal: disposed at once
    EXPECT_EQ(late, 1);
}

TEST(DisposableTest, MetaAndSetDisposeWhatTheyHoldAndAnythingAddedLater) {
    int first = 0, second = 0, after = 0;
    MetaDisposable meta;
    meta.set(makeDisposable([&] { ++first; }));
    meta.set(makeDisposable([&] { ++second; }));
    // Setting a new item disposes the one held before; the second is disposed only with the
    // holder.
    EXPECT_EQ(first, 1);
    meta.dispose();
    EXPECT_EQ(second, 1);
    meta.set(makeDisposable([&] { ++after; }));
    EXPECT_EQ(after, 1);

    int members = 0;
    {
        DisposableSet set;
        set.add(makeDisposable([&] { ++members; }));
        auto kept = makeDisposable([&] { members += 100; });
        set.add(kept);
        // remove lets go of the item without disposing it. If it were disposed anyway, members
        // would be 101 and not 1.
        set.remove(kept);
    }  // a screen's set goes away with the screen
    EXPECT_EQ(members, 1);
}

TEST(QueueLocalObjectTest, TheObjectLivesAndDiesOnItsQueue) {
    auto q = SerialQueue::create("local");
    struct Counter {
        std::shared_ptr<SerialQueue> q;
        std::atomic<bool>* destroyedOnQueue;
        int value = 0;
        ~Counter() { *destroyedOnQueue = q->isCurrent(); }
    };
    // Declared outside the inner scope, because the object writes through its pointer when it is
    // destroyed.
    std::atomic<bool> createdOnQueue{false}, destroyedOnQueue{false};
    {
        QueueLocalObject<Counter> local(q, [&] {
            createdOnQueue = q->isCurrent();
            return std::make_unique<Counter>(Counter{q, &destroyedOnQueue});
        });
        local.with([](Counter& c) { c.value += 5; });
        // The addition handed over before must be done by now: 0 + 5, plus 1 for running on q,
        // gives 6. Off the queue it would be 1005.
        const auto got = local.syncWith<int>([&](Counter& c) { return c.value + (q->isCurrent() ? 1 : 1000); });
        EXPECT_EQ(got, 6);
    }
    // Lets anything the destructor of local handed to q finish before the flags are read.
    q->sync([] {});
    EXPECT_TRUE(createdOnQueue);
    EXPECT_TRUE(destroyedOnQueue);
}

TEST(SignalExtrasTest, CounterBagOptionalBoxAndTuples) {
    CounterBag bag;
    EXPECT_TRUE(bag.isEmpty());
    const qint64 k1 = bag.add();
    const qint64 k2 = bag.add();
    EXPECT_EQ(k1, 1);
    EXPECT_EQ(k2, 2);
    bag.removeAtIndex(k1);
    bag.removeAtIndex(k2);
    EXPECT_TRUE(bag.isEmpty());
    EXPECT_EQ(bag.add(), 3);  // keys are never reused

    EXPECT_TRUE(OptionalBox<int>::some(std::nullopt) == OptionalBox<int>::some(std::nullopt));
    // Two empty boxes are equal, but an empty box never equals a filled one.
    EXPECT_FALSE(OptionalBox<int>::some(1) == OptionalBox<int>::some(std::nullopt));
    EXPECT_TRUE(OptionalBox<QString>::some(QString("a")) == OptionalBox<QString>::some(QString("a")));

    const Tuple t = Tuple::tupleWithObjectsFromArray({1, Tuple::nullObject(), "x"}, true);
    EXPECT_EQ(t.count(), 3);
    EXPECT_EQ(t.first(), 1);
    EXPECT_FALSE(t.second().isValid());  // the null became TupleNil
    // The place of the null is kept: second() reads as no value, while the raw list still holds
    // the marker, so the count stays 3.
    EXPECT_TRUE(Tuple::isNullObject(t.allObjects().at(1)));
    // An index past the end gives an invalid value instead of failing.
    EXPECT_FALSE(t.objectAtIndex(7).isValid());
    EXPECT_EQ(t.last(), "x");
    EXPECT_FALSE(Tuple().last().isValid());
    const TwoTuple two = TwoTuple::pack(QString("a"));
    EXPECT_EQ(two.count(), 2);
    // Packing a single value still makes two places, the second one empty. Adding an object then
    // returns a tuple of three and leaves this one alone.
    EXPECT_FALSE(two.second().isValid());
    EXPECT_EQ(two.tupleByAddingObject(5).count(), 3);
    EXPECT_TRUE(Tuple::tupleWithObjects({1, 2}) == Tuple::tupleWithObjects({1, 2}));
}

TEST(WorkerThreadsTest, BlocksRunInOrderOnTheirThread) {
    std::mutex m;
    std::vector<int> seen;
    std::set<QThread*> threads;
    std::promise<void> done;
    {
        PermanentThread worker;
        for (int i = 0; i < 100; ++i)
            worker.executeTask([&, i] {
                std::lock_guard<std::mutex> l(m);
                seen.push_back(i);
                threads.insert(QThread::currentThread());
            });
        worker.stop();  // runs what was handed over, then ends the thread
        EXPECT_TRUE(worker.isStopped());
        // A block accepted after stop would bring the size to 101 and fail the check below.
        worker.executeTask([&] { seen.push_back(-1); });  // ignored
    }
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(QThread::currentThread()), 0u);

    auto finished = done.get_future();
    // There is no instance whose destructor could wait for this block, so a promise reports that
    // it has run.
    LivingThread::executeTask([&] { done.set_value(); }, "named");
    finished.wait();

    // Outlives the inner scope, so blocks still running while the thread is wound up can write to
    // it, and it is read only afterwards.
    std::vector<int> instanceSeen;
    {
        LivingThread living;
        for (int i = 0; i < 10; ++i)
            living.executeTaskOnThread([&, i] { instanceSeen.push_back(i); });
    }  // going away waits for the thread after the blocks handed over
    EXPECT_EQ(instanceSeen.size(), 10u);
}
