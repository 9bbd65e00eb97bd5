#pragma once
// The full-text index of the chat records, kept beside "message" for the chat-record search.
//
// "message_fts" (FTS5, contentless, tokenizer "im_trigram", with positions) holds the text of each
// text message (msg_type 5) not recalled, with ASCII letters folded to lower case (LIKE compares
// them so) and two U+0001 appended, so that every character of a text starts a trigram. A pattern
// of three or more characters is a phrase of its trigrams, which holds exactly where the text
// holds the pattern. "message_fts_short" (tokenizer "im_trigram short", no positions) holds the
// same texts as their single characters and pairs, and a token every text has: a pattern of one
// or two characters, or the empty one, is one of its tokens. So the index alone says which rows
// match, and a search can count its hits without reading them.
//
// Its row id is the conversation's number ("message_search_conv": account, conversation id, chat
// type and peer, as the searches group hits) shifted left by kRowBits, or'ed with the message's
// row id: the hits come conversation by conversation, and one conversation's are a range.
//
// "message_search_mark" keeps the highest row id indexed so far. The index holds exactly the text
// messages up to the mark that were not recalled; recalls and deletions take their rows out in the
// same transaction. Rows above the mark are indexed in batches on the database queue (never inside
// a store's own transaction), or scanned by a search until then. A file indexed in an older way is
// indexed anew from its first row in the background, the searches scanning what is not yet done.
//
// Searches that build messages still apply the LIKE test to the stored text. The file is shared
// by every account on the device, and so is the index; the searches filter on the account.

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

class Queue;
class SqliteDb;
class SqliteStatement;

class MessageSearchIndex : public std::enable_shared_from_this<MessageSearchIndex> {
public:
    // Row ids covered by one step of the background build; each step is one block on the queue.
    static constexpr qint64 kChunkRows = 4000;
    // Stored rows after which the index is brought up to date on the database queue.
    static constexpr qint64 kBatchRows = 200;
    // A search first indexes a backlog up to this size; a larger one (an existing database whose
    // build is still running) is scanned by the search instead.
    static constexpr qint64 kSearchCatchUpRows = 20000;

    explicit MessageSearchIndex(SqliteDb* db);
    ~MessageSearchIndex();
    MessageSearchIndex(const MessageSearchIndex&) = delete;
    MessageSearchIndex& operator=(const MessageSearchIndex&) = delete;

    // Creates the index tables when missing and registers the text function on the connection.
    // False when the index cannot be used; searches then scan.
    bool open();
    bool isUsable() const { return usable_; }
    // Lets go of the connection; waits for a running step of the build.
    void close();

    // The highest row id indexed; -1 when unknown.
    qint64 mark();
    // Rows ids above the mark, up to the newest row.
    qint64 backlog();
    // Indexes the rows above the mark in steps of at most `chunk` row ids, each its own savepoint,
    // until `limit` row ids are covered or none is left. False on a failure.
    bool catchUp(qint64 limit = std::numeric_limits<qint64>::max(), qint64 chunk = kChunkRows);
    // Before a search: catches up when the backlog is at most the search's catch-up limit
    // (kSearchCatchUpRows unless set).
    void prepareSearch();
    void setSearchCatchUpLimit(qint64 rows);
    // A search in one conversation of at most this many rows reads them instead of the index (the
    // index would hand over every match of a common phrase in all conversations).
    static constexpr qint64 kConversationScanRows = 20000;
    qint64 conversationScanRows() const;
    void setConversationScanRows(qint64 rows);

    // The database queue: the rest of an existing database is indexed there in steps, and stores
    // bring the index up to date there every kBatchRows rows.
    void setQueue(const std::shared_ptr<Queue>& queue);
    // Called after rows were stored in "message". After many stored rows the next step on the
    // queue also runs PRAGMA optimize, as SQLite advises for connections that stay open.
    void noteStored(qint64 rows);
    static constexpr qint64 kOptimizeAfterRows = 100000;
    // True while the background build still has rows to cover.
    bool isBuilding() const;

    // Takes the indexed rows of "message" chosen by `where` (a condition on its columns, with
    // parameters bound by `bind` from 1) out of the index. Run it before recalling or deleting
    // them, in the same transaction.
    bool forget(const QString& where, const std::function<void(SqliteStatement&)>& bind);

    // Index row ids: the conversation's number above kRowBits bits of the message's row id.
    static constexpr int kRowBits = 40;
    static constexpr qint64 kRowIdMask = (qint64(1) << kRowBits) - 1;
    static constexpr qint64 kMaxConversation = (qint64(1) << (62 - kRowBits)) - 1;

    // The full-text query for a search text: which table, and the MATCH expression (none when the
    // index cannot answer it: a NUL). `exact`: whether the rows it matches are exactly those whose
    // text contains the search text (not for texts holding the padding or the every-text token:
    // then it only narrows).
    struct Query {
        QString table;
        QString expression;
        bool exact = false;
        bool shortPattern = false;  // fewer than three characters
        bool isValid() const { return !expression.isEmpty(); }
    };
    static Query queryFor(const QString& text);

    // How a search narrows to candidate row ids: a subquery with one "?" per entry of `binds`, or
    // none (a NUL) when every text message must be scanned.
    struct Candidates {
        QString sql;
        QStringList binds;
        bool shortPattern = false;  // one or two characters
        bool exact = false;         // see Query
        bool isValid() const { return !sql.isEmpty(); }
    };
    static Candidates candidatesFor(const QString& text);
    // Whether a short pattern is in more than half the rows, for which reading every row costs less
    // than the list of candidates (searches that build every message).
    bool isInMostRows(const Candidates& candidates);
    // "%text%" with the text's own "%", "_" and "\" escaped by "\".
    static QString likePattern(const QString& text);

private:
    void scheduleLocked();
    void runScheduledStep();

    mutable std::recursive_mutex mutex_;
    SqliteDb* db_;
    std::atomic<bool> usable_{false};
    std::weak_ptr<Queue> queue_;
    bool scheduled_ = false;
    qint64 pending_ = 0;
    qint64 searchCatchUpRows_ = kSearchCatchUpRows;
    qint64 conversationScanRows_ = kConversationScanRows;
    qint64 storedSinceOptimize_ = 0;
};
