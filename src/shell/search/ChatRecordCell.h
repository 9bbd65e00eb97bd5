#pragma once
// The row of a search hit list (ChatRecordCell.qml): the icon, the title and, for chat-record
// hits, a line under it with the matching message (the searched text highlighted) or the number
// of matching messages. Shared by the contact result list and the chat-record search screens,
// which fill a ChatRecordRowModel from ChatRecordInfo hits.

#include "storage/ChatRecordInfo.h"
#include "ui/RowListModel.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The text cut into pieces for a highlighting label (HighlightedLabel.qml): {"text": piece, "hit":
// whether it is an occurrence of `search` in its exact case}, in order. The pieces stay plain text.
QVariantList highlightSegments(const QString& text, const QString& search);

struct ChatRecordRow {
    QString rowId;
    QVariantList title;    // highlight segments
    QVariantList content;  // highlight segments; empty: the title alone
    QString avatar;        // ui::AvatarImages::url(...)
    bool isGroup = false;
    bool lastInSection = false;  // no line under the row
    bool operator==(const ChatRecordRow&) const = default;
};

// Roles: rowId, title, content, hasContent, avatar, isGroup, lastInSection.
class ChatRecordRowModel : public ui::RowListModel<ChatRecordRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the search screens")

public:
    explicit ChatRecordRowModel(QObject* parent = nullptr);
    void setRows(const QList<ChatRecordRow>& rows) { sync(rows); }
};

// The content line of a hit: nothing without messages, the one message's text with the search
// text highlighted, else " <count>条相关的记录" (the words looked up in the user's language).
QVariantList chatRecordContent(const ChatRecordInfo& hit, const QString& searchText);
