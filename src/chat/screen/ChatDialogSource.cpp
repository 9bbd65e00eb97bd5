/*
 * Adapts the account's engine to the chat screen's interface. Message work goes to one dialog
 * model held for the object's whole life, while read numbers, drafts, avatar versions and history
 * rows are reached through the account. The account is held weakly and locked for a single call,
 * so a screen that outlives it gets neutral answers (0, an empty text, a null message) instead of
 * keeping it alive. Store work hops to the account's database queue, and a quoted message found
 * there comes back through the main queue.
 */
#include "chat/screen/ChatDialogSource.h"

#include "engine/Account.h"
#include "engine/ContactManager.h"
#include "engine/ConversationManager.h"
#include "engine/DialogViewModel.h"
#include "engine/SessionsManager.h"
#include "foundation/Queue.h"
#include "foundation/TimeTool.h"
#include "storage/ChatMsgHistoryTable.h"
#include "storage/MyDataBase.h"

namespace chat {

namespace {

class EngineDialogSource final : public ChatDialogSource {
public:
    // The methods below use model_ without a null check, so the account has to give a model for
    // the dialog. Without an account the model is made over the dialog alone.
    EngineDialogSource(const std::shared_ptr<Account>& account, const std::shared_ptr<Dialog>& dialog)
        : account_(account), dialog_(dialog), model_(account ? account->dialogViewModel(dialog) : DialogViewModel::create(dialog, nullptr)) {}

    void loadChatMessageHistory(ListBlock done) override {
        model_->loadChatMessageHistory([done = std::move(done)](const ChatMessageList& list, int) {
            if (done) done(list);
        });
    }

    void refreshMessage(ChangesBlock changes) override {
        // What the model holds already, then its changes as they come.
        const ChatMessageList loaded = model_->messages();
        // The loaded list is compared with an empty one, so three messages loaded earlier arrive
        // as a change from none to three. This runs before the callback is moved into the model,
        // which leaves nothing here to call.
        if (changes && !loaded.isEmpty())
            changes(listChanges<ChatMessagePtr>({}, loaded, DialogViewModel::keyOf,
                                                [](const ChatMessagePtr& a, const ChatMessagePtr& b) { return a == b; }));
        model_->onMessagesChanged(std::move(changes));
    }

    qint64 avatarVersion(const QString& uid) override {
        auto a = account_.lock();
        auto contacts = a ? a->contactMgr() : nullptr;
        if (!contacts || uid.isEmpty()) return 0;
        qint64 version = contacts->avatarVersion(uid);
        // A version below 1 counts as none. The time is stored before it is returned, so a second
        // call finds the same number and the picture's address does not change with each question.
        if (version < 1) {
            version = TimeTool::getMillisecondSince1970().toLongLong();
            contacts->updateAvatarVersion(version, uid);
        }
        return version;
    }

    QString loginUid() const override {
        auto a = account_.lock();
        return a ? a->currentLoginUserId() : QString();
    }
    qint64 peerReadSeq(const QString& gid) const override {
        auto cm = engine();
        return cm ? cm->didReadMaxSeq(gid) : 0;
    }
    qint64 ownReadSeq(const QString& gid) const override {
        auto cm = engine();
        return cm ? cm->ownReadSeq(gid) : 0;
    }
    void raiseOwnReadSeq(const QString& gid, qint64 seq) override {
        // The engine takes the number first and the conversation second, the reverse of this
        // interface.
        if (auto cm = engine()) cm->raiseOwnReadSeq(seq, gid);
    }
    void sendDidReadMsg(const QString& gid, const QString& fid, const QString& tid, qint64 seq,
                        quint64 chatType) override {
        model_->sendDidReadMsgWithGid(gid, fid, tid, seq, chatType);
    }
    void resetFlagNum(qint64 count) override { model_->resetFlagNum(count); }
    void sendImageFile(const QString& image, qint64 width, qint64 height) override {
        model_->sendImageFile(image, width, height);
    }
    void sendAction(const QString& action) override { model_->sendAction(action); }

    void findHistoryMessage(const QString& fp, std::function<void(const ChatMessagePtr&)> done) override {
        auto a = account_.lock();
        auto queue = a ? a->dbQueue() : nullptr;
        // Without an account or its queue the null answer comes at once, inside this call. Callers
        // must be ready for that as well as for an answer on a later turn.
        if (!queue) {
            if (done) done(nullptr);
            return;
        }
        // The queued task must not prolong the account's life; if the account has gone by then,
        // the lookup is skipped and the answer is null.
        std::weak_ptr<Account> weak = a;
        queue->async([weak, fp, done = std::move(done)] {
            ChatMessagePtr found;
            if (auto account = weak.lock())
                if (MyDataBase* db = account->myDb())
                    if (ChatMsgHistoryTable* table = db->chatMsgHistoryTable()) found = table->findHistroyMessage(fp);
            Queue::main()->async([done, found] {
                if (done) done(found);
            });
        });
    }

    void withDraw(const ChatMessagePtr& message, std::function<void(int)> done) override {
        model_->withDraw(message, [done = std::move(done)](int status) {
            // The status is passed on through the main queue, whatever thread the model reports
            // on.
            Queue::main()->async([done, status] {
                if (done) done(status);
            });
        });
    }
    qint64 updateLastReadMessage(const ChatMessagePtr& message) override { return model_->updateLastReadMessage(message); }
    void deleteMessage(const ChatMessagePtr& message) override { model_->deleteMessage(message, true); }
    void updateRedPackState(qint64 state, qint64 redId, const QString& gid) override {
        auto a = account_.lock();
        auto queue = a ? a->dbQueue() : nullptr;
        // With no queue the state is dropped and the caller is not told.
        if (!queue) return;
        std::weak_ptr<Account> weak = a;
        queue->async([weak, state, redId, gid] {
            if (auto account = weak.lock())
                if (MyDataBase* db = account->myDb())
                    if (ChatMsgHistoryTable* table = db->chatMsgHistoryTable()) table->updateRedPackState(state, redId, gid);
        });
    }
    QString findChatDraft(const QString& gid, qint64 chatType) const override {
        auto a = account_.lock();
        auto sessions = a ? a->sessionsMgr() : nullptr;
        return sessions ? sessions->findChatDraft(gid, chatType) : QString();
    }
    void updateChatDraft(const QString& draft, const QString& name, const QString& tid, const QString& gid,
                         qint64 chatType) override {
        auto a = account_.lock();
        if (auto sessions = a ? a->sessionsMgr() : nullptr) sessions->updateChatDraft(draft, name, tid, gid, chatType);
    }

    std::shared_ptr<DialogViewModel> dialogViewModel() const override { return model_; }

private:
    // Returns a shared pointer, so the manager lives through the caller's use of it even if the
    // account goes meanwhile.
    std::shared_ptr<ConversationManager> engine() const {
        auto a = account_.lock();
        return a ? a->conversationManager() : nullptr;
    }

    std::weak_ptr<Account> account_;
    std::shared_ptr<Dialog> dialog_;
    std::shared_ptr<DialogViewModel> model_;
};

}  // namespace

std::shared_ptr<ChatDialogSource> ChatDialogSource::engine(const std::shared_ptr<Account>& account,
                                                           const std::shared_ptr<Dialog>& dialog) {
    return std::make_shared<EngineDialogSource>(account, dialog);
}

}  // namespace chat
