#pragma once
// The message engine of one account: outgoing messages (stored, then sent, then given their
// delivery outcome), resend, incoming messages with their unread count and conversation row,
// recall, rejection notices, read receipts and the read-sequence map, history pages and
// deletions. Lost-sequence repair and offline synchronisation hook in through the seams below.
//
// The five screen callbacks take any number of subscribers; each subscription is a disposable
// that ends it. An open dialog's model subscribes to its own conversation only (subscribeDialog):
// the events of other conversations never reach it. They are called on the thread of the step
// that reports (main thread, message queue or database queue).

#include "engine/Subscribers.h"
#include "foundation/Disposable.h"
#include "storage/ChatMessage.h"
#include "storage/ChatMsgHistoryTable.h"
#include "transport/MessageFactory.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <mutex>

class AccountDelegate;
class FaSoundHelper;
class FileManager;
class LostMessageRepair;
class MyDataBase;
class OfflineMessageSync;
class QueuesManager;
class SessionsManager;

class ConversationManager : public std::enable_shared_from_this<ConversationManager> {
public:
    // Send results: 0 the transport took the packet, 2 it refused it, -1 the upload failed.
    static constexpr int kSendOk = 0;
    static constexpr int kSendRefused = 2;
    static constexpr int kUploadFailed = -1;
    // An automatic resend gives up on messages older than this.
    static constexpr qint64 kResendWindowMs = 300000;

    using SendResult = std::function<void(int code)>;
    // (message, fingerprint it replaces or empty)
    using UpdateMessageHandle = std::function<void(const ChatMessagePtr&, const QString&)>;
    // (message, replace the shown copy and re-sort)
    using UpdateMessageStatusHandle = std::function<void(const ChatMessagePtr&, bool)>;
    using UpdateDidReadHandle = std::function<void(const ChatMessagePtr&)>;
    // (conversation id, chat type)
    using ReloadMsgHandle = std::function<void(const QString&, qint64)>;
    // (conversation id, fingerprint)
    using RemoveMessageHandle = std::function<void(const QString&, const QString&)>;
    // (has messages, page oldest first); runs on the database queue.
    using HistoryBlock = std::function<void(bool, const ChatMessageList&)>;

    ConversationManager(QString loginUid, std::shared_ptr<MyDataBase> db, std::shared_ptr<QueuesManager> queues,
                        std::shared_ptr<SessionsManager> sessions, AccountDelegate* delegate,
                        std::shared_ptr<FileManager> fm = nullptr);

    // ---- the screen callbacks: each call adds a subscriber until its disposable is disposed ----
    DisposablePtr updateMessages(UpdateMessageHandle h);
    DisposablePtr updateSendStautsMesssage(UpdateMessageStatusHandle h);
    DisposablePtr updateDidReadStautsMesssage(UpdateDidReadHandle h);
    DisposablePtr reloadMsgData(ReloadMsgHandle h);
    DisposablePtr removeMessageHandleMessages(RemoveMessageHandle h);

    // The five callbacks of one conversation: `chatType` and `peer` (the friend's user id of a
    // one-to-one chat, the group id of a group) name the dialog, `gid` its conversation id. A
    // message belongs to the dialog of its chat type and peer (the other party of a one-to-one
    // message, the group of a group message); a bare failure notice, a reload and a removal name
    // the conversation id.
    struct DialogHandlers {
        UpdateMessageHandle update;
        UpdateMessageStatusHandle status;
        UpdateDidReadHandle didRead;
        ReloadMsgHandle reload;
        RemoveMessageHandle remove;
    };
    DisposablePtr subscribeDialog(quint64 chatType, const QString& peer, const QString& gid, DialogHandlers handlers);
    // The dialog key of a message ("<type>:<peer>"), empty for a chat type without dialogs.
    QString dialogKeyOf(const ChatMessage& message) const;
    static QString dialogKey(quint64 chatType, const QString& peer);
    // How many dialogs listen to the key (for checks).
    size_t dialogSubscribers(const QString& key) const { return dialogHandles_.size(key); }

