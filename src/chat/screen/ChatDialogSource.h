#pragma once
// What the chat screen needs of its conversation in the engine, behind one small interface: the
// history pages, the refresh of the loaded list, the two read numbers, the receipts, the unread
// count and the sticker send. The engine's implementation sits over the account's DialogViewModel
// and ConversationManager; tests give a fake.
//
// The two read numbers of a one-to-one conversation:
//   peerReadSeq  how far the peer has read my messages (its receipts, "friendReadSeq"): the ticks.
//   ownReadSeq   how far I have told the peer I read: a receipt goes out only above it.

#include "foundation/ListChanges.h"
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
    // Changes of the loaded list (by fingerprint), in order.
    using MessageChanges = ListChanges<ChatMessagePtr>;
    using ChangesBlock = std::function<void(const MessageChanges& changes)>;
    virtual ~ChatDialogSource() = default;

    // Adds the next older page in front of the loaded messages and calls `done` on the main
    // thread with the whole list, oldest first; only when the store lookup succeeded.
    virtual void loadChatMessageHistory(ListBlock done) = 0;
    // Installs the changes callback: each change of the loaded list as it comes (a message
    // arrived, was recalled, changed its send or read state, was deleted; a page came in front),
    // on the main thread, never the whole list. A first call, at once, brings the messages loaded
    // before it was installed.
    virtual void refreshMessage(ChangesBlock changes) = 0;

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

    // ---- what the chat base asks besides (a fake may leave them as they are) ----
    // A shown message was seen: how many messages of the conversation follow the furthest one
    // seen (-1: not tracked).
    virtual qint64 updateLastReadMessage(const ChatMessagePtr& message) { (void)message; return -1; }
    // Recalls one of my messages; `done` gets the status (0: recalled), on the main thread.
    virtual void withDraw(const ChatMessagePtr& message, std::function<void(int status)> done) {
        (void)message, (void)done;
    }
    virtual void deleteMessage(const ChatMessagePtr& message) { (void)message; }
    // Stores a red packet's state on the conversation's history rows that carry its id, on the
    // database queue, without waiting.
    virtual void updateRedPackState(qint64 state, qint64 redId, const QString& gid) { (void)state, (void)redId, (void)gid; }
    // The composer's unsent text (sticker tokens) kept in the conversation list's entry; an empty
    // text clears it.
    virtual QString findChatDraft(const QString& gid, qint64 chatType) const { (void)gid, (void)chatType; return {}; }
    virtual void updateChatDraft(const QString& draft, const QString& name, const QString& tid, const QString& gid,
                                 qint64 chatType) {
        (void)draft, (void)name, (void)tid, (void)gid, (void)chatType;
    }

    // The avatar version of a user; a user without one gets the current network time, stored, so
    // the picture is fetched once under it.
    virtual qint64 avatarVersion(const QString& uid) { (void)uid; return 0; }

    // The engine's dialog model (null for a fake); the concrete screens send through it.
    virtual std::shared_ptr<DialogViewModel> dialogViewModel() const { return nullptr; }

    // Over the account's engine for the dialog.
    static std::shared_ptr<ChatDialogSource> engine(const std::shared_ptr<Account>& account,
                                                    const std::shared_ptr<Dialog>& dialog);
};

}  // namespace chat
