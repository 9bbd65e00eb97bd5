/*
 * Keeps the shown message list of one dialog, feeding it from history pages and live engine
 * events, and passes the user's sends and other actions on to the engine. Live events are filtered
 * against the dialog first and then queued to the main queue, where the list, the history cursor
 * and the generation counter are changed. Each edit goes through a helper that changes the list
 * and records the change in a batch, which is published once the event is done. Queued work and
 * engine callbacks hold the model weakly, so they do nothing after it is gone.
 */
#include "engine/DialogViewModel.h"

#include "engine/Account.h"
#include "engine/ConversationManager.h"
#include "engine/MessageTime.h"
#include "engine/SessionsManager.h"
#include "foundation/Log.h"
#include "foundation/Queue.h"
#include "storage/ChatKinds.h"
#include "transport/TransportEnvironment.h"

#include <QSet>
#include <algorithm>

// The login uid is read once here and used to tell own messages from the peer's; with no account
// it stays empty. The account itself is held weakly, so the model does not keep it alive.
DialogViewModel::DialogViewModel(std::shared_ptr<Dialog> dialog, const std::shared_ptr<Account>& account)
    : dialog_(std::move(dialog)), account_(account), loginUid_(account ? account->currentLoginUserId() : QString()) {}

// Subscribing needs a second step after construction: inside the constructor weak_from_this()
// would still be empty, and the handlers could never reach the model.
std::shared_ptr<DialogViewModel> DialogViewModel::create(std::shared_ptr<Dialog> dialog,
                                                         const std::shared_ptr<Account>& account) {
    std::shared_ptr<DialogViewModel> model(new DialogViewModel(std::move(dialog), account));
    model->install();
    return model;
}

DialogViewModel::~DialogViewModel() { subscriptions_->dispose(); }

void DialogViewModel::install() {
    auto cm = engine();
    // Without an engine or a dialog the model stays unsubscribed and gets no live events.
    if (!cm || !dialog_) return;
    std::weak_ptr<DialogViewModel> weak = weak_from_this();
    ConversationManager::DialogHandlers h;
    h.remove = [weak](const QString& gid, const QString& fp) {
        if (auto m = weak.lock()) m->removeMessages(gid, fp);
    };
    h.update = [weak](const ChatMessagePtr& msg, const QString& fp) {
        if (auto m = weak.lock()) m->refreshMessage(msg, fp);
    };
    h.status = [weak](const ChatMessagePtr& msg, bool replace) {
        if (auto m = weak.lock()) m->refreshMessageStatus(msg, replace);
    };
    h.didRead = [weak](const ChatMessagePtr& r) {
        if (auto m = weak.lock()) m->refreshMessageDidRead(r);
    };
    h.reload = [weak](const QString& gid, qint64 type) {
        if (auto m = weak.lock()) m->reloadMessageWithTargetId(gid, type);
    };
    // The subscription is stored so that the destructor, or a screen disposing the set earlier,
    // ends it.
    subscriptions_->add(cm->subscribeDialog(dialog_->chatType(), dialog_->dialogId(), dialog_->gId(), std::move(h)));
}

// Gives null once the account is gone, so callers check the result before each use.
std::shared_ptr<ConversationManager> DialogViewModel::engine() const {
    auto a = account_.lock();
    return a ? a->conversationManager() : nullptr;
}

void DialogViewModel::onMessagesChanged(ChangesHandle handle) { changesHandle_ = std::move(handle); }

// The other side of a message in this dialog's terms. In a single chat of me with 42, a message
// from me to 42 gives its tid and one from 42 to me gives its fid, so both yield 42. Chat types
// other than single and group give an empty string.
QString DialogViewModel::peerOf(const ChatMessage& m) const {
    if (!dialog_) return QString();
    if (dialog_->chatType() == ChatType::kSingle) return m.fid == loginUid_ ? m.tid : m.fid;
    if (dialog_->chatType() == ChatType::kGroup) return m.gId;
    return QString();
}

