/*
 * Checks list and map helpers that tolerate missing values, bad indexes and wrong types, along
 * with their JSON and readable text forms. A value counts as absent when its QVariant is invalid
 * or holds a null pointer, and the building helpers leave such values out. The tests use literal
 * data and share no state.
 */
#include "foundation/Collections.h"

#include <gtest/gtest.h>

namespace {

using namespace Collections;

TEST(CollectionsTest, LiteralMapsAndListsDropAbsentValues) {
    // "b" and "n" go because their values are absent, and 5 goes because its key is empty.
    const QVariantMap m = safeMap({{"a", 1}, {"b", QVariant()}, {"c", "x"}, {"", 5}, {"n", QVariant::fromValue(nullptr)}});
    EXPECT_EQ(m.keys(), (QStringList{"a", "c"}));
    const QVariantList l = safeList({1, QVariant(), 3});
    EXPECT_EQ(l, (QVariantList{1, 3}));
}

TEST(CollectionsTest, GuardedListOperations) {
    QVariantList l{1, 2};
    safeAdd(l, QVariant());
    EXPECT_EQ(l.size(), 2);
    safeRemoveAt(l, 2);
    safeRemoveAt(l, -1);
    EXPECT_EQ(l.size(), 2);
    // Inserting at the size appends, as index 2 does below, but 3 would leave a gap and is
    // ignored.
    safeInsert(l, 3, 9);
    EXPECT_EQ(l.size(), 2);
    safeInsert(l, 2, 9);
    EXPECT_EQ(l, (QVariantList{1, 2, 9}));
    safeRemove(l, QVariant());
    EXPECT_EQ(l.size(), 3);
    EXPECT_FALSE(safeAt(l, 5).isValid());
    EXPECT_EQ(safeAt(QList<int>{4}, 1, -1), -1);
}

TEST(CollectionsTest, NullTolerantAccess) {
    QVariantMap m{{"t", "text"}, {"n", 12}, {"null", QVariant::fromValue(nullptr)}, {"obj", QVariantMap{{"k", 1}}}};
    EXPECT_EQ(stringValue(m, "t"), "text");
    EXPECT_EQ(stringValue(m, "n"), "12");
    EXPECT_EQ(stringValue(m, "null"), "");
    EXPECT_EQ(stringValue(m, "obj"), "");
    EXPECT_EQ(stringValue(m, "missing"), "");
    // stringValue turns a nested map into empty text, while jsonString returns nullopt and so lets
    // the caller notice the mismatch.
    EXPECT_EQ(jsonString(m, "obj"), std::nullopt);
    EXPECT_TRUE(mapValue(m, "null").isEmpty());
    EXPECT_EQ(mapValue(m, "obj").value("k").toInt(), 1);
    EXPECT_TRUE(listValue(m, "t").isEmpty());
    m.remove("t");
    EXPECT_FALSE(containsKey(m, "t"));
    EXPECT_TRUE(containsKey(m, "n"));
}

TEST(CollectionsTest, JsonTextOfMapsAndLists) {
    // QVariantMap keeps its keys sorted, so "a" comes before "k" whatever the order of insertion.
    EXPECT_EQ(jsonString(QVariantMap{{"k", "中 文"}, {"a", 1}}), QStringLiteral(R"({"a":1,"k":"中 文"})"));
    // A single value with no JSON form makes the whole conversion fail.
    EXPECT_EQ(jsonString(QVariantMap{{"bad", QVariant::fromValue(QByteArray("x"))}}), std::nullopt);
    EXPECT_EQ(toJSONString(QVariantList{QVariantMap{{"z", 1}, {"a", 2}}}), QStringLiteral(R"([{"a":2,"z":1}])"));
}

TEST(CollectionsTest, MapKeepsNonAbsentResultsAndHonoursStop) {
    const QVariantList in{0, 1, 2, 3, 4};
    const QVariantList evens = map(in, [](const QVariant& v, qsizetype, bool&) {
        return v.toInt() % 2 ? QVariant() : QVariant(v.toInt() * 10);
    });
    EXPECT_EQ(evens, (QVariantList{0, 20, 40}));
    const QVariantList firstTwo = map(in, [](const QVariant& v, qsizetype i, bool& stop) {
        // Stopping takes effect after the current element, whose result is still kept: index 1
        // sets the flag and 1 is in the list.
        stop = i == 1;
        return v;
    });
    EXPECT_EQ(firstTwo, (QVariantList{0, 1}));
}

TEST(CollectionsTest, TextFormOfCollections) {
    EXPECT_EQ(describe(QVariantList{QStringLiteral("中文"), 1}), QStringLiteral("\t(\n\t\"中文\",\n\t1,\n)"));
    EXPECT_EQ(describe(QVariantMap{{"k", "v"}}), QStringLiteral("\t{\n\tk = \"v\",\n}"));
    EXPECT_EQ(describeSet({1}), QStringLiteral("\t{(\n\t\t1,\n\t)}"));
    // Nested collections and JSON data are expanded one level deeper.
    EXPECT_EQ(describe(QVariantList{QVariantList{2}}), QStringLiteral("\t(\n\t\t(\n\t\t2,\n\t),\n)"));
    // Bytes that parse as JSON are shown as the collection they hold; the next case shows that
    // other bytes appear as quoted text.
    EXPECT_EQ(describe(QVariantList{QByteArray("[3]")}), QStringLiteral("\t(\n\t\t(\n\t\t3,\n\t),\n)"));
    EXPECT_EQ(describe(QVariantList{QByteArray("plain")}), QStringLiteral("\t(\n\t\"plain\",\n)"));
}

}  // namespace
