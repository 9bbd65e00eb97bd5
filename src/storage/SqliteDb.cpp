/*
 * Runs SQL through sqlite3 with compiled statements that are lent out and taken back.
 * SqliteDb::prepare() moves an Entry out of the cache, or compiles a new one, and wraps it in a
 * SqliteStatement; the caller binds, steps and reads columns, and release() returns the Entry for
 * the next use of the same text. cacheMutex_ guards the cache, while the connection relies on
 * sqlite3's own mutex. A SqliteStatement keeps a plain pointer to its SqliteDb, so it must be gone
 * before that object is destroyed.
 */
#include "storage/SqliteDb.h"

#include "foundation/AppPaths.h"
#include "foundation/Log.h"

#include <sqlite3.h>

// One compiled statement with its column map. It has a single user at a time: either the cache or
// one SqliteStatement holds it.
struct SqliteStatement::Entry {
    // The cache key under which giveBack() files the entry.
    QString sql;
    sqlite3_stmt* stmt = nullptr;
    bool columnsMapped = false;
    QHash<QString, int> columns;

    ~Entry() {
        if (stmt) sqlite3_finalize(stmt);
    }

    // Built once per entry and kept while it sits in the cache, so repeated runs skip the name
    // lookups. When two result columns share a name the first wins: for "SELECT a.id, b.id" the
    // name "id" maps to 0, and the second is reachable only by index or through an alias.
    void mapColumns() {
        if (columnsMapped) return;
        columnsMapped = true;
        const int n = sqlite3_column_count(stmt);
        columns.reserve(n);
        for (int i = 0; i < n; ++i) {
            const char* name = sqlite3_column_name(stmt, i);
            if (name && !columns.contains(QString::fromUtf8(name))) columns.insert(QString::fromUtf8(name), i);
        }
    }
};

// ---- SqliteStatement ------------------------------------------------------------------------

SqliteStatement::SqliteStatement(SqliteDb* db, std::shared_ptr<Entry> entry, QString tag)
    : db_(db), entry_(std::move(entry)), tag_(std::move(tag)) {}

SqliteStatement::~SqliteStatement() { release(); }

// Moving empties other.entry_, so the destructor of the moved-from object has nothing to give
// back.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), entry_(std::move(other.entry_)), tag_(std::move(other.tag_)),
      failed_(other.failed_), errorCode_(other.errorCode_) {
    other.db_ = nullptr;
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    // Without this check a self-move would release the very entry it is meant to keep.
    if (this != &other) {
        // The statement held so far goes back to the cache before its pointers are overwritten.
        release();
        db_ = other.db_;
        entry_ = std::move(other.entry_);
        tag_ = std::move(other.tag_);
        failed_ = other.failed_;
        errorCode_ = other.errorCode_;
        other.db_ = nullptr;
    }
    return *this;
}

void SqliteStatement::release() {
    if (entry_ && db_) {
        // A statement that stopped in the middle of its rows keeps its read transaction open until
        // it is reset, so this must happen before the entry rests in the cache. Clearing the
        // bindings keeps old values from showing up in the next use and frees their copies.
        sqlite3_reset(entry_->stmt);
        sqlite3_clear_bindings(entry_->stmt);
        db_->giveBack(std::move(entry_));
    }
    entry_.reset();
    db_ = nullptr;
}

