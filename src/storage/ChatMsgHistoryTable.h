#pragma once
// "message": the chat history of every conversation of every account on the device.

#include "storage/ChatMessage.h"
#include "storage/ChatRecordInfo.h"
#include "storage/MessageSearchIndex.h"
#include "storage/OfflineMsgBriefTable.h"
#include "storage/TableRoot.h"

#include <QStringList>
#include <QVariantList>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// Where a page of one conversation's search hits starts: rows strictly after (time, row id).
struct MessageSearchCursor {
    qint64 time = std::numeric_limits<qint64>::min();
    qint64 rowId = std::numeric_limits<qint64>::min();
};

class ChatMsgHistoryTable : public TableRoot {
public:
    using TableRoot::TableRoot;

    // Where a history page starts: rows strictly older than (time, row id) in that order, so rows
    // with equal times are neither skipped nor repeated across pages.
    struct HistoryCursor {
        qint64 time = std::numeric_limits<qint64>::max();
        qint64 rowId = std::numeric_limits<qint64>::max();
    };
    // (reached the last loaded offline pages of a brief, that brief or null)
    using HistoryComplete = std::function<void(bool, OfflineMsgBriefInfoPtr)>;

    struct RecentSeqs {
        ChatMessageList msgs;  // seq, gId and type only; highest seq first
        std::optional<qint64> max;
        std::optional<qint64> min;
    };

    static constexpr int kHistoryPageSize = 40;

    // How the chat-record search finds its rows: through the full-text index (the default), or by
    // testing every text message of the account (what the index is measured against).
    enum class SearchMethod { Index, Scan };

    // The index kept beside the table (MyDataBase sets it); without one, searches scan.
    void setSearchIndex(std::shared_ptr<MessageSearchIndex> index) { searchIndex_ = std::move(index); }

    static QString getTableName() { return QStringLiteral("message"); }
    static QString getCreateTableSQL();
    static bool addIndeWithDb(SqliteDb* db);
    static bool addColumnWithDb(SqliteDb* db);
    // A message from the current row; columns the row lacks leave their fields empty.
    static ChatMessagePtr transformMessageWithRs(const SqliteStatement& rs);
    // The same for every row of one statement, with the column positions found once.
    struct ColumnCache {
        std::vector<int> at;
        bool known = false;
    };
    static ChatMessagePtr transformMessageWithRs(const SqliteStatement& rs, ColumnCache& columns);

    // Writing.
    bool insertMessage(const ChatMessage& msg);
    // Stores many messages in one transaction; returns how many were new.
    int insertMessages(const ChatMessageList& msgs);
    bool updateSeq(qint64 seq, const QString& fp, qint64 chatType);
    bool updateMessageSendStatus(const ChatMessage& msg);
    bool updateMessages(const QStringList& fps, qint64 sendStatus);
    bool updateMediaWithMessage(const ChatMessage& msg);
    bool updateRedPackState(qint64 state, qint64 redPackId, const QString& gId);
    bool updateMessageDidRead(const QString& fp, const QString& gId);
    bool updateMessagesDidRead(const QStringList& fps, const QString& gId);
    bool updateMessageTimeWithFp(const QString& fp, const QString& gId, qint64 time);
    bool updateMessageGroupName(const ChatMessage& msg);

    // Deleting: a single message is only marked; a conversation's rows are removed.
    bool deleteMessageWihtFp(const QString& fp);
    bool deleteMessage(const ChatMessage& msg) { return deleteMessageWihtFp(msg.fp); }
    bool deleteMessages(const QString& gId, qint64 type);
    bool deleteMessagesWithCleanTime(qint64 cleanTime, const QString& gId, qint64 type);

