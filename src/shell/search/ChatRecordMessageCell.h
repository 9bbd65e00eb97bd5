#pragma once
// The row of one matching message in the chat-record detail (ChatRecordMessageCell.qml): the
// conversation's avatar and name, the message's time and its text with the search text
// highlighted. A list of them is a ChatRecordMessageRowModel.

#include "storage/ChatMessage.h"
#include "ui/RowListModel.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

struct ChatRecordMessageRow {
    QString rowId;         // the message's fingerprint (made unique in the list)
    QString fp;
    QString title;         // the conversation's name, plain text
    QString time;          // "刚刚", "HH:mm", "M-d" or "yy-M-d"
    QVariantList content;  // highlight segments of the message's text
    QString avatar;        // ui::AvatarImages::url(...)
    bool operator==(const ChatRecordMessageRow&) const = default;

    // A message's row: its time in the short form and its text with `searchText` highlighted.
    static ChatRecordMessageRow from(const ChatMessage& m, const QString& title, const QString& avatar,
                                     const QString& searchText);
};

// Roles: rowId, fp, title, time, content, avatar.
class ChatRecordMessageRowModel : public ui::RowListModel<ChatRecordMessageRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chat-record detail")

public:
    explicit ChatRecordMessageRowModel(QObject* parent = nullptr);
    void setRows(const QList<ChatRecordMessageRow>& rows) { sync(rows); }
};
