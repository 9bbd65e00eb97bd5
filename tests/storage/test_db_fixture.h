/*
 * Builds chat messages and gives each test an open database for account 100. Its clock returns the
 * now member, so a test can move time by assigning to it. Tests close the database with db.reset()
 * and open the same file again through open().
 */
#pragma once
// A message database in a private data folder, with helpers to make messages.

#include "storage/MyDataBase.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <memory>

namespace dbtest {

inline ChatMessage makeMessage(const QString& fp, const QString& gId, qint64 time, quint64 type = 0,
                               quint64 msgType = 5, const QString& txt = QStringLiteral("hello")) {
    ChatMessage m;
    m.fp = fp;
    m.gId = gId;
    m.time = time;
    m.type = type;
    m.msgType = msgType;
    m.txt = txt;
    m.fid = QStringLiteral("peer");
    m.tid = QStringLiteral("me");
    m.sendStatus = 3;
    return m;
}

class DbTest : public ::testing::Test {
protected:
    void SetUp() override { db = open(QStringLiteral("100")); }
    // Closes the database while the data folder and now, which the clock reads through this, still
    // exist.
    void TearDown() override { db.reset(); }

    std::unique_ptr<MyDataBase> open(const QString& uid) {
        auto d = std::make_unique<MyDataBase>(uid, QStringLiteral("token"));
        d->setClock([this] { return now; });
        return d;
    }
    QString dbFile() const { return MyDataBase::dbPath(); }

    testsupport::ScopedDataDir dataDir;
    std::unique_ptr<MyDataBase> db;
    qint64 now = 1'700'000'000'000;
};

}  // namespace dbtest
