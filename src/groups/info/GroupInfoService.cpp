/*
 * Turns the requests of the group information screen into server calls and, on success, brings the
 * account's group data up to date before the caller hears of it. The speaking switch, the
 * permissions and the interval share post(), which takes the endpoint as a member pointer and the
 * change to the record as a function. Muting and the avatar have their own requests and their own
 * provider updates. A request that finds no account or helper reports failure at once, within the
 * call, and pending callbacks hold the account only weakly.
 */
#include "groups/info/GroupInfoService.h"

#include "engine/Account.h"
#include "engine/QunProvider.h"
#include "server/FileUploadHelper.h"
#include "server/HeadHelper.h"
#include "server/HttpRestHelper.h"
#include "server/QX_HttpRestHelper.h"

namespace groups {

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
    void setGroupMute(const QString& gid, bool mute, Done done) override {
        const auto a = account_.lock();
        QX_HttpRestHelper* rest = a ? a->restClient() : nullptr;
        if (!rest) return done(false);
        rest->submitMuteInfoToServer(a->loginRostoer().user_uid, gid, 2, mute, [account = account_, gid, mute, done](bool ok) {
            // The mute list, the group list and the groups table.
            if (const auto provider = ok ? providerOf(account) : nullptr) provider->updateGroupUnnotify(mute, gid);
            done(ok);
        });
    }
    // `speaking` has the same sense on both sides: true sends type 2 and sets groupBannedState to
    // true, false sends 0 and sets it to false. So a true groupBannedState means that the group
    // may speak.
    void setGroupSpeaking(const QString& gid, bool speaking, Done done) override {
        // With the account gone, myUid() is empty and toLongLong() gives 0, but that body is not
        // sent, as post() finds no account either.
        const QVariantMap body{{QStringLiteral("bannedGroupId"), gid},
                               {QStringLiteral("bannedTime"), QStringLiteral("-1")},
                               {QStringLiteral("bannedType"), speaking ? 2 : 0},
                               {QStringLiteral("bannedUserId"), QString()},
                               {QStringLiteral("userId"), myUid().toLongLong()}};
        post(&RestEndpoints::groupBannedCheckToServer, body, gid,
             [speaking](GroupEntity& g) { g.groupBannedState = speaking; }, std::move(done));
    }
    // The three permissions share one body and differ only in the endpoint and in the record's
    // field. A new permission needs its own case with both.
    void setPermission(Permission which, const QString& gid, bool on, Done done) override {
        const QVariantMap body{{QStringLiteral("userId"), myUid().toLongLong()},
                               {QStringLiteral("groupId"), gid},
                               {QStringLiteral("permissionType"), on ? QStringLiteral("1") : QStringLiteral("0")}};
        switch (which) {
        case Permission::AddFriends:
            return post(&RestEndpoints::setGroupAddFriendPermiss, body, gid,
                        [on](GroupEntity& g) { g.addUserPermission = on; }, std::move(done));
        case Permission::ViewMembers:
            return post(&RestEndpoints::setViewUserInfoPermission, body, gid,
                        [on](GroupEntity& g) { g.viewUserInfoPermission = on; }, std::move(done));
        case Permission::InviteMembers:
            return post(&RestEndpoints::setInviteUserPermission, body, gid,
                        [on](GroupEntity& g) { g.inviteUserPermission = on; }, std::move(done));
        }
        // Reached only with a value outside the cases above. `done` is still intact here, because
        // a case that moves it also returns, and the caller gets its one answer.
        done(false);
    }
    void setSendInterval(const QString& gid, const QString& seconds, Done done) override {
        const QVariantMap body{{QStringLiteral("userId"), myUid().toLongLong()},
                               {QStringLiteral("groupId"), gid},
                               {QStringLiteral("delaySecond"), seconds}};
        // The record keeps the interval as the same text that was sent, without parsing it.
        post(&RestEndpoints::setDelaySendMsgPermission, body, gid,
             [seconds](GroupEntity& g) { g.delaySendMsgPermission = seconds; }, std::move(done));
    }
    void personalInformation(const QString& uid, const QString& gid,
                             std::function<void(RosterElementEntityPtr)> done) override {
        const auto a = account_.lock();
        QX_HttpRestHelper* rest = a ? a->restClient() : nullptr;
        if (!rest) return done(nullptr);
        rest->QX_PersonalInformationCheckToServer(
            {{QStringLiteral("userUid"), uid}, {QStringLiteral("groupId"), gid}},
            [done](const std::optional<QVariant>& object) {
                // A reply that is not a map converts to an empty one, so it too ends as null and
                // never reaches rosterFromReply().
                if (!object || object->toMap().isEmpty()) return done(nullptr);
                done(HttpRestHelper::rosterFromReply(*object));
            });
    }
    std::optional<QString> prepareGroupAvatar(const QImage& image, const QString& gid) override {
        auto head = headHelper();
        // No helper and a picture that could not be prepared look the same to the caller: no file
        // name.
        return head ? head->preparedAvatarForUpload(image, gid) : std::nullopt;
    }
    void uploadGroupAvatar(const QString& fileName, const QString& gid, std::function<void()> processing,
                           std::function<void()> failed,
                           std::function<void(const QString&, const QString&)> ok) override {
        auto head = headHelper();
        if (!head) {
            // Keeps the order of a real upload, `processing` and then `failed`, so that a caller
            // that shows progress in the first can end it in the second.
            if (processing) processing();
            return failed();
        }
        // The helper lives as long as its upload.
        head->processAvatarUpload1(fileName, gid, processing, [head, failed] { failed(); },
                                   [head, ok](const QVariant& data) {
                                       // A reply that is not a map, or lacks a key, gives empty
                                       // strings here and still counts as a finished upload.
                                       const QVariantMap map = data.toMap();
                                       ok(map.value(QStringLiteral("fileUrl")).toString(),
                                          map.value(QStringLiteral("headTimeStamp")).toString());
                                   });
    }
    void storeGroupAvatar(const QString& fileUrl, const QString& version, const QString& gid, Done done) override {
        const auto a = account_.lock();
        if (!a || !a->httpRestHelper()) return done(false);
        // The version becomes part of the stored address: "a/b.jpg" with version "17" gives
        // "a/b.jpg?timestamp=17". The local update further down takes the bare version instead.
        const QString address = QStringLiteral("%1?timestamp=%2").arg(fileUrl, version);
        // The call is the one used for renaming, in the form without a nickname; the picture's
        // address takes the place of the name.
        a->httpRestHelper()->submitGroupNameModifiyToServer(
            address, gid, a->loginRostoer().user_uid, [account = account_, gid, version, done](bool ok, const QString&) {
                if (const auto provider = ok ? providerOf(account) : nullptr) provider->updateGroupAvatar(version, gid);
                done(ok);
            });
    }

private:
    // Null when either the account or its provider is missing, so callers need a single check.
    static std::shared_ptr<QunProvider> providerOf(const std::weak_ptr<Account>& account) {
        const auto a = account.lock();
        return a ? a->qunProvider() : nullptr;
    }
    // A group request whose success changes the listed group's record by `change`.
    void post(void (RestEndpoints::*op)(const QVariantMap&, const RestEndpoints::ObjectOrNothing&), const QVariantMap& body,
              const QString& gid, std::function<void(GroupEntity&)> change, Done done) {
        const auto a = account_.lock();
        QX_HttpRestHelper* rest = a ? a->restClient() : nullptr;
        if (!rest) return done(false);
        (rest->*op)(body, [account = account_, gid, change, done](const std::optional<QVariant>& object) {
            // Any object in the reply counts as success, whatever it holds. The record is changed
            // first, so `done` already finds the new value.
            if (const auto provider = object ? providerOf(account) : nullptr) provider->changeGroup(gid, change);
            done(object.has_value());
        });
    }

    // Makes a new helper for each call, so preparing and uploading an avatar share nothing but the
    // file name passed between them.
    std::shared_ptr<HeadHelper> headHelper() const {
        const auto a = account_.lock();
        if (!a || !a->sharedContext()) return nullptr;
        return std::make_shared<HeadHelper>(TransferContext::fromSharedContext(*a->sharedContext()));
    }

    std::weak_ptr<Account> account_;
};

}  // namespace

// The service does not keep the account alive; someone else must own it for as long as requests
// are to succeed.
std::shared_ptr<GroupInfoService> GroupInfoService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountGroupInfoService>(account);
}

}  // namespace groups
