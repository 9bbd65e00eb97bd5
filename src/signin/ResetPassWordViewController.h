/*
 * Declares the state and actions of the password reset form, with one base class for the behaviour
 * and two thin subclasses. QML writes the text fields through setters that all end in set(), calls
 * the invokable actions, and reads the properties again on the shared changed() signal. The usual
 * order is phone, image code, SMS code, reset. sendEnabled_, sendTitle_, seconds_ and timer_
 * together describe the SMS countdown and have to change together.
 */
#pragma once
// The two password reset screens: ResetPassWordViewController from the sign-in screen (signed
// out) and ForgetViewController from the change-password screens (signed in). Same fields,
// checks, texts and requests; they differ in their look and in the countdown's texts.

#include "foundation/Timer.h"
#include "shell/navigation/BaseViewController.h"

#include <memory>

namespace signin {
// A forward declaration is enough for the shared_ptr member and keeps the service's header out of
// this one.
class SignInService;
}

class PasswordResetScreen : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("base of the password reset screens")
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString passwordConfirm READ passwordConfirm WRITE setPasswordConfirm NOTIFY changed)
    Q_PROPERTY(QString graphicsCode READ graphicsCode WRITE setGraphicsCode NOTIFY changed)
    Q_PROPERTY(QString vCode READ vCode WRITE setVCode NOTIFY changed)
    Q_PROPERTY(QString areaCode READ areaCode NOTIFY changed)
    Q_PROPERTY(bool passwordVisible READ passwordVisible NOTIFY changed)
    Q_PROPERTY(bool passwordConfirmVisible READ passwordConfirmVisible NOTIFY changed)
    Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY changed)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY changed)
    Q_PROPERTY(bool counting READ counting NOTIFY changed)
    Q_PROPERTY(QString imageCodeSource READ imageCodeSource NOTIFY changed)

public:
    QString phone() const { return phone_; }
    void setPhone(const QString& v) { set(phone_, v); }
    QString password() const { return password_; }
    void setPassword(const QString& v) { set(password_, v); }
    QString passwordConfirm() const { return passwordConfirm_; }
    void setPasswordConfirm(const QString& v) { set(passwordConfirm_, v); }
    QString graphicsCode() const { return graphicsCode_; }
    void setGraphicsCode(const QString& v) { set(graphicsCode_, v); }
    QString vCode() const { return vCode_; }
    void setVCode(const QString& v) { set(vCode_, v); }
    QString areaCode() const { return areaCode_; }
    bool passwordVisible() const { return passwordVisible_; }
    bool passwordConfirmVisible() const { return passwordConfirmVisible_; }
    QString sendTitle() const { return sendTitle_; }
    bool sendEnabled() const { return sendEnabled_; }
    // No timer exists until an SMS code has been sent, hence the null test. It is also false while
    // the SMS request is pending, although sendEnabled() is false by then.
    bool counting() const { return timer_ && timer_->isActive(); }
    QString imageCodeSource() const { return imageCodeSource_; }
    // Holds 60 both when idle and at the start of a count, so counting() is the one to ask whether
    // a countdown runs.
    int seconds() const { return seconds_; }

    // Leaving the phone field requests a picture for that number; an empty field brings the
    // missing-phone warning instead.
    Q_INVOKABLE void phoneEditingFinished() { getImageCode(); }
    Q_INVOKABLE void getImageCode();
    Q_INVOKABLE void getSmsCode();
    Q_INVOKABLE void doForgetPwd();
    Q_INVOKABLE void doArea();
    Q_INVOKABLE void clickPsd();
    Q_INVOKABLE void click2Psd();
    Q_INVOKABLE void backLogin();
    // The areaCode property has no WRITE, so a pick from the calling-code list comes in here.
    void changeAreaCode(const QString& code) { set(areaCode_, code); }

signals:
    // One signal serves all properties, so a method that changes several fields sets them first
    // and emits afterwards; QML would otherwise read a half-updated state.
    void changed();

protected:
    // The countdown's texts: "60 s" / "%d s" / "发送" or "60s" / "%ds" / "重新发送".
    struct CountdownStyle {
        // Second 59 reads "59 s" when true and "59s" when false.
        bool spaced;
        // Already translated by the subclass. It appears only after a finished countdown; the
        // first title is set by the base constructor.
        QString endTitle;
    };
    PasswordResetScreen(std::shared_ptr<signin::SignInService> service, QString viewName, CountdownStyle style,
                        QObject* parent);
    ~PasswordResetScreen() override;

private:
    void showTime();
    void set(QString& field, const QString& value);
    QString secondsText() const;

    // Must not be null: the image, SMS and reset requests call it without a test.
    std::shared_ptr<signin::SignInService> service_;
    CountdownStyle style_;
    QString phone_, password_, passwordConfirm_, graphicsCode_, vCode_;
    // Kept with its plus; getSmsCode and doForgetPwd strip it from a copy, so "+86" is sent as
    // "86".
    QString areaCode_ = QStringLiteral("+86");
    bool passwordVisible_ = false;
    bool passwordConfirmVisible_ = false;
    QString sendTitle_;
    bool sendEnabled_ = true;
    QString imageCodeSource_;
    int seconds_ = 60;
    // Owned here, so it is destroyed with the screen, as its callback uses a plain `this`. A new
    // countdown replaces the previous timer.
    std::unique_ptr<Timer> timer_;
};

// Signed out, from the sign-in screen's forgotten-password link; has "返回登录".
class ResetPassWordViewController : public PasswordResetScreen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sign-in screen")
public:
    explicit ResetPassWordViewController(std::shared_ptr<signin::SignInService> service, QObject* parent = nullptr);
};

// Signed in, from the change-password screens (the screen factory's forgotten-password entry).
class ForgetViewController : public PasswordResetScreen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen factory")
public:
    explicit ForgetViewController(std::shared_ptr<signin::SignInService> service, QObject* parent = nullptr);
};
