// The letter-section model of the friend lists: what resetRosters() sets at once, and what reaches
// a subscriber of the throttled section signal for bursts of rosters on a fake clock.
#include "contacts/tab/ContactViewModel.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QThread>
#include <mutex>

namespace {

// Feeds rosters to a ContactViewModel and compares the letter sections that come out, flattened to
// strings, with what is expected. The fixture's subscriber appends each delivery to a list under a
// mutex, because the callback need not run on the test's own thread. Time passes only through the
// fake clock, and the throttle queue is drained before a result is read. A test therefore
// subscribes first, publishes with resetRosters(), moves the clock and then takes what arrived.
RosterElementEntityPtr person(const QString& nickname, int live = 0) {
    auto r = std::make_shared<RosterElementEntity>();
    r->user_uid = QStringLiteral("u-") + nickname;
    r->nickname = nickname;
    r->liveStatus = live;
    return r;
}

QList<RosterElementEntityPtr> roster(const QStringList& names) {
    QList<RosterElementEntityPtr> out;
    for (const QString& n : names) out << person(n);
    return out;
}

// "A:Alice,alex;B:bob" of a section list.
QString describe(const SectionList& sections) {
    // An empty section list gives an empty string, so a published empty roster is received as
    // {""}, which differs from {}, where nothing arrived.
    QStringList parts;
    for (const SectionIndex& s : sections) {
        QStringList names;
        for (const auto& r : s.rosters()) names << r->tempName();
        parts << s.indexTitle() + QLatin1Char(':') + names.join(QLatin1Char(','));
    }
    return parts.join(QLatin1Char(';'));
}

class ContactViewModelTest : public ::testing::Test {
protected:
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    ContactViewModel model{clock};
    std::mutex mutex;
    QStringList received;
    DisposablePtr subscription;

