/*
 * Carries out account changes over the REST client and records the accepted ones on the device. A
 * request goes out with the user's id where the server needs it, and its callback first writes the
 * new value to the user record or the settings and then reports the outcome. The callbacks hold
 * copies of what they need instead of the service object, so the recording does not depend on the
 * service or the asking screen still existing. The factories at the end supply the functions that
 * read and store the record.
 */
#include "profile/AccountService.h"

#include "engine/Account.h"
#include "engine/ContactManager.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/UserDefaults.h"
#include "server/FileDownloadHelper.h"
#include "server/HeadHelper.h"
#include "server/IPServer.h"
#include "server/QX_HttpRestHelper.h"
#include "server/SharedContext.h"
#include "shell/app/AvatarSource.h"
#include "ui/AvatarImageProvider.h"

namespace profile {
namespace {

// Holds no account data of its own: the record is fetched through parts_ at each call, so a change
// stored elsewhere is seen at the next read.
class ContextAccountService final : public AccountService {
public:
    explicit ContextAccountService(Parts parts) : parts_(std::move(parts)) {}

    // With no record source an empty record is returned, and me() is then built from that.
    IMLoginUser user() const override { return parts_.user ? parts_.user() : IMLoginUser(); }
    RosterElementEntity me() const override { return user().roster(); }
    QString setting(const QString& key) const override { return UserDefaults::stringValue(key); }

    QString avatarAddress() const override {
        const RosterElementEntity m = me();
        // The file name only decides whether there is an avatar; the address itself is built from
        // the user id and the version. A name of blanks counts as none.
        if (m.userAvatarFileName.trimmed().isEmpty()) return QString();
        const auto server = parts_.context ? parts_.context->ipServer() : nullptr;
        return shell::avatarAddress(server ? server->ALIYUNOSS : QString(), ui::AvatarImages::kUser, m.user_uid,
                                    m.avatarVersion);
    }

    void updateField(Field field, const QString& value, Done done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) return fail(done);
        // Copied so that the callback does not capture this.
        const Parts parts = parts_;
        rest->updateUserCheckToServer(
            {{QStringLiteral("userUid"), me().user_uid}, {key(field), value}},
            [parts, field, value, done](bool ok, const QVariant&) {
                if (ok) {
                    // The record is read again when the reply arrives, not when the request is
                    // sent. If a nickname and a signature are saved at the same time, the second
                    // reply starts from a record that already holds the first change and does not
                    // overwrite it.
                    IMLoginUser u = parts.user ? parts.user() : IMLoginUser();
                    switch (field) {
                    case Field::Nickname: u.nickname = value; break;
                    // Only "1" is stored as 1; any other text becomes 0.
                    case Field::Sex: u.userSex = value == QLatin1String("1") ? 1 : 0; break;
                    case Field::Signature: u.whatSUp = value; break;
                    case Field::Description: u.userDesc = value; break;
                    }
                    // Stored before done runs, so a screen that reads the record in its callback
                    // gets the new value.
                    if (parts.store) parts.store(u);
                }
                if (done) done(ok);
            });
    }

    // Reports the outcome only; nothing is written on the device.
    void changePassword(const QString& oldPassword, const QString& newPassword, Done done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) return fail(done);
        rest->updatePwdCheckToServer({{QStringLiteral("userUid"), me().user_uid},
                                      {QStringLiteral("oldPwd"), oldPassword},
                                      {QStringLiteral("newPwd"), newPassword}},
                                     [done](bool ok) {
                                         if (done) done(ok);
                                     });
    }

