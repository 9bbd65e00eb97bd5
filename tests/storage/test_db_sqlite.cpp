// The sqlite3 wrapper: bound values, columns by name, transactions, statement reuse, errors.

#include "storage/SqliteDb.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class SqliteDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = SqliteDb::open(dir.file(QStringLiteral("t.db")));
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT UNIQUE, n INTEGER, r REAL)")));
    }
    // Gives -1 if the query fails, so an error cannot look like an empty table.
    qint64 count() {
        SqliteStatement st = db->prepare(QStringLiteral("SELECT count(*) FROM t"));
        return st.step() ? st.int64(0) : -1;
    }
    // Returns false for a name that is already stored, because the column is UNIQUE; the
    // transaction test uses this to force a failure.
    bool insert(const QString& name, qint64 n = 0) {
        SqliteStatement st = db->prepare(QStringLiteral("INSERT INTO t (name, n) VALUES (?, ?)"));
        st.bindAll(name, n);
        return st.exec();
    }

    // Declared before db so that it is destroyed after it: the file is closed before its folder
    // goes away.
    testsupport::ScopedDataDir dir;
    std::unique_ptr<SqliteDb> db;
};

}  // namespace

TEST_F(SqliteDbTest, ValuesAreBoundNeverPastedIntoTheStatement) {
    // Pasted between quotes, this text would end the string and drop the table; bound, it is
    // stored and found unchanged.
    const QString evil = QStringLiteral("x'); DROP TABLE t; --");
    ASSERT_TRUE(insert(evil, 1));
    SqliteStatement st = db->prepare(QStringLiteral("SELECT name FROM t WHERE name = ?"));
    st.bind(1, evil);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(QStringLiteral("name")), evil);
    EXPECT_TRUE(db->hasTable(QStringLiteral("t")));
}

TEST_F(SqliteDbTest, ColumnsByNameWithTheirStorageClasses) {
    SqliteStatement ins = db->prepare(QStringLiteral("INSERT INTO t (name, n, r) VALUES (?, ?, ?)"));
    // Parameters are counted from 1, result columns from 0. The integer is 2^53 + 1, the first one
    // a double cannot hold, so a detour through double would give a value ending in 992.
    ins.bind(1, QStringLiteral("名")).bind(2, qint64(9'007'199'254'740'993)).bind(3, 2.5);
    ASSERT_TRUE(ins.exec());
    ASSERT_TRUE(insert(QString()));  // a null text binds NULL

    SqliteStatement st = db->prepare(QStringLiteral("SELECT * FROM t ORDER BY id"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(QStringLiteral("name")), QStringLiteral("名"));
    EXPECT_EQ(st.int64(QStringLiteral("n")), 9'007'199'254'740'993);
    EXPECT_EQ(st.real(QStringLiteral("r")), 2.5);
    EXPECT_EQ(st.value(QStringLiteral("n")).typeId(), QMetaType::LongLong);
    EXPECT_FALSE(st.hasColumn(QStringLiteral("missing")));
    // Asking for an unknown column is not an error: text comes back null and numbers as 0, so
    // hasColumn is needed to tell this from real data.
    EXPECT_TRUE(st.text(QStringLiteral("missing")).isNull());
    EXPECT_EQ(st.int64(QStringLiteral("missing")), 0);
    ASSERT_TRUE(st.step());
    EXPECT_TRUE(st.isNull(QStringLiteral("name")));
    EXPECT_TRUE(st.text(QStringLiteral("name")).isNull());
    EXPECT_FALSE(st.step());
    // step() returns false both at the end of the rows and on an error; failed() tells the two
    // apart.
    EXPECT_FALSE(st.failed());
}

TEST_F(SqliteDbTest, ACachedStatementStartsWithoutTheLastBindings) {
    ASSERT_TRUE(insert(QStringLiteral("a"), 5));
    {
        // The block ends the first use, so the statement is free for reuse when the same text is
        // prepared again.
        SqliteStatement st = db->prepare(QStringLiteral("SELECT count(*) FROM t WHERE n = ?"));
        st.bind(1, qint64(5));
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.int64(0), 1);
    }
    SqliteStatement again = db->prepare(QStringLiteral("SELECT count(*) FROM t WHERE n = ?"));
    ASSERT_TRUE(again.step());
    EXPECT_EQ(again.int64(0), 0);  // NULL parameter, not the 5 of the last use
}

TEST_F(SqliteDbTest, TransactionsCommitOrRollBackAndNest) {
    EXPECT_TRUE(db->transaction([&] { return insert(QStringLiteral("a")) && insert(QStringLiteral("b")); }));
    EXPECT_EQ(count(), 2);
    // Inserting c succeeds, then the second a breaks the UNIQUE rule and the function returns
    // false, so c is undone and the count stays at 2.
    EXPECT_FALSE(db->transaction([&] { return insert(QStringLiteral("c")) && insert(QStringLiteral("a")); }));
    EXPECT_EQ(count(), 2);
    EXPECT_TRUE(db->transaction([&] {
        insert(QStringLiteral("outer"));
        db->transaction([&] {
            insert(QStringLiteral("inner"));
            return false;  // only the inner part is undone
        });
        return true;
    }));
    // The 2 rows from before plus outer; a surviving inner row would make it 4.
    EXPECT_EQ(count(), 3);
}

TEST_F(SqliteDbTest, FailuresAreLoggedInTheSqliteErrorForm) {
    testsupport::LogCapture log;
    ASSERT_TRUE(insert(QStringLiteral("a")));
    SqliteStatement dup = db->prepare(QStringLiteral("INSERT INTO t (name) VALUES (?)"), QStringLiteral("dup-tag"));
    dup.bind(1, QStringLiteral("a"));
    EXPECT_FALSE(dup.exec());
    EXPECT_TRUE(dup.failed());
    // 2067 is SQLite's extended code for a UNIQUE violation; the basic constraint code would be
    // 19.
    EXPECT_TRUE(log.contains(QStringLiteral("[sqlite-ErrorDebug-dup-tag] errorMsg=UNIQUE constraint failed: t.name, errorCode=2067")))
        << log.all().toStdString();

    // The error is already logged by prepare, which still returns an object; stepping it just
    // returns false.
    SqliteStatement bad = db->prepare(QStringLiteral("SELECT nope FROM t"), QStringLiteral("bad-sql"));
    EXPECT_FALSE(bad.isValid());
    EXPECT_FALSE(bad.step());
    EXPECT_TRUE(log.contains(QStringLiteral("[sqlite-ErrorDebug-bad-sql] errorMsg=no such column: nope")));
    EXPECT_TRUE(db->hasColumn(QStringLiteral("t"), QStringLiteral("n")));
    EXPECT_FALSE(db->hasColumn(QStringLiteral("t"), QStringLiteral("nope")));
}
