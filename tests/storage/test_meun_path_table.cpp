// The web-menu path table.

#include "test_db_fixture.h"

using dbtest::DbTest;

// The steps build on one another: each write adds to or changes rows left by the earlier ones, so
// the row count at the end holds only if the order and the keys stay as they are.
TEST_F(DbTest, WebMenuPathsPerGroupAndAccount) {
    MeunPathTable* t = db->meunPathTable();
    const QString me = QStringLiteral("100");
    // The account's app-wide entry shares the table with the groups. It is kept apart only by its
    // derived id, here "100" plus "+lastPathID".
    const QString app = MeunPathTable::appLastPathGroupId(me);
    EXPECT_EQ(app, QStringLiteral("100+lastPathID"));

    // With no row stored, the lookups give a result that tests false, which callers can tell from
    // a stored value.
    EXPECT_FALSE(t->getPathWithGroupid(QStringLiteral("g"), me));
    EXPECT_FALSE(t->getAllPathWithGroupid(QStringLiteral("g"), me));
    EXPECT_FALSE(t->isExistWithGroupid(QStringLiteral("g"), me));

    ASSERT_TRUE(t->updatePath(QStringLiteral("http://p1"), QStringLiteral("g"), me));
    EXPECT_EQ(t->getPathWithGroupid(QStringLiteral("g"), me), QStringLiteral("http://p1"));
    auto all = t->getAllPathWithGroupid(QStringLiteral("g"), me);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->value(MeunPathTable::lastPathKey()).toString(), QStringLiteral("http://p1"));
    // A key absent from the map would give an invalid variant, with a different type id. These two
    // checks therefore show that the key is present and holds null.
    EXPECT_EQ(all->value(MeunPathTable::homePathKey()).typeId(), QMetaType::Nullptr);
    EXPECT_EQ(all->value(MeunPathTable::imagePathKey()).typeId(), QMetaType::Nullptr);

    // This hits the row updatePath made, so p1 is replaced by p2 and the two null columns are
    // filled.
    ASSERT_TRUE(t->updateHomePath(QStringLiteral("http://home"), QStringLiteral("http://p2"), QStringLiteral("g"), me,
                                  QStringLiteral("http://icon")));
    all = t->getAllPathWithGroupid(QStringLiteral("g"), me);
    EXPECT_EQ(*all, (QVariantMap{{"path", "http://p2"}, {"home_path", "http://home"}, {"image_path", "http://icon"}}));

    ASSERT_TRUE(t->updateHomePath(QStringLiteral("http://home"), QStringLiteral("http://p2"), app, me,
                                  QStringLiteral("http://icon")));
    // The icon is found by account alone, through the row just written under the app group id.
    // Account 200 has no such row.
    EXPECT_EQ(t->getAppFloatImagePathWithAccountid(me), QStringLiteral("http://icon"));
    EXPECT_FALSE(t->getAppFloatImagePathWithAccountid(QStringLiteral("200")));

    // Another account using the same group keeps its own row.
    ASSERT_TRUE(t->updatePath(QStringLiteral("http://theirs"), QStringLiteral("g"), QStringLiteral("200")));
    EXPECT_EQ(t->getPathWithGroupid(QStringLiteral("g"), me), QStringLiteral("http://p2"));
    EXPECT_EQ(t->getPathWithGroupid(QStringLiteral("g"), QStringLiteral("200")), QStringLiteral("http://theirs"));

    // The raw count spans accounts: g for 100, the app entry for 100 and g for 200 make 3. A
    // repeated write that inserted instead of updating would raise it.
    SqliteStatement count = db->db()->prepare(QStringLiteral("SELECT count(*) FROM meun_path_table"));
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.int64(0), 3);
}