    // The user id and image code go out empty and the language is fixed to "zh", whatever language
    // the app shows.
    void requestSmsCode(const QString& areaCode, const QString& mobile, Done done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) return fail(done);
        rest->apiSendSmsToServer({{QStringLiteral("userUid"), QStringLiteral("")},
                                  {QStringLiteral("areaCode"), areaCode},
                                  {QStringLiteral("imgCode"), QStringLiteral("")},
                                  {QStringLiteral("language"), QStringLiteral("zh")},
                                  {QStringLiteral("mobile"), mobile},
                                  {QStringLiteral("smsType"), QStringLiteral("1")}},
                                 outcome(done));
    }

    // On success the "mobile" setting is updated and the user record is left alone; the account
    // hub reads its phone number from that setting.
    void changePhone(const QString& mobile, const QString& smsCode, Done done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) return fail(done);
        rest->apiChangePhoneToServer({{QStringLiteral("userUid"), me().user_uid},
                                      {QStringLiteral("mobile"), mobile},
                                      {QStringLiteral("mobileCode"), smsCode}},
                                     [mobile, done](const RestOutcome& o) {
                                         // The number the account now signs in with.
                                         if (o.ok()) UserDefaults::setValue(QStringLiteral("mobile"), mobile);
                                         if (done) done(o.ok());
                                     });
    }

    void bind(Binding binding, const QString& value, Done done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) return fail(done);
        // One name serves as both request field and setting: a WeChat value is sent as "wxNumber"
        // and, once accepted, stored under "wxNumber", where setting() finds it.
        const QString name = key(binding);
        rest->updateUserCheckToServer({{QStringLiteral("userUid"), me().user_uid}, {name, value}},
                                      [name, value, done](bool ok, const QVariant&) {
                                          if (ok) UserDefaults::setValue(name, value);
                                          if (done) done(ok);
                                      });
    }

    // Gives nothing as well when there is no shared context to build the helper from.
    std::optional<QString> prepareAvatar(const QImage& image) override {
        auto head = headHelper();
        return head ? head->preparedAvatarForUpload(image, user().userUidText()) : std::nullopt;
    }

    void uploadAvatar(const QString& fileName, std::function<void()> processing, std::function<void()> failed,
                      std::function<void(const QString& fileUrl, qint64 version)> uploaded) override {
        auto head = headHelper();
        if (!head) {
            // Without a helper, processing still runs before failed, so the caller sees the same
            // order as in an upload that starts and then fails.
            if (processing) processing();
            if (failed) failed();
            return;
        }
        // The helper lives as long as its upload.
        head->processAvatarUpload(
            fileName, processing,
            [head, failed] {
                if (failed) failed();
            },
            [head, failed, uploaded](const QVariant& data) {
                // A finished upload counts as a success only if the reply has a file address and a
                // version that parses as a whole number. A missing "headTimeStamp" or one like
                // "12a" leaves number false and ends in failed, so no made-up version 0 is passed
                // on.
                const QVariantMap reply = data.toMap();
                const QString fileUrl = reply.value(QStringLiteral("fileUrl")).toString();
                bool number = false;
                const qint64 version = reply.value(QStringLiteral("headTimeStamp")).toString().toLongLong(&number);
                if (fileUrl.isEmpty() || !number) {
                    if (failed) failed();
                    return;
                }
                if (uploaded) uploaded(fileUrl, version);
            });
    }

    // The second step of an avatar change: it takes the address and version that uploadAvatar
    // reported. The upload alone does not alter the user record.
    void setAvatar(const QString& fileUrl, qint64 version, Done done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) return fail(done);
        const Parts parts = parts_;
        rest->updateUserCheckToServer(
            {{QStringLiteral("userUid"), me().user_uid}, {QStringLiteral("userAvatar"), fileUrl}},
            [parts, fileUrl, version, done](bool ok, const QVariant&) {
                if (ok) {
                    // The order matters: the record is stored and the cached picture cleared
                    // before the change is announced, so that a screen reloading on the
                    // announcement does not pick up the old version or the old file.
                    IMLoginUser u = parts.user ? parts.user() : IMLoginUser();
                    u.userAvatarFileName = fileUrl;
                    u.avatarVersion = QString::number(version);
                    if (parts.store) parts.store(u);
                    const QString uid = u.userUidText();
                    if (parts.context) {
                        FileDownloadHelper(uid, TransferContext::fromSharedContext(*parts.context)).clearCacheWithUrl(uid);
                    }
                    if (parts.avatarChanged) parts.avatarChanged(uid, version);
                }
                if (done) done(ok);
            });
    }

private:
    // Null without a context or an HTTP client; each request method checks for it and reports
    // failure.
    QX_HttpRestHelper* rest() const { return parts_.context ? parts_.context->httpHelper() : nullptr; }
    std::shared_ptr<HeadHelper> headHelper() const {
        if (!parts_.context) return nullptr;
        return std::make_shared<HeadHelper>(TransferContext::fromSharedContext(*parts_.context));
    }
    // Calls back before the request method returns, so callers must set their busy flags before
    // they make the request, or the failure would be overwritten.
    static void fail(const Done& done) {
        if (done) done(false);
    }
    // Reduces a REST outcome to the plain yes or no that Done takes, for requests with nothing to
    // record.
    static RestEndpoints::SuccessOnly outcome(Done done) {
        return [done](const RestOutcome& o) {
            if (done) done(o.ok());
        };
    }

    // The context in here is a plain pointer that this class neither owns nor deletes.
    Parts parts_;
};

}  // namespace

// These names are the server's field names. A new Field needs a case here and another in
// updateField, or its value would be accepted by the server but not reach the local record.
QString AccountService::key(Field field) {
    switch (field) {
    case Field::Nickname: return QStringLiteral("nickName");
    case Field::Sex: return QStringLiteral("sex");
    case Field::Signature: return QStringLiteral("whatsUp");
    case Field::Description: return QStringLiteral("userDesc");
    }
    // Reached only with a value outside the enumeration. With no default case above, compilers can
    // warn about an enumerator left out.
    return QString();
}

// These names are also the keys of stored settings, so renaming one would leave values already
// saved under the old name unread.
QString AccountService::key(Binding binding) {
    switch (binding) {
    case Binding::QQ: return QStringLiteral("qqNumber");
    case Binding::WeChat: return QStringLiteral("wxNumber");
    case Binding::Mail: return QStringLiteral("mailboxUrl");
    }
    return QString();
}

std::shared_ptr<AccountService> AccountService::over(Parts parts) {
    return std::make_shared<ContextAccountService>(std::move(parts));
}

// The functions hold the account weakly, so the service does not keep it alive after sign-out.
// Once it is gone, reads give an empty record and writes do nothing. A null account also leaves
// the context null, which makes the requests report failure.
std::shared_ptr<AccountService> AccountService::overAccount(const std::shared_ptr<Account>& account) {
    const std::weak_ptr<Account> weak = account;
    Parts parts;
    parts.context = account ? account->sharedContext() : nullptr;
    parts.user = [weak] {
        const auto a = weak.lock();
        return a ? a->loginUser() : IMLoginUser();
    };
    parts.store = [weak](const IMLoginUser& user) {
        const auto a = weak.lock();
        if (!a) return;
        a->setLoginUser(user);
        // Archiving follows the set, so that what is saved includes the new record.
        a->archiveNetworkModel();
    };
    parts.avatarChanged = [weak](const QString& uid, qint64 version) {
        const auto a = weak.lock();
        if (!a) return;
        // The roster cache keeps only a higher version; the screens showing the user hear of it.
        if (auto contacts = a->contactMgr()) contacts->updateAvatarVersion(version, uid);
        // Posted after the roster has taken the version, so that observers looking the user up
        // find it there.
        NotificationCenter::defaultCenter().post(NotificationCenter::K_MsgType_UPDATE_AVATAR, uid);
    };
    return over(std::move(parts));
}

}  // namespace profile
