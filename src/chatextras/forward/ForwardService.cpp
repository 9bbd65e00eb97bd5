/*
 * Implements the forward screens' service over the signed-in account, looking up the account's
 * engine objects again on every call instead of keeping them. Sends go through one helper that
 * either calls the engine or reports a refusal itself. The two list reads hand out signals, which
 * deliver a single empty list when their provider cannot be had. Callers therefore get an answer
 * in the signed-out case too and need no check of their own.
 */
#include "chatextras/forward/ForwardService.h"

#include "engine/Account.h"
#include "engine/ConversationManager.h"
#include "engine/QunProvider.h"
#include "engine/SessionsManager.h"
#include "foundation/ObservableListSignal.h"
#include "foundation/Queue.h"
#include "shell/services/AccountBound.h"

#include <atomic>

namespace chatextras {
namespace {

// Holds the account weakly, so a screen that keeps the service does not keep a signed-out account
// alive. AccountBound is a private base: its account access is not part of what callers see.
class AccountForwardService final : public ForwardService, AccountBound {
public:
    explicit AccountForwardService(std::weak_ptr<Account> account) : AccountBound(std::move(account)) {}

    void sendPlainText(const QString& to, const QString& senderName, const QString& text, const QString& gid,
                       quint64 chatType, Sent done) override {
        // The by-reference capture is sound because withEngine runs the lambda before it returns.
        // `done` is moved only inside the lambda, so it is still whole when there is no engine and
        // withEngine has to call it. The other four sends rely on the same order.
        withEngine(done, [&](ConversationManager& cm) { cm.sendPlainText(to, senderName, text, gid, QStringList(), chatType, std::move(done)); });
    }
    void sendImageFile(const QString& url, const QString& to, const QString& gid, const QString& senderName,
                       quint64 chatType, qint64 width, qint64 height, Sent done) override {
        withEngine(done, [&](ConversationManager& cm) { cm.sendImageFile(url, to, gid, senderName, chatType, width, height, std::move(done)); });
    }
    void sendVoice1(const QString& url, qint64 mediaRuntime, const QString& to, const QString& gid,
                    const QString& senderName, quint64 chatType, Sent done) override {
        withEngine(done, [&](ConversationManager& cm) { cm.sendVoice1(url, mediaRuntime, to, gid, senderName, chatType, std::move(done)); });
    }
    void sendVideo1(const QString& url, const QString& coverUrl, const QString& tid, const QString& gid,
                    const QString& senderName, quint64 chatType, Sent done) override {
        withEngine(done, [&](ConversationManager& cm) { cm.sendVideo1(url, coverUrl, tid, gid, senderName, chatType, std::move(done)); });
    }
    void sendFile1(const QString& url, qint64 fileLength, const QString& tid, const QString& gid,
                   const QString& senderName, quint64 chatType, Sent done) override {
        withEngine(done, [&](ConversationManager& cm) { cm.sendFile1(url, fileLength, tid, gid, senderName, chatType, std::move(done)); });
    }

    QString myNickname() const override {
        return withAccount(QString(), [](Account& a) { return a.loginRostoer().nickname; });
    }

    Signal<QList<GroupEntityPtr>> groupList() const override {
        // Taken out as a shared pointer so that the provider outlives the account access; the
        // returned signal reads its list later.
        const std::shared_ptr<QunProvider> provider = withAccount(std::shared_ptr<QunProvider>(),
                                                                  [](Account& a) { return a.qunProvider(); });
        if (!provider) return Signal<QList<GroupEntityPtr>>::single({});
        // Shares the provider's lifetime.
        return contentsOf<GroupEntityPtr>(std::shared_ptr<QunProvider::GroupList>(provider, &provider->getGroupsListData()));
    }

    Signal<QList<MessageDto>> sessionsOnce() const override {
        const std::shared_ptr<SessionsManager> sessions =
            withAccount(std::shared_ptr<SessionsManager>(), [](Account& a) { return a.sessionsMgr(); });
        if (!sessions) return Signal<QList<MessageDto>>::single({});
        // The screens get copies: the entries stay the engine's.
        return sessions->loadSesisonsSignal().map([](const MessageDtoList& list) {
            QList<MessageDto> out;
            out.reserve(list.size());
            // Null entries are dropped, so the result can be shorter than the reserved size.
            for (const MessageDtoPtr& d : list)
                if (d) out.append(*d);
            return out;
        });
    }

private:
    // fn(engine) while signed in; after a sign-out the send is reported refused, so that the
    // screen that asked hears back.
    template <class Fn>
    void withEngine(Sent& done, Fn&& fn) const {
        // The shared pointer keeps the engine alive for the whole send, even if the sign-out
        // happens meanwhile. The refusal runs `done` at once, inside the caller's own call, so a
        // completion must cope with running before the send method has returned. An empty `done`
        // is allowed on this path.
        const auto cm = withAccount(std::shared_ptr<ConversationManager>(), [](Account& a) { return a.conversationManager(); });
        if (cm)
            fn(*cm);
        else if (done)
            done(ConversationManager::kSendRefused);
    }
};

}  // namespace

std::shared_ptr<ForwardService> ForwardService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountForwardService>(account);
}

}  // namespace chatextras
