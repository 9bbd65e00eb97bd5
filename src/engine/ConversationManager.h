#pragma once
// The message engine of one account. This holds the incoming side the dispatch needs: storing a
// received message with its unread count and conversation row, rejection notices, read
// receipts, deletions, and the delivery outcomes of sent packets. Sending, resend, recall,
// history pages, lost-sequence repair and offline synchronisation hook in here.

#include "storage/ChatMessage.h"
#include "transport/MessageFactory.h"

#include <QList>
#include <QString>
#include <memory>

class AccountDelegate;
class MyDataBase;
class QueuesManager;
class SessionsManager;

class ConversationManager {
public:
    ConversationManager(QString loginUid, std::shared_ptr<MyDataBase> db, std::shared_ptr<QueuesManager> queues,
                        std::shared_ptr<SessionsManager> sessions, AccountDelegate* delegate);

    // Every incoming chat message: tone, then on the database queue the stored row, the unread
    // increment and the conversation row. A hidden message is stored, never counted or listed.
    void addChatMessageData(const ChatMessagePtr& message, bool playAudio, bool hidden);
    // Rejection notices 90, 91, 92: the rejected own message is failed and not resent.
    void processSystemMsg_90_91_92(const ChatMessagePtr& notice);
    void messageDidRead(const ChatMessagePtr& receipt);
    // Removes the group's conversation row, the group from the list and its stored messages.
    void deleteGroupMsgInfo(const QString& gid);
    void deleteConversation(const QString& gid, qint64 chatType);

    // Delivery outcomes from the transport.
    void processMessagesBeReceived(const MessagePtr& packet, const QString& fp);
    void messagesLosted(const QList<MessagePtr>& lost);

    // Seams of the sending, lost-sequence and offline parts; nothing to do here yet.
    void recordNotReceivedMsg(const ChatMessagePtr&) {}
    void recordOffLineMsgTime() {}
    void continueToSendmsg() {}
    void queryHistoryOfflineSessions() {}
    void queryNotReceivedMsg() {}

    // The unread increment of an incoming message (0 for own, hidden, open or type-10 messages).
    qint64 unreadIncrement(const ChatMessage& message, bool hidden) const;

private:
    void onDb(std::function<void(MyDataBase&)> work);

    QString loginUid_;
    std::shared_ptr<MyDataBase> db_;
    std::shared_ptr<QueuesManager> queues_;
    std::shared_ptr<SessionsManager> sessions_;
    AccountDelegate* delegate_;
};
