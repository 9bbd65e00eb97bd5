/*
 * Implements the chat screens' services over a signed-in account and one conversation's model.
 * Sends of text, media and red packets go to the model, while lookups, session and roster updates,
 * resends and REST calls lock the account first and fall back to a neutral answer when it or the
 * needed part is gone. REST results are reduced to a flag, a record or an optional object before
 * they reach the caller's callback. The file check at the end works without an account and also
 * serves as the fallback of the account's version.
 */
#include "chat/talk/TalkServices.h"

#include "engine/Account.h"
#include "foundation/FileTool.h"
#include "server/BigFileDownloadManager.h"
#include "engine/ContactManager.h"
#include "engine/ConversationManager.h"
#include "engine/DialogViewModel.h"
#include "engine/QunProvider.h"
#include "engine/SessionsManager.h"
#include "server/HttpRestHelper.h"
#include "server/IPServer.h"
#include "server/SharedContext.h"
#include "transport/QoS4ReciveDaemon.h"

#include <QFileInfo>

namespace chat {

namespace {

// Holds the conversation's model, not the screen: a packet paid after the screen closed is sent.
class EngineRedEnvelope : public RedEnvelopeDelegate {
public:
    explicit EngineRedEnvelope(std::shared_ptr<DialogViewModel> model) : model_(std::move(model)) {}
    void sendRedEnvelope(qint64 redId, qint64 redPackType, const QString& text) override {
        // Uses the form without a completion, since the delegate's interface has no callback to
        // hand on.
        if (model_) model_->sendRedMsg(redId, redPackType, text);
    }

private:
    std::shared_ptr<DialogViewModel> model_;
};

// The two members are held differently on purpose: the model is kept alive for sends, while the
// account is only borrowed for the length of a call.
class AccountTalkServices : public TalkServices {
public:
    AccountTalkServices(std::weak_ptr<Account> account, std::shared_ptr<DialogViewModel> model)
        : account_(std::move(account)), model_(std::move(model)) {}

    bool isReceivedFileComplete(const QString& path, const QString& md5, qint64 length) override {
        const auto a = account_.lock();
        BigFileDownloadManager* manager = a ? a->downloadManager() : nullptr;
        // Without a download manager the base class decides from the file's size and, where there
        // is one, its MD5.
        if (!manager) return TalkServices::isReceivedFileComplete(path, md5, length);
        // Any state other than Complete, such as a partly loaded file, counts as not complete.
        return manager->localFileState(path, md5, length) == BigFileDownloadManager::LocalState::Complete;
    }

    void sendPlainText(const QString& text, const QString& replyMessageFp, SendDone done) override {
        // With no model this send and the ones below do nothing, and done is not called, so a
        // caller must not count on it in that case.
        if (model_) model_->sendPlainText(text, replyMessageFp, {}, std::move(done));
    }
    void sendImage(const QImage& image, SendDone done) override {
        if (model_) model_->sendImage(image, std::move(done));
    }
    void sendGifImageData(const QByteArray& gif, qint64 width, qint64 height, SendDone done) override {
        if (model_) model_->sendGifImageData(gif, width, height, std::move(done));
    }
    void sendFile(const QString& path, qint64 fileLength, SendDone done) override {
        if (model_) model_->sendFile(path, fileLength, std::move(done));
    }
    void sendVideo(const QString& path, const QImage& cover, SendDone done) override {
        if (model_) model_->sendVideo(path, cover, std::move(done));
    }
    void sendVoice(const QString& amrPath, SendDone done) override {
        if (model_) model_->sendVoice(amrPath, std::move(done));
    }
    void sendRedMsg(qint64 redId, qint64 redPackType, const QString& text, SendDone done) override {
        if (model_) model_->sendRedMsg(redId, redPackType, text, std::move(done));
    }
    void resend(const ChatMessagePtr& message) override {
        if (!message) return;
        // The message's fingerprint is dropped from the receive daemon before the engine is asked
        // to send again. This comes ahead of the account lookup, so it happens even when the
        // account is gone.
        QoS4ReciveDaemon::sharedInstance().removeSourceFp(message->fp);
        if (auto a = account_.lock())
            if (auto engine = a->conversationManager()) engine->reSendMessage(message, false);
    }
    std::shared_ptr<RedEnvelopeDelegate> redEnvelopeDelegate() override {
        // Each call makes a new delegate, but all of them share this conversation's model, so one
        // may outlive this object and still send.
        return std::make_shared<EngineRedEnvelope>(model_);
    }