SqliteStatement& SqliteStatement::bind(int index, const QString& value) {
    if (!entry_) return *this;
    // Null and empty differ here: QString() is stored as NULL, QStringLiteral("") as an empty
    // text.
    if (value.isNull()) return bindNull(index);
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; utf8 is gone when this method returns,
    // well before step() reads the parameter.
    sqlite3_bind_text(entry_->stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, qint64 value) {
    if (entry_) sqlite3_bind_int64(entry_->stmt, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double value) {
    if (entry_) sqlite3_bind_double(entry_->stmt, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
    if (entry_) sqlite3_bind_null(entry_->stmt, index);
    return *this;
}

// Picks the storage class from the variant's type: whole numbers and booleans as integer, floating
// point as real, byte arrays as blob, anything else through its text form. A variant holding a
// null QString ends in the text overload, which binds NULL.
SqliteStatement& SqliteStatement::bind(int index, const QVariant& value) {
    if (!entry_) return *this;
    if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr) return bindNull(index);
    switch (value.typeId()) {
        case QMetaType::Bool:
            return bind(index, value.toBool());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return bind(index, value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return bind(index, value.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            sqlite3_bind_blob(entry_->stmt, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            return *this;
        }
        default:
            return bind(index, value.toString());
    }
}

bool SqliteStatement::step() {
    if (!entry_) {
        // errorCode_ stays 0 in this case, so failed() is what tells an inert statement from one
        // that ran out of rows.
        failed_ = true;
        return false;
    }
    const int rc = sqlite3_step(entry_->stmt);
    if (rc == SQLITE_ROW) {
        entry_->mapColumns();
        return true;
    }
    if (rc == SQLITE_DONE) return false;
    // Stays set until reset(), so a later exec() on the same object still reports the failure.
    failed_ = true;
    errorCode_ = rc;
    // The message is read right away because the next call on the connection may replace it.
    IMLOG_SQLITE(tag_.isEmpty() ? QStringLiteral("step") : tag_,
                 QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(entry_->stmt))),
                 sqlite3_extended_errcode(sqlite3_db_handle(entry_->stmt)));
    return false;
}

bool SqliteStatement::exec() {
    // Rows are stepped over and dropped; only the side effects and the final result count.
    while (step()) {
    }
    return !failed_;
}

// Every parameter has to be bound again afterwards, since an unbound one counts as NULL.
void SqliteStatement::reset() {
    if (!entry_) return;
    sqlite3_reset(entry_->stmt);
    sqlite3_clear_bindings(entry_->stmt);
    failed_ = false;
    errorCode_ = 0;
}

// Maps the columns on demand, so names can be looked up before the first step(). The -1 for an
// unknown name is what the readers below turn into their empty result.
int SqliteStatement::columnIndex(const QString& name) const {
    if (!entry_) return -1;
    entry_->mapColumns();
    return entry_->columns.value(name, -1);
}

bool SqliteStatement::isNull(int index) const {
    return index < 0 || !entry_ || sqlite3_column_type(entry_->stmt, index) == SQLITE_NULL;
}

// Each column call takes the connection's mutex (serialized mode), so these make as few as they can:
// a NULL column gives a null text pointer and the integer 0 by itself.
QString SqliteStatement::text(int index) const {
    if (index < 0 || !entry_) return QString();
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(entry_->stmt, index));
    if (!p) return QString();
    // The byte count is asked for after the text call, because that call may convert the value to
    // UTF-8 and change its length. Passing the length also keeps any embedded zero characters.
    return QString::fromUtf8(p, sqlite3_column_bytes(entry_->stmt, index));
}

qint64 SqliteStatement::int64(int index) const {
    if (index < 0 || !entry_) return 0;
    return sqlite3_column_int64(entry_->stmt, index);
}

bool SqliteStatement::isNull(const QString& name) const { return isNull(columnIndex(name)); }
QString SqliteStatement::text(const QString& name) const { return text(columnIndex(name)); }
qint64 SqliteStatement::int64(const QString& name) const { return int64(columnIndex(name)); }
int SqliteStatement::int32(const QString& name) const { return static_cast<int>(int64(columnIndex(name))); }

double SqliteStatement::real(const QString& name) const {
    const int i = columnIndex(name);
    // Also covers a missing column and an inert statement, so entry_ is set when the next line
    // uses it.
    if (isNull(i)) return 0;
    return sqlite3_column_double(entry_->stmt, i);
}

QVariant SqliteStatement::value(const QString& name) const {
    const int i = columnIndex(name);
    if (isNull(i)) return QVariant();
    // The type is read before any value call, as a conversion would leave it undefined.
    switch (sqlite3_column_type(entry_->stmt, i)) {
        case SQLITE_INTEGER:
            return QVariant::fromValue(static_cast<qint64>(sqlite3_column_int64(entry_->stmt, i)));
        case SQLITE_FLOAT:
            return sqlite3_column_double(entry_->stmt, i);
        case SQLITE_BLOB: {
            // SQLite returns a null pointer for a zero-length blob; with size 0 that gives an
            // empty array.
            const auto* p = static_cast<const char*>(sqlite3_column_blob(entry_->stmt, i));
            return QByteArray(p, sqlite3_column_bytes(entry_->stmt, i));
        }
        default:
            return text(i);
    }
}

// ---- SqliteDb -------------------------------------------------------------------------------

SqliteDb::SqliteDb(sqlite3* db, QString path) : db_(db), path_(std::move(path)) {}

SqliteDb::~SqliteDb() {
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        cache_.clear();  // finalizes every cached statement before the connection closes
    }
    // If a statement is still not finalized, sqlite3_close_v2 defers the real close until it is.
    if (db_) sqlite3_close_v2(db_);
}

std::unique_ptr<SqliteDb> SqliteDb::open(const QString& path, QString* errorText) {
    sqlite3* handle = nullptr;
    const QByteArray p = path.toUtf8();
    const int rc = sqlite3_open_v2(p.constData(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3 usually hands out a handle even when opening fails, and it carries the message;
        // it is null only when memory ran out. Such a handle still has to be closed below.
        const QString msg = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        IMLOG_SQLITE(QStringLiteral("MyDataBase-打开"), msg, rc);
        if (errorText) *errorText = msg;
        if (handle) sqlite3_close_v2(handle);
        return nullptr;
    }
    sqlite3_extended_result_codes(handle, 1);
    // A lock held by another connection is waited for up to 5000 ms before a call fails with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(handle, 5000);
    // Messages are the user's alone; the journal files SQLite makes take the database's mode.
    if (!path.isEmpty() && path != QLatin1String(":memory:") && !path.startsWith(QLatin1String("file:")))
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) AppPaths::makePrivateFile(path + QLatin1String(suffix));
    // Opening is lazy: a file that is not a database only shows on the first read.
    auto db = std::unique_ptr<SqliteDb>(new SqliteDb(handle, path));
    {
        // Counting the schema rows forces the file header to be read. The inner block ends the
        // probe's life before db is returned or destroyed.
        SqliteStatement probe = db->prepare(QStringLiteral("SELECT count(*) FROM sqlite_master"),
                                            QStringLiteral("MyDataBase-打开"));
        if (!probe.isValid() || (!probe.step() && probe.failed())) {
            if (errorText) *errorText = db->lastErrorMessage();
            return nullptr;
        }
    }
    return db;
}

