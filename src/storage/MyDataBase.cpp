#include "storage/MyDataBase.h"

#include "foundation/AppPaths.h"
#include "foundation/Log.h"
#include "foundation/Queue.h"
#include "storage/UserDefaultsToolKits.h"

#include <QDir>
#include <mutex>
#include <sqlite3.h>

// The open shared commit, if any. Guarded because its commit may still be queued when the
// database object goes away.
struct MyDataBase::WriteBatch {
    std::mutex mutex;
    SqliteDb* db = nullptr;
    bool open = false;

    void commit() {
        std::lock_guard<std::mutex> lock(mutex);
        if (!open || !db) return;
        open = false;
        if (!db->exec(QStringLiteral("COMMIT"), QStringLiteral("MyDataBase-提交"))) {
            db->exec(QStringLiteral("ROLLBACK"), QStringLiteral("MyDataBase-提交"));
        }
    }
};

QString MyDataBase::dbPath() { return QDir(AppPaths::documentsDir()).filePath(QStringLiteral("im_message.db")); }

MyDataBase::MyDataBase(const QString& uid, const QString& accessToken, const QString& path)
    : uid_(uid), accessToken_(accessToken) {
    // Only effective before SQLite's first use in the process, and not safe to repeat while
    // another thread uses SQLite: asked once. Connections are opened with SQLITE_OPEN_FULLMUTEX
    // in any case.
    static std::once_flag serialized;
    std::call_once(serialized, [] { sqlite3_config(SQLITE_CONFIG_SERIALIZED); });

    const QString file = path.isEmpty() ? dbPath() : path;
    IMLOG(QStringLiteral("[sqlite-MyDataBase] 数据库存储路径：%1").arg(file));
    db_ = SqliteDb::open(file, &openError_);
    if (!db_) {
        IMLOG(QStringLiteral("[sqlite-MyDataBase] 无法打开消息数据库 %1：%2。文件保持原样，本次运行不读写本地消息。")
                  .arg(file, openError_));
        createTableObjects();
        return;
    }
    // Write-ahead log: messages are stored one by one, and each commit then appends to the log
    // without a sync; the log is copied back less often than by default. Reads go through a
    // memory map and a larger page cache, since history pages jump between conversations.
    db_->exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=4000; "
                             "PRAGMA journal_size_limit=33554432; PRAGMA mmap_size=268435456; PRAGMA cache_size=-8192; "
                             "PRAGMA analysis_limit=1000"),
              QStringLiteral("MyDataBase-pragma"));

    const int stored = UserDefaultsToolKits::getDbVersion();
    IMLOG(QStringLiteral("[sqlite-MyDataBase] 当前APP中的库版本：%1, 目标库版本：%2").arg(stored).arg(kDbVersion));
    bool ok = true;
    if (stored != kDbVersion) {
        IMLOG(QStringLiteral("[sqlite-MyDataBase] 为了升级到数据库版本：%1，先尝试删除所有的已建表。。。").arg(kDbVersion));
        ok = dropAllTables();
    }
    ok = configureTable() && ok;
    // The version is stored only when every upgrade statement succeeded, so a failed upgrade is
    // tried again at the next sign-in.
    if (ok) {
        UserDefaultsToolKits::setDbVersion(kDbVersion);
    } else {
        IMLOG(QStringLiteral("[sqlite-MyDataBase] 数据库升级未完成，库版本保持 %1").arg(stored));
    }
    // Beside the prescribed tables, outside the version: a search without it scans.
    searchIndex_ = std::make_shared<MessageSearchIndex>(db_.get());
    if (searchIndex_->open()) chatMsgHistoryTable_->setSearchIndex(searchIndex_);
}

MyDataBase::~MyDataBase() {
    if (searchIndex_) searchIndex_->close();
    if (batch_) {
        batch_->commit();
        std::lock_guard<std::mutex> lock(batch_->mutex);
        batch_->db = nullptr;
    }
    // As SQLite advises before a connection closes: statistics for the tables this run's queries
    // could use them on, bounded by the analysis limit set at opening.
    if (db_ && !db_->isInTransaction()) db_->exec(QStringLiteral("PRAGMA optimize"), QStringLiteral("MyDataBase-optimize"));
    // Table objects refer to the connection; drop them first.
    chatListTable_.reset();
    meunPathTable_.reset();
    offlineMsgBriefTable_.reset();
    friendsListTable_.reset();
    groupsListTable_.reset();
    offlineMsgTimeTable_.reset();
    chatMsgHistoryTable_.reset();
    receiverMessageLostTable_.reset();
    db_.reset();
}

