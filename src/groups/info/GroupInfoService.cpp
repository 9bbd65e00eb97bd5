#include "groups/info/GroupInfoService.h"

#include "engine/Account.h"
#include "engine/QunProvider.h"
#include "server/FileUploadHelper.h"
#include "server/HeadHelper.h"
#include "server/HttpRestHelper.h"
#include "server/QX_HttpRestHelper.h"

namespace groups {

QString GroupInfoService::pathOf(Request request) {
    switch (request) {
    case Request::GroupBanned: return QStringLiteral("api/group/groupBanned");
    case Request::AddUserPermission: return QStringLiteral("api/group/setAddUserPermission");
    case Request::ViewUserInfoPermission: return QStringLiteral("api/group/setViewUserInfoPermission");
    case Request::InviteUserPermission: return QStringLiteral("api/group/setInviteUserPermission");
    case Request::DelaySendMsgPermission: return QStringLiteral("api/group/setDelaySendMsgPermission");
    }
    return QString();
}

namespace {

class AccountGroupInfoService final : public GroupInfoService {
public:
    explicit AccountGroupInfoService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

    QString myUid() const override {
        const auto a = account_.lock();
        return a ? a->loginRostoer().user_uid : QString();
    }
    QString myNickname() const override {
        const auto a = account_.lock();
        return a ? a->loginRostoer().nickname : QString();
    }
    void setMuteInfo(const QString& uid, const QString& gid, bool mute, Done done) override {
        const auto a = account_.lock();
        QX_HttpRestHelper* rest = a ? a->restClient() : nullptr;
        if (!rest) return done(false);
        rest->submitMuteInfoToServer(uid, gid, 2, mute, done);
    }
    void storeUnnotify(bool mute, const QString& gid) override {
        const auto a = account_.lock();
        if (auto provider = a ? a->qunProvider() : nullptr) provider->updateGroupUnnotify(mute, gid);
    }
    void post(Request request, const QVariantMap& body, Done done) override {
        const auto a = account_.lock();
        QX_HttpRestHelper* rest = a ? a->restClient() : nullptr;
        if (!rest) return done(false);
        const auto reply = [done](const std::optional<QVariant>& object) { done(object.has_value()); };
        switch (request) {
        case Request::GroupBanned: return rest->groupBannedCheckToServer(body, reply);
        case Request::AddUserPermission: return rest->setGroupAddFriendPermiss(body, reply);
        case Request::ViewUserInfoPermission: return rest->setViewUserInfoPermission(body, reply);
        case Request::InviteUserPermission: return rest->setInviteUserPermission(body, reply);
        case Request::DelaySendMsgPermission: return rest->setDelaySendMsgPermission(body, reply);
        }
        done(false);
    }
    void personalInformation(const QString& uid, const QString& gid,
                             std::function<void(RosterElementEntityPtr)> done) override {
        const auto a = account_.lock();
        QX_HttpRestHelper* rest = a ? a->restClient() : nullptr;
        if (!rest) return done(nullptr);
        rest->QX_PersonalInformationCheckToServer(
            {{QStringLiteral("userUid"), uid}, {QStringLiteral("groupId"), gid}},
            [done](const std::optional<QVariant>& object) {
                if (!object || object->toMap().isEmpty()) return done(nullptr);
                done(HttpRestHelper::rosterFromReply(*object));
            });
    }
    std::optional<QString> prepareGroupAvatar(const QImage& image, const QString& gid) override {
        auto head = headHelper();
        return head ? head->preparedAvatarForUpload(image, gid) : std::nullopt;
    }
    void uploadGroupAvatar(const QString& fileName, const QString& gid, std::function<void()> processing,
                           std::function<void()> failed, std::function<void(const QVariantMap&)> ok) override {
        auto head = headHelper();
        if (!head) {
            if (processing) processing();
            return failed();
        }
        // The helper lives as long as its upload.
        head->processAvatarUpload1(fileName, gid, processing, [head, failed] { failed(); },
                                   [head, ok](const QVariant& data) { ok(data.toMap()); });
    }
    void updateGroupAvatar(const QString& address, const QString& gid, const QString& uid, Done done) override {
        const auto a = account_.lock();
        if (!a || !a->httpRestHelper()) return done(false);
        a->httpRestHelper()->submitGroupNameModifiyToServer(address, gid, uid,
                                                            [done](bool ok, const QString&) { done(ok); });
    }
    void groupAvatarChanged(const QString& gid, const QString& version) override {
        const auto a = account_.lock();
        if (auto provider = a ? a->qunProvider() : nullptr) provider->updateGroupAvatar(version, gid);
    }

private:
    std::shared_ptr<HeadHelper> headHelper() const {
        const auto a = account_.lock();
        if (!a || !a->sharedContext()) return nullptr;
        return std::make_shared<HeadHelper>(TransferContext::fromSharedContext(*a->sharedContext()));
    }

    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<GroupInfoService> GroupInfoService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountGroupInfoService>(account);
}

}  // namespace groups