// An empty peer is rejected first; this also covers a null dialog_, which is therefore not
// dereferenced here.
bool DialogViewModel::belongs(const ChatMessage& m) const {
    const QString peer = peerOf(m);
    return !peer.isEmpty() && peer == dialog_->dialogId();
}

// A batch without edits is dropped, so events that turn out to change nothing do not reach the
// handler.
void DialogViewModel::publish(const MessageChanges& changes) {
    if (changesHandle_ && !changes.isEmpty()) changesHandle_(changes);
}

// An empty fingerprint matches nothing, so messages without one are not mistaken for each other.
int DialogViewModel::indexOfFp(const QString& fp) const {
    if (fp.isEmpty()) return -1;
    // Newest first: the events concern recent messages.
    for (qsizetype i = messages_.size() - 1; i >= 0; --i)
        if (messages_.at(i) && messages_.at(i)->fp == fp) return int(i);
    return -1;
}

namespace {
// An index of -1 means there is no such position: an insertion has no from, a removal has no to,
// and an update carries its index in to.
ListChange<ChatMessagePtr> changeOf(ListChange<ChatMessagePtr>::Kind kind, const ChatMessagePtr& m, int from, int to) {
    ListChange<ChatMessagePtr> c;
    c.kind = kind;
    c.key = DialogViewModel::keyOf(m);
    c.from = from;
    c.to = to;
    c.value = m;
    return c;
}
}  // namespace

// The recorded index is valid for the list as the earlier edits of the same batch left it, so a
// batch must be applied in order.
void DialogViewModel::insertAt(int index, const ChatMessagePtr& message, MessageChanges& out) {
    messages_.insert(index, message);
    out.append(changeOf(ListChange<ChatMessagePtr>::Inserted, message, -1, index));
}

void DialogViewModel::insertSorted(const ChatMessagePtr& message, MessageChanges& out) {
    // After every message of the same or an earlier time (a stable order by time); a time far
    // ahead of the clock counts as a day ahead.
    const qint64 now = TransportEnvironment::current().nowMs();
    const qint64 time = MessageTime::bounded(message->time, now);
    // Walks back from the end, so a recent message is placed in few steps. With times 10, 20, 20,
    // 30, a new message of time 20 stops at index 3, after both equal ones. Both sides are bounded
    // with the same now, otherwise the comparison would not be consistent.
    qsizetype at = messages_.size();
    while (at > 0 && MessageTime::bounded(messages_.at(at - 1)->time, now) > time) --at;
    insertAt(int(at), message, out);
}

void DialogViewModel::removeAt(int index, MessageChanges& out) {
    // takeAt() removes the message and hands it to the change, so the receiver still gets its key
    // and value.
    out.append(changeOf(ListChange<ChatMessagePtr>::Removed, messages_.takeAt(index), index, -1));
}

void DialogViewModel::updatedAt(int index, MessageChanges& out) {
    out.append(changeOf(ListChange<ChatMessagePtr>::Updated, messages_.at(index), -1, index));
}

// ---------------------------------------------------------------------------------------------
// History

