#pragma once
// "OfflineMsgTimeTable": the account's pending sync window, from the last message the device has
// (read time) to the IM sign-in (current time).

#include "storage/TableRoot.h"

#include <QList>
#include <memory>

struct OfflineMsgTimeInfo {
    QString accountId;
    QString readTime;  // ms since 1970, as text
    QString currTime;  // ms since 1970, as text

    static const FieldTable<OfflineMsgTimeInfo>& fieldTable();
};

using OfflineMsgTimeInfoPtr = std::shared_ptr<OfflineMsgTimeInfo>;

class OfflineMsgTimeTable : public TableRoot {
public:
    using TableRoot::TableRoot;

    static QString getTableName() { return QStringLiteral("OfflineMsgTimeTable"); }
    static QString getCreateTableSQL();

    // With exactly one stored window, moves its end to the record's current time; otherwise
    // stores a new window.
    bool insertOrUpdate(const OfflineMsgTimeInfo& info);
    QList<OfflineMsgTimeInfoPtr> queryOfflineMsgTime();
    bool deleteWithRecordWithReadTime(const QString& readTime, const QString& currTime);
};
