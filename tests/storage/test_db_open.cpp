// Opening the message database: schema, version check, upgrade of an old file, bad files.

#include "test_db_fixture.h"

#include "foundation/UserDefaults.h"
#include "storage/UserDefaultsToolKits.h"

#include <QFile>
#include <QFileInfo>

using dbtest::DbTest;
using dbtest::makeMessage;

namespace {

// Compared as exact text with what the sqlite3 program prints, so column order, spacing, defaults
// and odd spellings such as meun_path_table and meida_runtime all count. The sqlite_sequence line
// is there because SQLite creates that table itself, right after the first AUTOINCREMENT table. A
// schema change has to be repeated here to the letter.
const char* const kExpectedSchema =
    "CREATE TABLE chat_list (id INTEGER PRIMARY KEY AUTOINCREMENT, account_uid varchar(100), msg_type INT, "
    "msg_showCus INT, type INT, g_id varchar(100), fid varchar(100), msg TEXT, name varchar(100), time TIMESTAMP "
    "default (datetime('now', 'localtime')), reply_fp varchar(100), edit TEXT, is_top INTEGER, num INTEGER, remind "
    "TEXT, tid varchar(100), draftTime INTEGER DEFAULT 0, seq INTEGER DEFAULT 0, CONSTRAINT chat_list_unique_id "
    "UNIQUE (account_uid, g_id, type));\n"
    "CREATE TABLE sqlite_sequence(name,seq);\n"
    "CREATE TABLE meun_path_table (_id INTEGER PRIMARY KEY AUTOINCREMENT, group_id TEXT, path TEXT, account_id TEXT, "
    "home_path TEXT, image_path TEXT);\n"
    "CREATE TABLE OfflineMsgBrief (msg_brief_id INTEGER PRIMARY KEY AUTOINCREMENT, msg_brief_account_uid TEXT, "
    "msg_brief_g_id TEXT, msg_brief_readTime TEXT, msg_brief_currTime TEXT, msg_brief_sunPage INT NOT NULL DEFAULT 0, "
    "msg_brief_page INT DEFAULT 0 NOT NULL, msg_brief_pageSize INT, msg_brief_chatType INT, CONSTRAINT msg_brief_id "
    "UNIQUE (msg_brief_account_uid, msg_brief_g_id, msg_brief_chatType, msg_brief_readTime, msg_brief_currTime));\n"
    "CREATE TABLE FRIEND_TABLE (_id INTEGER PRIMARY KEY AUTOINCREMENT, _acount_uid TEXT, _user_uid TEXT, nickName "
    "TEXT, chatid TEXT, isCert TEXT, liveStatus INTEGER, userSex TEXT, whatsUp TEXT, buddyRemark TEXT, "
    "userAvatarFileName TEXT, avatarVersion INTEGER, gid TEXT, unnotify INTEGER, CONSTRAINT group_account_id UNIQUE "
    "(_acount_uid, _user_uid));\n"
    "CREATE TABLE Groups_Table (_id INTEGER PRIMARY KEY AUTOINCREMENT, _acount_uid TEXT, gId TEXT, gNoticeUpdatetime "
    "TEXT, maxMemberCount TEXT, groupBannedState INTEGER default 1, groupAvatarImage TEXT, GowenerName TEXT, "
    "gNoticeUpdateuid TEXT, gOwnerUserUid TEXT, gMemberCount TEXT, createTime TEXT, gStatus TEXT, gNotice TEXT, role "
    "TEXT, gName TEXT, upNicknameIngroup TEXT, memberBannedState INTEGER default 1, isInGroup TEXT, "
    "gNoticeUpdatenick TEXT, isCert TEXT, unnotify INTEGER, groupAvatarVersion TEXT DEFAULT '0', createUserName "
    "text, CONSTRAINT friend_account_id UNIQUE (_acount_uid, gId));\n"
    "CREATE TABLE OfflineMsgTimeTable (id INTEGER PRIMARY KEY AUTOINCREMENT, account_uid TEXT, readTime TEXT, "
    "currTime TEXT, CONSTRAINT offlinemsg_account_id UNIQUE (account_uid, readTime));\n"
    "CREATE TABLE message (_id INTEGER PRIMARY KEY AUTOINCREMENT, account_uid varchar(100), fid varchar(100), tid "
    "varchar(100), uid varchar(100), name varchar(100), txt TEXT, msg_type INTEGER, send_status varchar(100), type "
    "INTEGER, fp varchar(100), remind TEXT, avatar varchar(100), time TIMESTAMP, is_bot INT default 0, is_showCus "
    "INT default 0, source_fp varchar(150), brief_id varchar(100), offline_msg_page varchar(100), g_id varchar(100), "
    "media varchar(100), width INTEGER, height INTEGER, route varchar(100), red_id INTEGER, redpack_type INTEGER, "
    "redpack_state INTEGER, meida_runtime varchar, meida_album varchar, media_file_length varchar, media_name "
    "varchar, media_md5 varchar, did_read varchar, revoked INT default 0, seq INTEGER DEFAULT 0, CONSTRAINT "
    "msg_account_id UNIQUE (account_uid, fp, g_id, type));\n"
    "CREATE TABLE not_receive_msg_seq (_id INTEGER PRIMARY KEY AUTOINCREMENT, account_uid TEXT, g_Id TEXT, type "
    "INTEGER, seq INTEGER, status INTEGER DEFAULT 0, CONSTRAINT lost_msg_unique_id UNIQUE (account_uid, g_Id, type, "
    "seq));\n"
    "CREATE INDEX idxTime ON message(time);\n"
    "CREATE INDEX idxMsgConversation ON message(account_uid, g_id, type, time);\n"
    "CREATE INDEX idxMsgSending ON message(account_uid) WHERE send_status = 0;\n";

// The tables as the client of schema version 1 left them: no revoked/seq on "message", no status on
// "not_receive_msg_seq", none of the later cache-table columns.
const char* const kVersion1Sql[] = {
    "CREATE TABLE chat_list (id INTEGER PRIMARY KEY AUTOINCREMENT, account_uid varchar(100), msg_type INT, "
    "msg_showCus INT, type INT, g_id varchar(100), fid varchar(100), msg TEXT, name varchar(100), time TIMESTAMP, "
    "reply_fp varchar(100), edit TEXT, is_top INTEGER, num INTEGER, remind TEXT, tid varchar(100))",
    "CREATE TABLE meun_path_table (_id INTEGER PRIMARY KEY AUTOINCREMENT, group_id TEXT, path TEXT, account_id TEXT)",
    "CREATE TABLE OfflineMsgBrief (msg_brief_id INTEGER PRIMARY KEY AUTOINCREMENT, msg_brief_account_uid TEXT, "
    "msg_brief_g_id TEXT, msg_brief_readTime TEXT, msg_brief_currTime TEXT, msg_brief_page INT)",
    "CREATE TABLE FRIEND_TABLE (_id INTEGER PRIMARY KEY AUTOINCREMENT, _acount_uid TEXT, _user_uid TEXT, nickName "
    "TEXT)",
    "CREATE TABLE Groups_Table (_id INTEGER PRIMARY KEY AUTOINCREMENT, _acount_uid TEXT, gId TEXT, gName TEXT)",
    "CREATE TABLE OfflineMsgTimeTable (id INTEGER PRIMARY KEY AUTOINCREMENT, account_uid TEXT, readTime TEXT, "
    "currTime TEXT)",
    "CREATE TABLE message (_id INTEGER PRIMARY KEY AUTOINCREMENT, account_uid varchar(100), fid varchar(100), tid "
    "varchar(100), uid varchar(100), name varchar(100), txt TEXT, msg_type INTEGER, send_status varchar(100), type "
    "INTEGER, fp varchar(100), remind TEXT, avatar varchar(100), time TIMESTAMP, is_bot INT default 0, is_showCus "
    "INT default 0, source_fp varchar(150), brief_id varchar(100), offline_msg_page varchar(100), g_id varchar(100), "
    "media varchar(100), width INTEGER, height INTEGER, route varchar(100), red_id INTEGER, redpack_type INTEGER, "
    "redpack_state INTEGER, meida_runtime varchar, meida_album varchar, media_file_length varchar, media_name "
    "varchar, media_md5 varchar, did_read varchar, CONSTRAINT msg_account_id UNIQUE (account_uid, fp, g_id, type))",
    "CREATE TABLE not_receive_msg_seq (_id INTEGER PRIMARY KEY AUTOINCREMENT, account_uid TEXT, g_Id TEXT, type "
    "INTEGER, seq INTEGER)",
    "INSERT INTO chat_list (account_uid, g_id, type, name, time) VALUES ('100', 'g1', 2, 'group', 5)",
    "INSERT INTO meun_path_table (group_id, path, account_id) VALUES ('g1', 'http://a', '100')",
    "INSERT INTO OfflineMsgBrief (msg_brief_account_uid, msg_brief_g_id) VALUES ('100', 'g1')",
    "INSERT INTO FRIEND_TABLE (_acount_uid, _user_uid, nickName) VALUES ('100', '7', 'seven')",
    "INSERT INTO Groups_Table (_acount_uid, gId, gName) VALUES ('100', 'g1', 'group')",
    "INSERT INTO OfflineMsgTimeTable (account_uid, readTime, currTime) VALUES ('100', '10', '20')",
    "INSERT INTO message (account_uid, fid, tid, txt, msg_type, send_status, type, fp, time, g_id, brief_id, route) "
    "VALUES ('100', '7', '100', 'old text', 5, '3', 0, 'fp-old', 1000, 'c1', '', '2')",
    "INSERT INTO not_receive_msg_seq (account_uid, g_Id, type, seq) VALUES ('100', 'g1', 2, 41)",
};

// Reads the schema from the file in a separate process, so it shows what is really stored there
// and not what the open connection believes. The sqlite3 program must be installed on the machine
// that runs the tests.
QString fullCliSchema(const QString& file) {
    return QString::fromUtf8(testsupport::runProgram(QStringLiteral("sqlite3"), {file, QStringLiteral(".schema")}));
}

// The prescribed tables: the search index kept beside them and the statistics SQLite records when
// the database is closed are left out.
QString cliSchema(const QString& file) {
    // The filter works line by line and relies on each prescribed statement taking one line, as in
    // kExpectedSchema. Of an object printed over several lines, only the lines that match would be
    // dropped.
    QStringList lines = fullCliSchema(file).split(QLatin1Char('\n'));
    lines.removeIf([](const QString& l) {
        // Matching the name anywhere in the line also drops the side tables that fts5 creates
        // under the same prefix, such as message_fts_data. The sqlite_sequence table does not
        // start with sqlite_stat, so it stays.
        return l.contains(QLatin1String("message_fts")) || l.contains(QLatin1String("message_search_")) ||
               l.startsWith(QLatin1String("CREATE TABLE sqlite_stat"));
    });
    // The output ends with a newline, which splits into a last empty entry; joining puts that
    // newline back, as the end of kExpectedSchema needs.
    return lines.join(QLatin1Char('\n'));
}

// Returns -1 when the query cannot run, so a missing table is not mistaken for an empty one. The
// table name is put into the text because SQL parameters cannot stand for names; pass only fixed
// names.
qint64 countRows(SqliteDb* db, const QString& table) {
    SqliteStatement st = db->prepare(QStringLiteral("SELECT count(*) FROM %1").arg(table));
    return st.step() ? st.int64(0) : -1;
}

// A failed assertion returns from this helper only, and the calling test goes on. The connection
// closes on return, which leaves the file free for MyDataBase to open.
void writeVersion1File(const QString& path) {
    auto raw = SqliteDb::open(path);
    ASSERT_TRUE(raw);
    for (const char* sql : kVersion1Sql) ASSERT_TRUE(raw->exec(QString::fromUtf8(sql))) << sql;
}

}  // namespace