    // ---- outgoing ----
    void sendPlainText(const QString& to, const QString& assistName, const QString& text, const QString& gid,
                       const QStringList& uids, quint64 chatType, SendResult done = nullptr);
    void sendPlainText(const QString& to, const QString& assistName, const QString& text, const QString& gid,
                       const QString& replyMessageFp, const QStringList& uids, quint64 chatType,
                       SendResult done = nullptr);
    void sendRedMsg(const QString& to, const QString& gid, const QString& senderName, qint64 redId, qint64 redPackType,
                    const QString& text, quint64 chatType, SendResult done = nullptr);
    // The recall packet only: neither stored nor shown here.
    void withDraw(const QString& to, const QString& gid, const QString& sourceFp, const QString& senderName,
                  quint64 chatType, SendResult done = nullptr);
    // Upload, then send (on the message queue).
    void sendImage(const QImage& image, const QString& to, const QString& gid, const QString& assistName,
                   quint64 chatType, SendResult done = nullptr);
    void sendGifImageData(const QByteArray& gif, const QString& to, const QString& gid, qint64 width, qint64 height,
                          const QString& assistName, quint64 chatType, SendResult done = nullptr);
    void sendFile(const QString& path, qint64 fileLength, const QString& tid, const QString& gid,
                  const QString& senderName, quint64 chatType, SendResult done = nullptr);
    // The picked video and its cover, both prepared on the caller's thread.
    void sendVideo(const QString& videoPath, const QImage& cover, const QString& tid, const QString& gid,
                   const QString& senderName, quint64 chatType, SendResult done = nullptr);
    // The recording (normally in the voice folder; a file elsewhere is copied there first); its
    // duration in whole seconds is read from the file.
    void sendVoice(const QString& path, const QString& to, const QString& gid, const QString& senderName,
                   quint64 chatType, SendResult done = nullptr);
    // Already uploaded media: a direct send.
    void sendImageFile(const QString& url, const QString& to, const QString& gid, const QString& senderName,
                       quint64 chatType, qint64 width, qint64 height, SendResult done = nullptr);
    void sendVideo1(const QString& url, const QString& coverUrl, const QString& tid, const QString& gid,
                    const QString& senderName, quint64 chatType, SendResult done = nullptr);
    void sendFile1(const QString& url, qint64 fileLength, const QString& tid, const QString& gid,
                   const QString& senderName, quint64 chatType, SendResult done = nullptr);
    // Runs on the message queue and returns when the message was handed over.
    void sendVoice1(const QString& url, qint64 mediaRuntime, const QString& to, const QString& gid,
                    const QString& senderName, quint64 chatType, SendResult done = nullptr);
    // A notice shown and stored in a one-to-one conversation, never sent.
    ChatMessagePtr insertOpenRedPackLocalMessage(const QString& text, const QString& tid, const QString& gId);
    // The chat action for the conversation with `tid` (the peer, or the group itself); nothing is
    // sent without one.
    void sendAction(const QString& gid, const QString& tid, const QString& action, quint64 chatType);
    void sendDidReadMsg(const QString& gid, const QString& fid, const QString& tid, qint64 seq, quint64 chatType);

    // Stores the message, then hands it to the transport; the row exists before any receipt.
    void sendMessage(const ChatMessagePtr& message, bool needSaveToSql, SendResult done);
    // Shows and lists the message (unless revoked) and stores it.
    void saveAndRefreshUI(const ChatMessagePtr& message);
    void addChatMessageAlarm(const ChatMessagePtr& message, qint64 flagNumToAdd);

    // ---- delivery outcomes and resend ----
    void processMessagesBeReceived(const MessagePtr& packet, const QString& fp);
    // The sequence number the server gave an own message (carried by its receipt): stored, and
    // the open chat told, so that the peer's read mark can reach the message.
    void processReceiptSeq(const QString& fp, qint64 seq);
    void messagesLosted(const QList<MessagePtr>& lost);
    // After a sign-in: resends every stored message still sending.
    void continueToSendmsg();
    void reSendMessage(const ChatMessagePtr& message, bool isAuto, SendResult done = nullptr);

    // ---- incoming ----
    // Every incoming chat message: tone, then on the database queue the stored row, the unread
    // increment and the conversation row. A hidden message is stored, never counted or listed.
    void addChatMessageData(const ChatMessagePtr& message, bool playAudio, bool hidden);
    void receivedWithDrawMessage(const ChatMessagePtr& recall);
    // Rejection notices 90, 91, 92: the rejected own message is failed and not resent.
    void processSystemMsg_90_91_92(const ChatMessagePtr& notice);
    void asyncProcessFailMessage(const QString& fp, quint64 type, const QString& gid);
    void messageDidRead(const ChatMessagePtr& receipt);

    // ---- read-sequence map (user default "maxSeqDict", one for the device) ----
    qint64 didReadMaxSeq(const QString& gid);
    void updateDidReadMaxSeq(qint64 seq, const QString& gid);
    void deleteMaxReadSeqWithGid(const QString& gid);
    QVariantMap maxSeqDict();

