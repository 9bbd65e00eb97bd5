#pragma once
// The sign-in screen: a user name (phone number or account, by the server's useMobileRegister)
// with a password or an SMS code. The checks run in a fixed order and stop at the first failure
// with one warning; a passing tap sends one request (a process-wide one-second guard drops
// repeated taps); a signed-in user goes to the callback the screen was made with.
// Also: the SMS countdown, the calling-code picker, registration, the password reset, the
// server-line chooser with its first-launch guide and the agreement box.

#include "shell/navigation/BaseViewController.h"
#include "signin/ChooseMeunAlertView.h"
#include "signin/SignInService.h"
#include "storage/IMLoginUser.h"

#include <QVariantMap>
#include <functional>
#include <memory>

class SharedContext;
class Timer;

// In its own namespace while the shell still carries a placeholder screen of the same name.
namespace signin {


class SignInViewController : public ShowNavBarViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app shell")
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString smsCode READ smsCode WRITE setSmsCode NOTIFY changed)
    Q_PROPERTY(QString areaCode READ areaCode NOTIFY changed)
    Q_PROPERTY(bool useMobileRegister READ useMobileRegister NOTIFY changed)
    Q_PROPERTY(int loginType READ loginType NOTIFY changed)
    Q_PROPERTY(bool passwordVisible READ passwordVisible NOTIFY changed)
    Q_PROPERTY(bool agreed READ agreed NOTIFY changed)
    Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY changed)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY changed)
    Q_PROPERTY(bool guideVisible READ guideVisible NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(ChooseMeunAlertView* chooser READ chooser CONSTANT)

public:
    using LoginSuccess = std::function<void(IMLoginUserPtr)>;

    SignInViewController(std::shared_ptr<SignInService> service, LoginSuccess loginSuccess, QObject* parent = nullptr);
    ~SignInViewController() override;

    QString userName() const { return userName_; }
    void setUserName(const QString& v);
    QString password() const { return password_; }
    void setPassword(const QString& v);
    QString smsCode() const { return smsCode_; }
    void setSmsCode(const QString& v);
    QString areaCode() const { return areaCode_; }
    bool useMobileRegister() const { return useMobileRegister_; }
    int loginType() const { return loginType_; }
    bool passwordVisible() const { return passwordVisible_; }
    bool agreed() const { return checkFlag_ == 0; }
    QString sendTitle() const { return sendTitle_; }
    bool sendEnabled() const { return sendEnabled_; }
    bool guideVisible() const { return guideVisible_; }
    QString versionText() const;
    ChooseMeunAlertView* chooser();
    qint64 count() const { return count_; }

    // Phone mode (YES) or account mode; the shell calls it when the app config changes.
    Q_INVOKABLE void updateUIWithUseMobileRegister(bool useMobileRegister);
    // 0 "密码", 1 "验证码".
    Q_INVOKABLE void changeLogInType(int type);
    Q_INVOKABLE void clickPsd();
    Q_INVOKABLE void sendClick();
    Q_INVOKABLE void MX_beginLogin();
    Q_INVOKABLE void doArea();
    Q_INVOKABLE void doRegister();
    Q_INVOKABLE void doForgetPassword();
    Q_INVOKABLE void changeServerAction();
    Q_INVOKABLE void checkPressed();
    // A link of the agreement line: "-1" or "-2".
    Q_INVOKABLE void openAgreementLink(const QString& link);
    Q_INVOKABLE void dismissGuide();
    void changeAreaCode(const QString& code);

    // The sign-in form as it would be sent now.
    SignInService::Credentials getParameters() const;
    // What the registration screen hands back after an account-mode registration.
    void registerSuccessBack(const QString& areaCode, const QString& userName, const QString& password);

    // The process-wide guard against repeated sign-in taps (cleared one second after it is set).
    static bool loginDebounceSet();

signals:
    void changed();

private:
    void doLogin2AuthToHTTPServer(const SignInService::Credentials& credentials);
    void sendVerVode();
    void handleTimer();
    void removeAD();
    void showChooser(const NetWorkingConfigInfo& info, bool first);
    void set(QString& field, const QString& value);

    std::shared_ptr<SignInService> service_;
    LoginSuccess loginSuccess_;
    int checkFlag_ = 1;
    qint64 loginType_ = 0;
    QString userName_, password_, smsCode_;
    QString areaCode_ = QStringLiteral("+86");
    bool useMobileRegister_ = false;
    bool passwordVisible_ = false;
    QString sendTitle_;
    bool sendEnabled_ = true;
    bool guideVisible_ = false;
    qint64 count_ = 60;
    std::unique_ptr<Timer> timer_;
    std::unique_ptr<Timer> loadDelay_;
    std::shared_ptr<void> mobileRegisterWatch_;
    ChooseMeunAlertView* chooseMeunAlertView_ = nullptr;
};

}  // namespace signin
