#pragma once
// What the chat screen needs of its conversation in the engine, behind one small interface: the
// history pages, the refresh of the loaded list, the two read numbers, the receipts, the unread
// count and the sticker send. The engine's implementation sits over the account's DialogViewModel
// and ConversationManager; tests give a fake.
//
// The two read numbers of a one-to-one conversation:
//   peerReadSeq  how far the peer has read my messages (its receipts, "friendReadSeq"): the ticks.
//   ownReadSeq   how far I have told the peer I read: a receipt goes out only above it.

#include "storage/ChatMessage.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Account;
class Dialog;
class DialogViewModel;

namespace chat {

class ChatDialogSource {
public:
    using ListBlock = std::function<void(const ChatMessageList& messages)>;
    // The whole list, and the fingerprints of the messages that changed in place.
    using RefreshBlock = std::function<void(const ChatMessageList& messages, const QStringList& changed)>;
    virtual ~ChatDialogSource() = default;

    // Adds the next older page in front of the loaded messages and calls `done` on the main
    // thread with the whole list, oldest first; only when the store lookup succeeded.
    virtual void loadChatMessageHistory(ListBlock done) = 0;
    // Installs the refresh callback: the whole loaded list after every change of it (a message
    // arrived, was recalled, changed its send or read state, was deleted), on the main thread.
    virtual void refreshMessage(RefreshBlock refresh) = 0;

    // The signed-in user's id.
    virtual QString loginUid() const = 0;
    virtual qint64 peerReadSeq(const QString& gid) const = 0;
    virtual qint64 ownReadSeq(const QString& gid) const = 0;
    virtual void raiseOwnReadSeq(const QString& gid, qint64 seq) = 0;
    // One read receipt: `fid` is the reader (me), `tid` the peer to be told.
    virtual void sendDidReadMsg(const QString& gid, const QString& fid, const QString& tid, qint64 seq,
                                quint64 chatType) = 0;
    // The conversation's unread count in the conversation list.
    virtual void resetFlagNum(qint64 count) = 0;
    // A sticker sent as a picture message (its image name or address).
    virtual void sendImageFile(const QString& image, qint64 width, qint64 height) = 0;
    // The quoted message of a reply from the store, looked up off the main thread; `done` runs on
    // the main thread (with null when the store has none).
    virtual void findHistoryMessage(const QString& fp, std::function<void(const ChatMessagePtr&)> done) = 0;
    // The chat action "in" / "out".
    virtual void sendAction(const QString& action) = 0;

    // The engine's dialog model (null for a fake); the concrete screens send through it.
    virtual std::shared_ptr<DialogViewModel> dialogViewModel() const { return nullptr; }

    // Over the account's engine for the dialog.
    static std::shared_ptr<ChatDialogSource> engine(const std::shared_ptr<Account>& account,
                                                    const std::shared_ptr<Dialog>& dialog);
};

}  // namespace chat