// SetUp has already opened the database in the empty folder, so this test only inspects what that
// first opening left behind. The database stays open meanwhile, so the tables must be committed
// for the other process to see them.
TEST_F(DbTest, EmptyFolderGivesTheEightTablesIndexesAndMigratedColumnsAndVersion2) {
    ASSERT_TRUE(db->isOpen());
    EXPECT_EQ(cliSchema(dbFile()), QString::fromUtf8(kExpectedSchema));
    // The version is kept in UserDefaults and not in the database file, so replacing the file does
    // not change it. Tests that swap the file have to set or remove the version themselves.
    EXPECT_EQ(UserDefaults::stringValue(QStringLiteral("__current_db_version__")), QStringLiteral("2"));
    // The unfiltered output is needed here, because cliSchema takes out the very search tables
    // that are checked next.
    const QString all = fullCliSchema(dbFile());
    EXPECT_TRUE(all.contains(QLatin1String("CREATE VIRTUAL TABLE message_fts USING fts5(")));
    EXPECT_TRUE(all.contains(QLatin1String("CREATE TABLE message_search_mark (")));
    EXPECT_TRUE(all.contains(QLatin1String("CREATE TABLE message_search_conv (")));
}

TEST_F(DbTest, ReopeningAVersion2FileKeepsEveryRowAndTheSchema) {
    ASSERT_TRUE(db->chatMsgHistoryTable()->insertMessage(makeMessage(QStringLiteral("f1"), QStringLiteral("c1"), 1)));
    MessageDto dto;
    // The type is left unset; the lookup after reopening asks for type 0 and must find this row.
    dto.gId = QStringLiteral("c1");
    dto.name = QStringLiteral("peer");
    ASSERT_TRUE(db->chatListTable()->insertAlarmHistory(&dto));
    RosterElementEntity f;
    f.user_uid = QStringLiteral("7");
    ASSERT_TRUE(db->friendsListTable()->insertOrUpdate(f));
    // Closing comes first because the assignment below builds the new database before it destroys
    // the old one. Without the reset, two connections would be open on the file and this would not
    // be a true reopening.
    db.reset();

    db = open(QStringLiteral("100"));
    EXPECT_TRUE(db->chatMsgHistoryTable()->existMessage(QStringLiteral("f1")));
    EXPECT_EQ(db->chatListTable()->existsChatListCount(QStringLiteral("c1"), 0), 1);
    EXPECT_EQ(db->friendsListTable()->fetchFriendList().size(), 1);
    EXPECT_EQ(cliSchema(dbFile()), QString::fromUtf8(kExpectedSchema));
}

