#pragma once
// The registration screen: phone mode (phone number with calling code, password, image code and
// SMS code) or account mode (account name, nickname and password), following useMobileRegister;
// an invitation code when the server's inviteSwitch was on when the screen was built. The checks
// run in a fixed order with one warning for the first failure; the requests go through the
// sign-in service. After an account-mode registration the callback gets the calling code, the
// account name and the password, and the screen closes.

#include "shell/navigation/BaseViewController.h"

#include <functional>
#include <memory>

class Timer;

namespace signin {
class SignInService;
}

class SignUpController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sign-in screen")
    Q_PROPERTY(QString userName READ userName NOTIFY changed)
    Q_PROPERTY(QString nickname READ nickname WRITE setNickname NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString inviteCode READ inviteCode WRITE setInviteCode NOTIFY changed)
    Q_PROPERTY(QString graphicsCode READ graphicsCode WRITE setGraphicsCode NOTIFY changed)
    Q_PROPERTY(QString vCode READ vCode WRITE setVCode NOTIFY changed)
    Q_PROPERTY(QString areaCode READ areaCode NOTIFY changed)
    Q_PROPERTY(bool useMobileRegister READ useMobileRegister NOTIFY changed)
    Q_PROPERTY(bool inviteSwitch READ inviteSwitch CONSTANT)
    Q_PROPERTY(bool passwordVisible READ passwordVisible NOTIFY changed)
    Q_PROPERTY(bool agreed READ agreed NOTIFY changed)
    Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY changed)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY changed)
    Q_PROPERTY(QString imageCodeSource READ imageCodeSource NOTIFY changed)

public:
    using Callback = std::function<void(const QString& areaCode, const QString& userName, const QString& password)>;

    SignUpController(std::shared_ptr<signin::SignInService> service, Callback callback, QObject* parent = nullptr);
    ~SignUpController() override;

    QString userName() const { return userName_; }
    // Sets the user-name text without the input filter (tests and restored state).
    void setUserName(const QString& v);
    QString nickname() const { return nickname_; }
    void setNickname(const QString& v);
    QString password() const { return password_; }
    void setPassword(const QString& v);
    QString inviteCode() const { return inviteCode_; }
    void setInviteCode(const QString& v);
    QString graphicsCode() const { return graphicsCode_; }
    void setGraphicsCode(const QString& v);
    QString vCode() const { return vCode_; }
    void setVCode(const QString& v);
    QString areaCode() const { return areaCode_; }
    bool useMobileRegister() const { return useMobileRegister_; }
    bool inviteSwitch() const { return inviteSwitch_; }
    bool passwordVisible() const { return passwordVisible_; }
    bool agreed() const { return checkFlag_ == 0; }
    QString sendTitle() const { return sendTitle_; }
    bool sendEnabled() const { return sendEnabled_; }
    QString imageCodeSource() const { return imageCodeSource_; }
    int seconds() const { return seconds_; }

    Q_INVOKABLE void updateUIWithUseMobileRegister(bool useMobileRegister);
    // The user-name field's input filter: the edit that turns the text into newText is taken
    // only when what it inserts is digits (phone mode) or letters and digits (account mode).
    Q_INVOKABLE bool userNameEdited(const QString& newText);
    // Editing of the user-name field ended.
    Q_INVOKABLE void userNameEditingFinished();
    Q_INVOKABLE void getImageCode();
    Q_INVOKABLE void getSmsCode();
    Q_INVOKABLE void doRegister();
    Q_INVOKABLE void backLogin();
    Q_INVOKABLE void checkPressed();
    Q_INVOKABLE void clickPsd();
    Q_INVOKABLE void doArea();
    Q_INVOKABLE void openAgreementLink(const QString& link);
    void changeAreaCode(const QString& code);

signals:
    void changed();

private:
    void showTime();
    void set(QString& field, const QString& value);

    std::shared_ptr<signin::SignInService> service_;
    Callback registerSuccessBack_;
    int checkFlag_ = 1;
    int seconds_ = 100;
    QString userName_, nickname_, password_, inviteCode_, graphicsCode_, vCode_;
    QString areaCode_ = QStringLiteral("+86");
    bool useMobileRegister_ = false;
    bool inviteSwitch_ = false;
    std::shared_ptr<void> mobileRegisterWatch_;
    bool passwordVisible_ = false;
    QString sendTitle_;
    bool sendEnabled_ = true;
    QString imageCodeSource_;
    std::unique_ptr<Timer> timer_;
};
