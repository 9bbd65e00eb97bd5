#pragma once
// A thin RAII layer over the sqlite3 C API.
//
// Values only ever reach SQL as bound parameters; the statement text holds nothing but table and
// column names. Prepared statements are cached per connection and handed back (reset, bindings
// cleared) when a SqliteStatement goes out of scope. Every failure is logged with the
// "[sqlite-ErrorDebug-<tag>]" line. A SqliteStatement made without a connection, or whose text
// does not compile, is inert: binds do nothing, step() reports no row and exec() fails, so callers
// need no special path for a database that could not be opened.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SqliteDb;

class SqliteStatement {
public:
    SqliteStatement() = default;
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isValid() const { return entry_ != nullptr; }

    // Parameters are 1-based, in the order of the "?" in the text.
    SqliteStatement& bind(int index, const QString& value);  // a null text binds NULL
    SqliteStatement& bind(int index, const char* value) { return bind(index, QString::fromUtf8(value)); }
    SqliteStatement& bind(int index, qint64 value);
    SqliteStatement& bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
    SqliteStatement& bind(int index, quint64 value) { return bind(index, static_cast<qint64>(value)); }
    SqliteStatement& bind(int index, bool value) { return bind(index, static_cast<qint64>(value ? 1 : 0)); }
    SqliteStatement& bind(int index, double value);
    SqliteStatement& bind(int index, const QVariant& value);  // text, integer, real or NULL
    SqliteStatement& bindNull(int index);

    // Binds the arguments to parameters 1, 2, 3, ...
    template <class... A>
    SqliteStatement& bindAll(const A&... args) {
        int i = 0;
        (bind(++i, args), ...);
        return *this;
    }

    // Advances to the next row: true while a row is available. False at the end or on an error
    // (the error is logged and failed() becomes true).
    bool step();
    // Runs the statement to completion; true when it finished without error.
    bool exec();
    bool failed() const { return failed_; }
    int errorCode() const { return errorCode_; }
    // Rewinds the statement so it can run again with new bindings (bindings are cleared).
    void reset();

    // Columns of the current row, by result column name. A missing column reads as empty.
    int columnIndex(const QString& name) const;
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }
    bool isNull(const QString& name) const;
    QString text(const QString& name) const;
    qint64 int64(const QString& name) const;
    int int32(const QString& name) const;
    double real(const QString& name) const;
    // The stored value with its storage class: qint64, double, QString, QByteArray or a null QVariant.
    QVariant value(const QString& name) const;

    // The same by index.
    QString text(int index) const;
    qint64 int64(int index) const;
    bool isNull(int index) const;

private:
    friend class SqliteDb;
    struct Entry;
    SqliteStatement(SqliteDb* db, std::shared_ptr<Entry> entry, QString tag);
    void release();

    SqliteDb* db_ = nullptr;
    std::shared_ptr<Entry> entry_;
    QString tag_;
    bool failed_ = false;
    int errorCode_ = 0;
};

class SqliteDb {
public:
    // Opens (creating when missing) the file in serialized mode. On failure returns null, logs
    // the reason and leaves the file as it is.
    static std::unique_ptr<SqliteDb> open(const QString& path, QString* errorText = nullptr);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    sqlite3* handle() const { return db_; }
    const QString& path() const { return path_; }

    // A (cached) prepared statement. The tag names the caller in error lines.
    SqliteStatement prepare(const QString& sql, const QString& tag = QString());
    // Runs one statement without parameters; false (and a log line) on failure.
    bool exec(const QString& sql, const QString& tag = QString());

    // Runs body inside a savepoint (a transaction when none is open): committed when body returns
    // true, rolled back otherwise. Nestable.
    bool transaction(const std::function<bool()>& body);

    // True while a transaction is open on the connection.
    bool isInTransaction() const;

    QString lastErrorMessage() const;
    int lastErrorCode() const;
    int changes() const;
    qint64 lastInsertRowId() const;

    // Whether the table has a column of that name (from the table's column list).
    bool hasColumn(const QString& table, const QString& column);
    bool hasTable(const QString& table);

    // Logs the connection's last error with the tag.
    void printErrorForDebug(const QString& tag) const;

private:
    SqliteDb(sqlite3* db, QString path);
    friend class SqliteStatement;
    void giveBack(std::shared_ptr<SqliteStatement::Entry> entry);

    sqlite3* db_ = nullptr;
    QString path_;
    std::mutex cacheMutex_;
    QHash<QString, std::shared_ptr<SqliteStatement::Entry>> cache_;
};