bool MyDataBase::configureTable() {
    bool ok = true;
    for (const QString& sql : {ChatListTable::getCreateTableSQL(), MeunPathTable::getCreateTableSQL(),
                               OfflineMsgBriefTable::getCreateTableSQL(), FriendsListTable::getCreateTableSQL(),
                               GroupsListTable::getCreateTableSQL(), OfflineMsgTimeTable::getCreateTableSQL(),
                               ChatMsgHistoryTable::getCreateTableSQL(), ReceiverMessageLostTable::getCreateTableSQL()}) {
        ok = createTable(sql) && ok;
    }
    ok = ChatMsgHistoryTable::addIndeWithDb(db_.get()) && ok;
    IMLOG(QStringLiteral("account Id <%1> : %2").arg(QString::fromLatin1(__func__), uid_));
    createTableObjects();
    ok = ChatMsgHistoryTable::addColumnWithDb(db_.get()) && ok;
    ok = GroupsListTable::addColumnWithDb(db_.get()) && ok;
    ok = FriendsListTable::addColumnWithDb(db_.get()) && ok;
    ok = ReceiverMessageLostTable::addColumnWithDb(db_.get()) && ok;
    ok = ChatListTable::addColumnWithDb(db_.get()) && ok;
    return ok;
}

void MyDataBase::createTableObjects() {
    SqliteDb* db = db_.get();
    chatListTable_ = std::make_unique<ChatListTable>(uid_, db);
    offlineMsgBriefTable_ = std::make_unique<OfflineMsgBriefTable>(uid_, db);
    meunPathTable_ = std::make_unique<MeunPathTable>(uid_, db);
    friendsListTable_ = std::make_unique<FriendsListTable>(uid_, db);
    groupsListTable_ = std::make_unique<GroupsListTable>(uid_, db);
    offlineMsgTimeTable_ = std::make_unique<OfflineMsgTimeTable>(uid_, db);
    chatMsgHistoryTable_ = std::make_unique<ChatMsgHistoryTable>(uid_, db);
    receiverMessageLostTable_ = std::make_unique<ReceiverMessageLostTable>(uid_, db);
}

void MyDataBase::forEachTable(const std::function<void(TableRoot*)>& fn) {
    for (TableRoot* t : std::initializer_list<TableRoot*>{
             chatListTable_.get(), meunPathTable_.get(), offlineMsgBriefTable_.get(), friendsListTable_.get(),
             groupsListTable_.get(), offlineMsgTimeTable_.get(), chatMsgHistoryTable_.get(),
             receiverMessageLostTable_.get()}) {
        if (t) fn(t);
    }
}

void MyDataBase::setClock(TableRoot::Clock clock) {
    forEachTable([&](TableRoot* t) { t->setClock(clock); });
}

void MyDataBase::setWriteQueue(const std::shared_ptr<Queue>& queue) {
    if (!db_) return;
    if (batch_) batch_->commit();
    if (searchIndex_) searchIndex_->setQueue(queue);
    if (!queue) {
        forEachTable([](TableRoot* t) { t->setWriteHook(nullptr); });
        return;
    }
    batch_ = std::make_shared<WriteBatch>();
    batch_->db = db_.get();
    std::weak_ptr<Queue> weakQueue = queue;
    std::weak_ptr<WriteBatch> weakBatch = batch_;
    forEachTable([&](TableRoot* t) {
        t->setWriteHook([weakQueue, weakBatch] {
            auto q = weakQueue.lock();
            auto batch = weakBatch.lock();
            if (!q || !batch || !q->isCurrent()) return;
            {
                std::lock_guard<std::mutex> lock(batch->mutex);
                // Inside a caller's own transaction the writes commit with it.
                if (batch->open || !batch->db || batch->db->isInTransaction()) return;
                if (!batch->db->exec(QStringLiteral("BEGIN"), QStringLiteral("MyDataBase-提交"))) return;
                batch->open = true;
            }
            q->async([batch] { batch->commit(); });
        });
    });
}

void MyDataBase::commitPendingWrites() {
    if (batch_) batch_->commit();
}

bool MyDataBase::createTable(const QString& sql) {
    if (!db_) return false;
    const bool ok = db_->exec(sql, QStringLiteral("MyDataBase-建表"));
    return ok;
}

bool MyDataBase::dropTable(const QString& sql) {
    if (!db_) return false;
    IMLOG(QStringLiteral("[sqlite-MyDataBase] 正在尝试删除表：%1").arg(sql));
    return db_->exec(sql, QStringLiteral("MyDataBase-删表"));
}

bool MyDataBase::dropAllTables() {
    IMLOG(QStringLiteral("[sqlite-MyDataBase] 删除之前的数据库表结构."));
    bool ok = true;
    for (const QString& table : {ChatListTable::getTableName(), MeunPathTable::getTableName(),
                                 OfflineMsgBriefTable::getTableName(), FriendsListTable::getTableName(),
                                 GroupsListTable::getTableName()}) {
        ok = dropTable(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table)) && ok;
    }
    return ok;
}

void MyDataBase::createAllTables() { IMLOG(QStringLiteral("[sqlite-MyDataBase] 正在尝试新建数据库表结构.")); }

bool MyDataBase::inDatabase(const std::function<void(SqliteDb*)>& block) {
    if (!db_ || !block) return false;
    block(db_.get());
    return true;
}

bool MyDataBase::inTransaction(const std::function<bool(SqliteDb*)>& block) {
    if (!db_ || !block) return false;
    return db_->transaction([&] { return block(db_.get()); });
}

void MyDataBase::printErrorForDebug(SqliteDb* db, const QString& tag) {
    if (db) db->printErrorForDebug(tag);
}