void DialogViewModel::loadChatMessageHistory(PageCompletion completion) {
    auto cm = engine();
    if (!cm || !dialog_) return;
    std::weak_ptr<DialogViewModel> weak = weak_from_this();
    // Remembers which load this request belongs to; a reload before the page arrives makes it
    // stale.
    const quint64 generation = generation_;
    cm->loadChatMessageHistory(
        dialog_->gId(), dialog_->chatType(), cursor_,
        [weak, completion, generation](bool ok, const ChatMessageList& page, ChatMsgHistoryTable::HistoryCursor next) {
            // A failed read leaves the cursor and the list as they were and does not call the
            // completion, so a later call asks for the same page again.
            if (!ok) return;
            Queue::main()->async([weak, completion, generation, page, next] {
                auto self = weak.lock();
                // Checked on the main queue, where a reload raises the counter, so the two cannot
                // interleave.
                if (!self || generation != self->generation_) return;
                self->timesmap_ = page.first()->time;
                self->cursor_ = next;
                MessageChanges changes;
                if (self->isFrist_) {
                    // The first page replaces what was shown, except messages newer than all of it
                    // that arrived while it was read (stored after the read): they stay after it.
                    self->isFrist_ = false;
                    // With page times 100 to 200 and shown times 150, 200 and 250, the first two
                    // are removed and 250 stays. A null last entry gives the lowest possible time,
                    // so messages are then removed by fingerprint.
                    const qint64 newest = page.last() ? page.last()->time : std::numeric_limits<qint64>::min();
                    QSet<QString> paged;
                    for (const ChatMessagePtr& m : page)
                        if (m) paged.insert(m->fp);
                    // Going backwards keeps the indexes still to be visited unchanged when an
                    // entry is removed.
                    for (int i = int(self->messages_.size()) - 1; i >= 0; --i) {
                        const ChatMessagePtr& m = self->messages_.at(i);
                        if (m->time <= newest || paged.contains(m->fp)) self->removeAt(i, changes);
                    }
                }
                // The page in front, oldest first; a message shown already keeps its place.
                int at = 0;
                // The position advances only on an insertion, which keeps the page's order: A, B,
                // C in front of D take places 0, 1, 2 and D ends at 3.
                for (const ChatMessagePtr& m : page)
                    if (m && self->indexOfFp(m->fp) < 0) self->insertAt(at++, m, changes);
                self->publish(changes);
                // Runs after the changes were published, so the handler has seen the same list.
                // The count is the page's size, including messages that were already shown and so
                // not inserted.
                if (completion) completion(self->messages_, int(page.size()));
            });
        });
}

void DialogViewModel::reloadMessageWithTargetId(const QString& gid, qint64 type) {
    // Both the id and the chat type must match, since a reload notice is given by that pair.
    if (!dialog_ || gid != dialog_->gId() || type != qint64(dialog_->chatType())) return;
    std::weak_ptr<DialogViewModel> weak = weak_from_this();
    Queue::main()->dispatch([weak] {
        auto self = weak.lock();
        if (!self) return;
        // Raised before the new request, which captures the new value; pages still on their way
        // with the old one are dropped.
        ++self->generation_;
        // Makes the next page replace the shown list. Until it arrives the old messages stay
        // visible.
        self->isFrist_ = true;
        self->timesmap_ = std::numeric_limits<qint64>::max();
        self->cursor_ = ChatMsgHistoryTable::HistoryCursor();
        self->loadChatMessageHistory(nullptr);
    });
}

// Compares fingerprints, not pointers, from the newest back. The miss value is the largest qint64,
// not -1, so it must be tested before the result is compared or used as an index.
qint64 DialogViewModel::indexOfMessage(const ChatMessagePtr& message, const ChatMessageList& list) {
    if (!message) return kNotFound;
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list.at(i) && list.at(i)->fp == message->fp) return i;
    return kNotFound;
}

bool DialogViewModel::containsMessage(const ChatMessagePtr& message) const {
    if (!message) return false;
    // Looks at the last 200 entries at most: with 1000 messages, indexes 800 to 999 are checked.
    // An older copy is not reported.
    const qsizetype from = std::max<qsizetype>(0, messages_.size() - kContainsWindow);
    for (qsizetype i = messages_.size() - 1; i >= from; --i)
        if (messages_.at(i)->fp == message->fp) return true;
    return false;
}

