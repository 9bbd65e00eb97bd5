#pragma once
// The conversation list of one account. This holds the part the incoming dispatch needs: the
// stored conversation rows (table "chat_list") and the in-memory friend-request entry. Every
// table change runs on the account's database queue (inline when already there).

#include "storage/ChatMessage.h"
#include "storage/MessageDto.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

class AccountDelegate;
class MyDataBase;
class QueuesManager;

class SessionsManager {
public:
    // The friend-request entry (conversation type 3), memory only.
    struct FriendRequestEntry {
        QString summary;
        qint64 time = 0;
        qint64 num = 0;
    };

    SessionsManager(QString accountId, std::shared_ptr<MyDataBase> db, std::shared_ptr<QueuesManager> queues,
                    AccountDelegate* delegate);

    // Lists the message in its conversation under the name (an empty name keeps the stored one)
    // and adds to its unread count. Runs on the database queue.
    void addChatMessageAlarm(const ChatMessagePtr& message, const QString& name, qint64 flagNumToAdd);
    // The conversation's name for the list: the group's name, else the peer's display name, else
    // the sender's name or id. Reads the roster and the group list: call it where they change.
    QString conversationName(const ChatMessage& message) const;
    void clearMessageAlarmFlagNum(const QString& gid, qint64 type);
    void resetMessageAlarmFlagNum(const QString& gid, qint64 num, qint64 type);
    void clearUnreadMessages();
    void setAlwaysTop(bool pin, const MessageDto& dto);
    void deleteMessageDtoWithGId(const QString& gid, qint64 type);
    void updateChatName(const QString& name, const QString& gid, qint64 type);
    // Reloads the list from the table.
    void loadSessions();

    void addAddFriendReqMergeAlarm(const QString& summary, qint64 time, qint64 numToAdd, bool notify, bool merge);
    void resetAddFriendReqAlarmFlagNum();
    FriendRequestEntry friendRequestEntry() const;

private:
    void onDb(std::function<void(MyDataBase&)> work);

    QString accountId_;
    std::shared_ptr<MyDataBase> db_;
    std::shared_ptr<QueuesManager> queues_;
    AccountDelegate* delegate_;
    mutable std::mutex mutex_;
    FriendRequestEntry friendRequest_;
};
