#include "groups/edit/GroupEditService.h"

#include "engine/Account.h"
#include "engine/ConversationManager.h"
#include "engine/QunProvider.h"
#include "foundation/Queue.h"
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
        if (!a || !a->httpRestHelper()) return done(false);
        const RosterElementEntity me = a->loginRostoer();
        a->httpRestHelper()->submitGroupNameModifiyToServer(name, gid, me.user_uid, me.nickname, simple(done));
    }
    void setNicknameInGroup(const QString& nickname, const QString& gid, Done done) override {
        const auto a = account_.lock();
        if (!a || !a->httpRestHelper()) return done(false);
        a->httpRestHelper()->submitGroupNickNameModifiyToServer(nickname, gid, a->loginRostoer().user_uid, simple(done));
    }
    void setNotice(const QString& notice, const QString& gid, Done done) override {
        const auto a = account_.lock();
        if (!a || !a->httpRestHelper()) return done(false);
        a->httpRestHelper()->submitGroupNoticeModifiyToServer(notice, a->loginRostoer().user_uid, gid, simple(done));
    }
    void nicknameInGroupChanged(const QString& nickname, const QString& gid) override {
        const auto a = account_.lock();
        if (!a) return;
        if (auto provider = a->qunProvider()) provider->modifNewNicknameInGroup(nickname, gid);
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
        return [done](bool ok, const QString& result) { done(ok && result == QLatin1String("1")); };
    }

    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<GroupEditService> GroupEditService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountGroupEditService>(account);
}

}  // namespace groups
