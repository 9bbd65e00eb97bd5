/*
 * Builds the detail rows of single matching messages and the model that exposes them.
 * ChatRecordMessageRow::from copies what it needs out of the message, so a row holds no reference
 * to it. The time text is fixed when the row is made and does not age until the row is built
 * again.
 */
#include "shell/search/ChatRecordMessageCell.h"

#include "foundation/TimeTool.h"
#include "shell/search/ChatRecordCell.h"

#include <QDateTime>

ChatRecordMessageRow ChatRecordMessageRow::from(const ChatMessage& m, const QString& title, const QString& avatar,
                                                const QString& searchText) {
    ChatRecordMessageRow row;
    // rowId starts equal to fp. It is the model's key, so a repeated message needs its rowId
    // changed in the list, while fp keeps the real fingerprint.
    row.rowId = m.fp;
    row.fp = m.fp;
    row.title = title;
    row.time = TimeTool::getTimeStringAutoShort2(QDateTime::fromMSecsSinceEpoch(m.time), false);
    row.content = highlightSegments(m.txt, searchText);
    row.avatar = avatar;
    return row;
}

ChatRecordMessageRowModel::ChatRecordMessageRowModel(QObject* parent)
    : RowListModel({{"rowId", [](const ChatRecordMessageRow& r) { return QVariant(r.rowId); }},
                    {"fp", [](const ChatRecordMessageRow& r) { return QVariant(r.fp); }},
                    {"title", [](const ChatRecordMessageRow& r) { return QVariant(r.title); }},
                    {"time", [](const ChatRecordMessageRow& r) { return QVariant(r.time); }},
                    {"content", [](const ChatRecordMessageRow& r) { return QVariant(r.content); }},
                    {"avatar", [](const ChatRecordMessageRow& r) { return QVariant(r.avatar); }}},
                   [](const ChatRecordMessageRow& r) { return r.rowId; }, parent) {}
