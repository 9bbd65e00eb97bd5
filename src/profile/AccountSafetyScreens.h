#pragma once
// Account and safety: the hub of the sign-in credentials (account number, phone number, password,
// more settings), the static bound-phone screen, and the phone number change with its SMS code.

#include "profile/AccountScreen.h"

#include "foundation/Timer.h"

#include <memory>

namespace profile {

class AccountsafetyViewController : public AccountScreen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString chatid READ chatid NOTIFY valuesChanged)
    Q_PROPERTY(QString mobile READ mobile NOTIFY valuesChanged)

public:
    explicit AccountsafetyViewController(std::shared_ptr<AccountService> service, QObject* parent = nullptr);

    QString chatid() const { return chatid_; }
    QString mobile() const { return mobile_; }

    // The values as the sign-in left them; read once (a change shows the next time it opens).
    void viewDidLoad() override;
    // 1 the phone change, 2 the password change, 3 the more-safety list; 0 nothing.
    Q_INVOKABLE void didSelectRow(int row);

signals:
    void valuesChanged();

private:
    QString chatid_, mobile_;
};

// A bound-phone screen with two buttons that do nothing; nothing opens it.
class PhoneNumberViewController : public AccountScreen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")

public:
    explicit PhoneNumberViewController(std::shared_ptr<AccountService> service, QObject* parent = nullptr)
        : AccountScreen(QStringLiteral("PhoneNumberView"), MLX_KEY(QStringLiteral("手机号")), std::move(service), parent) {}
    Q_INVOKABLE void contactClick() {}
    Q_INVOKABLE void changeClick() {}
};

class ChangeNumberViewController : public AccountScreen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString areaCode READ areaCode NOTIFY areaCodeChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(QString smsCode READ smsCode WRITE setSmsCode NOTIFY smsCodeChanged)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY sendChanged)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY sendChanged)

public:
    static constexpr int kCountdown = 60;

    explicit ChangeNumberViewController(std::shared_ptr<AccountService> service, QObject* parent = nullptr);
    ~ChangeNumberViewController() override;

    QString areaCode() const { return areaCode_; }
    QString phone() const { return phone_; }
    void setPhone(const QString& text);
    QString smsCode() const { return smsCode_; }
    void setSmsCode(const QString& text);
    // "获取验证码", or "已发送(<n>s)" while counting.
    QString sendLabel() const;
    // False from the tap until the countdown ends (or the request is refused).
    bool sendEnabled() const { return !sending_ && !counting_; }
    int count() const { return count_; }
    bool timerRunning() const { return timer_ && timer_->isActive(); }

    // The countdown stops while the screen is covered and resumes with the seconds left.
    void viewWillAppear() override;
    void viewWillDisappear() override;

    // The calling-code picker; the picked code replaces the button's.
    Q_INVOKABLE void areaClick();
    // Asks for an SMS code to the number: one request and one countdown however fast the taps.
    Q_INVOKABLE void sendClick();
    // The change: both fields needed, one request per second and none while one is on its way.
    Q_INVOKABLE void loginClick();

signals:
    void areaCodeChanged();
    void phoneChanged();
    void smsCodeChanged();
    void sendChanged();

private:
    void tick();
    void resetCountdown();
    void setAreaCode(const QString& code);

    QString areaCode_ = QStringLiteral("+86");
    QString phone_, smsCode_;
    int count_ = kCountdown;
    bool sending_ = false;   // tapped, waiting for the first tick
    bool counting_ = false;  // ticks under way (the label counts)
    bool confirming_ = false;
    bool confirmGuard_ = false;
    std::unique_ptr<Timer> timer_;
    std::unique_ptr<Timer> guardTimer_;
};

}  // namespace profile
