/*
 * Sends the group edits and the announcement through the account's helpers and, once the server
 * accepts an edit, carries the new value into the account's own group data before telling the
 * caller. The service holds the account weakly and locks it again at each call and each reply, so
 * the callbacks handed out here do not keep it alive. Replies to the three saves pass through
 * simple(), which decides what counts as success.
 */
#include "groups/edit/GroupEditService.h"

#include "engine/Account.h"
#include "engine/ConversationManager.h"
#include "engine/QunProvider.h"
#include "foundation/Queue.h"
#include "foundation/TimeTool.h"
#include "server/HttpRestHelper.h"
#include "storage/ChatKinds.h"
#include "storage/GroupsListTable.h"
#include "storage/MyDataBase.h"

namespace groups {
namespace {

class AccountGroupEditService final : public GroupEditService {
public:
    explicit AccountGroupEditService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

    RosterElementEntity loginRostoer() const override {
        const auto a = account_.lock();
        return a ? a->loginRostoer() : RosterElementEntity();
    }
    void renameGroup(const QString& name, const QString& gid, Done done) override {
        const auto a = account_.lock();
        // Without an account or its REST helper the caller hears false inside this very call, so
        // it must be ready for `done` before the method returns.
        if (!a || !a->httpRestHelper()) return done(false);
        const RosterElementEntity me = a->loginRostoer();
        a->httpRestHelper()->submitGroupNameModifiyToServer(
            name, gid, me.user_uid, me.nickname, simple([account = account_, name, gid, done](bool ok) {
                // If the account has gone by the time of the reply, only the local update is
                // skipped; `done` still gets the server's verdict.
                const auto a = account.lock();
                if (ok && a && a->qunProvider()) a->qunProvider()->updateGroupName(name, gid);
                done(ok);
            }));
    }
    void setNicknameInGroup(const QString& nickname, const QString& gid, Done done) override {
        const auto a = account_.lock();
        if (!a || !a->httpRestHelper()) return done(false);
        a->httpRestHelper()->submitGroupNickNameModifiyToServer(
            nickname, gid, a->loginRostoer().user_uid, simple([account = account_, nickname, gid, done](bool ok) {
                if (ok) nicknameInGroupChanged(account.lock(), nickname, gid);
                done(ok);
            }));
    }
    void setNotice(const QString& notice, const QString& gid, Done done) override {
        const auto a = account_.lock();
        if (!a || !a->httpRestHelper()) return done(false);
        a->httpRestHelper()->submitGroupNoticeModifiyToServer(
            notice, a->loginRostoer().user_uid, gid, simple([account = account_, notice, gid, done](bool ok) {
                const auto a = account.lock();
                if (ok && a && a->qunProvider()) {
                    const RosterElementEntity me = a->loginRostoer();
                    // As the server reports it: milliseconds since 1970, as text.
                    const QString at = TimeTool::getMillisecondSince1970();
                    // The change borrows `me` and `at` by reference, so it may only run while this
                    // reply is being handled.
                    a->qunProvider()->changeGroup(gid, [&](GroupEntity& g) {
                        g.g_notice = notice;
                        g.g_notice_updateuid = me.user_uid;
                        g.g_notice_updatenick = me.nickname;
                        g.g_notice_updatetime = at;
                    });
                }
                done(ok);
            }));
    }
    // The account's group list and groups table take the user's new nickname in the group.
    static void nicknameInGroupChanged(const std::shared_ptr<Account>& a, const QString& nickname, const QString& gid) {
        // The reply passes on whatever its lock gave, which is null once the account has gone.
        if (!a) return;
        if (auto provider = a->qunProvider()) provider->modifNewNicknameInGroup(nickname, gid);
        // The table is written later, on the database queue; the captured shared pointer keeps the
        // database alive until then.
        const std::shared_ptr<MyDataBase> db = a->database();
        if (db && a->dbQueue())
            a->dbQueue()->async([db, nickname, gid] { db->groupsListTable()->updateNickname_ingroup(nickname, gid); });
    }
    void announce(const QString& gid, const QString& senderName, const QString& text,
                  std::function<void(int)> done) override {
        const auto a = account_.lock();
        auto cm = a ? a->conversationManager() : nullptr;
        if (!cm) return done(ConversationManager::kSendRefused);
        cm->sendPlainText(gid, senderName, text, gid, QStringList{QStringLiteral("-1")}, ChatType::kGroup,
                          [done](int code) { done(code); });
    }

private:
    static HttpRestHelper::SimpleComplete simple(Done done) {
        // Both parts must agree: a request that went through but answered "0" or an empty text is
        // reported as failed.
        return [done](bool ok, const QString& result) { done(ok && result == QLatin1String("1")); };
    }

    std::weak_ptr<Account> account_;
};

}  // namespace

// A null account is accepted: the saves then answer false and loginRostoer() gives an empty user.
std::shared_ptr<GroupEditService> GroupEditService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountGroupEditService>(account);
}

}  // namespace groups
