/*
 * Keeps users, sessions, friendships and groups in one SQLite database behind a single connection,
 * which open() must set up first. A Statement borrows a prepared statement from the Store's cache,
 * steps it through Store::step and gives it back when destroyed; fixed SQL goes through exec. Both
 * start with enter(), which finishes a batch left open by others so that unrelated work stays out
 * of its transaction. A work budget can interrupt reads, and a second thread copies the
 * write-ahead log into the database.
 */
#include "devserver/Store.h"

#include "devserver/DemoWallet.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <openssl/evp.h>
#include <thread>
#include <sqlite3.h>

namespace devserver {
namespace {

// Not stored beside the hashes, so changing it makes existing passwords fail.
constexpr int kPbkdf2Iterations = 20000;

// Gives an empty array on failure, which may then be stored; checkPassword refuses an empty stored
// hash.
QByteArray hashPassword(const QString& password, const QByteArray& salt) {
    const QByteArray pw = password.toUtf8();
    QByteArray out(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(pw.constData(), static_cast<int>(pw.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                          kPbkdf2Iterations, EVP_sha256(), static_cast<int>(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        return QByteArray();
    return out;
}

// n must be a multiple of 4, because whole 32-bit words are filled: 16 gives four, 24 gives six.
QByteArray randomBytes(int n) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(b.data()),
                                         reinterpret_cast<quint32*>(b.data()) + n / 4);
    return b;
}

// Run in this order at each open, so each statement must tolerate a database that already has it.
// SQLite makes sqlite_sequence with the first AUTOINCREMENT table, so users comes before the row
// that starts the uids at 100001. A new column also needs a step in migrate(), as IF NOT EXISTS
// leaves an old table unchanged.
const char* const kSchema[] = {
    "PRAGMA journal_mode=WAL",
    "CREATE TABLE IF NOT EXISTS users (uid INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT UNIQUE NOT NULL,"
    " mobile TEXT, nickname TEXT, pwd_salt BLOB, pwd_hash BLOB, created INTEGER)",
    // User ids start at 100001 so that they look like the estate's.
    "INSERT INTO sqlite_sequence(name, seq) SELECT 'users', 100000 WHERE NOT EXISTS"
    " (SELECT 1 FROM sqlite_sequence WHERE name = 'users')",
    // "token" holds the SHA-256 (hex) of the session token, never the token.
    "CREATE TABLE IF NOT EXISTS sessions (token TEXT PRIMARY KEY, uid INTEGER NOT NULL, created INTEGER)",
    // The last sign-in of each user (sessions end; this stays).
    "CREATE TABLE IF NOT EXISTS sign_ins (uid INTEGER PRIMARY KEY, last INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS friends (uid INTEGER NOT NULL, friend_uid INTEGER NOT NULL, remark TEXT,"
    " created INTEGER, PRIMARY KEY (uid, friend_uid))",
    "CREATE TABLE IF NOT EXISTS groups_ (gid TEXT PRIMARY KEY, name TEXT, owner_uid INTEGER, notice TEXT,"
    " created INTEGER)",
    // join_seq: the group conversation's sequence number when the member joined; the member reads
    // the messages after it.
    "CREATE TABLE IF NOT EXISTS group_members (gid TEXT NOT NULL, uid INTEGER NOT NULL, role TEXT NOT NULL,"
    " nickname TEXT, banned INTEGER DEFAULT 0, joined INTEGER, join_seq INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY (gid, uid))",
    // The last sequence number of each conversation ("g:<gid>", "u:<a>_<b>").
    "CREATE TABLE IF NOT EXISTS im_seq (conv TEXT PRIMARY KEY, seq INTEGER NOT NULL)",
    // Look-ups that every sign-in and group list makes.
    "CREATE INDEX IF NOT EXISTS users_mobile ON users (mobile)",
    "CREATE INDEX IF NOT EXISTS group_members_uid ON group_members (uid)",
};

// The schema version kept in "PRAGMA user_version": 1 hashes session tokens and records join_seq.
constexpr int kSchemaVersion = 1;

QString hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

// The database and its companions are the server's user's only.
void ownerOnly(const QString& path) {
    if (QFileInfo::exists(path)) QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

// enter() comes first, as it may end a transaction. ok_ turns true only once preparing and the
// bindings have succeeded; until then next() and run() do nothing. One value too many fails the
// binding, one too few leaves a parameter NULL.
Statement::Statement(Store& store, const char* sql, const QVariantList& args) : store_(store) {
    store.enter();
    stmt_ = store.acquire(sql, cached_);
    if (!stmt_) return;
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& v = args.at(i);
        int rc = SQLITE_OK;
        // A null QString is still a string value and is bound as empty text, not NULL.
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt_, i + 1);
        } else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            // Copied by SQLite, since b is gone before the statement is stepped.
            rc = sqlite3_bind_blob(stmt_, i + 1, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Bool ||
                   v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong) {
            rc = sqlite3_bind_int64(stmt_, i + 1, v.toLongLong());
        } else {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt_, i + 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) return;
    }
    ok_ = true;
}

Statement::~Statement() { store_.release(stmt_, cached_); }

// False covers the end of the rows, an error and a read past its budget alike.
bool Statement::next() { return ok_ && store_.step(stmt_) == SQLITE_ROW; }

bool Statement::run() {
    if (!ok_) return false;
    int rc;
    while ((rc = store_.step(stmt_)) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}

QVariant Statement::value(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt_, column));
    case SQLITE_FLOAT: return sqlite3_column_double(stmt_, column);
    case SQLITE_TEXT: return text(column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
                          sqlite3_column_bytes(stmt_, column));
    default: return QVariant();
    }
}