    void fetchUserInfo(const QString& uid, std::function<void(const RosterElementEntityPtr&)> done) override {
        auto a = account_.lock();
        if (!a || !a->httpRestHelper()) {
            // The callback runs at once, inside this call, when no request can be made; callers
            // must be ready for that as well as for a later reply.
            if (done) done(nullptr);
            return;
        }
        a->httpRestHelper()->submitGetFriendInfoToServer(
            uid, [done = std::move(done)](bool ok, RosterElementEntityPtr user) {
                // A failed request drops whatever record came with it, so a null check is all the
                // caller needs.
                if (done) done(ok ? user : nullptr);
            });
    }
    void updateChatName(const QString& name, const QString& gid, int type) override {
        if (auto a = account_.lock())
            if (auto sessions = a->sessionsMgr()) sessions->updateChatName(name, gid, type);
    }
    void updateBuddyRemark(const QString& remark, const QString& uid) override {
        if (auto a = account_.lock())
            if (auto roster = a->contactMgr()) roster->updateBuddyRemark(remark, uid);
    }
    DisposablePtr observeOnlineStatus(std::function<void(const QStringList&)> changed) override {
        auto a = account_.lock();
        auto roster = a ? a->contactMgr() : nullptr;
        // An empty disposable instead of null lets the caller dispose of the result without a
        // check.
        if (!roster) return emptyDisposable();
        // Changes are delivered on the main queue, so the callback may touch the screen directly.
        return roster->contactOnlineStatusChanged().deliverOnMainQueue().start(
            [changed = std::move(changed)](const QList<ContactManager::LiveStatusItem>& items) {
                // Only the first item of a batch is passed on, and an empty batch is skipped
                // because first() needs at least one element.
                if (!items.isEmpty() && changed) changed(items.first());
            });
    }
    void updateContactOnline(bool online, const QString& uid) override {
        if (auto a = account_.lock()) a->updateContactOnline(online, uid);
    }
    void setCurrentFrontChattingUserUID(const QString& uid) override {
        if (auto a = account_.lock()) a->setCurrentFrontChattingUserUID(uid);
    }
    void loadUnReadCount() override {
        if (auto a = account_.lock())
            if (auto sessions = a->sessionsMgr()) sessions->loadUnReadCount();
    }
    bool redPacketsOffered() const override {
        auto a = account_.lock();
        SharedContext* context = a ? a->sharedContext() : nullptr;
        auto ip = context ? context->ipServer() : nullptr;
        // Text that is no number converts to 0, so only a value equal to 1 turns the offer on: " 1
        // " does, "2" and "yes" do not.
        return ip && ip->ob.trimmed().toInt() == 1;
    }
    QString loginUid() const override {
        auto a = account_.lock();
        return a ? a->currentLoginUserId() : QString();
    }

