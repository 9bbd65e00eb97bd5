#pragma once
// What the sign-in screens ask of the server estate. Sign-in runs before an account exists, so this
// is no account service: it works over the process-wide REST client and server settings
// (SharedContext), and, for the two screens of a signed-in user (the real-name gate and the web
// sign-in confirmation), over that user's id and sign-out. Completions run on the main thread;
// failures are shown by the REST client, so most completions run only on success.
// Tests use the recording fake tests/support/FakeSignInService.h, or over() with a recording
// REST client to see the requests as sent.

#include "server/RestEndpoints.h"
#include "server/ServerConfigInfo.h"
#include "storage/IMLoginUser.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class Account;
class SharedContext;

namespace signin {

class SignInService {
public:
    virtual ~SignInService() = default;

    // ---- the server in force, read at call time ----
    // Phone numbers (true) or account names sign in and register.
    virtual bool useMobileRegister() const = 0;
    // Registration asks for an invitation code.
    virtual bool inviteSwitch() const = 0;
    // The page with the user agreement and privacy policy.
    virtual QString legalTermsUrl() const = 0;
    // Runs `changed` with each new value of useMobileRegister (an app config that arrives later)
    // until the returned handle is dropped.
    virtual std::shared_ptr<void> watchUseMobileRegister(std::function<void(bool)> changed) {
        (void)changed;
        return nullptr;
    }
    // The agreement page's text: the service agreement (true) or the privacy terms, as plain
    // text; nothing when it cannot be read.
    virtual void agreementText(bool serviceAgreement, std::function<void(const std::optional<QString>&)> done) {
        (void)serviceAgreement;
        if (done) done(std::nullopt);
    }

    // ---- signed out ----
    // What the sign-in form sends: the account name (a phone number in phone mode) and either its
    // password or, with bySmsCode, the SMS code. The device's push token goes along.
    struct Credentials {
        QString userName;
        QString password;
        QString smsCode;
        bool bySmsCode = false;
    };
    // `done` runs with the signed-in user only.
    virtual void signIn(const Credentials& credentials, std::function<void(IMLoginUserPtr)> done) = 0;
    // The sign-in screen's SMS code ("smsType" "1"); `done` runs only when it was sent.
    virtual void sendSignInSms(const QString& mobile, const QString& areaCode, std::function<void()> done) = 0;
    // The image code for a phone number; `done` runs only with an image.
    virtual void imageCode(const QString& phone, std::function<void(const QImage&)> done) = 0;
    // The SMS code of registration and password reset; `done` tells whether it was sent.
    virtual void smsCode(const QString& phone, const QString& areaCode, const QString& imgCode,
                         std::function<void(bool sent)> done) = 0;
    struct Registration {
        QString mobile, areaCode, mobileCode, password, invitationCode, imgCode, nickname;
    };
    // `done` runs only when the reply's user has an id. The invitation code goes only while the
    // server's switch is on.
    virtual void registerUser(const Registration& r, std::function<void()> done) = 0;
    struct PasswordReset {
        QString mobile, areaCode, mobileCode, newPwd, imgCode;
    };
    // `done` runs only when the reply's user has an id.
    virtual void resetPassword(const PasswordReset& r, std::function<void()> done) = 0;
    // The calling codes of the countries matching the text ("" for all).
    virtual void callingCodes(const QString& country, std::function<void(const QList<AreaModel>&)> done) = 0;
    // Reads the route file; when it has a default line, that line is archived and applied, then
    // `done` gets the lines. Nothing runs without one (the line in force stays).
    virtual void serverLines(std::function<void(const NetWorkingConfigInfo&)> done) = 0;
    virtual void applyServerLine(const std::optional<ServerConfigInfo>& line) = 0;

    // ---- the signed-in user (the real-name gate and the web sign-in) ----
    virtual QString userUid() const = 0;
    virtual void logout() = 0;
    // `done(success, reply)`.
    virtual void fetchCertifyId(const QString& name, const QString& idCard, const QString& metaInfoJson,
                                std::function<void(bool, const QVariant&)> done) = 0;
    // Reports a passed face verification; the answer changes nothing.
    virtual void reportVerified() = 0;
    // The web sign-in ticket scanned, and confirmed; `done` runs only on success.
    // What the screen reads of the reply: its "status" and "message" (the rest, which may carry
    // the web session's sign-in, stays here).
    struct WebSignInReply {
        QString status;
        QString message;
    };
    virtual void reportWebScan(const QString& uuid, std::function<void(const WebSignInReply& reply)> done) = 0;
    virtual void confirmWebSignIn(const QString& uuid, std::function<void(const WebSignInReply& reply)> done) = 0;

    // The implementation over the REST client of `context`; the signed-in part uses `userUid`
    // and `logout` (empty and nothing when signed out).
    static std::shared_ptr<SignInService> over(SharedContext* context, QString userUid = {},
                                               std::function<void()> logout = {});
    static std::shared_ptr<SignInService> overAccount(const std::shared_ptr<Account>& account);
    // The agreement pages beside the REST base, in the language of the client ("zh" for Chinese,
    // else "en"): "<base>/agreement/service.html?lang=.." and "<base>/agreement/privacy.html?lang=..".
    static QString agreementPageUrl(const QString& baseUrl, bool serviceAgreement, const QString& language);
    // The image-code address: REST base, "api/general/getImgCode", the phone text percent-encoded.
    static QString imageCodeUrl(const QString& baseUrl, const QString& phone);
};

}  // namespace signin
