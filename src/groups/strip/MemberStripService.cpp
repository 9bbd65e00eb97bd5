/*
 * Passes the strip's questions to the account's two HTTP helpers and reduces each reply to a plain
 * answer: a flag with a list, or a member or null.
 */
#include "groups/strip/MemberStripService.h"

#include "engine/Account.h"
#include "server/HttpRestHelper.h"
#include "server/QX_HttpRestHelper.h"

namespace groups {
namespace {

class AccountMemberStripService final : public MemberStripService {
public:
    // Held weakly, so a strip that outlives the sign-in does not keep the account alive; each call
    // locks it anew.
    explicit AccountMemberStripService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

    QString myUid() const override {
        const auto a = account_.lock();
        return a ? a->loginRostoer().user_uid : QString();
    }
    void groupMembers(const QString& gid, int pageSize, bool viewUserInfoPermission,
                      std::function<void(bool, Members)> done) override {
        const auto a = account_.lock();
        // Without an account the callback runs before this method returns, so callers must be
        // ready for an immediate answer.
        if (!a || !a->httpRestHelper()) return done(false, {});
        a->httpRestHelper()->submitGetGroupMembersListFromServer(
            gid, 1, pageSize, QString(), viewUserInfoPermission,
            [done](bool ok, const QList<GroupMemberEntityPtr>& members) { done(ok, members); });
    }
    void personalInformation(const QString& uid, const QString& gid,
                             std::function<void(RosterElementEntityPtr)> done) override {
        // Keeping the locked pointer in scope holds the account while the raw helper pointer is
        // used.
        const auto a = account_.lock();
        QX_HttpRestHelper* rest = a ? a->restClient() : nullptr;
        if (!rest) return done(nullptr);
        rest->QX_PersonalInformationCheckToServer(
            {{QStringLiteral("userUid"), uid}, {QStringLiteral("groupId"), gid}},
            [done](const std::optional<QVariant>& object) {
                // A reply that is not a map converts to an empty one and also ends as null.
                if (!object || object->toMap().isEmpty()) return done(nullptr);
                RosterElementEntityPtr user = HttpRestHelper::rosterFromReply(*object);
                done(user && !user->user_uid.isEmpty() ? user : nullptr);
            });
    }

private:
    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<MemberStripService> MemberStripService::overAccount(const std::shared_ptr<Account>& account) {
    // A null account is accepted: the weak pointer is then empty and each method gives its failure
    // answer.
    return std::make_shared<AccountMemberStripService>(account);
}

}  // namespace groups
