/*
 * Carries out the member requests of a group through the account's REST helpers and keeps the
 * local group record in step with them. Every call first locks a weak reference to the account; if
 * it or the needed helper is gone, the callback gets a failure at once, before the call returns.
 * After a successful invitation or removal the cached member count is changed first and the caller
 * is told second, so the caller can read the new count in its callback.
 */
#include "groups/members/MemberService.h"

#include "engine/Account.h"
#include "engine/NotificationCenterFactory.h"
#include "engine/QunProvider.h"
#include "foundation/Log.h"
#include "groups/strip/MemberAvatarEpoch.h"
#include "server/HttpRestHelper.h"
#include "server/QX_HttpRestHelper.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace groups {

// Text that is not a number counts as 1. So "12" with 3 gives 15, "2" with -5 gives 1, and an
// empty string with 2 gives 3.
qint64 memberCountAfter(const QString& count, qint64 delta) {
    bool ok = false;
    const qint64 now = count.trimmed().toLongLong(&ok);
    return std::max<qint64>(1, (ok ? now : 1) + delta);
}

namespace {

// Holds no state but the weak account reference. Reply handlers capture copies of what they need
// rather than this, so a reply may outlive the service.
class AccountMemberService final : public MemberService {
public:
    explicit AccountMemberService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

    RosterElementEntity loginRostoer() const override {
        const auto a = account_.lock();
        // Without an account the entity is default-made; callers test its user_uid for being
        // empty.
        return a ? a->loginRostoer() : RosterElementEntity();
    }
    GroupEntityPtr getGroupInfoByGid(const QString& gid) const override {
        const auto a = account_.lock();
        return a && a->qunProvider() ? a->qunProvider()->getGroupInfoByGid(gid) : nullptr;
    }
    void membersPage(const QString& gid, int page, int pageSize, const QString& keyWorld, bool viewUserInfoPermission,
                     MembersDone done) override {
        const auto a = account_.lock();
        if (!a || !a->httpRestHelper()) return done(false, {});
        a->httpRestHelper()->submitGetGroupMembersListFromServer(gid, page, pageSize, keyWorld,
                                                                  viewUserInfoPermission, done);
    }
    void invitableFriendsPage(const QString& gid, int page, int pageSize, const QString& keyWorld,
                              FriendsDone done) override {
        const auto a = account_.lock();
        if (!a || !a->httpRestHelper()) return done(false, {});
        a->httpRestHelper()->submitBeInvitedFriendFromServer(gid, page, pageSize, keyWorld, done);
    }
    void invite(const QString& gid, const QStringList& uids, Done done) override {
        const auto a = account_.lock();
        if (!a || !a->httpRestHelper()) return done(false);
        // Read before sending, so the epoch renewed on the reply belongs to the user who sent the
        // invitation, even if the account is gone by then.
        const QString me = a->loginRostoer().user_uid;
        // The account is captured weakly, so a pending request does not keep it alive. The count n
        // is the number of ids sent, not a number reported by the server.
        a->httpRestHelper()->submitInviteToGroupToServer(
            me, gid, uids, [account = account_, me, gid, n = uids.size(), done](bool ok, const QString& result) {
                // A completed request is not enough: the server must also answer "1", otherwise
                // the caller sees a failure and nothing local changes.
                ok = ok && result == u"1";
                if (ok) {
                    membersChanged(account.lock(), gid, n);
                    // New members' pictures: the member avatars are fetched again (the user's own version stays).
                    MemberAvatarEpoch::renew(me);
                }
                done(ok);
            });
    }
    void removeMembers(const QString& gid, const QStringList& uids, Done done) override {
        const auto a = account_.lock();
        if (!a || !a->httpRestHelper()) return done(false);
        a->httpRestHelper()->submitDeleteMembersFromGroupToServer(
            gid, uids, [account = account_, gid, n = uids.size(), done](bool ok, const QString& result) {
                ok = ok && result == u"1";
                // Runs before done(), because the remove picker copies the cached count in its
                // callback. The avatar epoch is left alone here, unlike after an invitation.
                if (ok) membersChanged(account.lock(), gid, -qint64(n));
                done(ok);
            });
    }
    void setAdministrator(const QString& gid, const QString& memberUid, bool administrator, Done done) override {
        const auto a = account_.lock();
        QX_HttpRestHelper* rest = a ? a->restClient() : nullptr;
        if (!rest) return done(false);
        // Role "1" makes the member an administrator and "2" takes that away; lordId is the
        // signed-in user.
        const QVariantMap body{{QStringLiteral("groupId"), gid},
                               {QStringLiteral("lordId"), a->loginRostoer().user_uid},
                               {QStringLiteral("role"), administrator ? QStringLiteral("1") : QStringLiteral("2")},
                               {QStringLiteral("userUid"), memberUid}};
        // Only the request's own keys: the common keys (the token among them) stay out of the log.
        QJsonObject logged;
        for (const char* key : {"groupId", "lordId", "role", "userUid"})
            logged.insert(QLatin1String(key), QJsonValue::fromVariant(body.value(QLatin1String(key))));
        IMLOG(QStringLiteral("设置群成员 = %1")
                  .arg(QString::fromUtf8(QJsonDocument(logged).toJson(QJsonDocument::Compact))));
        // Success here rests on the outcome alone, with no "1" to compare and no change to the
        // cached group.
        rest->groupAdministratorCheckToServer(body, [done](const RestOutcome& outcome) { done(outcome.ok()); });
    }
    void personalInformation(const QString& uid, const QString& gid,
                             std::function<void(std::optional<QVariantMap>)> done) override {
        const auto a = account_.lock();
        QX_HttpRestHelper* rest = a ? a->restClient() : nullptr;
        if (!rest) return done(std::nullopt);
        rest->QX_PersonalInformationCheckToServer(
            {{QStringLiteral("userUid"), uid}, {QStringLiteral("groupId"), gid}},
            [done](const std::optional<QVariant>& object) {
                // A failed request, a reply that is not a map and an empty map all become nullopt,
                // so the caller needs a single test.
                const QVariantMap map = object ? object->toMap() : QVariantMap();
                done(map.isEmpty() ? std::nullopt : std::optional<QVariantMap>(map));
            });
    }
    // Keyed by the signed-in user, the same key invite() renews, so the next read after an
    // invitation gets the renewed value.
    qint64 memberAvatarEpoch() const override { return MemberAvatarEpoch::current(loginRostoer().user_uid); }

private:
    // The listed group has `delta` members more (fewer when negative) and its picture, made of
    // members' pictures, is drawn again.
    static void membersChanged(const std::shared_ptr<Account>& a, const QString& gid, qint64 delta) {
        // The account may have gone while the request ran; the server's change stands and only the
        // local update is skipped.
        const auto provider = a ? a->qunProvider() : nullptr;
        if (!provider) return;
        // The count is edited inside the callback, on the provider's own record. The result tells
        // whether the group was found, and only then is the picture reset announced.
        const bool listed = provider->changeGroup(gid, [delta](GroupEntity& g) {
            g.g_member_count = QString::number(memberCountAfter(g.g_member_count, delta));
        });
        if (listed) NotificationCenterFactory::resetGroupAvatarCache_POST(gid);
    }

    std::weak_ptr<Account> account_;
};

}  // namespace

// The caller must keep the account alive itself; the returned service does not.
std::shared_ptr<MemberService> MemberService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountMemberService>(account);
}

}  // namespace groups
