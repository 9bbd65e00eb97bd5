#pragma once
// A recording SignInService: answers the server's switches set on it, records each call with its
// arguments in `calls`, and keeps each request's completion so that the test answers it.
//
//     auto service = std::make_shared<FakeSignInService>();
//     AreaViewController picker(service);          // calls: "callingCodes "
//     service->callingCodesDone({area});           // the server's answer

#include "signin/SignInService.h"

#include <QStringList>

class FakeSignInService : public signin::SignInService {
public:
    bool mobileRegister = false;
    bool invite = false;
    QString uid;
    QStringList calls;  // "<operation> <arguments separated by spaces>"
    int logouts = 0;

    // The completions of the last request of each kind.
    std::function<void(IMLoginUserPtr)> signInDone;
    std::function<void()> sendSignInSmsDone;
    std::function<void(const QImage&)> imageCodeDone;
    std::function<void(bool)> smsCodeDone;
    std::function<void()> registerUserDone;
    std::function<void()> resetPasswordDone;
    std::function<void(const QList<AreaModel>&)> callingCodesDone;
    std::function<void(const NetWorkingConfigInfo&)> serverLinesDone;
    std::function<void(bool, const QVariant&)> fetchCertifyIdDone;
    std::function<void(const QVariantMap&)> reportWebScanDone;
    std::function<void(const QVariantMap&)> confirmWebSignInDone;

    bool useMobileRegister() const override { return mobileRegister; }
    bool inviteSwitch() const override { return invite; }
    QString legalTermsUrl() const override { return QStringLiteral("http://h.test/agreement.html"); }

    void signIn(const QVariantMap& params, std::function<void(IMLoginUserPtr)> done) override {
        record({QStringLiteral("signIn"), params.value(QStringLiteral("userName")).toString()});
        signInDone = std::move(done);
    }
    void sendSignInSms(const QString& mobile, const QString& areaCode, std::function<void()> done) override {
        record({QStringLiteral("sendSignInSms"), mobile, areaCode});
        sendSignInSmsDone = std::move(done);
    }
    void imageCode(const QString& phone, std::function<void(const QImage&)> done) override {
        record({QStringLiteral("imageCode"), phone});
        imageCodeDone = std::move(done);
    }
    void smsCode(const QString& phone, const QString& areaCode, const QString& imgCode,
                 std::function<void(bool)> done) override {
        record({QStringLiteral("smsCode"), phone, areaCode, imgCode});
        smsCodeDone = std::move(done);
    }
    void registerUser(const Registration& r, std::function<void()> done) override {
        record({QStringLiteral("registerUser"), r.mobile, r.areaCode, r.mobileCode, r.password, r.invitationCode,
                r.imgCode, r.nickname});
        registerUserDone = std::move(done);
    }
    void resetPassword(const PasswordReset& r, std::function<void()> done) override {
        record({QStringLiteral("resetPassword"), r.mobile, r.areaCode, r.mobileCode, r.newPwd, r.imgCode});
        resetPasswordDone = std::move(done);
    }
    void callingCodes(const QString& country, std::function<void(const QList<AreaModel>&)> done) override {
        record({QStringLiteral("callingCodes"), country});
        callingCodesDone = std::move(done);
    }
    void serverLines(std::function<void(const NetWorkingConfigInfo&)> done) override {
        record({QStringLiteral("serverLines")});
        serverLinesDone = std::move(done);
    }
    void applyServerLine(const std::optional<ServerConfigInfo>& line) override {
        record({QStringLiteral("applyServerLine"), line ? line->apiUrl : QString()});
    }
    QString userUid() const override { return uid; }
    void logout() override {
        record({QStringLiteral("logout")});
        ++logouts;
    }
    void fetchCertifyId(const QString& name, const QString& idCard, const QString&,
                        std::function<void(bool, const QVariant&)> done) override {
        record({QStringLiteral("fetchCertifyId"), name, idCard});
        fetchCertifyIdDone = std::move(done);
    }
    void reportVerified() override { record({QStringLiteral("reportVerified")}); }
    void reportWebScan(const QString& uuid, std::function<void(const QVariantMap&)> done) override {
        record({QStringLiteral("reportWebScan"), uuid});
        reportWebScanDone = std::move(done);
    }
    void confirmWebSignIn(const QString& uuid, std::function<void(const QVariantMap&)> done) override {
        record({QStringLiteral("confirmWebSignIn"), uuid});
        confirmWebSignInDone = std::move(done);
    }

private:
    void record(const QStringList& call) { calls << call.join(QLatin1Char(' ')); }
};
