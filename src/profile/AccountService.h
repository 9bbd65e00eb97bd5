#pragma once
// What the account-safety and profile screens ask of the signed-in account: the user's record,
// the profile fields, the password, the phone number, the bindings and the avatar. A change the
// server accepted is written on the device here (the signed-in user record, archived at once, or
// the setting the sign-in stored), whether or not the screen that asked is still there.
// Passwords and SMS codes only pass through to the one request: never kept, logged or shown.
// Implemented once over the account (or, for tests against the local server, over a shared
// context); tests of the screens use the recording fake in tests/profile.

#include "storage/IMLoginUser.h"
#include "storage/RosterElementEntity.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Account;
class SharedContext;

namespace profile {

class AccountService {
public:
    // The request's outcome; the REST client has shown the failure's toast already.
    using Done = std::function<void(bool ok)>;

    // The profile fields the editors change, each under its request key: "nickName", "sex"
    // ("1" male, "0" female), "whatsUp", "userDesc".
    enum class Field { Nickname, Sex, Signature, Description };
    // The bound identities, each under its request key and setting: "qqNumber", "wxNumber",
    // "mailboxUrl".
    enum class Binding { QQ, WeChat, Mail };

    virtual ~AccountService() = default;

    // The signed-in user record ("loginUser") and the user record made from it ("loginRostoer").
    virtual IMLoginUser user() const = 0;
    virtual RosterElementEntity me() const = 0;
    // The setting the sign-in stored: "mobile" and the bindings' keys.
    virtual QString setting(const QString& key) const = 0;
    // The user's avatar picture address "<avatar base>user/<id>/<id>.png", with
    // "?timestamp=<version>" for a version above 0; empty while the user has no avatar file.
    virtual QString avatarAddress() const = 0;

    // "api/auth/updateUser" with the field's key; on success the record holds the value and is
    // archived.
    virtual void updateField(Field field, const QString& value, Done done) = 0;
    // "api/auth/updatePwd" with the old and the new password as typed.
    virtual void changePassword(const QString& oldPassword, const QString& newPassword, Done done) = 0;
    // "api/general/getSmsCode" for the number, the calling code without "+".
    virtual void requestSmsCode(const QString& areaCode, const QString& mobile, Done done) = 0;
    // "api/auth/userChangePhoneNumber"; on success the "mobile" setting holds the new number.
    virtual void changePhone(const QString& mobile, const QString& smsCode, Done done) = 0;
    // "api/auth/updateUser" with the identity's key; on success its setting holds the value.
    virtual void bind(Binding binding, const QString& value, Done done) = 0;

    // The picture as the avatar file to upload ("<uid>_<md5>.jpg", 640 px wide); nothing when it
    // cannot be written.
    virtual std::optional<QString> prepareAvatar(const QImage& image) = 0;
    // Uploads the prepared file as the user's avatar: `processing` first, then `failed` (the
    // upload's own warning shown) or `uploaded` with the server's file address and new version.
    virtual void uploadAvatar(const QString& fileName, std::function<void()> processing, std::function<void()> failed,
                              std::function<void(const QString& fileUrl, qint64 version)> uploaded) = 0;
    // Names the uploaded file as the profile's avatar ("userAvatar"); on success the record holds
    // the file and the version and is archived, the roster cache takes the version, the cached
    // picture is dropped and every screen showing the user's avatar hears of the change.
    virtual void setAvatar(const QString& fileUrl, qint64 version, Done done) = 0;

    // Over the signed-in account.
    static std::shared_ptr<AccountService> overAccount(const std::shared_ptr<Account>& account);

    // Over a shared context's REST client and upload helpers; the record comes from `user` and
    // goes to `store` (which archives it); `avatarChanged` runs after a new avatar was recorded.
    struct Parts {
        SharedContext* context = nullptr;
        std::function<IMLoginUser()> user;
        std::function<void(const IMLoginUser&)> store;
        std::function<void(const QString& uid, qint64 version)> avatarChanged;
    };
    static std::shared_ptr<AccountService> over(Parts parts);

    static QString key(Field field);
    static QString key(Binding binding);
};

}  // namespace profile
