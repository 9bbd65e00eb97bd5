/*
 * Shows the account's sign-in details and runs the change of phone number. The hub loads its
 * values once and pushes the screen for the tapped row, handing on the same service. The phone
 * change has two separate flows: asking for an SMS code, which a one-second timer follows with a
 * countdown, and confirming with that code, which is limited by its own pair of flags.
 */
#include "profile/AccountSafetyScreens.h"

#include "profile/BindScreens.h"
#include "profile/PasswordScreens.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/SignInRoutes.h"
#include "ui/UIWindow.h"

#include <chrono>

namespace profile {

// ---- the hub ----

AccountsafetyViewController::AccountsafetyViewController(std::shared_ptr<AccountService> service, QObject* parent)
    : AccountScreen(QStringLiteral("AccountsafetyView"), MLX_KEY(QStringLiteral("账户与安全")), std::move(service), parent) {}

// The account number comes from the user record but the phone number from the "mobile" setting,
// which the service rewrites after a successful change.
void AccountsafetyViewController::viewDidLoad() {
    if (!service_) return;
    chatid_ = service_->me().chatid;
    mobile_ = service_->setting(QStringLiteral("mobile"));
    emit valuesChanged();
}

void AccountsafetyViewController::didSelectRow(int row) {
    switch (row) {
    case 1: push(new ChangeNumberViewController(service_)); return;
    case 2: push(new SetingttmsgViewController(service_)); return;
    case 3: push(new MoreSafesetViewController(service_)); return;
    default: return;
    }
}

// ---- the phone number change ----

ChangeNumberViewController::ChangeNumberViewController(std::shared_ptr<AccountService> service, QObject* parent)
    : AccountScreen(QStringLiteral("ChangeNumberView"), MLX_KEY(QStringLiteral("更换手机号")), std::move(service), parent) {}

ChangeNumberViewController::~ChangeNumberViewController() = default;

void ChangeNumberViewController::setPhone(const QString& text) {
    if (text == phone_) return;
    phone_ = text;
    emit phoneChanged();
}

void ChangeNumberViewController::setSmsCode(const QString& text) {
    if (text == smsCode_) return;
    smsCode_ = text;
    emit smsCodeChanged();
}

// An empty code is ignored, so the "+86" start value or the last pick stays in place.
void ChangeNumberViewController::setAreaCode(const QString& code) {
    if (code.isEmpty() || code == areaCode_) return;
    areaCode_ = code;
    emit areaCodeChanged();
}

// Between the tap and the first tick the label still reads as before, though the button is already
// disabled. The first tick takes count_ from 60 to 59 and the label shows 60; the last one takes
// it from 1 to 0 and shows 1.
QString ChangeNumberViewController::sendLabel() const {
    // The label shows the count the last tick drew: one above what is left.
    return counting_ ? mlxTr(QStringLiteral("已发送(%1s)")).arg(count_ + 1) : mlxTr(QStringLiteral("获取验证码"));
}

void ChangeNumberViewController::viewWillAppear() {
    BaseViewController::viewWillAppear();
    // sending_ is checked too, because the screen may be covered before the first tick has set
    // counting_.
    if ((sending_ || counting_) && timer_ && !timer_->isActive()) timer_->start(std::chrono::seconds(1), true);
}

void ChangeNumberViewController::viewWillDisappear() {
    BaseViewController::viewWillDisappear();
    if (timer_) timer_->stop();
}

void ChangeNumberViewController::areaClick() {
    Routes::AreaArgs args;
    args.chosen = whileAlive([this](const QString& code) { setAreaCode(code); });
    ViewControllerFactory::open<Routes::Area>(context().navigation(), std::move(args));
}

void ChangeNumberViewController::sendClick() {
    if (!sendEnabled()) return;
    if (phone_.isEmpty()) return warn(MLX_KEY(QStringLiteral("请输入手机号")));
    if (!service_) return;
    // State and timer are set before the request because the service may report failure before it
    // returns. The reset then has a running countdown to undo; set afterwards, the countdown would
    // lock the button despite the refusal.
    sending_ = true;
    count_ = kCountdown;
    emit sendChanged();
    if (!timer_) timer_ = context().timers()->createTimer([this] { tick(); });
    timer_->start(std::chrono::seconds(1), true);
    QString area = areaCode_;
    // The service takes the calling code without the plus sign: "+86" goes out as "86".
    area.remove(QLatin1Char('+'));
    service_->requestSmsCode(area, phone_, whileAlive([this](bool ok) {
        if (!ok) return resetCountdown();  // refused: the button is free again at once
        if (UIWindow* window = context().window())
            if (Toast* toast = window->toast()) toast->showSMSSuccess();
    }));
}

// Sixty ticks count down and the next one finds 0 and frees the button, about 61 seconds after the
// tap if the screen stays uncovered.
void ChangeNumberViewController::tick() {
    if (count_ != 0) {
        counting_ = true;
        --count_;
        emit sendChanged();
        return;
    }
    resetCountdown();
}

void ChangeNumberViewController::resetCountdown() {
    if (timer_) timer_->stop();
    count_ = kCountdown;
    sending_ = false;
    counting_ = false;
    emit sendChanged();
}

void ChangeNumberViewController::loginClick() {
    if (phone_.isEmpty()) return warn(MLX_KEY(QStringLiteral("请输入手机号")));
    if (smsCode_.isEmpty()) return warn(MLX_KEY(QStringLiteral("请输入验证码")));
    // Two flags cover two cases: a reply after 0.2 seconds clears confirming_, but confirmGuard_
    // still blocks until the second is over; with a reply after 3 seconds, confirming_ does the
    // blocking once the guard has lapsed.
    if (confirmGuard_ || confirming_ || !service_) return;
    confirmGuard_ = true;
    if (!guardTimer_) guardTimer_ = context().timers()->createTimer([this] { confirmGuard_ = false; });
    guardTimer_->start(std::chrono::seconds(1), false);
    confirming_ = true;
    service_->changePhone(phone_, smsCode_, whileAlive([this](bool ok) {
        confirming_ = false;
        if (!ok) return;
        // The callback's bool parameter hides the ok() method, hence the explicit this.
        this->ok(mlxTr(QStringLiteral("更换手机号成功")));
        back();
    }));
}

}  // namespace profile
