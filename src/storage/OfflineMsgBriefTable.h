#pragma once
// "OfflineMsgBrief": one brief per conversation and sync window whose offline messages are
// fetched page by page.

#include "storage/TableRoot.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

struct OfflineMsgBriefInfo {
    qint32 type = 0;
    QString offlineMsgBriefId;  // the brief's row id
    QString gId;
    QString readTime;  // window start, ms
    QString currTime;  // window end, ms
    QString sunPage;   // number of pages
    QString page;      // 0 until the first page is stored, then the next page to fetch
    QString pageSize;
    QString chatType;
    quint64 msgType = 0;
    QString fid;
    QString msg;
    QString name;
    qint64 time = 0;
    QString replyFp;
    QString edit;
    qint64 num = 0;
    QString remind;
    QString tid;
    QString gName;

    qint64 briefIdValue() const { return Json::leadingInteger(offlineMsgBriefId); }
    qint64 sunPageValue() const { return Json::leadingInteger(sunPage); }
    qint64 pageValue() const { return Json::leadingInteger(page); }
    qint64 pageSizeValue() const { return Json::leadingInteger(pageSize); }
    qint64 chatTypeValue() const { return Json::leadingInteger(chatType); }

    static const FieldTable<OfflineMsgBriefInfo>& fieldTable();
};

using OfflineMsgBriefInfoPtr = std::shared_ptr<OfflineMsgBriefInfo>;

class OfflineMsgBriefTable : public TableRoot {
public:
    using TableRoot::TableRoot;

    static QString getTableName() { return QStringLiteral("OfflineMsgBrief"); }
    static QString getCreateTableSQL();
    // A new record from the eight stored columns of the current row.
    static OfflineMsgBriefInfoPtr getOfflineMsgBriefInfoWithRs(const SqliteStatement& rs);

    // Sets the page of the brief of (conversation, chat type, window), or inserts a new brief (page
    // and number of pages 0). A later window with the same read time gets a brief of its own: merged
    // into the earlier one it would take over its window, and the earlier window's pages not yet
    // fetched would be asked for under the later window and never arrive.
    bool insertOrUpdate(const OfflineMsgBriefInfo& info);
    // Id of the brief with the record's conversation, chat type, window; nullopt when none.
    std::optional<qint64> findOfflineMsgBriefId(const OfflineMsgBriefInfo& info);
    bool updatePageWithID(qint64 briefId, qint64 page);
    bool updateSunPageWithID(qint64 briefId, qint64 sunPage);
    bool deleteWithID(qint64 briefId);
    // Briefs whose first page never loaded (page 0), in table order.
    QList<OfflineMsgBriefInfoPtr> getLoadFaildData();
};
