/*
 * Forwards the conversation list's reads, device actions and server requests to the signed-in
 * account. Device actions go to the sessions or conversation manager, server requests through the
 * REST client. The two sides are separate: setAlwaysTop here does not call setMsgPin, nor
 * deleteMessageDto deleteConversation, so a caller wanting both makes both calls. After sign-out,
 * actions do nothing and reads give empty values.
 */
#include "shell/services/ConversationsService.h"

#include "engine/Account.h"
#include "engine/ConversationManager.h"
#include "server/QX_HttpRestHelper.h"
#include "server/SharedContext.h"

namespace {

// Holds the account weakly: a screen never keeps a signed-out account alive.
class AccountConversationsService final : public ConversationsService {
public:
    explicit AccountConversationsService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

    Signal<SessionsChanges> sessionsChanges() const override {
        const auto s = sessions();
        return s ? s->subscribeSessionsChanges() : Signal<SessionsChanges>();
    }
    Signal<UnreadCounts> unreadCounts() const override {
        const auto a = account_.lock();
        if (!a) return {};
        // [total, friend-request count] from the conversation list.
        return a->unReadCountSignal().map(
            [](const QList<qint64>& v) { return UnreadCounts{v.value(0), v.value(1)}; });
    }
    Signal<IMNetworkContext> linkState() const override {
        const auto a = account_.lock();
        return a ? a->serverLinkStateChanged() : Signal<IMNetworkContext>();
    }
    QString myUserId() const override {
        const auto a = account_.lock();
        return a ? a->currentLoginUserId() : QString();
    }
    QString restBaseUrl() const override {
        const auto a = account_.lock();
        return a && a->sharedContext() ? a->sharedContext()->ipServer()->BASE_URL : QString();
    }
    void loadSessions() override {
        if (const auto s = sessions()) s->loadSessions();
    }
    void loadUnReadCount() override {
        if (const auto s = sessions()) s->loadUnReadCount();
    }

    void setAlwaysTop(bool pin, const MessageDto& dto) override {
        if (const auto s = sessions()) s->setAlwaysTop(pin, dto);
    }
    void markReadOrUnread(const MessageDtoPtr& dto, bool hasRead) override {
        if (const auto s = sessions()) s->markReadOrUnread(dto, hasRead);
    }
    void clearUnreadMessages() override {
        if (const auto s = sessions()) s->clearUnreadMessages();
    }
    void deleteMessageDto(const MessageDtoPtr& dto) override {
        if (const auto s = sessions()) s->deleteMessageDto(dto);
    }
    void sendDidReadMsg(const QString& gid, const QString& tid, qint64 seq, quint64 chatType) override {
        const auto a = account_.lock();
        // `a` stays locked through the call, so the user id and the manager come from the same
        // account.
        if (const auto cm = a ? a->conversationManager() : nullptr)
            cm->sendDidReadMsg(gid, a->currentLoginUserId(), tid, seq, chatType);
    }

    void setMsgPin(const QString& gId, int type, bool pin) override {
        // The pin flag travels as the text "true" or "false", not as a boolean. With a null
        // callback the outcome is not reported here, so a failed request does not undo the pin on
        // the device.
        if (auto* rest = restClient())
            rest->setMsgPin({{"userUid", myUserId()},
                             {"gId", gId},
                             {"type", type},
                             {"pin", pin ? QStringLiteral("true") : QStringLiteral("false")}},
                            nullptr);
    }
    void clearUnreadMsg(const QString& gId, qint64 type) override {
        auto* rest = restClient();
        if (!rest) return;
        QVariantMap body{{"userUid", myUserId()}};
        // With an empty gId the body carries only userUid and `type` is ignored; leaving gId out
        // is what widens the request to all the user's conversations.
        if (!gId.isEmpty()) {
            body.insert("gId", gId);
            body.insert("type", type);
        }
        rest->clearUnreadMsg(body, nullptr);
    }
    void deleteConversation(const QString& gId, int type) override {
        if (auto* rest = restClient())
            rest->deleteConversation({{"userUid", myUserId()}, {"gId", gId}, {"type", type}}, nullptr);
    }

    void logoutnext() override {
        if (const auto a = account_.lock()) a->logoutnext();
    }

private:
    // The raw pointer is not owned and the account's lock ends on return; use it at once within
    // the method and do not store it.
    QX_HttpRestHelper* restClient() const {
        const auto a = account_.lock();
        return a ? a->restClient() : nullptr;
    }
    std::shared_ptr<SessionsManager> sessions() const {
        const auto a = account_.lock();
        return a ? a->sessionsMgr() : nullptr;
    }

    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<ConversationsService> ConversationsService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountConversationsService>(account);
}
