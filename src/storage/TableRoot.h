#pragma once
// Base of the message database's table objects: the open connection and the account.
//
// Table operations run their statements on the calling thread; callers keep them on the
// account's database queue. Every row a table writes carries the account id and every query
// filters on it. Without a connection (the file could not be opened) every operation fails
// quietly with its empty result.

#include "foundation/Json.h"
#include "storage/SqliteDb.h"

#include <QDateTime>
#include <QString>
#include <functional>

class TableRoot {
public:
    // Milliseconds since 1970; the engine installs the network clock.
    using Clock = std::function<qint64()>;

    TableRoot(QString accountId, SqliteDb* db) : db_(db), accountId_(std::move(accountId)) {}
    virtual ~TableRoot() = default;
    TableRoot(const TableRoot&) = delete;
    TableRoot& operator=(const TableRoot&) = delete;

    SqliteDb* db() const { return db_; }
    const QString& accountId() const { return accountId_; }

    void setClock(Clock clock) { clock_ = std::move(clock); }
    // Called before the frequent writes of the message path (MyDataBase uses it to share
    // commits, see setWriteQueue).
    void setWriteHook(std::function<void()> hook) { writeHook_ = std::move(hook); }
    qint64 nowMs() const { return clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch(); }

    // Does nothing: the table never switches threads itself.
    void checkThread() const {}

    // Whether the stored CREATE text of the table mentions the field anywhere.
    static bool existField(const QString& field, const QString& table, SqliteDb* db) {
        if (!db) return false;
        SqliteStatement st =
            db->prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
        st.bind(1, table);
        return st.step() && st.text(0).contains(field);
    }
    // Adds the field as a TEXT column unless existField() finds it.
    static bool addColumn(const QString& field, const QString& table, SqliteDb* db) {
        if (!db) return false;
        if (existField(field, table, db)) return true;
        return db->exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" TEXT").arg(table, field));
    }

protected:
    SqliteStatement prepare(const QString& sql, const QString& tag = QString()) const {
        return db_ ? db_->prepare(sql, tag) : SqliteStatement();
    }
    bool transaction(const std::function<bool()>& body) const { return db_ && db_->transaction(body); }
    QString lastErrorMessage() const { return db_ ? db_->lastErrorMessage() : QStringLiteral("no database"); }
    int lastErrorCode() const { return db_ ? db_->lastErrorCode() : -1; }

    // Adds a column unless the table already has one of that name. Used by the migrations.
    static bool addColumnIfMissing(SqliteDb* db, const QString& table, const QString& column, const QString& decl) {
        if (!db) return false;
        if (db->hasColumn(table, column)) return true;
        return db->exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, decl),
                        QStringLiteral("MyDataBase-加列"));
    }

    void willWrite() const {
        if (writeHook_) writeHook_();
    }

    SqliteDb* db_;
    QString accountId_;
    Clock clock_;
    std::function<void()> writeHook_;
};

namespace StorageText {
// Optional texts are bound through this: absent, null or "(null)"/"(NULL)" become "".
inline QString safeString(const QString& s) {
    if (s.isNull() || s == QLatin1String("(null)") || s == QLatin1String("(NULL)")) return QStringLiteral("");
    return s;
}
}  // namespace StorageText