// Moves the last-read marker forward to the given message and returns how many messages follow it.
// With 10 messages and the marker at index 6, a message at 8 moves it there and returns 1, while
// one at 3 leaves it and returns 3. The first call on a filled list puts the marker on the newest
// message and returns 0; an empty list clears it.
qint64 DialogViewModel::updateLastReadMessage(const ChatMessagePtr& message) {
    const ChatMessageList list = messages_;
    const qint64 n = list.size();
    if (n == 0) {
        lstMessage_.reset();
        return 0;
    }
    if (!lstMessage_) {
        lstMessage_ = list.last();
        return 0;
    }
    qint64 b = indexOfMessage(lstMessage_, list);
    // If the marked message has left the list, the newest one takes its place, which gives 0.
    if (b == kNotFound) b = n - 1;
    const qint64 c = indexOfMessage(message, list);
    // The test for a miss is needed because kNotFound is greater than any index and would
    // otherwise win the comparison.
    qint64 pos = (c != kNotFound && c > b) ? c : b;
    pos = std::min(pos, n - 1);
    lstMessage_ = list.at(pos);
    return n - 1 - pos;
}

// ---------------------------------------------------------------------------------------------
// Sending

QString DialogViewModel::senderName() const {
    auto a = account_.lock();
    if (!a) return QString();
    const QString nickname = a->loginUser().nickname;
    // In a group the user's nickname for that group goes first; a missing group record or an empty
    // group nickname falls back to the account's nickname.
    if (dialog_ && dialog_->chatType() == ChatType::kGroup)
        if (auto g = a->getGroupInfoByGid(dialog_->dialogId()))
            if (!g->nickname_ingroup.isEmpty()) return g->nickname_ingroup;
    return nickname;
}

// Picks the engine call by whether a reply fingerprint is given. If the engine is gone nothing is
// sent and done is not called, which also holds for the other sends below.
void DialogViewModel::sendPlainText(const QString& text, const QString& replyMessageFp, const QStringList& uids,
                                    SendResult done) {
    auto cm = engine();
    if (!cm) return;
    if (!replyMessageFp.isEmpty())
        cm->sendPlainText(dialog_->tid(), senderName(), text, dialog_->gId(), replyMessageFp, uids,
                          dialog_->chatType(), std::move(done));
    else
        cm->sendPlainText(dialog_->tid(), senderName(), text, dialog_->gId(), uids, dialog_->chatType(),
                          std::move(done));
}

void DialogViewModel::sendImage(const QImage& image, SendResult done) {
    if (auto cm = engine())
        cm->sendImage(image, dialog_->tid(), dialog_->gId(), senderName(), dialog_->chatType(), std::move(done));
}

void DialogViewModel::sendGifImageData(const QByteArray& gif, qint64 width, qint64 height, SendResult done) {
    if (auto cm = engine())
        cm->sendGifImageData(gif, dialog_->tid(), dialog_->gId(), width, height, senderName(), dialog_->chatType(),
                             std::move(done));
}

void DialogViewModel::sendImageFile(const QString& url, qint64 width, qint64 height, SendResult done) {
    if (auto cm = engine())
        cm->sendImageFile(url, dialog_->tid(), dialog_->gId(), senderName(), dialog_->chatType(), width, height,
                          std::move(done));
}

void DialogViewModel::sendFile(const QString& path, qint64 fileLength, SendResult done) {
    if (auto cm = engine())
        cm->sendFile(path, fileLength, dialog_->tid(), dialog_->gId(), senderName(), dialog_->chatType(),
                     std::move(done));
}

void DialogViewModel::sendVideo(const QString& videoPath, const QImage& cover, SendResult done) {
    if (auto cm = engine())
        cm->sendVideo(videoPath, cover, dialog_->tid(), dialog_->gId(), senderName(), dialog_->chatType(),
                      std::move(done));
}

void DialogViewModel::sendVoice(const QString& path, SendResult done) {
    if (auto cm = engine())
        cm->sendVoice(path, dialog_->tid(), dialog_->gId(), senderName(), dialog_->chatType(), std::move(done));
}

void DialogViewModel::sendRedMsg(qint64 redId, qint64 redPackType, const QString& text, SendResult done) {
    if (auto cm = engine())
        cm->sendRedMsg(dialog_->tid(), dialog_->gId(), senderName(), redId, redPackType, text, dialog_->chatType(),
                       std::move(done));
}

