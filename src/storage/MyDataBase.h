#pragma once
// The per-login owner of the message database "im_message.db" in the documents folder.
//
// The file is shared by every account on the device; each table object works on the rows of
// this account only. Creating the object opens the file, drops and recreates the cache tables
// when the stored schema version differs from kDbVersion, creates what is missing and builds
// the table objects. A file that cannot be opened (unreadable, not a database) is reported in
// the log and left untouched; the object then works without a connection: every table
// operation fails with its empty result and isOpen() is false.

#include "storage/ChatListTable.h"
#include "storage/ChatMsgHistoryTable.h"
#include "storage/FriendsListTable.h"
#include "storage/GroupsListTable.h"
#include "storage/MessageSearchIndex.h"
#include "storage/MeunPathTable.h"
#include "storage/OfflineMsgBriefTable.h"
#include "storage/OfflineMsgTimeTable.h"
#include "storage/ReceiverMessageLostTable.h"
#include "storage/SqliteDb.h"

#include <QString>
#include <functional>
#include <memory>

class Queue;

class MyDataBase {
public:
    static constexpr int kDbVersion = 2;

    // Opens the database at dbPath() (or at `path` when given).
    MyDataBase(const QString& uid, const QString& accessToken, const QString& path = QString());
    ~MyDataBase();
    MyDataBase(const MyDataBase&) = delete;
    MyDataBase& operator=(const MyDataBase&) = delete;

    static QString dbPath();

    bool isOpen() const { return db_ != nullptr; }
    // Why the file could not be opened; empty when open.
    const QString& openError() const { return openError_; }

    const QString& uid() const { return uid_; }
    const QString& accessToken() const { return accessToken_; }
    SqliteDb* db() const { return db_.get(); }

    ChatListTable* chatListTable() const { return chatListTable_.get(); }
    MeunPathTable* meunPathTable() const { return meunPathTable_.get(); }
    OfflineMsgBriefTable* offlineMsgBriefTable() const { return offlineMsgBriefTable_.get(); }
    FriendsListTable* friendsListTable() const { return friendsListTable_.get(); }
    GroupsListTable* groupsListTable() const { return groupsListTable_.get(); }
    OfflineMsgTimeTable* offlineMsgTimeTable() const { return offlineMsgTimeTable_.get(); }
    ChatMsgHistoryTable* chatMsgHistoryTable() const { return chatMsgHistoryTable_.get(); }
    ReceiverMessageLostTable* receiverMessageLostTable() const { return receiverMessageLostTable_.get(); }
    // The chat-record search index; null without a connection.
    MessageSearchIndex* searchIndex() const { return searchIndex_.get(); }

    // The clock the tables use for "now" (ms since 1970); the engine installs the network clock.
    void setClock(TableRoot::Clock clock);

    // The account's database queue. Messages stored on it share commits: the first store opens a
    // transaction and queues its commit behind the work already waiting, so a backlog of
    // incoming messages is committed once, while a message arriving alone is committed as soon
    // as it is stored. Stores made on other threads commit one by one as before. The search index
    // is brought up to date on the queue too: the rest of an existing database in steps, then
    // every few hundred stored messages.
    void setWriteQueue(const std::shared_ptr<Queue>& queue);
    // Commits the shared transaction now, if one is open (on the database queue). For writes that
    // must be on disk before the step that follows them, such as an own message before it is sent.
    void commitPendingWrites();

    bool createTable(const QString& sql);
    bool dropTable(const QString& sql);
    bool dropAllTables();
    // Only logs; the tables are created while opening.
    void createAllTables();
    // Runs the block on the connection, inside a transaction for the second form (rolled back
    // when the block returns false).
    bool inDatabase(const std::function<void(SqliteDb*)>& block);
    bool inTransaction(const std::function<bool(SqliteDb*)>& block);

    // "" for an absent value or the texts "(null)" / "(NULL)".
    static QString safeString(const QString& s) { return StorageText::safeString(s); }
    static void printErrorForDebug(SqliteDb* db, const QString& tag);

private:
    struct WriteBatch;
    bool configureTable();
    void forEachTable(const std::function<void(TableRoot*)>& fn);
    void createTableObjects();

    QString uid_;
    QString accessToken_;
    QString openError_;
    std::unique_ptr<SqliteDb> db_;
    std::shared_ptr<WriteBatch> batch_;
    std::unique_ptr<ChatListTable> chatListTable_;
    std::unique_ptr<MeunPathTable> meunPathTable_;
    std::unique_ptr<OfflineMsgBriefTable> offlineMsgBriefTable_;
    std::unique_ptr<FriendsListTable> friendsListTable_;
    std::unique_ptr<GroupsListTable> groupsListTable_;
    std::unique_ptr<OfflineMsgTimeTable> offlineMsgTimeTable_;
    std::unique_ptr<ChatMsgHistoryTable> chatMsgHistoryTable_;
    std::unique_ptr<ReceiverMessageLostTable> receiverMessageLostTable_;
    std::shared_ptr<MessageSearchIndex> searchIndex_;
};
