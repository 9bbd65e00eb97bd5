// The events of one dialog: each open dialog's model hears its own conversation only.
#include "engine/ConversationManager.h"

#include "storage/ChatKinds.h"

namespace {
// The "c:" prefix keeps conversation ids apart from the "<type>:<peer>" keys, which begin with a
// number, so both kinds can share dialogHandles_. An empty id gives an empty key, not a bare "c:"
// that unrelated conversations would share.
QString conversationKey(const QString& gid) { return gid.isEmpty() ? QString() : QStringLiteral("c:") + gid; }
}  // namespace

QString ConversationManager::dialogKey(quint64 chatType, const QString& peer) {
    if (peer.isEmpty() || (chatType != ChatType::kSingle && chatType != ChatType::kGroup)) return QString();
    return QString::number(chatType) + QLatin1Char(':') + peer;
}

QString ConversationManager::dialogKeyOf(const ChatMessage& m) const {
    // The peer is whichever party is not the signed-in user, so both directions meet in one
    // dialog: signed in as 7, a message from 7 to 9 and one from 9 to 7 both give peer 9.
    if (m.type == ChatType::kSingle) return dialogKey(m.type, m.fid == loginUid_ ? m.tid : m.fid);
    if (m.type == ChatType::kGroup) return dialogKey(m.type, m.gId);
    return QString();
}

DisposablePtr ConversationManager::subscribeDialog(quint64 chatType, const QString& peer, const QString& gid,
                                                   DialogHandlers handlers) {
    // The dispatcher is registered twice below; sharing the handlers lets both copies call the
    // same set, which lives until the last copy is gone.
    auto shared = std::make_shared<DialogHandlers>(std::move(handlers));
    auto dispatch = [shared](const DialogEvent& e) {
        switch (e.kind) {
        case DialogEvent::Update: if (shared->update) shared->update(e.message, e.text); break;
        case DialogEvent::Status: if (shared->status) shared->status(e.message, e.flag); break;
        case DialogEvent::DidRead: if (shared->didRead) shared->didRead(e.message); break;
        case DialogEvent::Reload: if (shared->reload) shared->reload(e.text, e.number); break;
        case DialogEvent::Remove: if (shared->remove) shared->remove(e.text, e.fp); break;
        }
    };
    auto set = std::make_shared<DisposableSet>();
    // Messages arrive under the peer key; reloads, removals and bare failure notices arrive under
    // the conversation key. Each event is published under one of the two, so a dialog listening to
    // both hears it once.
    set->add(dialogHandles_.add(dialogKey(chatType, peer), dispatch));
    set->add(dialogHandles_.add(conversationKey(gid), dispatch));
    return set;
}

void ConversationManager::callStatus(const ChatMessagePtr& m, bool replace) {
    updateMessageStatusHandles_.call(m, replace);
    // General subscribers are told even of a null message, but the dialog key is read from the
    // message itself.
    if (!m) return;
    // A bare failure notice names only its conversation.
    dialogHandles_.call(m->tid.isNull() ? conversationKey(m->gId) : dialogKeyOf(*m),
                        DialogEvent{DialogEvent::Status, m, {}, {}, 0, replace});
}

void ConversationManager::callUpdate(const ChatMessagePtr& m, const QString& fp) {
    updateMessageHandles_.call(m, fp);
    if (m) dialogHandles_.call(dialogKeyOf(*m), DialogEvent{DialogEvent::Update, m, fp, {}, 0, false});
}

void ConversationManager::callReload(const QString& gid, qint64 chatType) {
    relaodMsgHandles_.call(gid, chatType);
    dialogHandles_.call(conversationKey(gid), DialogEvent{DialogEvent::Reload, nullptr, gid, {}, chatType, false});
}

void ConversationManager::callRemove(const QString& gid, const QString& fp) {
    removeMessageHandles_.call(gid, fp);
    // Here `text` carries the conversation id and `fp` the removed message, whereas an Update puts
    // the replaced fingerprint in `text`.
    dialogHandles_.call(conversationKey(gid), DialogEvent{DialogEvent::Remove, nullptr, gid, fp, 0, false});
}

