/*
 * Checks file helpers and the stored user settings against a real but temporary data folder. A
 * ScopedDataDir at the top of a test supplies the folder, and the helpers writeFile and readFile
 * set up and inspect its contents without going through FileTool. The settings tests write a
 * value, in several cases drop what is held in memory, and read it back from disk as a new process
 * would. Record archives use a small type whose field table names the members to store.
 */
#include "foundation/FileTool.h"
#include "foundation/QX_DES3.h"
#include "foundation/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Replaces earlier contents. The file is closed as f goes out of scope, so the data is on hand for
// whoever opens the path next.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A missing file and an empty one both read as an empty array, so tests that care about absence
// ask fileExists as well.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Units step by 1024 and plain bytes have no decimals: 1023 stays a byte count, 1024 turns into
// 1.00KB, and 1 MB + 512 KB gives 1.50MB.
TEST(FileToolTest, ReadableSizes) {
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0字节"},
        {1023, "1023字节"},
        {1024, "1.00KB"},
        {1024 * 1024 + 512 * 1024, "1.50MB"},
        {1024LL * 1024 * 1024, "1.00GB"},
        {1024LL * 1024 * 1024 * 1024 * 3, "3.00TB"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileTool::getConvenientFileSize(c.bytes), QString::fromUtf8(c.text));
}

