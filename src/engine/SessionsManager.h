#pragma once
// The conversation list of one account: one stored row per conversation (table "chat_list") and
// the in-memory friend-request entry (type 3). Messages, recalls, local notices, drafts, pins and
// read marks become row changes; every change requests a reload, and requests made while a load
// is pending collapse into that load, so a burst of changes gives one or two loads. Each load
// publishes, on the database queue, what changed in the sorted list (rows added, updated,
// removed and moved, by conversation), the sorted list itself and the unread totals.

#include "foundation/ListChanges.h"
#include "foundation/Signal.h"
#include "foundation/ValuePipe.h"
#include "storage/ChatKinds.h"
#include "storage/ChatMessage.h"
#include "storage/MessageDto.h"

#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class AccountDelegate;
class MyDataBase;
class QueuesManager;

using MessageDtoList = QList<MessageDtoPtr>;
using SessionsChanges = ListChanges<MessageDtoPtr>;

class SessionsManager : public std::enable_shared_from_this<SessionsManager> {
public:
    // The friend-request entry (conversation type 3), memory only.
    struct FriendRequestEntry {
        QString summary;
        qint64 time = 0;
        qint64 num = 0;
    };

    SessionsManager(QString accountId, std::shared_ptr<MyDataBase> db, std::shared_ptr<QueuesManager> queues,
                    AccountDelegate* delegate);
    ~SessionsManager();

    // ---- publication ----
    // The rows of the current list as insertions at once (nothing before the first load), then
    // the changes of every load that changed the list; keys are keyOf(). What the list screens use.
    Signal<SessionsChanges> subscribeSessionsChanges() const;
    // The current sorted list at once (empty before the first load), then every new list (for
    // counters and checks; screens follow the changes).
    Signal<MessageDtoList> subscribeSessionsListUpdate() const;
    // A conversation's key in the changes: "<type>/<gId>" (empty for a null entry).
    static QString keyOf(const MessageDtoPtr& entry);
    static QString keyOf(qint64 type, const QString& gId) { return QStringLiteral("%1/%2").arg(type).arg(gId); }
    // The changes from one sorted list to the next; null entries are skipped.
    static SessionsChanges changesBetween(const MessageDtoList& before, const MessageDtoList& after);
    // Whether two entries show the same (every stored field equal).
    static bool sameEntry(const MessageDto& a, const MessageDto& b);
    // [total, friend-request count] after every load (and every loadUnReadCount()).
    Signal<QList<qint64>> allUnReadMessagesCountSignal() const;
    // One reload request. Also made each time the application comes back to the foreground
    // (NotificationCenter::ApplicationWillEnterForeground).
    void loadSessions();
    // Reads and sorts the list once on the database queue, keeps it as allSession() and delivers
    // it there; the published list is not touched. For the recent-conversation pickers.
    Signal<MessageDtoList> loadSesisonsSignal() const;
    // Puts the last loaded list into the totals at once, on the caller's thread.
    void loadUnReadCount();
    // The list of the last load.
    MessageDtoList allSession() const;
    // How many loads ran (diagnostics and tests).
    int loadCount() const { return st_->loads.load(); }

    // ---- entry changes ----
    // Folds a sent or received message into its conversation's row under the name (an empty name
    // keeps the stored one) and adds to its unread count.
    void addChatMessageAlarm(const ChatMessagePtr& message, const QString& name, qint64 flagNumToAdd);
    // Folds a recall notice into the row (count -1 or 0).
    void updateMessageRecallAlarm(const ChatMessagePtr& message, const QString& name, qint64 flagNumToAdd);
    void addChatMsgAlarmForLocal(const QString& gid, const QString& targetId, const QString& text,
                                 const QString& name, qint64 chatType, quint64 msgType);
    void updateChatDraft(const QString& draft, const QString& name, const QString& tid, const QString& gid,
                         qint64 type);
    QString findChatDraft(const QString& gid, qint64 type);
    // The conversation's name for the list: the group's name, else the peer's display name, else
    // the sender's name or id. Reads the roster and the group list: call it where they change.
    QString conversationName(const ChatMessage& message) const;
    void clearMessageAlarmFlagNum(const QString& gid, qint64 type);
    void resetMessageAlarmFlagNum(const QString& gid, qint64 num, qint64 type);
    void clearUnreadMessages();
    void clearRemind(const QString& gid);
    void markReadOrUnread(const MessageDtoPtr& entry, bool hasRead);
    void setAlwaysTop(bool pin, const MessageDto& dto);
    void deleteMessageDtoWithGId(const QString& gid, qint64 type);
    void deleteMessageDto(const MessageDtoPtr& entry, bool deleteAlarm = true, bool deleteLocalData = true);
    void updateChatName(const QString& name, const QString& gid, qint64 type);
    // Inserts or updates the entry's row, on the database queue the caller is on; no reload.
    static void saveAlarm(MyDataBase& db, const MessageDto& dto);

    // ---- lookups ----
    MessageDtoPtr syncFindMessageDto(const QString& gid, qint64 type);
    qint64 getChatMessageFlagNum(const QString& gid, qint64 type);
    MessageDtoPtr getGroupMessageDto(const QString& gid) const;
    // [total, friend-request count]; muted conversations do not count.
    QList<qint64> getTotalFlagNum(const MessageDtoList& list) const;
    static bool isSystemDefineAlarm(qint64 type) { return type == ChatType::kGuide || type == ChatType::kHelp; }

    // ---- the friend-request entry ----
    void addAddFriendReqMergeAlarm(const QString& summary, qint64 time, qint64 numToAdd, bool notify, bool merge);
    void resetAddFriendReqAlarmFlagNum();
    FriendRequestEntry friendRequestEntry() const;

private:
    void onDb(std::function<void(MyDataBase&)> work);
    void onDbSync(const std::function<void(MyDataBase&)>& work);
    qint64 now() const;

    // What the queued loads share with the manager.
    struct State {
        std::mutex mutex;
        FriendRequestEntry friendRequest;
        bool hasFriendRequest = false;
        MessageDtoList allSession;
        std::atomic<bool> reloadPending{false};
        std::atomic<int> loads{0};
        ValuePromise<MessageDtoList> sessions{MessageDtoList(), true};
        // The list the changes were published up to; publishing and subscribing hold the lock.
        std::mutex publishMutex;
        MessageDtoList published;
        ValuePipe<SessionsChanges> changesPipe;
        ValuePipe<MessageDtoList> unreadChangedPipe;
    };
    static void load(const std::shared_ptr<State>& st, MyDataBase& db, const QString& accountId);
    // Every conversation, pinned and unpinned, and the friend-request entry, in list order; kept
    // as allSession.
    static MessageDtoList readSorted(const std::shared_ptr<State>& st, MyDataBase& db);
    static void requestLoad(const std::shared_ptr<State>& st, const std::shared_ptr<MyDataBase>& db,
                            const std::shared_ptr<QueuesManager>& queues, const QString& accountId);

    QString accountId_;
    std::shared_ptr<MyDataBase> db_;
    std::shared_ptr<QueuesManager> queues_;
    AccountDelegate* delegate_;
    std::shared_ptr<State> st_ = std::make_shared<State>();
    QMetaObject::Connection foreground_;
};
