#pragma once
// The message list of one open dialog and the chat screens' door into the message engine. It
// loads history pages (oldest first, each older page in front), applies the engine's live events
// to the shown list and hands sends, recalls, deletions, read receipts and unread resets to the
// engine with the dialog's ids. Every model subscribes to its own conversation's live events for
// as long as it lives (or until subscriptions() is disposed), so two screens of one conversation
// both follow it, and events of other conversations never reach it.
//
// The shown list is published as changes by fingerprint (inserted, removed, updated), one batch
// per event, never as a whole list: each event edits the list where it changes it and reports
// exactly those edits (no copy of the list, no comparison of old and new). Every change of the
// shown list and every call of the changes handler and of a page completion happens on the main
// queue, in the order the events arrived.

#include "foundation/Disposable.h"
#include "foundation/ListChanges.h"
#include "storage/ChatKinds.h"
#include "storage/ChatMessage.h"
#include "storage/ChatMsgHistoryTable.h"
#include "storage/Dialog.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <memory>

class Account;
class ConversationManager;

class DialogViewModel : public std::enable_shared_from_this<DialogViewModel> {
public:
    using MessageChanges = ListChanges<ChatMessagePtr>;
    using ChangesHandle = std::function<void(const MessageChanges&)>;
    using PageCompletion = std::function<void(const ChatMessageList&, int loaded)>;
    using SendResult = std::function<void(int code)>;
    static constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();
    static constexpr int kContainsWindow = 200;

    // Creates the model and subscribes it to the engine's five screen callbacks.
    static std::shared_ptr<DialogViewModel> create(std::shared_ptr<Dialog> dialog, const std::shared_ptr<Account>& account);
    ~DialogViewModel();

    // The changes of the shown list, one batch per event that changed it (main queue).
    void onMessagesChanged(ChangesHandle handle);
    // The engine subscriptions; a screen may add it to its disposable set.
    DisposablePtr subscriptions() const { return subscriptions_; }
    // The key of a message in the changes.
    static QString keyOf(const ChatMessagePtr& message) { return message ? message->fp : QString(); }
    const std::shared_ptr<Dialog>& dialog() const { return dialog_; }
    // The shown list (main queue).
    ChatMessageList messages() const { return messages_; }

    // ---- history ----
    void loadChatMessageHistory(PageCompletion completion);
    void reloadMessageWithTargetId(const QString& gid, qint64 type);
    qint64 updateLastReadMessage(const ChatMessagePtr& message);
    static qint64 indexOfMessage(const ChatMessagePtr& message, const ChatMessageList& list);
    bool containsMessage(const ChatMessagePtr& message) const;

    // ---- sending ----
    void sendPlainText(const QString& text, const QString& replyMessageFp, const QStringList& uids,
                       SendResult done = nullptr);
    void sendImage(const QImage& image, SendResult done = nullptr);
    void sendGifImageData(const QByteArray& gif, qint64 width, qint64 height, SendResult done = nullptr);
    void sendImageFile(const QString& url, qint64 width, qint64 height, SendResult done = nullptr);
    void sendFile(const QString& path, qint64 fileLength, SendResult done = nullptr);
    void sendVideo(const QString& videoPath, const QImage& cover, SendResult done = nullptr);
    void sendVoice(const QString& path, SendResult done = nullptr);
    void sendRedMsg(qint64 redId, qint64 redPackType, const QString& text, SendResult done = nullptr);
    void withDraw(const ChatMessagePtr& message, SendResult done = nullptr);
    void sendAction(const QString& action);
    void sendDidReadMsgWithGid(const QString& gid, const QString& fid, const QString& tid, qint64 seq,
                               quint64 chatType);
    QString senderName() const;
    void deleteMessage(const ChatMessagePtr& message, bool needAddChatAlarm);

    // ---- unread count of the dialog's conversation entry ----
    void resetFlagNum(qint64 count = 0);
    qint64 alarmMessageType() const {
        return dialog_ && dialog_->chatType() == ChatType::kGroup ? ChatType::kGroup : ChatType::kSingle;
    }

    // ---- live events ----
    void refreshMessage(const ChatMessagePtr& message, const QString& withdrawFp);
    void removeMessages(const QString& gid, const QString& withdrawFp);
    void refreshMessageStatus(const ChatMessagePtr& message, bool replace);
    void refreshMessageDidRead(const ChatMessagePtr& receipt);

private:
    DialogViewModel(std::shared_ptr<Dialog> dialog, const std::shared_ptr<Account>& account);
    void install();
    std::shared_ptr<ConversationManager> engine() const;
    QString peerOf(const ChatMessage& m) const;
    bool belongs(const ChatMessage& m) const;
    // Edits of the shown list, each recorded in `out`.
    void insertAt(int index, const ChatMessagePtr& message, MessageChanges& out);
    void insertSorted(const ChatMessagePtr& message, MessageChanges& out);
    void removeAt(int index, MessageChanges& out);
    void updatedAt(int index, MessageChanges& out);
    int indexOfFp(const QString& fp) const;
    void publish(const MessageChanges& changes);

    std::shared_ptr<Dialog> dialog_;
    std::weak_ptr<Account> account_;
    QString loginUid_;
    ChatMessageList messages_;
    ChangesHandle changesHandle_;
    std::shared_ptr<DisposableSet> subscriptions_ = std::make_shared<DisposableSet>();
    ChatMessagePtr lstMessage_;
    qint64 timesmap_ = std::numeric_limits<qint64>::max();
    ChatMsgHistoryTable::HistoryCursor cursor_;
    bool isFrist_ = true;
    // Bumped by a reload, so that a page requested before it is dropped.
    quint64 generation_ = 0;
};