TEST_F(DbTest, Version1FileLosesItsCacheRowsAndKeepsMessagesWithTheNewColumns) {
    db.reset();
    // The database must be closed by now, or it would keep using the deleted file. The path comes
    // from a static function, so it can be asked for while db is null.
    QFile::remove(dbFile());
    writeVersion1File(dbFile());
    // The opening in SetUp stored version 2, but the file just written is version 1. The stored
    // number has to match the file for the upgrade to be exercised.
    UserDefaultsToolKits::setDbVersion(1);

    db = open(QStringLiteral("100"));
    ASSERT_TRUE(db->isOpen());
    // The old file holds one row in each of these tables, so 0 proves that the rows were dropped,
    // while -1 would mean that the table is gone.
    for (const char* table : {"chat_list", "meun_path_table", "OfflineMsgBrief", "FRIEND_TABLE", "Groups_Table"})
        EXPECT_EQ(countRows(db->db(), QString::fromLatin1(table)), 0) << table;
    EXPECT_EQ(countRows(db->db(), QStringLiteral("message")), 1);
    // The time table is not among the emptied ones: its row has to survive just like the messages.
    EXPECT_EQ(countRows(db->db(), QStringLiteral("OfflineMsgTimeTable")), 1);

    ChatMessagePtr old = db->chatMsgHistoryTable()->findHistroyMessage(QStringLiteral("fp-old"));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->txt, QStringLiteral("old text"));
    // The row was written before these columns existed, so both values come from the column
    // default of 0. SqliteStatement also reads a missing column as 0, so these two checks do not
    // prove the migration; the hasColumn checks further down do.
    EXPECT_FALSE(old->revoked);
    EXPECT_EQ(old->seq, 0);
    EXPECT_EQ(db->chatMsgHistoryTable()->findHistroyMessages(QStringLiteral("c1"), QStringLiteral("2"), 0, 2000, {}).size(), 1);
    const QVariantList lost = db->receiverMessageLostTable()->findRecord();
    ASSERT_EQ(lost.size(), 1);
    // The old row for g1 with sequence number 41 had no status, yet it must still be reported: one
    // record whose list holds just 41.
    EXPECT_EQ(lost[0].toMap().value(QStringLiteral("seqs")).toList(), QVariantList{qint64(41)});

    // The recreated cache tables and the migrated ones have every current column.
    for (const auto& [table, column] : std::initializer_list<std::pair<const char*, const char*>>{
             {"message", "revoked"}, {"message", "seq"}, {"not_receive_msg_seq", "status"},
             {"chat_list", "draftTime"}, {"chat_list", "seq"}, {"Groups_Table", "groupAvatarVersion"},
             {"Groups_Table", "createUserName"}, {"FRIEND_TABLE", "unnotify"}, {"OfflineMsgBrief", "msg_brief_pageSize"}})
        EXPECT_TRUE(db->db()->hasColumn(QString::fromLatin1(table), QString::fromLatin1(column))) << table << column;
    // The stored version moves from 1 to 2 only with a successful upgrade; the next test covers
    // the failing one.
    EXPECT_EQ(UserDefaultsToolKits::getDbVersion(), 2);
}

