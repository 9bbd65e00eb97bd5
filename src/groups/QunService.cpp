/*
 * Serves the group screens by passing each request on to a part of the signed-in account: its
 * group provider, contact manager, REST helpers or conversation manager. The account is held
 * weakly, so each call locks it first and keeps it alive only until the call returns. When the
 * account or the needed part is gone, reads give empty values, requests with a callback report
 * failure at once, and a picture send does nothing.
 */
#include "groups/QunService.h"

#include "engine/Account.h"
#include "engine/ContactManager.h"
#include "engine/ConversationManager.h"
#include "engine/QunProvider.h"
#include "foundation/ObservableListSignal.h"
#include "server/HttpRestHelper.h"
#include "server/QX_HttpRestHelper.h"
#include "storage/ChatKinds.h"

namespace groups {
namespace {

class AccountQunService final : public QunService {
public:
    // A null account is accepted: the lock in each method then fails and the service answers as if
    // the account had gone.
    explicit AccountQunService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

    Signal<QList<GroupEntityPtr>> groups() const override {
        const auto a = account_.lock();
        // The provider is looked up when groups() is called, not when the signal is started, so a
        // signal obtained without a provider stays the one-time empty list even if a provider
        // appears later.
        const std::shared_ptr<QunProvider> provider = a ? a->qunProvider() : nullptr;
        if (!provider) return Signal<QList<GroupEntityPtr>>::single({});
        // Shares the provider's lifetime.
        return contentsOf<GroupEntityPtr>(std::shared_ptr<QunProvider::GroupList>(provider, &provider->getGroupsListData()));
    }
    RosterElementEntity loginRostoer() const override {
        const auto a = account_.lock();
        return a ? a->loginRostoer() : RosterElementEntity();
    }
    QList<RosterElementEntityPtr> rosterList() const override {
        const auto a = account_.lock();
        return a && a->contactMgr() ? a->contactMgr()->rosterList() : QList<RosterElementEntityPtr>();
    }
    void getFriendInfo(const QString& uid, std::function<void(bool, RosterElementEntityPtr)> done) override {
        const auto a = account_.lock();
        // The failure is reported before this method returns, so a caller must have its own state
        // ready before it calls.
        if (!a || !a->httpRestHelper()) return done(false, nullptr);
        a->httpRestHelper()->submitGetFriendInfoToServer(uid, done);
    }
    void createGroup(const QString& uid, const QString& gName, const QString& membersJson, GroupDone done) override {
        const auto a = account_.lock();
        QX_HttpRestHelper* rest = a ? a->restClient() : nullptr;
        if (!rest) return done(false, nullptr);
        rest->createGroupChatCheckToServer(
            {{IMLoginUser::userUidStrKey, uid}, {QStringLiteral("members"), membersJson}, {QStringLiteral("gName"), gName}},
            [done](const std::optional<QVariant>& object) {
                // A missing reply and a reply that yields no group both end as done(false,
                // nullptr); ok is therefore true exactly when the group is non-null.
                GroupEntityPtr g = object ? HttpRestHelper::groupFromReply(*object) : nullptr;
                done(g != nullptr, g);
            });
    }
    void groupInformation(const QString& gid, const QString& uid, GroupDone done) override {
        const auto a = account_.lock();
        if (!a || !a->httpRestHelper()) return done(false, nullptr);
        a->httpRestHelper()->submitGetGroupInfoToServer(gid, uid, done);
    }
    void sweepQRcodeGroup(const QString& gid, const QString& inviteId, std::function<void(bool)> done) override {
        const auto a = account_.lock();
        QX_HttpRestHelper* rest = a ? a->restClient() : nullptr;
        if (!rest) return done(false);
        // The user's id travels as a JSON number here.
        const QVariantMap body{{QStringLiteral("groupId"), gid},
                               {QStringLiteral("inviteId"), inviteId},
                               {IMLoginUser::userUidStrKey, loginRostoer().user_uid.toLongLong()}};
        // The outcome is reduced to one flag here, so the caller learns that joining failed but
        // not why.
        rest->sweepQRcodeGroupCheckToServer(body, [done](const RestOutcome& outcome) { done(outcome.ok()); });
    }
    void sendImageFile(const QString& url, const QString& gid, const QString& senderName, qint64 width,
                       qint64 height) override {
        const auto a = account_.lock();
        // There is no callback: the caller is not told whether a conversation manager was there to
        // take the picture.
        if (auto cm = a ? a->conversationManager() : nullptr)
            cm->sendImageFile(url, QStringLiteral("0"), gid, senderName, ChatType::kGroup, width, height);
    }

private:
    // Weak, so that a screen holding the service does not keep the account alive.
    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<QunService> QunService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountQunService>(account);
}

}  // namespace groups