    void subscribe() {
        subscription = model.rostersChangedSignal().start([this](const SectionList& s) {
            std::lock_guard<std::mutex> lock(mutex);
            received << describe(s);
        });
    }
    QStringList take() {
        // Waits until the work queued so far has run, so a delivery that is already due is in the
        // list. The exchange then empties the list, and each call reports only what came since the
        // last one.
        model.throttleQueue()->sync([] {});
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(received, {});
    }
    void advance(qint64 ms) {
        // Lets a roster just published start its wait at the present fake time; otherwise the
        // clock could move first and the wait would begin too late. The second sync runs what the
        // new time made due.
        model.throttleQueue()->sync([] {});
        clock->advance(ms);
        model.throttleQueue()->sync([] {});
    }
    ~ContactViewModelTest() override {
        // The callback writes to members of this fixture, so it is cut off while they still exist.
        if (subscription) subscription->dispose();
    }
};

TEST_F(ContactViewModelTest, StartsEmptyAndSetsListIndexesAndCountAtOnce) {
    EXPECT_TRUE(model.contactList().isEmpty());
    EXPECT_TRUE(model.indexes().isEmpty());
    EXPECT_EQ(model.count(), 0);

    auto nameless = person(QString());
    QList<RosterElementEntityPtr> list = roster({"bob", "Alice", "张伟", "123abc"});
    list << nameless;
    // The list holds shared pointers, so this marks bob himself online and onlineCount() becomes
    // 1.
    list.first()->liveStatus = 1;
    model.resetRosters(list);
    EXPECT_EQ(model.indexes(), (QStringList{"A", "B", "Z", "#"}));
    // The nameless friend is in no section but counts.
    EXPECT_EQ(model.count(), 5);
    EXPECT_EQ(model.contactList().size(), 5);
    EXPECT_EQ(model.onlineCount(), 1);

    model.resetRosters({});
    EXPECT_TRUE(model.indexes().isEmpty());
    EXPECT_EQ(model.count(), 0);
}

TEST_F(ContactViewModelTest, BurstsReachTheSubscriberAsTheirLatestList) {
    subscribe();
    struct Step {
        const char* what;
        QStringList names;  // a roster to publish; empty with advanceMs: only time passes
        qint64 advanceMs;
        QStringList expected;  // what arrived after the step
    };
    // The clock reads 100 when the third list is published, and that list starts the wait again.
    // 199 ms later, at 299, nothing has come; at 300 the latest list arrives.
    const Step steps[] = {
        {"the first list passes at once", {"bob"}, 0, {"B:bob"}},
        {"a burst within 0.2 s holds back", {"bob", "Alice"}, 100, {}},
        {"still within the burst", {"bob", "Alice", "陈静"}, 199, {}},
        {"0.2 s quiet: only the latest", {}, 1, {"A:Alice;B:bob;C:陈静"}},
        {"nothing more without a list", {}, 1000, {}},
        {"a new burst", {"123abc"}, 50, {}},
        {"its last list", {"123abc", "李雷"}, 0, {}},
        {"after the quiet time", {}, 200, {"L:李雷;#:123abc"}},
        {"an empty roster is published too", {"-"}, 200, {""}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // An empty names list means that only time passes, so {"-"} stands for publishing an empty
        // roster.
        if (s.names == QStringList{"-"})
            model.resetRosters({});
        else if (!s.names.isEmpty())
            model.resetRosters(roster(s.names));
        if (s.advanceMs) advance(s.advanceMs);
        EXPECT_EQ(take(), s.expected);
    }
}

TEST_F(ContactViewModelTest, EverySubscriberHasItsOwnThrottling) {
    subscribe();
    model.resetRosters(roster({"bob"}));
    EXPECT_EQ(take(), QStringList{"B:bob"});
    advance(100);

    // A second subscriber's first list passes at once while the first one's burst waits.
    QStringList second;
    std::mutex secondMutex;
    DisposablePtr other = model.rostersChangedSignal().start([&](const SectionList& s) {
        std::lock_guard<std::mutex> lock(secondMutex);
        second << describe(s);
    });
    model.resetRosters(roster({"Alice"}));
    EXPECT_EQ(take(), QStringList());
    {
        // take() has just drained the throttle queue, so the second subscriber's delivery is
        // already in its list.
        std::lock_guard<std::mutex> lock(secondMutex);
        EXPECT_EQ(second, QStringList{"A:Alice"});
    }
    advance(200);
    EXPECT_EQ(take(), QStringList{"A:Alice"});
    other->dispose();
}

TEST_F(ContactViewModelTest, RostersFromAnotherThreadArriveAsFinishedLists) {
    subscribe();
    QThread* worker = QThread::create([this] {
        // The fake clock stands still during the loop: n0 passes at once, and the 49 later lists
        // shrink to the last, n49.
        for (int i = 0; i < 50; ++i) model.resetRosters(roster({QStringLiteral("n%1").arg(i), "Alice"}));
    });
    worker->start();
    worker->wait();
    delete worker;
    advance(200);
    const QStringList got = take();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got.first(), QStringLiteral("A:Alice;N:n0"));
    EXPECT_EQ(got.last(), QStringLiteral("A:Alice;N:n49"));
}

TEST_F(ContactViewModelTest, SectionsHoldTheRostersOwnEntities) {
    const auto bob = person(QStringLiteral("bob"));
    subscribe();
    SectionList last;
    DisposablePtr d = model.rostersChangedSignal().start([&](const SectionList& s) { last = s; });
    model.resetRosters({bob});
    // The callback writes last without a lock; draining the queue here makes the write finish
    // before the reads below.
    model.throttleQueue()->sync([] {});
    ASSERT_EQ(last.size(), 1);
    EXPECT_EQ(last.first().rosters().first().get(), bob.get());
    // A live-status change is seen through the section without regrouping.
    bob->liveStatus = 1;
    EXPECT_TRUE(last.first().rosters().first()->isOnline());
    d->dispose();
}

}  // namespace
