/*
 * Turns what the screens ask for into REST calls on one shared context. A typical request builds a
 * parameter map, hands it to the HTTP helper and wraps the caller's completion, so that an
 * unusable reply is dropped or becomes a flag before the screen hears of it. The agreement text
 * and the image code are fetched by full address through an HttpService instead. Server settings
 * are looked up through the context at each call and not kept here. For a signed-in user the
 * service also carries a user id and a sign-out callback.
 */
#include "signin/SignInService.h"

#include "engine/Account.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "server/HttpService.h"
#include "server/SharedContext.h"

#include <QTextDocumentFragment>
#include <QUrl>

namespace signin {
namespace {

// With a null context the switches read false, the address is empty and requests end without
// running their completion. agreementText() is the exception: it still answers, with nothing.
// userUid() and logout() do not depend on the context.
class HttpSignInService : public SignInService {
public:
    HttpSignInService(SharedContext* context, QString userUid, std::function<void()> logout)
        : context_(context), userUid_(std::move(userUid)), logout_(std::move(logout)) {}

    bool useMobileRegister() const override { return context_ && context_->ipServer()->useMobileRegister; }
    bool inviteSwitch() const override { return context_ && context_->ipServer()->inviteSwitch; }
    QString legalTermsUrl() const override {
        return context_ ? context_->ipServer()->BASE_URL + QStringLiteral("/agreement.html") : QString();
    }

    std::shared_ptr<void> watchUseMobileRegister(std::function<void(bool)> changed) override {
        if (!context_) return nullptr;
        const std::shared_ptr<IPServer> ip = context_->ipServer();
        const int id = ip->observeUseMobileRegister(std::move(changed));
        std::weak_ptr<IPServer> weak = ip;
        // The pointer is null but still owns this deleter, which runs when the last copy of the
        // handle is dropped. Testing the handle as a bool therefore gives false even while the
        // watch is on. The weak reference keeps the handle from prolonging the server object's
        // life; once that is gone there is nothing to remove. The watch stays with the object that
        // was current when it was set up.
        return std::shared_ptr<void>(nullptr, [weak, id](void*) {
            if (auto server = weak.lock()) server->removeObserver(id);
        });
    }