    QString loginNickname() const override {
        auto a = account_.lock();
        return a ? a->loginRostoer().nickname : QString();
    }
    void addFavorite(const QVariantMap& body, std::function<void(bool)> done) override {
        QX_HttpRestHelper* rest = restClient();
        if (!rest) return fail(done);
        rest->apiAddCollectToServer(body, [done = std::move(done)](const RestOutcome& outcome) {
            // The caller learns only whether the request succeeded; the rest of the outcome is
            // dropped here.
            if (done) done(outcome.ok());
        });
    }
    void syncEmoji() override {
        if (auto a = account_.lock()) a->syncEmoji();
    }
    void groupBanned(const QVariantMap& body, std::function<void(bool)> done) override {
        QX_HttpRestHelper* rest = restClient();
        if (!rest) return fail(done);
        rest->groupBannedCheckToServer(body, [done = std::move(done)](const std::optional<QVariant>& object) {
            // Success means that the reply carried an object; its contents are not looked at.
            if (done) done(object.has_value());
        });
    }
    void removeMembers(const QString& gid, const QStringList& uids,
                       std::function<void(bool, const QString&)> done) override {
        auto a = account_.lock();
        if (!a || !a->httpRestHelper()) {
            if (done) done(false, QString());
            return;
        }
        a->httpRestHelper()->submitDeleteMembersFromGroupToServer(gid, uids, [done = std::move(done)](bool ok, const QString& result) {
            if (done) done(ok, result);
        });
    }
    bool isInGroupList(const QString& gid) const override {
        auto a = account_.lock();
        auto groups = a ? a->qunProvider() : nullptr;
        return groups && groups->isUserInGroupList(gid);
    }
    void getRedPacks(const QVariantMap& params, ObjectReply reply) override {
        QX_HttpRestHelper* rest = restClient();
        // Both branches have type void, so one statement can answer with "no object" when there is
        // a callback and end the call either way.
        if (!rest) return reply ? reply(std::nullopt) : void();
        rest->getRedPacksCheckToServer(params, std::move(reply));
    }
    void openRedPacks(const QVariantMap& params, ObjectReply reply) override {
        QX_HttpRestHelper* rest = restClient();
        if (!rest) return reply ? reply(std::nullopt) : void();
        rest->openRedPacksCheckToServer(params, std::move(reply));
    }
    QString avatarBase() const override {
        auto a = account_.lock();
        SharedContext* context = a ? a->sharedContext() : nullptr;
        auto ip = context ? context->ipServer() : nullptr;
        // An empty base is the answer while the server settings can't be reached, so callers must
        // check it before building an address.
        return ip ? ip->ALIYUNOSS : QString();
    }
    qint64 avatarVersion(const QString& uid) const override {
        auto a = account_.lock();
        auto roster = a ? a->contactMgr() : nullptr;
        return roster ? roster->avatarVersion(uid) : 0;
    }

private:
    // The shared context's client, used for favorites, group bans and red packets. The friend
    // lookup and the member removal go through the account's own httpRestHelper() instead, so the
    // two can be missing independently. Null when the account or its context is gone.
    QX_HttpRestHelper* restClient() const {
        auto a = account_.lock();
        SharedContext* context = a ? a->sharedContext() : nullptr;
        return context ? context->httpHelper() : nullptr;
    }
    // Returns void so that a caller can write "return fail(done)" and leave in one statement.
    static void fail(const std::function<void(bool)>& done) {
        if (done) done(false);
    }

    // Weak, so a screen holding these services does not keep the account alive; every use must
    // lock it and handle null.
    std::weak_ptr<Account> account_;
    std::shared_ptr<DialogViewModel> model_;
};

}  // namespace

std::shared_ptr<TalkServices> TalkServices::overAccount(const std::shared_ptr<Account>& account,
                                                        const std::shared_ptr<DialogViewModel>& model) {
    // The strong account pointer passed in becomes a weak one here, so the caller's side must go
    // on owning the account.
    return std::make_shared<AccountTalkServices>(account, model);
}

bool TalkServices::isReceivedFileComplete(const QString& path, const QString& md5, qint64 length) {
    const QFileInfo info(path);
    // The cheap checks come first: with 1000 bytes expected and 400 on disk, the answer is false
    // without hashing the file.
    if (path.isEmpty() || !info.isFile() || info.size() != length) return false;
    // When the message carries no usable MD5, the matching size is the only evidence and is
    // accepted.
    if (!BigFileDownloadManager::isMd5Text(md5)) return true;
    const std::optional<QString> actual = FileTool::getFileMD5WithPath(path);
    // Only the expected text is lowercased, so the comparison relies on FileTool giving lowercase
    // digits. A file that could not be hashed has no value and counts as incomplete.
    return actual && *actual == md5.toLower();
}

}  // namespace chat
