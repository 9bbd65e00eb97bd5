#pragma once
// "chat_list": one row per conversation of an account (the messages tab).

#include "storage/MessageDto.h"
#include "storage/TableRoot.h"

#include <QList>

class ChatListTable : public TableRoot {
public:
    using TableRoot::TableRoot;

    static QString getTableName() { return QStringLiteral("chat_list"); }
    static QString getCreateTableSQL();
    static bool addColumnWithDb(SqliteDb* db);
    static MessageDtoPtr transformData(const SqliteStatement& rs);

    // Rows with that pin flag (0 or 1), oldest time first.
    QList<MessageDtoPtr> findHistory(int isTop);
    MessageDtoPtr findMessageDto(const QString& gId, qint32 type);
    int existsChatListCount(const QString& gId, qint32 type);
    // The draft, or "" when there is no row.
    QString findChatDraft(const QString& gId, qint32 type);

    // Inserts or replaces the row of (conversation, type); refused without a record or a name.
    bool insertAlarmHistory(const MessageDto* dto);
    bool insertAlarmHistory(const MessageDtoPtr& dto) { return insertAlarmHistory(dto.get()); }
    // Updates every column but tid of the existing row.
    bool updateAlarmHistory(const MessageDto* dto);
    bool updateAlarmHistory(const MessageDtoPtr& dto) { return updateAlarmHistory(dto.get()); }
    bool updateAlwaysTop(const MessageDto* dto);
    bool updateAlwaysTop(const MessageDtoPtr& dto) { return updateAlwaysTop(dto.get()); }
    bool updateNum(const QString& gId, qint64 num, qint32 type);
    bool clearUnreadNum();
    // Empties the mention marks of the group row (type 2) of the conversation.
    bool clearRemind(const QString& gId);
    bool updateChatName(const QString& name, const QString& gId, qint32 type);
    // Sets the draft and its time (now); does not create a row.
    bool updateChatDraft(const QString& draft, const QString& gId, qint32 type);
    bool deleteChatHistory(const QString& gId, qint32 type);

    void debugErrorInfo(const QString& tag) const;
};