SqliteStatement SqliteDb::prepare(const QString& sql, const QString& tag) {
    if (!db_) return SqliteStatement();
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        auto it = cache_.find(sql);
        if (it != cache_.end()) {
            // The entry leaves the cache while in use, so nested queries with the same text never
            // share a cursor: the second prepare() misses and compiles its own.
            auto entry = std::move(it.value());
            cache_.erase(it);
            return SqliteStatement(this, std::move(entry), tag);
        }
    }
    auto entry = std::make_shared<SqliteStatement::Entry>();
    entry->sql = sql;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db_, utf8.constData(), static_cast<int>(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &entry->stmt, nullptr);
    // Text holding only blanks or comments compiles without error to a null statement, and is
    // treated as a failure too.
    if (rc != SQLITE_OK || !entry->stmt) {
        IMLOG_SQLITE(tag.isEmpty() ? QStringLiteral("prepare") : tag, lastErrorMessage(), lastErrorCode());
        return SqliteStatement();
    }
    return SqliteStatement(this, std::move(entry), tag);
}

void SqliteDb::giveBack(std::shared_ptr<SqliteStatement::Entry> entry) {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    // If two statements with the same text were out, the first one back is kept and the other is
    // finalized when its last pointer goes. Nothing is evicted, so each distinct text can hold one
    // compiled statement until the connection closes.
    if (!cache_.contains(entry->sql)) cache_.insert(entry->sql, std::move(entry));
}

// Bypasses the statement cache, which suits one-off statements such as schema changes.
bool SqliteDb::exec(const QString& sql, const QString& tag) {
    if (!db_) return false;
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        IMLOG_SQLITE(tag.isEmpty() ? QStringLiteral("exec") : tag,
                     err ? QString::fromUtf8(err) : lastErrorMessage(), rc);
    }
    // sqlite3 allocated the message, so sqlite3 must free it; a null pointer is ignored.
    sqlite3_free(err);
    return rc == SQLITE_OK;
}

bool SqliteDb::transaction(const std::function<bool()>& body) {
    if (!db_) return false;
    // Cached statements: a transaction per stored message is the common case.
    auto run = [this](const QString& sql) { return prepare(sql, QStringLiteral("transaction")).exec(); };
    // Nested calls reuse the name: SQLite matches the most recent savepoint called im_tx, so each
    // level ends its own.
    if (!run(QStringLiteral("SAVEPOINT im_tx"))) return false;
    auto rollback = [&] {
        // ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE after it
        // removes it, and closes the transaction when this was the outermost level.
        run(QStringLiteral("ROLLBACK TO im_tx"));
        run(QStringLiteral("RELEASE im_tx"));
    };
    bool ok = false;
    try {
        ok = body();
    } catch (...) {
        // The savepoint must not stay open behind an exception, which then travels on to the
        // caller.
        rollback();
        throw;
    }
    // Releasing the outermost savepoint is the commit and can itself fail, for example on a busy
    // database; the changes are then rolled back and false is returned. An inner release only
    // merges its changes into the level above.
    if (ok) ok = run(QStringLiteral("RELEASE im_tx"));
    if (!ok) rollback();
    return ok;
}

bool SqliteDb::isInTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

QString SqliteDb::lastErrorMessage() const { return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString(); }
int SqliteDb::lastErrorCode() const { return db_ ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE; }
int SqliteDb::changes() const { return db_ ? sqlite3_changes(db_) : 0; }
qint64 SqliteDb::lastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

bool SqliteDb::hasColumn(const QString& table, const QString& column) {
    SqliteStatement st = prepare(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"),
                                 QStringLiteral("columnLookup"));
    st.bindAll(table, column);
    return st.step();
}

// Views do not count, because only rows of type 'table' match.
bool SqliteDb::hasTable(const QString& table) {
    SqliteStatement st = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                 QStringLiteral("tableLookup"));
    st.bind(1, table);
    return st.step();
}

// Call it directly after the failing operation, since later calls on the connection replace the
// error.
void SqliteDb::printErrorForDebug(const QString& tag) const {
    if (!db_) return;
    IMLOG_SQLITE(tag, lastErrorMessage(), lastErrorCode());
}
