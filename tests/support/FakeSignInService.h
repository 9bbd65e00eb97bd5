/*
 * Logs sign-in requests and parks the completion of each in a field named after the request, where
 * it waits until the test calls it. There is one field per kind, so a repeated request replaces
 * the completion of the one before, while requests of different kinds can be answered in any
 * order. Calls without a completion, such as logout(), are just logged. The switches, the terms
 * address and the user id are plain reads that leave no record.
 */
#pragma once
// A recording SignInService: answers the server's switches and the user set on it, records every
// call in `log` with its arguments, and keeps each request's completion so that the test answers it.
//
//     auto service = std::make_shared<testsupport::FakeSignInService>();
//     AreaViewController picker(service);                 // log: {"op": "callingCodes", "country": ""}
//     service->callingCodesDone({area});                  // the server's answer

#include "signin/SignInService.h"
#include "support/CallLog.h"

namespace testsupport {

class FakeSignInService : public signin::SignInService {
public:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    // Read anew on each query, as is invite, so a change made in mid-test shows at the next query
    // but is not announced to anyone.
    bool mobileRegister = false;
    bool invite = false;
    QString uid;

    // The completions of the last request of each kind.
    std::function<void(IMLoginUserPtr)> signInDone;
    // Carries no result, so the test can complete the request or leave it waiting, but cannot
    // report a failure through it; smsCodeDone takes a flag for that.
    std::function<void()> sendSignInSmsDone;
    std::function<void(const QImage&)> imageCodeDone;
    std::function<void(bool)> smsCodeDone;
    std::function<void()> registerUserDone;
    std::function<void()> resetPasswordDone;
    std::function<void(const QList<AreaModel>&)> callingCodesDone;
    std::function<void(const NetWorkingConfigInfo&)> serverLinesDone;
    std::function<void(bool, const QVariant&)> fetchCertifyIdDone;
    std::function<void(const WebSignInReply&)> reportWebScanDone;
    std::function<void(const WebSignInReply&)> confirmWebSignInDone;

    bool useMobileRegister() const override { return mobileRegister; }
    bool inviteSwitch() const override { return invite; }
    QString legalTermsUrl() const override { return QStringLiteral("http://h.test/agreement.html"); }

    void signIn(const Credentials& c, std::function<void(IMLoginUserPtr)> done) override {
        // All four fields are logged whichever way the user signs in, so a field that the chosen
        // way does not need shows whatever the caller left in it.
        log->record("signIn", {{"userName", c.userName}, {"password", c.password}, {"smsCode", c.smsCode},
                               {"bySmsCode", c.bySmsCode}});
        // The field is empty before the first request, and calling it then throws
        // std::bad_function_call. It stays filled after the test has called it, so a second call
        // answers the same request again. The other completion fields behave alike.
        signInDone = std::move(done);
    }
    void sendSignInSms(const QString& mobile, const QString& areaCode, std::function<void()> done) override {
        log->record("sendSignInSms", {{"mobile", mobile}, {"areaCode", areaCode}});
        sendSignInSmsDone = std::move(done);
    }
    void imageCode(const QString& phone, std::function<void(const QImage&)> done) override {
        log->record("imageCode", {{"phone", phone}});
        imageCodeDone = std::move(done);
    }
    void smsCode(const QString& phone, const QString& areaCode, const QString& imgCode,
                 std::function<void(bool)> done) override {
        log->record("smsCode", {{"phone", phone}, {"areaCode", areaCode}, {"imgCode", imgCode}});
        smsCodeDone = std::move(done);
    }
    void registerUser(const Registration& r, std::function<void()> done) override {
        // The fields are copied into the record one by one. A field added to Registration stays
        // out of the log until it is listed here, and the same goes for PasswordReset below.
        log->record("registerUser", {{"mobile", r.mobile},
                                     {"areaCode", r.areaCode},
                                     {"mobileCode", r.mobileCode},
                                     {"password", r.password},
                                     {"invitationCode", r.invitationCode},
                                     {"imgCode", r.imgCode},
                                     {"nickname", r.nickname}});
        registerUserDone = std::move(done);
    }
    void resetPassword(const PasswordReset& r, std::function<void()> done) override {
        log->record("resetPassword", {{"mobile", r.mobile},
                                      {"areaCode", r.areaCode},
                                      {"mobileCode", r.mobileCode},
                                      {"newPwd", r.newPwd},
                                      {"imgCode", r.imgCode}});
        resetPasswordDone = std::move(done);
    }
    void callingCodes(const QString& country, std::function<void(const QList<AreaModel>&)> done) override {
        log->record("callingCodes", {{"country", country}});
        callingCodesDone = std::move(done);
    }
    void serverLines(std::function<void(const NetWorkingConfigInfo&)> done) override {
        log->record("serverLines");
        serverLinesDone = std::move(done);
    }
    void applyServerLine(const std::optional<ServerConfigInfo>& line) override {
        // Passing no line is logged as an empty apiUrl, which looks the same as a line whose
        // apiUrl is empty. The other fields of the line are not recorded.
        log->record("applyServerLine", {{"apiUrl", line ? line->apiUrl : QString()}});
    }
    QString userUid() const override { return uid; }
    // Leaves uid as it is; a test that needs a signed-out user afterwards clears the field itself.
    void logout() override { log->record("logout"); }
    void fetchCertifyId(const QString& name, const QString& idCard, const QString& metaInfoJson,
                        std::function<void(bool, const QVariant&)> done) override {
        // The metaInfoJson argument is logged under the key mateInfo, so a test has to look for
        // that spelling.
        log->record("fetchCertifyId", {{"name", name}, {"idCard", idCard}, {"mateInfo", metaInfoJson}});
        fetchCertifyIdDone = std::move(done);
    }
    void reportVerified() override { log->record("reportVerified"); }
    void reportWebScan(const QString& uuid, std::function<void(const WebSignInReply&)> done) override {
        log->record("reportWebScan", {{"uuid", uuid}});
        // Kept apart from confirmWebSignInDone although both take the same reply type, so a test
        // can deliver the scan reply even after the confirmation was requested.
        reportWebScanDone = std::move(done);
    }
    void confirmWebSignIn(const QString& uuid, std::function<void(const WebSignInReply&)> done) override {
        log->record("confirmWebSignIn", {{"uuid", uuid}});
        confirmWebSignInDone = std::move(done);
    }
};

}  // namespace testsupport