TEST(FileToolTest, SizesAndDigestsOfFiles) {
    testsupport::ScopedDataDir dir;
    const QString empty = dir.file("empty");
    const QString big = dir.file("big");
    writeFile(empty, QByteArray());
    writeFile(big, QByteArray(20000, 'x'));  // more than two read chunks
    EXPECT_EQ(FileTool::fileSizeAtPath(big), 20000);
    // A missing file has size 0, just like an empty one. The digest does tell them apart: an empty
    // file has the MD5 of no bytes, a missing one has no value.
    EXPECT_EQ(FileTool::fileSizeAtPath(dir.file("missing")), 0);
    EXPECT_EQ(FileTool::getFileMD5WithPath(empty), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(FileTool::getFileMD5WithPath(big), md5::md5HashOfData(QByteArray(20000, 'x')));
    EXPECT_EQ(FileTool::getFileMD5WithPath(dir.file("missing")), std::nullopt);
}

TEST(FileToolTest, CreateDirsReportsOnlyNewFolders) {
    testsupport::ScopedDataDir dir;
    const QString deep = dir.file("a/b/c");
    EXPECT_TRUE(FileTool::tryCreateDirs(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    // False does not mean failure here; the folder is there already and nothing new was made.
    EXPECT_FALSE(FileTool::tryCreateDirs(deep));
    writeFile(dir.file("plain"), "x");
    // A plain file in the way gives false too, and its content must survive the attempt.
    EXPECT_FALSE(FileTool::tryCreateDirs(dir.file("plain")));
    EXPECT_EQ(readFile(dir.file("plain")), QByteArray("x"));
}

TEST(FileToolTest, RenameReplacesTargetAtomically) {
    testsupport::ScopedDataDir dir;
    writeFile(dir.file("src"), "new");
    writeFile(dir.file("dst"), "old");
    EXPECT_TRUE(FileTool::renameFile(dir.file("src"), dir.file("dst")));
    EXPECT_EQ(readFile(dir.file("dst")), QByteArray("new"));
    EXPECT_FALSE(FileTool::fileExists(dir.file("src")));
}

TEST(FileToolTest, FailedRenameKeepsTheTarget) {
    testsupport::ScopedDataDir dir;
    writeFile(dir.file("dst"), "old");
    EXPECT_FALSE(FileTool::renameFile(dir.file("missing"), dir.file("dst")));
    EXPECT_EQ(readFile(dir.file("dst")), QByteArray("old"));
}

TEST(FileToolTest, RemoveFile) {
    testsupport::ScopedDataDir dir;
    EXPECT_FALSE(FileTool::removeFile(dir.file("none")));
    writeFile(dir.file("f"), "x");
    EXPECT_TRUE(FileTool::removeFile(dir.file("f")));
    // The folder d is not empty, so removing it has to take its contents along.
    QDir().mkpath(dir.file("d/e"));
    EXPECT_TRUE(FileTool::removeFile(dir.file("d")));
    EXPECT_FALSE(FileTool::fileExists(dir.file("d")));
}

TEST(FileToolTest, DocumentsFolderLiesInTheDataFolder) {
    testsupport::ScopedDataDir dir;
    EXPECT_EQ(FileTool::getCachedPath(), dir.path() + "/Documents");
    EXPECT_TRUE(QFileInfo(FileTool::getCachedPath()).isDir());
}

// The smallest record that can be archived: the store finds the members through fieldTable(),
// which is built once on first use.
struct Archived {
    QString name;
    int level = 0;
    static const FieldTable<Archived>& fieldTable() {
        static const FieldTable<Archived> t{IM_FIELD(Archived, name), IM_FIELD(Archived, level)};
        return t;
    }
};

TEST(UserDefaultsTest, WritesThroughToTheIniFile) {
    testsupport::ScopedDataDir dir;
    EXPECT_TRUE(UserDefaults::setValue("Device_Toke", "abc"));
    UserDefaults::reload();  // a new process reads what was written
    EXPECT_EQ(UserDefaults::stringValue("Device_Toke"), "abc");
    EXPECT_TRUE(UserDefaults::remove("Device_Toke"));
    EXPECT_FALSE(UserDefaults::contains("Device_Toke"));
}

TEST(UserDefaultsTest, ListsOfNoneOneAndTwoEntriesSurviveARestart) {
    testsupport::ScopedDataDir dir;
    // INI text carries no types, so a list of one can come back looking like a plain string, and
    // an empty list like no value. Both have to return as lists.
    const QList<QStringList> lists = {{}, {QStringLiteral("1001_2002")}, {QStringLiteral("g1"), QStringLiteral("g2")}};
    for (const QStringList& list : lists) {
        SCOPED_TRACE(list.join(QLatin1Char(',')).toStdString());
        EXPECT_TRUE(UserDefaults::setStringList(QStringLiteral("mute_1001"), list));
        testsupport::rereadUserDefaultsFromDisk();
        EXPECT_EQ(UserDefaults::stringList(QStringLiteral("mute_1001")), list);
    }
    // A key never written reads as an empty list, the same as a stored empty one.
    EXPECT_EQ(UserDefaults::stringList(QStringLiteral("never_written")), QStringList());
}

TEST(UserDefaultsTest, RecordArchives) {
    testsupport::ScopedDataDir dir;
    testsupport::LogCapture log;
    bool completed = false;
    // Starts as true so that the false expected below must have come from the callback, which runs
    // before see_setObject returns.
    bool result = true;
    UserDefaults::see_setObject(std::shared_ptr<Archived>(), "k", [&](bool ok) { completed = true; result = ok; });
    EXPECT_TRUE(completed);
    EXPECT_FALSE(result);
    EXPECT_TRUE(log.contains("Object must respond to encodeWithCoder"));

    completed = false;
    UserDefaults::see_setObject(std::make_shared<Archived>(Archived{"n", 3}), "", [&](bool) { completed = true; });
    EXPECT_FALSE(completed);  // an empty key stores nothing and does not complete

    UserDefaults::see_setObject(std::make_shared<Archived>(Archived{"名", 3}), "rec");
    const auto back = UserDefaults::see_objectForKey<Archived>("rec");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, QStringLiteral("名"));
    EXPECT_EQ(back->level, 3);
    EXPECT_EQ(UserDefaults::see_objectForKey<Archived>("absent"), nullptr);

    UserDefaults::setValue("list", QVariantList{1, 2});
    bool found = false;
    QVariant value;
    UserDefaults::see_objectForKey("list", [&](bool f, const QVariant& v) { found = f; value = v; });
    EXPECT_TRUE(found);
    EXPECT_EQ(value.toList().size(), 2);
    // found is still true from the call above, so false shows that the callback ran. Storing under
    // an empty key differs: there it is not called.
    UserDefaults::see_objectForKey("", [&](bool f, const QVariant&) { found = f; });
    EXPECT_FALSE(found);
}

}  // namespace