    // Reading.
    // One page (oldest first) of the conversation's history older than the cursor. Rows a plain
    // group member (role "2") may not see are skipped, fetching further back until a page has a
    // visible message or the history ends. The completion runs exactly once, before returning.
    // `next`, when given, receives the cursor for the following page.
    ChatMessageList findHistroyMessages(const QString& gId, const QString& role, qint64 type, HistoryCursor before,
                                        const HistoryComplete& complete, HistoryCursor* next = nullptr);
    // Rows strictly older than the time.
    ChatMessageList findHistroyMessages(const QString& gId, const QString& role, qint64 type, qint64 time,
                                        const HistoryComplete& complete) {
        return findHistroyMessages(gId, role, type, HistoryCursor{time, 0}, complete);
    }
    ChatMessagePtr findHistroyMessage(const QString& fp);
    bool existMessage(const QString& fp);
    ChatMessagePtr lastMsg(const QString& gId);
    qint64 latestReceiveMsgTime();
    ChatMessageList fetchSendingStatus();
    RecentSeqs findRecentlyMessagesSerialNumber(const QString& gId, qint64 seq);
    bool isExistMsgWithOfflineMsgBriefId(const QString& briefId);
    // Text messages not recalled whose text contains the given text (ASCII letters without regard
    // to case; "%" and "_" are plain characters), oldest first, one hit per conversation.
    QList<ChatRecordInfoPtr> searchRecordWithText(const QString& text, SearchMethod method = SearchMethod::Index);
    ChatMessageList searchRecordWithText(const QString& text, const QString& targetId,
                                         SearchMethod method = SearchMethod::Index);

    // What the search screens show, without building a message they do not show. The same
    // conversations as searchRecordWithText(text), newest hit first (equal newest hits in the
    // order of their oldest hits), each with `matchCount` and `date`; `messages` holds the one
    // hit of a conversation that has exactly one, and is empty otherwise.
    QList<ChatRecordInfoPtr> searchRecordSummaries(const QString& text, SearchMethod method = SearchMethod::Index);
    using SearchCursor = MessageSearchCursor;
    static constexpr int kSearchPageSize = 20;
    // One page of searchRecordWithText(text, gId), oldest first, after the cursor; `next`, when
    // given and the page is not empty, receives the cursor of the following page.
    ChatMessageList searchRecordPage(const QString& text, const QString& gId, SearchCursor after = {},
                                     int limit = kSearchPageSize, SearchCursor* next = nullptr,
                                     SearchMethod method = SearchMethod::Index);

private:
    bool insertRow(const ChatMessage& msg);
    // The matching text messages, in one conversation when `targetId` is given, after the cursor
    // when one is given, at most `limit` when it is above 0.
    ChatMessageList findTextMessages(const QString& text, const QString* targetId, SearchMethod method,
                                     const SearchCursor* after = nullptr, int limit = 0, SearchCursor* next = nullptr);
    // The rows that match, as a query whose columns are still "%3", with its parameters.
    struct MatchSource {
        QString sql;
        QVariantList binds;
        MessageSearchIndex::Candidates candidates;
    };
    MatchSource matchSource(const QString& text, const QString* targetId, const SearchCursor* after, SearchMethod method);
    // The source with its columns, placed where "%SOURCE" stands in `around`, parameters bound.
    SqliteStatement prepareMatches(const MatchSource& source, const QString& columns, const QString& around);
    // searchRecordSummaries from the index alone, for a text it answers exactly (`query`): the
    // hits' row ids counted per conversation; only the newest (and, for ties, oldest) hits' times and
    // the lone hits are read from "message". False when a query failed (`out` is then incomplete).
    bool summariesFromIndex(const QString& text, const MessageSearchIndex::Query& query, QList<ChatRecordInfoPtr>* out);
    // The row id of a conversation's first hit at that time.
    qint64 firstHitRow(const QString& text, const QString& gId, qint64 time);
    // Whether the account's conversation has at most that many rows (none when `rows` is 0).
    bool conversationRowsAtMost(const QString& gId, qint64 rows);
    // Takes rows out of the search index before they are recalled or deleted.
    bool forgetIndexed(const QString& where, const std::function<void(SqliteStatement&)>& bind);

    std::shared_ptr<MessageSearchIndex> searchIndex_;
};
