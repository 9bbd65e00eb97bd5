/*
 * Answers the group chat screen's requests by passing them to the account's database queue, group
 * provider, session manager and REST helpers. The account is held weakly and locked anew in each
 * call that needs it: once it is gone, commands do nothing and lookups give an empty or null
 * answer, while the group query stays silent. The dialog model is held strongly and serves the
 * text sends alone. Some callbacks run before the call returns when the account or a helper is
 * absent, so callers must cope with both an immediate and a later answer.
 */
#include "chat/grouptalk/GroupTalkServices.h"

#include "engine/Account.h"
#include "engine/DialogViewModel.h"
#include "engine/QunProvider.h"
#include "engine/SessionsManager.h"
#include "foundation/GRealTimeUtil.h"
#include "foundation/Queue.h"
#include "server/HttpRestHelper.h"
#include "server/QX_HttpRestHelper.h"
#include "shell/navigation/ScreenContext.h"
#include "storage/ChatKinds.h"
#include "storage/MeunPathTable.h"
#include "storage/MyDataBase.h"

namespace chat {

namespace {

// The shared network-corrected clock.
class NetworkClock : public Clock {
public:
    qint64 nowMs() const override { return GRealTimeUtil::shareInstance()->realDate().toMSecsSinceEpoch(); }
    double uptime() const override { return GRealTimeUtil::shareInstance()->uptime(); }
};

class AccountGroupTalkServices : public GroupTalkServices {
public:
    AccountGroupTalkServices(std::weak_ptr<Account> account, std::shared_ptr<DialogViewModel> model)
        : account_(std::move(account)), model_(std::move(model)) {}

    QString loginUid() const override {
        auto a = account_.lock();
        return a ? a->currentLoginUserId() : QString();
    }

    // Reads the record on the database queue and carries it back to the main queue, so the read
    // does not hold up the caller. Without an account or a queue the answer comes synchronously,
    // from a direct lookup or as null.
    void cachedGroup(const QString& gid, std::function<void(const GroupEntityPtr&)> done) override {
        auto a = account_.lock();
        if (!a || !a->dbQueue()) {
            if (done) done(a ? a->getGroupInfoByGid(gid) : nullptr);
            return;
        }
        // Only a weak reference travels with the queued work, so a pending lookup does not keep
        // the account alive; if it goes away first, the answer is null.
        std::weak_ptr<Account> weak = a;
        a->dbQueue()->async([weak, gid, done = std::move(done)] {
            auto account = weak.lock();
            GroupEntityPtr group = account ? account->getGroupInfoByGid(gid) : nullptr;
            Queue::main()->async([group, done] {
                if (done) done(group);
            });
        });
    }

    void queryGroupInfo(const QString& gid, std::function<void(bool, const GroupEntityPtr&)> done) override {
        auto a = account_.lock();
        auto groups = a ? a->qunProvider() : nullptr;
        if (!groups) return;
        groups->queryGroupInfoToServer(gid, [done = std::move(done)](bool member, GroupEntityPtr group) {
            // A reply without a group is dropped without a call to done, so a caller must not wait
            // on done to learn of a failure.
            if (group && done) done(member, group);
        });
    }

    void groupInformation(const QString& gid, std::function<void(bool, const GroupEntityPtr&)> done) override {
        auto a = account_.lock();
        if (!a || !a->httpRestHelper()) {
            if (done) done(false, nullptr);
            return;
        }
        a->httpRestHelper()->submitGetGroupInfoToServer(gid, a->currentLoginUserId(),
                                                        [done = std::move(done)](bool ok, GroupEntityPtr group) {
                                                            // Success needs both the flag and a record: ok with
                                                            // a null group is reported as false. The group is
                                                            // handed over as it came, even beside a false.
                                                            if (done) done(ok && group, group);
                                                        });
    }

