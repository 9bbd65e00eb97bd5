#pragma once
// The server's data in SQLite ("devserver.db" in the data folder, mode 0600): users, sign-in
// sessions, friendships, groups and members. Every statement binds its values; nothing is built
// from input. A database of an earlier version is brought up to date at open.
// Later parts of the server add their own tables through `exec` at open and `Statement`.

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QByteArray>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace devserver {

class Store;

// One prepared statement. Values bound by position (1-based) in the order given. The store keeps
// each SQL text prepared once and hands it out again when no other Statement holds it.
class Statement {
public:
    Statement(Store& store, const char* sql, const QVariantList& args = {});
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return ok_; }
    // Steps once: true while a row is available.
    bool next();
    // Runs to completion; false on an error.
    bool run();
    QVariant value(int column) const;
    qint64 integer(int column) const;
    QString text(int column) const;

private:
    Store& store_;
    sqlite3_stmt* stmt_ = nullptr;
    bool cached_ = false;
    bool ok_ = false;
};

struct UserRow {
    qint64 uid = 0;
    QString account;
    QString mobile;
    QString nickname;
};

class Store {
public:
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (and creates) the database and its tables.
    bool open(const QString& path, QString& error);
    sqlite3* handle() const { return db_; }
    bool exec(const char* sql);
    QString lastError() const;

    // Users. Passwords are kept as salted PBKDF2-SHA256 hashes only.
    std::optional<qint64> createUser(const QString& account, const QString& mobile, const QString& nickname,
                                     const QString& password);
    std::optional<UserRow> userByAccount(const QString& accountOrMobile);
    std::optional<UserRow> userById(qint64 uid);
    bool checkPassword(qint64 uid, const QString& password);
    // Replaces the user's password (a fresh salt and hash).
    bool setPassword(qint64 uid, const QString& password);

    // Sign-in sessions: a fresh random token for the user; the user of a token; sign-out. Only
    // the tokens' hashes are kept.
    QString createSession(qint64 uid);
    bool sessionMatches(qint64 uid, const QString& token);
    void deleteSession(qint64 uid, const QString& token);
    static QString tokenHash(const QString& token);
    // When the user registered, and last signed in (a session made); milliseconds since 1970,
    // nothing when unknown.
    std::optional<qint64> registeredAt(qint64 uid);
    std::optional<qint64> lastSignIn(qint64 uid);
    void setRegisteredAt(qint64 uid, qint64 ms);
    void setLastSignIn(qint64 uid, qint64 ms);
    QList<qint64> userIds();

    bool addFriendship(qint64 a, qint64 b);
    bool areFriends(qint64 a, qint64 b);
    // Group roles: "0" owner, "1" administrator, "2" ordinary member.
    std::optional<QString> createGroup(const QString& name, qint64 ownerUid, const QList<qint64>& memberUids);
    QList<qint64> groupMembers(const QString& gid);
    // The last sequence number of the group's conversation (0 before its first message).
    qint64 groupSeq(const QString& gid);

    // Creates demo1 and demo2 (password "demo-pass-1"), friends, and one group holding both.
    // Does nothing when they exist already.
    bool seedDemo();

    // A batch: the writes of several calls of one owner in one transaction, which the owner ends
    // (the IM side once per event-loop turn). While a batch is open, any use of the store outside
    // the owner's BatchUse first has the owner finish it, so that other callers neither join it
    // nor see writes that may still roll back.
    // Opens the batch (BEGIN) unless open; `finish` must end it with closeBatch. False when the
    // transaction cannot begin.
    bool openBatch(std::function<void()> finish);
    bool batchOpen() const { return batchOpen_; }
    // COMMIT (commit true) or ROLLBACK; true when the batch's writes are committed. A failed
    // commit rolls the whole batch back.
    bool closeBatch(bool commit);
    // Has the batch's owner end an open batch now.
    void finishBatch();
    // Bounds the database work of one request while it lasts: once the request's statements
    // have run `steps` virtual-machine steps, a read-only statement running then is stopped and
    // every later one fails at once. Writes, transaction control and the batch's own work always
    // run to their end, so that nothing is left half written.
    class WorkBudget {
    public:
        WorkBudget(Store& store, qint64 steps);
        ~WorkBudget();
        WorkBudget(const WorkBudget&) = delete;
        WorkBudget& operator=(const WorkBudget&) = delete;
        bool exhausted() const { return store_.budgetExhausted_; }
        qint64 stepsUsed() const { return store_.stepsUsed_; }

    private:
        Store& store_;
    };

    // Marks the owner's own use of the store while it lasts.
    class BatchUse {
    public:
        explicit BatchUse(Store& store) : store_(store) { ++store_.batchUses_; }
        ~BatchUse() { --store_.batchUses_; }
        BatchUse(const BatchUse&) = delete;
        BatchUse& operator=(const BatchUse&) = delete;

    private:
        Store& store_;
    };

private:
    friend class Statement;
    bool migrate();
    bool hasColumn(const char* table, const char* column);
    // Before any use: ends an open batch of another owner's.
    void enter();
    // sqlite3_step within the work budget.
    int step(sqlite3_stmt* stmt);
    // A prepared statement for the SQL, from the cache when free; cached tells whether to give it back.
    sqlite3_stmt* acquire(const char* sql, bool& cached);
    void release(sqlite3_stmt* stmt, bool cached);

    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    // Copies the write-ahead log into the database on a thread of its own, so that no commit
    // waits for it (SQLite would otherwise do it inside the commit that fills the log).
    class Checkpointer;
    static int onWalCommit(void* store, sqlite3* db, const char* schema, int pages);
    sqlite3* db_ = nullptr;
    std::unique_ptr<Checkpointer> checkpointer_;
    QHash<QByteArray, Cached> statements_;
    bool batchOpen_ = false;
    int batchUses_ = 0;
    bool finishing_ = false;
    std::function<void()> finishBatch_;
    // The work budget of the request being handled (0: none).
    static int onProgress(void* store);
    qint64 budgetSteps_ = 0;
    qint64 stepsUsed_ = 0;
    bool budgetExhausted_ = false;
    bool readOnlyStepping_ = false;  // the statement being stepped only reads
};

}  // namespace devserver