// Names the message to the engine by its fingerprint and leaves the shown list alone; the recalled
// message is taken out when a live event names that fingerprint.
void DialogViewModel::withDraw(const ChatMessagePtr& message, SendResult done) {
    if (!message) return;
    if (auto cm = engine())
        cm->withDraw(dialog_->dialogId(), dialog_->gId(), message->fp, senderName(), dialog_->chatType(),
                     std::move(done));
}

void DialogViewModel::sendAction(const QString& action) {
    if (auto cm = engine()) cm->sendAction(dialog_->gId(), dialog_->dialogId(), action, dialog_->chatType());
}

void DialogViewModel::sendDidReadMsgWithGid(const QString& gid, const QString& fid, const QString& tid, qint64 seq,
                                            quint64 chatType) {
    if (auto cm = engine()) cm->sendDidReadMsg(gid, fid, tid, seq, chatType);
}

// Edits the list directly instead of queueing, so it must be called on the main queue. The message
// is matched by pointer, so another object with the same fingerprint stays.
void DialogViewModel::deleteMessage(const ChatMessagePtr& message, bool needAddChatAlarm) {
    if (!message) return;
    MessageChanges changes;
    for (int i = int(messages_.size()) - 1; i >= 0; --i)
        if (messages_.at(i) == message) removeAt(i, changes);
    // Published before the engine is asked, so the message disappears even if the engine is gone.
    publish(changes);
    if (auto cm = engine())
        cm->deleteMessage(message, dialog_->gId(), dialog_->dialogName(), dialog_->chatType(), needAddChatAlarm);
}

void DialogViewModel::resetFlagNum(qint64 count) {
    auto a = account_.lock();
    if (a && a->sessionsMgr()) a->sessionsMgr()->resetMessageAlarmFlagNum(dialog_->gId(), count, alarmMessageType());
}

// ---------------------------------------------------------------------------------------------
// Live events

void DialogViewModel::refreshMessage(const ChatMessagePtr& message, const QString& withdrawFp) {
    if (!message || !dialog_) return;
    if (message->revoked) return;
    if (message->type == ChatType::kGroup) {
        auto a = account_.lock();
        auto g = a ? a->getGroupInfoByGid(message->gId) : nullptr;
        // Anyone the record does not show as a manager sees the plain member's list.
        const bool plainMember = g && !GroupRole::isManager(g->roleOf(a->currentLoginUserId()));
        const quint64 t = message->msgType;
        // Without a group record plainMember is false, so these notices pass.
        if (plainMember && (t == MsgType::kSystemNotice || t == MsgType::kMemberRemoved || t == MsgType::kRecall)) return;
    }
    if (!belongs(*message)) return;
    std::weak_ptr<DialogViewModel> weak = weak_from_this();
    Queue::main()->async([weak, message, withdrawFp] {
        auto self = weak.lock();
        if (!self) return;
        MessageChanges changes;
        // The recalled message goes before the new one is placed, so both edits land in one batch
        // and the insertion index is already correct.
        if (!withdrawFp.isEmpty())
            if (const int i = self->indexOfFp(withdrawFp); i >= 0) self->removeAt(i, changes);
        // The same object is searched for in the whole list, an equal fingerprint just in the
        // recent window.
        const int same = int(self->messages_.lastIndexOf(message));
        if (same >= 0 || self->containsMessage(message)) {
            // The same message again only takes its sequence number.
            for (int i = 0; i < int(self->messages_.size()); ++i) {
                const ChatMessagePtr& m = self->messages_.at(i);
                // When the engine hands over the very object already shown, its number is equal to
                // itself, so nothing is recorded or published.
                if (m->fp != message->fp || m->seq == message->seq) continue;
                m->seq = message->seq;
                self->updatedAt(i, changes);
            }
            self->publish(changes);
            return;
        }
        self->insertSorted(message, changes);
        self->publish(changes);
    });
}