TEST_F(DbTest, AFailedUpgradeLeavesTheStoredVersionSoItIsTriedAgain) {
    db.reset();
    QFile::remove(dbFile());
    {
        // The block closes this connection before MyDataBase opens the same file.
        auto raw = SqliteDb::open(dbFile());
        ASSERT_TRUE(raw);
        // A view where the message table should be: the index and the migration cannot succeed.
        ASSERT_TRUE(raw->exec(QStringLiteral("CREATE VIEW message AS SELECT 1 AS time")));
    }
    UserDefaultsToolKits::setDbVersion(1);
    // Capturing has to start before the opening, since the errors are logged while the constructor
    // runs.
    testsupport::LogCapture log;
    db = open(QStringLiteral("100"));
    // A 2 here would tell the next opening that the file is up to date, and the unfinished upgrade
    // would not be tried again.
    EXPECT_EQ(UserDefaultsToolKits::getDbVersion(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("[sqlite-ErrorDebug-")));
}

// One way to spoil the database file, together with the log text that opening it must produce.
struct BadFileCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits only.
    const char* name;
    // Puts the bad file or folder at the path, where nothing exists when it is called. An
    // assertion that fails inside it ends only this function, not the test.
    std::function<void(const QString& path)> make;
    // UTF-8 text that must occur somewhere in the captured log; it need not be a whole line.
    const char* expectedInLog;
};