    // ---- own read position (user default "ownReadSeqDict"): per conversation, the highest seq
    // this device has sent a read receipt for; distinct from the peer's mark above. A chat screen
    // sends a receipt only above it and raises it after sending. ----
    qint64 ownReadSeq(const QString& gid);
    void raiseOwnReadSeq(qint64 seq, const QString& gid);

    // ---- history and deletion ----
    // One page older than the time limit (ms), oldest first.
    void loadChatMessageHistory(const QString& gid, qint64 chatType, qint64 maxDate, HistoryBlock block);
    // The same on a (time, row id) cursor; `next` receives the cursor of the following page.
    void loadChatMessageHistory(const QString& gid, qint64 chatType, ChatMsgHistoryTable::HistoryCursor before,
                                std::function<void(bool, const ChatMessageList&, ChatMsgHistoryTable::HistoryCursor)> block);
    void deleteMessage(const ChatMessagePtr& message, const QString& gid, const QString& name, qint64 chatType,
                       bool needAddChatAlarm);
    // Removes the group's conversation row, the group from the list and its stored messages.
    void deleteGroupMsgInfo(const QString& gid);
    void deleteConversation(const QString& gid, qint64 chatType);

    // ---- lost-sequence repair and offline catch-up (ConversationManagerSync.cpp) ----
    void recordNotReceivedMsg(const ChatMessagePtr& message);
    void recordOffLineMsgTime();
    void queryHistoryOfflineSessions();
    void queryNotReceivedMsg();
    // The next offline page of a brief, when the chat history reaches it.
    void loadOfflineMsgFromServer(const OfflineMsgBriefInfo& brief, qint64 page);
    std::shared_ptr<LostMessageRepair> lostMessageRepair();
    std::shared_ptr<OfflineMessageSync> offlineMessageSync();

    // The unread increment of an incoming message (0 for own, hidden, open or type-10 messages).
    qint64 unreadIncrement(const ChatMessage& message, bool hidden) const;
    // Whether the recall may replace the stored message it names (same conversation, sent by the
    // recaller, or recalled by the group's owner or an administrator).
    bool mayRecall(const ChatMessage& recall, const ChatMessage& target) const;

private:
    void onDb(std::function<void(MyDataBase&)> work);
    void onDbSync(const std::function<void(MyDataBase&)>& work);
    void onMessageQueue(std::function<void()> work);
    QString avatar() const;
    qint64 now() const;
    void callStatus(const ChatMessagePtr& m, bool replace);
    void callUpdate(const ChatMessagePtr& m, const QString& fp);
    // Upload then send: shown and stored with status 0 first.
    void uploadAndSend(const ChatMessagePtr& m, SendResult done);
    void uploadFailed(const ChatMessagePtr& m, const SendResult& done);
    void loadStoreMaxSeqDictLocked();
    void storeMaxSeqDictLocked();

    QString loginUid_;
    std::shared_ptr<MyDataBase> db_;
    std::shared_ptr<QueuesManager> queues_;
    std::shared_ptr<SessionsManager> sessions_;
    AccountDelegate* delegate_;
    std::shared_ptr<FileManager> fm_;
    std::shared_ptr<FaSoundHelper> faSoundHelper_;

    Subscribers<const ChatMessagePtr&, const QString&> updateMessageHandles_;
    Subscribers<const ChatMessagePtr&, bool> updateMessageStatusHandles_;
    Subscribers<const ChatMessagePtr&> updateMessageDidReadStatusHandles_;
    Subscribers<const QString&, qint64> relaodMsgHandles_;
    Subscribers<const QString&, const QString&> removeMessageHandles_;
    // One event for a dialog's handlers.
    struct DialogEvent {
        enum Kind { Update, Status, DidRead, Reload, Remove };
        Kind kind = Update;
        ChatMessagePtr message;
        QString text;  // the replaced fp (Update), the conversation id (Reload, Remove)
        QString fp;    // the removed fp (Remove)
        qint64 number = 0;  // the chat type (Reload)
        bool flag = false;  // replace (Status)
    };
    // The dialogs' handlers by dialog key and by conversation key ("c:<conversation id>").
    KeyedSubscribers<const DialogEvent&> dialogHandles_;
    void callReload(const QString& gid, qint64 chatType);
    void callRemove(const QString& gid, const QString& fp);

    std::mutex syncMutex_;
    std::shared_ptr<LostMessageRepair> lostRepair_;
    std::shared_ptr<OfflineMessageSync> offlineSync_;

    std::mutex seqMutex_;
    bool seqLoaded_ = false;
    QVariantMap maxSeqDict_;
    bool ownSeqLoaded_ = false;
    QVariantMap ownSeqDict_;
};