// NULL reads as 0, so a query that must tell them apart filters it out, as registeredAt does.
qint64 Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

QString Statement::text(int column) const {
    // Fetched before its size, since this call may convert the value and so change the byte count.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt_, column)) : QString();
}

namespace {
// Log pages after which a commit asks for a checkpoint (SQLite's own default).
constexpr int kCheckpointPages = 1000;
}  // namespace

// Copies the write-ahead log into the database on its own thread and connection, so a commit need
// not wait for it. mutex_ guards wanted_ and stop_.
class Store::Checkpointer {
public:
    explicit Checkpointer(QByteArray path) : path_(std::move(path)), thread_([this] { run(); }) {}
    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    void request() {
        {
            std::lock_guard lock(mutex_);
            wanted_ = true;
        }
        wake_.notify_one();
    }

private:
    void run() {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path_.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 1000);
            // This connection never checkpoints on its own, and not when it closes either.
            sqlite3_wal_autocheckpoint(db, 0);
        }
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || wanted_; });
            if (stop_) break;
            // Cleared before unlocking, so a request made during the checkpoint sets it again and
            // leads to one more. With the lock released meanwhile, request() does not hold up the
            // commit that calls it.
            wanted_ = false;
            lock.unlock();
            // Passive: copies what no reader still needs, never waits for the writer.
            if (db) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
        lock.unlock();
        if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(db);
    }

    QByteArray path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stop_ = false;
    // Declared last: members are built in this order, and the thread uses the others as soon as it
    // starts.
    std::thread thread_;
};

// SQLite calls this on the committing thread after a commit, with the pages now in the log: 999 do
// nothing, 1000 wake the checkpointer. Another result than SQLITE_OK would reach the caller as an
// error, although the commit is done.
int Store::onWalCommit(void* store, sqlite3*, const char*, int pages) {
    auto* self = static_cast<Store*>(store);
    if (pages >= kCheckpointPages && self->checkpointer_) self->checkpointer_->request();
    return SQLITE_OK;
}

Store::Store() = default;

// An open batch is committed without running its finish callback. The checkpointer goes before the
// connection, and the cached statements must be finalised before sqlite3_close, which fails while
// some remain.
Store::~Store() {
    if (batchOpen_) closeBatch(true);
    checkpointer_.reset();
    for (const Cached& c : std::as_const(statements_)) sqlite3_finalize(c.stmt);
    sqlite3_close(db_);
}

namespace {
// Statements kept prepared at most; SQL built at run time beyond that is prepared each time.
constexpr qsizetype kMaxCachedStatements = 256;
}  // namespace

