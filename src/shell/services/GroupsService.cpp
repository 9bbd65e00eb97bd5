/*
 * Answers group and mute questions by passing each call to the signed-in account, its group
 * provider or its REST client. The account is held weakly and locked anew in each method, so the
 * service never prolongs a sign-in; once the account is gone, reads give null or an empty list,
 * and changes do nothing.
 */
#include "shell/services/GroupsService.h"

#include "engine/Account.h"
#include "engine/QunProvider.h"
#include "server/FileDownloadHelper.h"
#include "server/QX_HttpRestHelper.h"
#include "server/SharedContext.h"

namespace {

class AccountGroupsService final : public GroupsService {
public:
    explicit AccountGroupsService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

    GroupEntityPtr getGroupInfoByGid(const QString& gid) const override {
        const auto a = account_.lock();
        return a && a->qunProvider() ? a->qunProvider()->getGroupInfoByGid(gid) : nullptr;
    }
    QStringList muteGIdRecords() const override {
        const auto a = account_.lock();
        return a ? a->muteGIdRecords() : QStringList();
    }
    void submitMuteInfo(const QString& gId, int type, bool mute, std::function<void(bool)> complete) override {
        const auto a = account_.lock();
        // Without an account or REST client nothing is sent, but the caller still hears false, so
        // a waiting switch can be put back.
        if (auto* rest = a ? a->restClient() : nullptr) {
            rest->submitMuteInfoToServer(a->currentLoginUserId(), gId, type, mute, complete);
        } else if (complete) {
            complete(false);
        }
    }
    void updateGroupUnnotify(bool mute, const QString& gid) override {
        const auto a = account_.lock();
        if (a && a->qunProvider()) a->qunProvider()->updateGroupUnnotify(mute, gid);
    }
    void clearGroupAvatarCache(const QString& gid) override {
        const auto a = account_.lock();
        if (!a || !a->sharedContext()) return;
        // Built for this one call from the current user's id; the early return above guards the
        // dereference of the shared context.
        FileDownloadHelper helper(a->currentLoginUserId(), TransferContext::fromSharedContext(*a->sharedContext()));
        helper.clearGroupAvatarCache(gid);
    }

private:
    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<GroupsService> GroupsService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountGroupsService>(account);
}