void DialogViewModel::removeMessages(const QString& gid, const QString& withdrawFp) {
    if (!dialog_ || gid != dialog_->dialogId()) return;
    std::weak_ptr<DialogViewModel> weak = weak_from_this();
    Queue::main()->async([weak, gid, withdrawFp] {
        auto self = weak.lock();
        if (!self || withdrawFp.isEmpty()) return;
        MessageChanges changes;
        // If the message is not shown, the batch stays empty and nothing is published.
        if (const int i = self->indexOfFp(withdrawFp); i >= 0) {
            self->removeAt(i, changes);
            IMLOG(QStringLiteral("撤回的消息已从对话中移除 fp=%1 gId=%2").arg(withdrawFp, gid));
        }
        self->publish(changes);
    });
}

void DialogViewModel::refreshMessageStatus(const ChatMessagePtr& message, bool replace) {
    if (!message || !dialog_) return;
    // A null tid, unlike an empty one, marks a notice without addressing. It passes unless it
    // names another conversation: gId "g2" is dropped in dialog "g1", while an empty gId passes
    // and the fingerprint lookup decides.
    const bool mine = message->tid.isNull() ? true
                                            : (belongs(*message) && message->type == dialog_->chatType());
    // A bare failure notice names only its conversation.
    const bool bare = message->tid.isNull() && !message->gId.isEmpty() && message->gId != dialog_->gId();
    if (!mine || bare) return;
    std::weak_ptr<DialogViewModel> weak = weak_from_this();
    Queue::main()->async([weak, message, replace] {
        auto self = weak.lock();
        if (!self) return;
        MessageChanges changes;
        const int i = self->indexOfFp(message->fp);
        // A plain status update changes the shown message in place and is ignored if that message
        // is not in the list.
        if (!replace) {
            if (i < 0) return;
            const ChatMessagePtr& m = self->messages_.at(i);
            m->sendStatus = message->sendStatus;
            // A number of 0 means the update carries none, so the known one is kept.
            if (message->seq > 0) m->seq = message->seq;
            self->updatedAt(i, changes);
            self->publish(changes);
            return;
        }
        // A replacement is taken out and sorted in again, because its time may differ; if it was
        // not shown, it is simply inserted.
        if (i >= 0) self->removeAt(i, changes);
        self->insertSorted(message, changes);
        self->publish(changes);
    });
}

void DialogViewModel::refreshMessageDidRead(const ChatMessagePtr& receipt) {
    if (!receipt || !dialog_) return;
    if (!belongs(*receipt) || receipt->type != dialog_->chatType()) return;
    std::weak_ptr<DialogViewModel> weak = weak_from_this();
    Queue::main()->async([weak, receipt] {
        auto self = weak.lock();
        if (!self) return;
        // A one-to-one receipt names a sequence number: every own message up to it is now read.
        const bool bySeq = receipt->type == ChatType::kSingle && receipt->seq > 0;
        MessageChanges changes;
        for (int i = 0; i < int(self->messages_.size()); ++i) {
            const ChatMessagePtr& m = self->messages_.at(i);
            // A receipt may also name one message by fingerprint, which works in groups as well.
            const bool named = !receipt->readFp.isEmpty() && m->fp == receipt->readFp;
            // With a receipt for 40 from user 7, an own message numbered 38 is marked and 41 is
            // not. One numbered 39 from user 7 is skipped because the reader sent it, and messages
            // without a positive number are left out.
            const bool reached = bySeq && m->seq > 0 && m->seq <= receipt->seq && m->fid != receipt->fid;
            if (!named && !reached) continue;
            // Messages already read are not reported again on each later receipt; one named by
            // fingerprint is still reported.
            if (!named && m->didRead) continue;
            m->didRead = true;
            self->updatedAt(i, changes);
        }
        self->publish(changes);
    });
}