// GoogleTest finds this overload through the type's namespace and prints the case by name. Without
// it, a failure would show the raw bytes of the struct.
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

// DbTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class DbBadFileTest : public DbTest, public ::testing::WithParamInterface<BadFileCase> {};

// After a failed opening the object still exists and still hands out its tables. Each call on them
// has to return its empty or false result, so callers need no check of their own, and whatever is
// at the path must stay as it was.
TEST_P(DbBadFileTest, IsLoggedLeftAloneAndEveryOperationFailsQuietly) {
    db.reset();
    QFile::remove(dbFile());
    // SetUp's good opening stored version 2. Left in place, it would make the later check on the
    // version fail even if the bad file had stored nothing.
    UserDefaults::remove(QStringLiteral("__current_db_version__"));
    GetParam().make(dbFile());
    const QFileInfo before(dbFile());
    QByteArray bytesBefore;
    // A directory has no bytes to compare; for that case only existence and kind are checked at
    // the end.
    if (before.isFile()) {
        QFile f(dbFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytesBefore = f.readAll();
    }

    // Started after the bad file is made, so that messages from making it cannot satisfy the
    // checks below.
    testsupport::LogCapture log;
    db = open(QStringLiteral("100"));
    EXPECT_FALSE(db->isOpen());
    EXPECT_FALSE(db->openError().isEmpty());
    EXPECT_TRUE(log.contains(QString::fromUtf8(GetParam().expectedInLog))) << log.all().toStdString();
    // This general message is expected for each bad file, in addition to the text of the
    // particular case.
    EXPECT_TRUE(log.contains(QStringLiteral("无法打开消息数据库")));
    EXPECT_NE(UserDefaults::stringValue(QStringLiteral("__current_db_version__")), QStringLiteral("2"));

    ChatMsgHistoryTable* history = db->chatMsgHistoryTable();
    EXPECT_FALSE(history->insertMessage(makeMessage(QStringLiteral("f"), QStringLiteral("c"), 1)));
    int completions = 0;
    EXPECT_TRUE(history
                    ->findHistroyMessages(QStringLiteral("c"), QStringLiteral("2"), 0, 10,
                                          [&](bool flag, OfflineMsgBriefInfoPtr brief) {
                                              // The callback writes to a local variable by
                                              // reference, which works because it has run by the
                                              // time the call returns. The count of exactly 1
                                              // matters: a caller waiting for the callback must be
                                              // answered on failure too, and not twice.
                                              ++completions;
                                              EXPECT_FALSE(flag);
                                              EXPECT_FALSE(brief);
                                          })
                    .isEmpty());
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(history->searchRecordWithText(QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(db->chatListTable()->findHistory(0).isEmpty());
    // QString treats null and empty as equal here, so either one passes.
    EXPECT_EQ(db->chatListTable()->findChatDraft(QStringLiteral("c"), 0), QStringLiteral(""));
    EXPECT_TRUE(db->friendsListTable()->fetchFriendList().isEmpty());
    EXPECT_FALSE(db->groupsListTable()->refill({}));
    EXPECT_FALSE(db->offlineMsgTimeTable()->insertOrUpdate({}));
    EXPECT_TRUE(db->receiverMessageLostTable()->findRecord().isEmpty());
    EXPECT_FALSE(db->meunPathTable()->getPathWithGroupid(QStringLiteral("g"), QStringLiteral("100")));

    // Nothing was deleted or rewritten.
    const QFileInfo after(dbFile());
    // A fresh QFileInfo is used for the state after the opening, because QFileInfo caches what it
    // has read and the first object still describes the state before.
    EXPECT_EQ(after.exists(), before.exists());
    EXPECT_EQ(after.isDir(), before.isDir());
    if (before.isFile()) {
        QFile f(dbFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Comparing all the bytes also catches a rewrite that keeps the size.
        EXPECT_EQ(f.readAll(), bytesBefore);
    }
}

// Covers text that was never a database, a real database with a ruined header, and a directory
// where the file should be. The last function turns each case's name field into the test name.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, DbBadFileTest,
    ::testing::Values(
        BadFileCase{"NotADatabase",
                    [](const QString& path) {
                        QFile f(path);
                        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                        // The text has 59 characters, so 100 copies make 5900 bytes, far more than
                        // SQLite's 100-byte header. An empty file would not do, since SQLite opens
                        // that as a new database.
                        f.write(QByteArray("this is not a database, just some text that is long enough ").repeated(100));
                    },
                    "file is not a database"},
        BadFileCase{"CorruptHeader",
                    [](const QString& path) {
                        {
                            // The inner block closes the connection, so SQLite has finished
                            // writing before the header is overwritten.
                            auto raw = SqliteDb::open(path);
                            ASSERT_TRUE(raw);
                            ASSERT_TRUE(raw->exec(QStringLiteral("CREATE TABLE t (a); INSERT INTO t VALUES (1)")));
                        }
                        QFile f(path);
                        // Opening with WriteOnly would truncate the file; ReadWrite keeps the
                        // pages behind the header.
                        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                        f.seek(0);
                        // The header of an SQLite file is exactly its first 100 bytes, so the rest
                        // of the file remains as SQLite wrote it.
                        f.write(QByteArray(100, '\x5a'));
                    },
                    "[sqlite-ErrorDebug-MyDataBase-打开]"},
        BadFileCase{"DirectoryInTheWay",
                    [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); },
                    "[sqlite-ErrorDebug-MyDataBase-打开]"}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

TEST_F(DbTest, DatabaseItsJournalsAndTheDataFolderAreReadableByTheUserOnly) {
    // A database left readable by others (as earlier versions made it) is tightened when opened;
    // the folders are too, whatever the process's file mask.
    db.reset();
    ASSERT_TRUE(QFile::setPermissions(dbFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(dataDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                          QFileDevice::ExeOther));
    db = open(QStringLiteral("100"));
    // The write makes SQLite use its write-ahead log, so the loop below finds more than the main
    // file. The database must stay open until the checks are done, since closing the last
    // connection normally removes the log.
    ASSERT_TRUE(db->chatMsgHistoryTable()->insertMessage(makeMessage(QStringLiteral("f1"), QStringLiteral("c1"), 1)));

    // Qt reports the rights of the owner and of the current user as separate flags, so both sets
    // are listed. The comparison is for equality: one extra group or other bit fails the test.
    const auto ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                           QFileDevice::WriteUser;
    // A folder also needs the execute right, without which its owner could not enter it.
    const auto ownerDir = ownerFile | QFileDevice::ExeOwner | QFileDevice::ExeUser;
    int files = 0;
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        const QString path = dbFile() + suffix;
        // Not all of these files exist at once: a write-ahead log comes with -wal and -shm, a
        // rollback journal with -journal.
        if (!QFileInfo::exists(path)) continue;
        ++files;
        EXPECT_EQ(QFileInfo(path).permissions(), ownerFile) << path.toStdString();
    }
    // Keeps the loop from passing with nothing checked. With the database, -wal and -shm present
    // the count is 3.
    EXPECT_GE(files, 2) << "the database and its write-ahead log";
    EXPECT_EQ(QFileInfo(QFileInfo(dbFile()).absolutePath()).permissions(), ownerDir);
    EXPECT_EQ(QFileInfo(dataDir.path()).permissions(), ownerDir);
}
