/*
 * Puts an observable list of strings through single changes, bulk replacement and clearing, and
 * compares its contents and the (event code, item) pairs an observer receives. A Recorder supplies
 * the observer and keeps its events in arrival order, so each test registers one where it cares
 * about events and then reads the log. Changes made with a false flag, or refused for a bad index,
 * must leave that log as it was.
 */
#include "foundation/NSMutableArrayObservableEx.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using List = NSMutableArrayObservableEx<QString>;

// The observer's lambda holds this, so a Recorder must stay at one address while it is registered.
struct Recorder {
    QList<std::pair<int, QString>> events;
    List::Observer observer = List::makeObserver([this](int e, const QString& o) { events.append({e, o}); });
};

TEST(ObservableListTest, EventsForEachChange) {
    List list;
    Recorder r;
    list.addObserver(r.observer);
    list.add("a");
    list.insert(0, "b");
    list.set(1, "c");
    EXPECT_EQ(list.remove(0, true), "b");
    list.add("quiet", false);
    using E = QList<std::pair<int, QString>>;
    // Code 0 stands for add and insert, 2 for set and 1 for remove. The list goes [a], [b, a], [b,
    // c], [c]: set reports the new item, remove the one taken out.
    EXPECT_EQ(r.events, (E{{0, "a"}, {0, "b"}, {2, "c"}, {1, "b"}}));
    EXPECT_EQ(list.getDataList(), (QStringList{"c", "quiet"}));
}

TEST(ObservableListTest, OutOfRangeChangesNothing) {
    List list;
    Recorder r;
    list.addObserver(r.observer);
    testsupport::LogCapture log;
    EXPECT_EQ(list.get(0), QString());
    EXPECT_EQ(list.remove(0, true), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("[NSMutableArrayObservable] 无效的index=0")));
    // The list is still empty, so insert at 1 lies past the end and set at 0 has nothing to
    // replace.
    list.insert(1, "x");
    list.set(0, "y");
    EXPECT_EQ(list.count(), 0);
    list.insert(0, "z");  // an index equal to the count appends
    EXPECT_EQ(list.indexOf("z"), 0);
    EXPECT_EQ(list.indexOf("nope"), -1);
    EXPECT_EQ(r.events.size(), 1);
}

TEST(ObservableListTest, PutDataListEmptiesThenAnnouncesEachInOrder) {
    List list;
    // Dropping "old" during the bulk replacement must not show up as a remove event either.
    list.add("old", false);
    Recorder r;
    list.addObserver(r.observer);
    list.putDataList(QStringList{"1", "2", "3"}, true);
    using E = QList<std::pair<int, QString>>;
    EXPECT_EQ(r.events, (E{{0, "1"}, {0, "2"}, {0, "3"}}));
    EXPECT_EQ(list.getDataList(), (QStringList{"1", "2", "3"}));

    testsupport::LogCapture log;
    // Null is not the same as an empty list: the three items stay and only a log line appears.
    list.putDataList(nullptr, true);
    EXPECT_EQ(list.count(), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("参数newDatas的数组是nil")));
}

TEST(ObservableListTest, ClearAndRemoveMessagesAreSilent) {
    List list;
    list.putDataList(QStringList{"a", "b", "a", "c"}, false);
    Recorder r;
    list.addObserver(r.observer);
    list.removeMessages({"a"});
    EXPECT_EQ(list.getDataList(), (QStringList{"b", "c"}));
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(r.events.isEmpty());
}

TEST(ObservableListTest, ObserverRegisteredTwiceIsCalledTwiceAndRemovedOnce) {
    List list;
    Recorder r;
    list.addObserver(r.observer);
    list.addObserver(r.observer);
    list.add("x");
    EXPECT_EQ(r.events.size(), 2);
    // One removal ends both registrations, so "y" adds no event and the size stays 2.
    list.removeObserver(r.observer);
    list.add("y");
    EXPECT_EQ(r.events.size(), 2);
}

TEST(ObservableListTest, CopiesAreIndependent) {
    List list;
    list.add("a", false);
    QStringList copy = list.getDataList();
    copy.append("b");
    list.add("c", false);
    EXPECT_EQ(copy, (QStringList{"a", "b"}));
    EXPECT_EQ(list.getDataList(), (QStringList{"a", "c"}));
}

TEST(ObservableListTest, ObserverMayChangeTheListDuringNotification) {
    List list;
    auto remover = List::makeObserver([&](int e, const QString&) {
        // The item has to be in the list before the event goes out, or this remove would find
        // nothing and the count would end at 1.
        if (e == 0) list.remove(0, false);
    });
    list.addObserver(remover);
    list.add("a");
    EXPECT_EQ(list.count(), 0);
}

}  // namespace