// Lends out a cached statement and marks it in use. If the same SQL is already in use, as for the
// second INSERT in addFriendship, a separate one is prepared, which release() finalises.
sqlite3_stmt* Store::acquire(const char* sql, bool& cached) {
    cached = false;
    if (!db_) return nullptr;
    // Borrows the caller's text for the look-up only; the key inserted below is a copy, because
    // the text may be temporary, as in hasColumn.
    const QByteArray key = QByteArray::fromRawData(sql, qstrlen(sql));
    auto it = statements_.find(key);
    if (it != statements_.end() && !it->inUse) {
        it->inUse = true;
        cached = true;
        return it->stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    const bool keep = it == statements_.end() && statements_.size() < kMaxCachedStatements;
    if (sqlite3_prepare_v3(db_, sql, -1, keep ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (keep) {
        statements_.insert(QByteArray(sql), Cached{stmt, true});
        cached = true;
    }
    return stmt;
}

void Store::release(sqlite3_stmt* stmt, bool cached) {
    if (!stmt) return;
    if (!cached) {
        sqlite3_finalize(stmt);
        return;
    }
    // Ends the statement's read transaction and drops the old values before the next user gets it.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    const char* sql = sqlite3_sql(stmt);
    // SQLite's copy of the text ends with the first statement, so it may differ from the key; the
    // search by pointer then finds the entry, which would otherwise stay in use.
    auto it = statements_.find(QByteArray::fromRawData(sql, qstrlen(sql)));
    if (it == statements_.end() || it->stmt != stmt)
        it = std::find_if(statements_.begin(), statements_.end(), [stmt](const Cached& c) { return c.stmt == stmt; });
    if (it != statements_.end()) it->inUse = false;
}

namespace {
// The progress handler runs every this many virtual-machine steps.
constexpr int kProgressSteps = 1000;
}  // namespace

// The flag is set only around the step and tells onProgress that a read is running. Writes and
// work in a batch go on past the budget, so a change is not cut short.
int Store::step(sqlite3_stmt* stmt) {
    readOnlyStepping_ = sqlite3_stmt_readonly(stmt) != 0;
    // A request past its budget reads nothing more.
    if (readOnlyStepping_ && budgetExhausted_ && batchUses_ == 0 && !finishing_) return SQLITE_INTERRUPT;
    const int rc = sqlite3_step(stmt);
    readOnlyStepping_ = false;
    return rc;
}

// Returning 1 makes SQLite abort the statement. With a budget of 2500 the count goes 1000, 2000,
// 3000, and the third call stops the read. Steps of writes count too, though writes are not
// stopped. A budget of 0 means no limit.
int Store::onProgress(void* p) {
    Store& s = *static_cast<Store*>(p);
    if (s.budgetSteps_ <= 0) return 0;
    s.stepsUsed_ += kProgressSteps;
    if (s.stepsUsed_ <= s.budgetSteps_ || !s.readOnlyStepping_ || s.batchUses_ > 0 || s.finishing_) return 0;
    s.budgetExhausted_ = true;
    return 1;
}

// Budgets must not be nested: the Store has one set of counters, so an inner one restarts the
// count and its end lifts the outer limit.
Store::WorkBudget::WorkBudget(Store& store, qint64 steps) : store_(store) {
    store_.budgetSteps_ = std::max<qint64>(0, steps);
    store_.stepsUsed_ = 0;
    store_.budgetExhausted_ = false;
}

Store::WorkBudget::~WorkBudget() {
    store_.budgetSteps_ = 0;
    store_.budgetExhausted_ = false;
}

// Work that belongs to the batch is marked by batchUses_, and the finish callback's own statements
// by finishing_; both pass. Anything else ends the batch first.
void Store::enter() {
    if (!batchOpen_ || batchUses_ > 0 || finishing_) return;
    finishBatch();
}

void Store::finishBatch() {
    if (!batchOpen_ || finishing_ || !finishBatch_) return;
    finishing_ = true;
    // A copy, because closeBatch clears finishBatch_ and would destroy the function while it runs.
    const auto finish = finishBatch_;
    finish();
    finishing_ = false;
}

// With a batch already open this succeeds, but the first caller's finish callback stays and the
// new one is dropped.
bool Store::openBatch(std::function<void()> finish) {
    if (batchOpen_) return true;
    // Inside another caller's transaction there is no batch of one's own.
    if (!db_ || !sqlite3_get_autocommit(db_)) return false;
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    batchOpen_ = true;
    finishBatch_ = std::move(finish);
    return true;
}

// True means committed. A failed commit is rolled back, as SQLite can leave the transaction open
// after it; a requested rollback gives false even when it works.
bool Store::closeBatch(bool commit) {
    if (!batchOpen_) return false;
    batchOpen_ = false;
    finishBatch_ = {};
    if (commit && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

QString Store::tokenHash(const QString& token) {
    return hex(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256));
}

// The tables must exist before migrate() alters them, and the database before the checkpointer,
// whose connection does not create one.
bool Store::open(const QString& path, QString& error) {
    // Created empty and private first: SQLite gives its -wal and -shm files the same mode.
    if (!QFileInfo::exists(path)) {
        QFile created(path);
        if (!created.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("cannot create %1: %2").arg(path, created.errorString());
            return false;
        }
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ownerOnly(path + QLatin1String(suffix));
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = QStringLiteral("cannot open %1: %2").arg(path, lastError());
        return false;
    }
    sqlite3_progress_handler(db_, kProgressSteps, &Store::onProgress, this);
    for (const char* sql : kSchema) {
        if (!exec(sql)) {
            error = QStringLiteral("cannot prepare %1: %2").arg(path, lastError());
            return false;
        }
    }
    if (!migrate()) {
        error = QStringLiteral("cannot bring %1 up to date: %2").arg(path, lastError());
        return false;
    }
    // Switching to WAL in the schema may only now have created these two.
    for (const char* suffix : {"-wal", "-shm"}) ownerOnly(path + QLatin1String(suffix));
    // The log is copied into the database off the thread that commits (replaces SQLite's own
    // checkpoint inside the commit that fills it).
    checkpointer_ = std::make_unique<Checkpointer>(path.toUtf8());
    sqlite3_wal_hook(db_, &Store::onWalCommit, this);
    return true;
}

bool Store::hasColumn(const char* table, const char* column) {
    const QByteArray sql = QByteArray("PRAGMA table_info(") + table + ")";
    Statement st(*this, sql.constData());
    while (st.next())
        if (st.text(1) == QLatin1String(column)) return true;
    return false;
}

// The version number is written in the same transaction as the changes, so a failed run is tried
// again at the next open. A fresh database already has the column and has no sessions, so only its
// number changes.
bool Store::migrate() {
    Statement version(*this, "PRAGMA user_version");
    const qint64 from = version.next() ? version.integer(0) : 0;
    if (from >= kSchemaVersion) return true;
    exec("BEGIN");
    // A database from before: members joined before every message they hold (nothing is lost to
    // them), and the sessions' tokens are replaced by their hashes (the tokens still sign in).
    bool ok = hasColumn("group_members", "join_seq") ||
              exec("ALTER TABLE group_members ADD COLUMN join_seq INTEGER NOT NULL DEFAULT 0");
    // Collected first: rewriting the key during the scan could bring a row up again and hash it
    // twice.
    QList<QPair<qint64, QString>> plain;
    {
        Statement rows(*this, "SELECT rowid, token FROM sessions");
        while (rows.next()) plain.append({rows.integer(0), rows.text(1)});
    }
    for (const auto& [rowid, token] : plain)
        ok = ok && Statement(*this, "UPDATE sessions SET token = ? WHERE rowid = ?", {tokenHash(token), rowid}).run();
    // Must equal kSchemaVersion; a lower number would make the next open hash the hashes, and no
    // earlier session would match.
    ok = ok && exec("PRAGMA user_version = 1");
    exec(ok ? "COMMIT" : "ROLLBACK");
    return ok;
}

bool Store::exec(const char* sql) {
    enter();
    readOnlyStepping_ = false;
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString Store::lastError() const { return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("no database"); }

// A duplicate account breaks its UNIQUE rule and gives nullopt; the mobile number has no such
// rule.
std::optional<qint64> Store::createUser(const QString& account, const QString& mobile, const QString& nickname,
                                        const QString& password) {
    const QByteArray salt = randomBytes(16);
    Statement st(*this,
                 "INSERT INTO users (account, mobile, nickname, pwd_salt, pwd_hash, created) VALUES (?,?,?,?,?,?)",
                 {account, mobile, nickname, salt, hashPassword(password, salt),
                  QDateTime::currentMSecsSinceEpoch()});
    if (!st.run()) return std::nullopt;
    return sqlite3_last_insert_rowid(db_);
}

// Relies on the SELECT giving uid, account, mobile and nickname in that order.
static UserRow readUser(const Statement& st) {
    return UserRow{st.integer(0), st.text(1), st.text(2), st.text(3)};
}

std::optional<UserRow> Store::userByAccount(const QString& accountOrMobile) {
    Statement st(*this, "SELECT uid, account, mobile, nickname FROM users WHERE account = ? OR mobile = ? LIMIT 1",
                 {accountOrMobile, accountOrMobile});
    if (!st.next()) return std::nullopt;
    return readUser(st);
}

std::optional<UserRow> Store::userById(qint64 uid) {
    Statement st(*this, "SELECT uid, account, mobile, nickname FROM users WHERE uid = ?", {uid});
    if (!st.next()) return std::nullopt;
    return readUser(st);
}

bool Store::checkPassword(qint64 uid, const QString& password) {
    Statement st(*this, "SELECT pwd_salt, pwd_hash FROM users WHERE uid = ?", {uid});
    if (!st.next()) return false;
    const QByteArray expected = st.value(1).toByteArray();
    const QByteArray got = hashPassword(password, st.value(0).toByteArray());
    // The empty test keeps two failed hashes from matching each other. Sizes come first because
    // CRYPTO_memcmp reads one length from both; its time does not depend on where they differ.
    return !expected.isEmpty() && got.size() == expected.size() &&
           CRYPTO_memcmp(got.constData(), expected.constData(), static_cast<size_t>(got.size())) == 0;
}

bool Store::setPassword(qint64 uid, const QString& password) {
    const QByteArray salt = randomBytes(16);
    Statement st(*this, "UPDATE users SET pwd_salt = ?, pwd_hash = ? WHERE uid = ?",
                 {salt, hashPassword(password, salt), uid});
    // An UPDATE that finds no user also succeeds, so the count of changed rows reveals an unknown
    // uid.
    return st.run() && sqlite3_changes(db_) == 1;
}

// The 48 hex characters returned are available only here, as the table gets their hash. An empty
// string means nothing was stored.
QString Store::createSession(qint64 uid) {
    const QString token = QString::fromLatin1(randomBytes(24).toHex());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Statement st(*this, "INSERT INTO sessions (token, uid, created) VALUES (?,?,?)", {tokenHash(token), uid, now});
    if (!st.run()) return QString();
    setLastSignIn(uid, now);
    return token;
}

std::optional<qint64> Store::registeredAt(qint64 uid) {
    Statement st(*this, "SELECT created FROM users WHERE uid = ? AND created IS NOT NULL", {uid});
    return st.next() ? std::optional<qint64>(st.integer(0)) : std::nullopt;
}

std::optional<qint64> Store::lastSignIn(qint64 uid) {
    Statement st(*this, "SELECT last FROM sign_ins WHERE uid = ?", {uid});
    return st.next() ? std::optional<qint64>(st.integer(0)) : std::nullopt;
}

void Store::setRegisteredAt(qint64 uid, qint64 ms) {
    Statement(*this, "UPDATE users SET created = ? WHERE uid = ?", {ms, uid}).run();
}

void Store::setLastSignIn(qint64 uid, qint64 ms) {
    Statement(*this, "INSERT OR REPLACE INTO sign_ins (uid, last) VALUES (?,?)", {uid, ms}).run();
}

QList<qint64> Store::userIds() {
    QList<qint64> out;
    Statement st(*this, "SELECT uid FROM users ORDER BY uid");
    while (st.next()) out.append(st.integer(0));
    return out;
}

bool Store::sessionMatches(qint64 uid, const QString& token) {
    if (token.isEmpty()) return false;
    Statement st(*this, "SELECT 1 FROM sessions WHERE token = ? AND uid = ?", {tokenHash(token), uid});
    return st.next();
}

void Store::deleteSession(qint64 uid, const QString& token) {
    Statement(*this, "DELETE FROM sessions WHERE token = ? AND uid = ?", {tokenHash(token), uid}).run();
}

// Gives 0 when the conversation has no row yet.
qint64 Store::groupSeq(const QString& gid) {
    Statement st(*this, "SELECT seq FROM im_seq WHERE conv = ?", {QStringLiteral("g:") + gid});
    return st.next() ? st.integer(0) : 0;
}

// A friendship is two rows, one per direction, and areFriends reads one of them. An existing row
// keeps its remark and date.
bool Store::addFriendship(qint64 a, qint64 b) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Statement s1(*this, "INSERT OR IGNORE INTO friends (uid, friend_uid, created) VALUES (?,?,?)", {a, b, now});
    Statement s2(*this, "INSERT OR IGNORE INTO friends (uid, friend_uid, created) VALUES (?,?,?)", {b, a, now});
    return s1.run() && s2.run();
}

bool Store::areFriends(qint64 a, qint64 b) {
    Statement st(*this, "SELECT 1 FROM friends WHERE uid = ? AND friend_uid = ?", {a, b});
    return st.next();
}

// Group, owner and members go in together or not at all: after a failure ok skips the remaining
// inserts and ROLLBACK undoes the earlier ones.
std::optional<QString> Store::createGroup(const QString& name, qint64 ownerUid, const QList<qint64>& memberUids) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Thirteen digits of milliseconds and a number from 1000 to 9998: 1700000000000 and 4821 give
    // "17000000000004821". A clash breaks the primary key and gives nullopt.
    const QString gid = QString::number(now) + QString::number(QRandomGenerator::system()->bounded(1000, 9999));
    exec("BEGIN");
    bool ok = Statement(*this, "INSERT INTO groups_ (gid, name, owner_uid, notice, created) VALUES (?,?,?,'',?)",
                        {gid, name, ownerUid, now})
                  .run();
    ok = ok && Statement(*this, "INSERT INTO group_members (gid, uid, role, joined, join_seq) VALUES (?,?,'0',?,0)",
                         {gid, ownerUid, now})
                   .run();
    for (qint64 uid : memberUids) {
        // The owner already has a row with role "0"; a uid listed twice is dropped by OR IGNORE.
        if (uid == ownerUid) continue;
        ok = ok && Statement(*this,
                             "INSERT OR IGNORE INTO group_members (gid, uid, role, joined, join_seq) VALUES (?,?,'2',?,0)",
                             {gid, uid, now})
                       .run();
    }
    exec(ok ? "COMMIT" : "ROLLBACK");
    return ok ? std::optional<QString>(gid) : std::nullopt;
}

QList<qint64> Store::groupMembers(const QString& gid) {
    QList<qint64> out;
    // createGroup gives its members one joined time, so uid settles their order.
    Statement st(*this, "SELECT uid FROM group_members WHERE gid = ? ORDER BY joined, uid", {gid});
    while (st.next()) out.append(st.integer(0));
    return out;
}

bool Store::seedDemo() {
    // demo1 is the marker: once it exists, nothing is added. On an empty database the four users
    // get uids 100001 to 100004.
    if (userByAccount(QStringLiteral("demo1"))) return true;
    const QString pw = QStringLiteral("demo-pass-1");
    const auto a = createUser(QStringLiteral("demo1"), QStringLiteral("13800000001"), QStringLiteral("Demo One"), pw);
    const auto b = createUser(QStringLiteral("demo2"), QStringLiteral("13800000002"), QStringLiteral("Demo Two"), pw);
    const auto c = createUser(QStringLiteral("demo3"), QStringLiteral("13800000003"), QStringLiteral("Demo Three"), pw);
    const auto d = createUser(QStringLiteral("demo4"), QStringLiteral("13800000004"), QStringLiteral("Demo Four"), pw);
    if (!a || !b || !c || !d) return false;
    if (!addFriendship(*a, *b)) return false;
    if (!seedDemoWallet(*this)) return false;
    return createGroup(QStringLiteral("Demo group"), *a, {*a, *b, *c, *d}).has_value();
}

}  // namespace devserver
