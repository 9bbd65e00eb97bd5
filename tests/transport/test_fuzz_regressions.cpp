// Every input kept in tests/fuzz-regressions/<target>/ (each once found a fault by fuzzing)
// replays through the entry function of its fuzz target.
#include "FuzzEntries.h"
#include "server/ClientConfig.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QDir regressionsRoot() { return QDir(QStringLiteral(IMCLIENT_SOURCE_DIR "/tests/fuzz-regressions")); }

class FuzzRegressionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ClientConfig::current();
        fuzzentry::installFixedClientConfig();
    }
    void TearDown() override { ClientConfig::install(saved_); }

    testsupport::ScopedDataDir dataDir_;
    testsupport::LogCapture log_;  // the readers log; nothing of it is needed here
    ClientConfig saved_;
};

TEST_F(FuzzRegressionsTest, EveryFolderNamesATarget) {
    QSet<QString> names;
    for (const fuzzentry::Target* t = fuzzentry::targets(); t->name; ++t) names.insert(QString::fromLatin1(t->name));
    const QStringList folders = regressionsRoot().entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_FALSE(folders.isEmpty());
    for (const QString& f : folders) EXPECT_TRUE(names.contains(f)) << f.toStdString();
}

TEST_F(FuzzRegressionsTest, EveryKeptInputReplays) {
    int replayed = 0;
    for (const fuzzentry::Target* t = fuzzentry::targets(); t->name; ++t) {
        const QDir dir(regressionsRoot().filePath(QString::fromLatin1(t->name)));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            SCOPED_TRACE(QStringLiteral("%1/%2").arg(QString::fromLatin1(t->name), name).toStdString());
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            t->run(f.readAll());
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
