/*
 * Implements the membership service over the signed-in account, passing reads to its group cache
 * and requests to its REST helpers. Each call locks the weak account pointer first; if the account
 * is gone, reads give empty values and requests report failure through their callback. An accepted
 * ownership transfer also updates the device's record before the caller hears of it.
 * groupMemberPager builds on the same interface to load the member list by pages.
 */
#include "groups/manage/GroupManageService.h"

#include "engine/Account.h"
#include "engine/ConversationManager.h"
#include "engine/QueuesManager.h"
#include "engine/QunProvider.h"
#include "server/HttpRestHelper.h"
#include "server/QX_HttpRestHelper.h"
#include "storage/GroupsListTable.h"
#include "storage/MyDataBase.h"

namespace groups {
namespace {

// Holds the account weakly, so a screen or a pending callback that keeps this service does not
// keep a signed-out account alive.
class AccountGroupManageService final : public GroupManageService {
public:
    explicit AccountGroupManageService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

    RosterElementEntity loginRostoer() const override {
        const auto a = account_.lock();
        return a ? a->loginRostoer() : RosterElementEntity();
    }
    qint64 loginAvatarVersion() const override {
        const auto a = account_.lock();
        // An empty or non-numeric version also gives 0.
        return a ? a->loginUser().avatarVersion.toLongLong() : 0;
    }
    GroupEntityPtr getGroupInfoByGid(const QString& gid) const override {
        const auto a = account_.lock();
        return a && a->qunProvider() ? a->qunProvider()->getGroupInfoByGid(gid) : nullptr;
    }
    QString myNickNameInGroup(const QString& nicknameInGroup) const override {
        const auto a = account_.lock();
        // Without an account or group provider the nickname passed in comes back unchanged, even
        // when it is blank.
        return a && a->qunProvider() ? a->qunProvider()->getMyNickNameInGroup(nicknameInGroup) : nicknameInGroup;
    }

    void groupMembers(const QString& gid, int page, int pageSize, const QString& keyword, MembersDone done) override {
        HttpRestHelper* rest = facade();
        // The failure is reported before this method returns, so callers must have their own state
        // ready before they call. The other requests do the same.
        if (!rest) return done(false, {});
        rest->submitGetGroupMembersListFromServer(gid, page, pageSize, keyword, true, done);
    }
    void quitGroup(const QString& gid, Done done) override {
        HttpRestHelper* rest = facade();
        if (!rest) return done(false);
        // The server's text is dropped here; the caller learns only whether the request succeeded.
        rest->submitQuitGroupToServer(gid, [done](bool ok, const QString&) { done(ok); });
    }
    void dismissGroup(const QString& ownerUid, const QString& gid, Done done) override {
        HttpRestHelper* rest = facade();
        if (!rest) return done(false);
        rest->submitDismissGroupToServer(ownerUid, gid, [done](bool ok, const QString&) { done(ok); });
    }
    void transferGroup(const QString& gid, const QString& newOwnerUid, const QString& newOwnerName,
                       Done done) override {
        HttpRestHelper* rest = facade();
        const QString me = loginRostoer().user_uid;
        // A transfer names the signed-in user as the present owner, so it cannot be sent without
        // an id.
        if (!rest || me.isEmpty()) return done(false);
        rest->submitTransferGroupToServer(
            me, newOwnerUid, gid, [account = account_, gid, newOwnerUid, newOwnerName, done](bool ok, const QString&) {
                // The local record changes before `done`, so a caller that rereads the group in
                // its callback finds the new owner.
                if (ok) ownerChanged(account.lock(), gid, newOwnerUid, newOwnerName);
                done(ok);
            });
    }
    void muteMember(const QString& gid, const QString& memberUid, const QString& minutes, bool lift,
                    Done done) override {
        const auto a = account_.lock();
        QX_HttpRestHelper* rest = a ? a->restClient() : nullptr;
        if (!rest) return done(false);
        // "bannedType" 1 mutes the member, 3 lifts the member's mute.
        const QVariantMap body{{QStringLiteral("bannedGroupId"), gid},
                               {QStringLiteral("bannedTime"), minutes},
                               {QStringLiteral("bannedType"), lift ? 3 : 1},
                               {QStringLiteral("bannedUserId"), memberUid},
                               {QStringLiteral("userId"), a->loginRostoer().user_uid.toLongLong()}};
        // Success means that the reply carried data; its content is not looked at.
        rest->groupBannedCheckToServer(body, [done](const std::optional<QVariant>& data) { done(data.has_value()); });
    }
    void getFriendInfo(const QString& uid, std::function<void(bool, RosterElementEntityPtr)> done) override {
        HttpRestHelper* rest = facade();
        if (!rest) return done(false, nullptr);
        rest->submitGetFriendInfoToServer(uid, done);
    }

    void deleteGroupMsgInfo(const QString& gid) override {
        const auto a = account_.lock();
        // Does nothing when the account or its conversation manager is gone.
        if (auto cm = a ? a->conversationManager() : nullptr) cm->deleteGroupMsgInfo(gid);
    }
private:
    // The user handed the group on: a plain member now ("2").
    static void ownerChanged(const std::shared_ptr<Account>& a, const QString& gid, const QString& ownerUid,
                             const QString& ownerName) {
        if (!a) return;
        const QString role = QStringLiteral("2");
        // Tries the listed group first, setting owner id, owner name and role together so they
        // stay consistent. A false result, for a group that is not listed or when there is no
        // provider, leads to the direct table update below.
        const bool listed = a->qunProvider() && a->qunProvider()->changeGroup(gid, [&](GroupEntity& g) {
            g.g_owner_user_uid = ownerUid;
            g.g_owner_name = ownerName;
            g.role = role;
        });
        if (listed || !a->queues() || !a->database()) return;
        // The queued job holds its own shared pointer, so the database outlives the wait in the
        // queue even if the account goes meanwhile. The strings are captured by value for the same
        // reason.
        std::shared_ptr<MyDataBase> db = a->database();
        a->queues()->dbQueue()->async(
            [db, role, ownerName, ownerUid, gid] { db->groupsListTable()->updateRole(role, ownerName, ownerUid, gid); });
    }

    HttpRestHelper* facade() const {
        const auto a = account_.lock();
        return a ? a->httpRestHelper() : nullptr;
    }

    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<GroupManageService> GroupManageService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountGroupManageService>(account);
}

MemberPager groupMemberPager(int pageSize, std::shared_ptr<GroupManageService> service, QString gid) {
    // The fetch function owns the service pointer and the group id, so the pager can outlive the
    // caller's copies. With a null service every page fetch fails with an empty list. memberIdOf
    // gives the pager each member's id.
    return MemberPager(
        pageSize,
        [service = std::move(service), gid = std::move(gid)](int page, int size, const QString& keyword,
                                                             MemberPager::Done done) {
            if (!service) return done(false, {});
            service->groupMembers(gid, page, size, keyword, std::move(done));
        },
        memberIdOf);
}

}  // namespace groups