    void agreementText(bool serviceAgreement, std::function<void(const std::optional<QString>&)> done) override {
        // With an empty base the address would be a bare path such as
        // "/agreement/service.html?lang=en", so the caller gets its "nothing" answer at once.
        if (!context_ || context_->ipServer()->BASE_URL.isEmpty()) {
            if (done) done(std::nullopt);
            return;
        }
        HttpServiceManager* manager = context_->httpManager();
        // The reply handlers below capture only done, so they do not need this object when the
        // answer arrives.
        HttpService service(agreementPageUrl(context_->ipServer()->BASE_URL, serviceAgreement,
                                             MLXLanguage::currentLanguage()),
                            manager ? manager->handle() : HttpService::UserHandle());
        service.requestWithMethod(
            HttpService::GET, {}, nullptr,
            [done](const HttpTask&, const QByteArray& data) {
                // The page is HTML of the server's; only its text is shown.
                // A blank line between paragraphs, as the page spaces them.
                QString text = QTextDocumentFragment::fromHtml(QString::fromUtf8(data)).toPlainText().trimmed();
                // Trimming has to come before this step, or blank lines at the ends would be
                // doubled too. "A\nB" becomes "A\n\nB".
                text.replace(QLatin1Char('\n'), QStringLiteral("\n\n"));
                // A page with markup but no text counts as unreadable, the same as a failed
                // request.
                if (done) done(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
            },
            [done](const HttpTask&, const HttpError& error) {
                IMLOG(QStringLiteral("协议页面err:%1").arg(error.localizedDescription));
                if (done) done(std::nullopt);
            });
    }

    void signIn(const Credentials& c, std::function<void(IMLoginUserPtr)> done) override {
        if (!context_) return;
        const QString token = UserDefaults::stringValue(QStringLiteral("Device_Toke"));
        QVariantMap params{{"userName", c.userName}, {"umDeviceToken", token}};
        // bySmsCode alone picks the form. With it the password goes out as an empty string
        // whatever c.password holds; without it there is no "mobileCode" key.
        if (c.bySmsCode) {
            params.insert("loginType", QStringLiteral("3"));
            params.insert("password", QString());
            params.insert("mobileCode", c.smsCode);
        } else {
            params.insert("loginType", QStringLiteral("1"));
            params.insert("password", c.password);
        }
        context_->httpHelper()->QX_LoginCheckToServer(params, [done](IMLoginUserPtr user) {
            // A null user ends the attempt silently, so a caller cannot use done to learn of a
            // failure.
            if (user && done) done(user);
        });
    }

    void sendSignInSms(const QString& mobile, const QString& areaCode, std::function<void()> done) override {
        if (!context_) return;
        // The user id and the image code are sent as empty strings, not left out.
        const QVariantMap params{{IMLoginUser::userUidStrKey, QString()}, {"areaCode", areaCode},
                                 {"imgCode", QString()},     {"language", QStringLiteral("zh")},
                                 {"mobile", mobile},         {"smsType", QStringLiteral("1")}};
        context_->httpHelper()->apiSendSmsToServer(params, [done](const RestOutcome& outcome) {
            if (outcome.ok() && done) done();
        });
    }

    void imageCode(const QString& phone, std::function<void(const QImage&)> done) override {
        if (!context_) return;
        HttpServiceManager* manager = context_->httpManager();
        HttpService service(imageCodeUrl(context_->ipServer()->BASE_URL, phone),
                            manager ? manager->handle() : HttpService::UserHandle());
        service.requestWithMethod(
            HttpService::GET, {}, nullptr,
            [done](const HttpTask&, const QByteArray& data) {
                const QImage image = QImage::fromData(data);
                // Bytes that do not decode to a picture are dropped without a call, so the screen
                // keeps what it was showing. A failed request below is only logged.
                if (!image.isNull() && done) done(image);
            },
            [](const HttpTask&, const HttpError& error) {
                IMLOG(QStringLiteral("图形码err:%1").arg(error.localizedDescription));
            });
    }

    void smsCode(const QString& phone, const QString& areaCode, const QString& imgCode,
                 std::function<void(bool)> done) override {
        if (!context_) return;
        // "language" is always "zh".
        const QVariantMap body{{"areaCode", areaCode}, {"mobile", phone}, {"imgCode", imgCode}, {"language", "zh"}};
        context_->httpHelper()->QX_GetSmsCodeCheckToServer(body, [done](const std::optional<QVariant>& data) {
            // Unlike the completions that run on success alone, this one also passes on a reply
            // without data, as false.
            if (done) done(data.has_value());
        });
    }

    void registerUser(const Registration& r, std::function<void()> done) override {
        if (!context_) return;
        QVariantMap body{{"areaCode", r.areaCode}, {"mobile", r.mobile},   {"mobileCode", r.mobileCode},
                         {"password", r.password}, {"imgCode", r.imgCode}, {"nickname", r.nickname}};
        // The switch is read as the request is built. While it is off the key is missing
        // altogether, even if the form supplied a code.
        if (context_->ipServer()->inviteSwitch) body.insert("invitationCode", r.invitationCode);
        context_->httpHelper()->QX_RegisterCheckToServer(body, withUserId(std::move(done)));
    }

    void resetPassword(const PasswordReset& r, std::function<void()> done) override {
        if (!context_) return;
        const QVariantMap body{{"areaCode", r.areaCode}, {"mobile", r.mobile}, {"mobileCode", r.mobileCode},
                               {"newPwd", r.newPwd},     {"imgCode", r.imgCode}};
        context_->httpHelper()->QX_ForgetPswCheckToServer(body, withUserId(std::move(done)));
    }

    void callingCodes(const QString& country, std::function<void(const QList<AreaModel>&)> done) override {
        if (!context_) return;
        context_->httpHelper()->getWorldPhoneCodeCheckToServer({{"country", country}}, [done](const QList<AreaModel>& list) {
            if (done) done(list);
        });
    }

    void serverLines(std::function<void(const NetWorkingConfigInfo&)> done) override {
        if (!context_) return;
        // The callback takes the context and not this, because the service may be gone when the
        // route file arrives. The context itself must outlive the request.
        SharedContext* context = context_;
        context_->httpHelper()->getCongfigJsonFileComplete([context, done](const std::optional<QVariant>& json) {
            if (!json) return;
            auto info = NetWorkingConfigInfo::fromJson(*json);
            if (!info || info->server.isEmpty()) return;  // no line to apply: keep the one in force
            // A file can list servers and still have no default among them; then nothing is stored
            // or applied either.
            const auto line = info->getDefaultServerInfo();
            if (!line) return;
            // The order matters: the default address is filled in before archiving, so the stored
            // copy names the line that is applied, and the line is in force before done runs.
            info->defaultApiUrl = line->apiUrl;
            info->archive();
            context->setServerInfo(line);
            if (done) done(*info);
        });
    }

    void applyServerLine(const std::optional<ServerConfigInfo>& line) override {
        if (context_) context_->setServerInfo(line);
    }

    QString userUid() const override { return userUid_; }
    void logout() override {
        if (logout_) logout_();
    }

    void fetchCertifyId(const QString& name, const QString& idCard, const QString& metaInfoJson,
                        std::function<void(bool, const QVariant&)> done) override {
        if (!context_) return;
        // The text in metaInfoJson travels under the key "mateInfo".
        const QVariantMap body{{"userUid", userUid_}, {"name", name}, {"idCard", idCard}, {"mateInfo", metaInfoJson}};
        context_->httpHelper()->fetchCertifyId(body, [done](bool success, const QVariant& data) {
            if (done) done(success, data);
        });
    }

    void reportVerified() override {
        if (!context_) return;
        context_->httpHelper()->uploadAuthSccuess({{"userUid", userUid_}, {"status", QStringLiteral("1")}},
                                                  [](bool, const QVariant&) {});
    }

    void reportWebScan(const QString& uuid, std::function<void(const WebSignInReply&)> done) override {
        if (context_) context_->httpHelper()->apiDoScanToServer(webSignInBody(uuid), onSuccess(std::move(done)));
    }
    void confirmWebSignIn(const QString& uuid, std::function<void(const WebSignInReply&)> done) override {
        if (context_) context_->httpHelper()->apiQRdoLoginToServer(webSignInBody(uuid), onSuccess(std::move(done)));
    }

private:
    // Shared by registration and password reset: it drops the user from the reply and runs done
    // only if that user is there and has an id.
    static std::function<void(IMLoginUserPtr)> withUserId(std::function<void()> done) {
        return [done = std::move(done)](IMLoginUserPtr user) {
            if (user && user->userUid && done) done();
        };
    }
    static std::function<void(const RestOutcome&)> onSuccess(std::function<void(const WebSignInReply&)> done) {
        return [done = std::move(done)](const RestOutcome& outcome) {
            if (!outcome.ok() || !done) return;
            // A reply that is not an object gives an empty map, and missing keys give empty
            // strings, so done still runs on success but may get two empty texts.
            const QVariantMap reply = outcome.object.toMap();
            done({reply.value("status").toString(), reply.value("message").toString()});
        };
    }
    // Scan and confirmation send the same body; the uuid ties both to one ticket.
    QVariantMap webSignInBody(const QString& uuid) const { return {{"userUid", userUid_}, {"uuid", uuid}}; }

    // Not owned: it has to outlive the service and the replies still on their way.
    SharedContext* context_;
    QString userUid_;
    std::function<void()> logout_;
};

}  // namespace

std::shared_ptr<SignInService> SignInService::over(SharedContext* context, QString userUid, std::function<void()> logout) {
    return std::make_shared<HttpSignInService>(context, std::move(userUid), std::move(logout));
}

std::shared_ptr<SignInService> SignInService::overAccount(const std::shared_ptr<Account>& account) {
    if (!account) return nullptr;
    // A strong pointer in the sign-out callback would keep the account alive for as long as some
    // screen holds the service. After the account is gone, logout() does nothing. The user id, in
    // contrast, is copied now and does not follow later changes.
    std::weak_ptr<Account> weak = account;
    return over(account->sharedContext(), account->loginRostoer().user_uid, [weak] {
        if (const auto a = weak.lock()) a->logout();
    });
}

// The language is matched by prefix: "zh-Hans" gives "?lang=zh", while "fr" or an empty language
// gives "?lang=en". The base is joined as it is, so it should not end in a slash.
QString SignInService::agreementPageUrl(const QString& baseUrl, bool serviceAgreement, const QString& language) {
    return baseUrl + (serviceAgreement ? QStringLiteral("/agreement/service.html") : QStringLiteral("/agreement/privacy.html")) +
           (language.startsWith(u"zh") ? QStringLiteral("?lang=zh") : QStringLiteral("?lang=en"));
}

QString SignInService::imageCodeUrl(const QString& baseUrl, const QString& phone) {
    // The three-argument arg() fills all places in one pass, so a "%2" inside a value is not taken
    // for a placeholder. That matters with percent-encoded text: "+8613" becomes "%2B8613".
    return QStringLiteral("%1/%2/%3")
        .arg(baseUrl, QStringLiteral("api/general/getImgCode"), QString::fromLatin1(QUrl::toPercentEncoding(phone)));
}

}  // namespace signin