    void updateGroup(const GroupEntityPtr& group) override {
        if (auto a = account_.lock())
            if (auto groups = a->qunProvider()) groups->updateGroup(group);
    }
    void muteGid(const QString& gid, bool mute) override {
        if (auto a = account_.lock()) a->muteGid(gid, mute);
    }
    void deleteConversation(const QString& gid) override {
        if (auto a = account_.lock())
            if (auto sessions = a->sessionsMgr()) sessions->deleteMessageDtoWithGId(gid, qint64(ChatType::kGroup));
    }
    void clearRemind(const QString& gid) override {
        if (auto a = account_.lock())
            if (auto sessions = a->sessionsMgr()) sessions->clearRemind(gid);
    }
    void loadUnReadCount() override {
        if (auto a = account_.lock())
            if (auto sessions = a->sessionsMgr()) sessions->loadUnReadCount();
    }

    void sendPlainText(const QString& text, const QString& replyMessageFp, const QStringList& uids,
                       TalkServices::SendDone done) override {
        if (model_) model_->sendPlainText(text, replyMessageFp, uids, std::move(done));
    }

    void memberInformation(const QString& uid, const QString& gid,
                           std::function<void(const RosterElementEntityPtr&)> done) override {
        auto a = account_.lock();
        QX_HttpRestHelper* rest = a ? a->restClient() : nullptr;
        if (!rest) {
            if (done) done(nullptr);
            return;
        }
        rest->QX_PersonalInformationCheckToServer(
            {{QStringLiteral("userUid"), uid}, {QStringLiteral("groupId"), gid}},
            [done = std::move(done)](const std::optional<QVariant>& object) {
                if (!done) return;
                // No reply and a reply that is not a filled map both count as no user. The check
                // must come before the dereference below, which needs a value.
                if (!object || object->toMap().isEmpty()) return done(nullptr);
                RosterElementEntityPtr user = HttpRestHelper::rosterFromReply(*object);
                // A parsed user without an id is turned into null, so callers need to test the
                // pointer only.
                done(user && !user->user_uid.isEmpty() ? user : nullptr);
            });
    }

    // Returns the last path as it was before this opening, not the one stored by it; an empty
    // result tells the caller that the group had none yet, or that the account or its database was
    // not available.
    QString openWebMenuEntry(const QString& gid, const QString& path, const QString& icon) override {
        auto a = account_.lock();
        auto db = a ? a->database() : nullptr;
        if (!a || !db || !db->meunPathTable() || !a->dbQueue()) return QString();
        const QString uid = a->currentLoginUserId();
        QString last;
        // The work runs synchronously because it fills the local last by reference, and last must
        // be set before the return. Reading and both writes share one block, so the stored value
        // comes from the same read that is returned.
        a->dbQueue()->sync([&] {
            MeunPathTable* table = db->meunPathTable();
            last = table->getPathWithGroupid(gid, uid).value_or(QString());
            // With path "/a" and no earlier visit, "/a" is stored as both home and last path and
            // "" is returned. With an earlier "/a/b", home becomes "/a", the last path stays
            // "/a/b" and "/a/b" is returned.
            const QString stored = last.isEmpty() ? path : last;
            table->updateHomePath(path, stored, gid, uid, icon);
            // The application's own row gets the same values under a key made from the user id, so
            // it follows whichever group's entry was opened last.
            table->updateHomePath(path, stored, MeunPathTable::appLastPathGroupId(uid), uid, icon);
        });
        return last;
    }

    void loadMenuIcon(const QString& url, std::function<void(const QImage&)> done) override {
        // A blank address is answered at once with a null image and does not reach the image
        // loader.
        if (url.trimmed().isEmpty()) {
            if (done) done(QImage());
            return;
        }
        ScreenContext::loadCachedImage(url, std::move(done));
    }

    std::shared_ptr<Clock> networkClock() const override {
        // One clock is created at the first call and shared by all service objects; it has no
        // state of its own, as both readings come from the shared time utility.
        static const auto clock = std::make_shared<NetworkClock>();
        return clock;
    }

private:
    std::weak_ptr<Account> account_;
    std::shared_ptr<DialogViewModel> model_;
};

}  // namespace

std::shared_ptr<GroupTalkServices> GroupTalkServices::overAccount(const std::shared_ptr<Account>& account,
                                                                  const std::shared_ptr<DialogViewModel>& model) {
    return std::make_shared<AccountGroupTalkServices>(account, model);
}

}  // namespace chat
