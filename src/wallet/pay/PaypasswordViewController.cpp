/*
 * Connects the digit entry to PayPasswordSteps and sends the result to the wallet service. An
 * accepted digit goes through entryChanged() and the button through done(); both return Effects
 * that apply() carries out, ending in submit() when asked. The reply also passes through
 * finished() and apply(), so a failure clears the entry and restarts the flow. steps_ is null
 * until viewDidLoad(), hence the checks before its use.
 */
#include "wallet/pay/PaypasswordViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/services/WalletService.h"
#include "ui/Toast.h"

namespace wallet {

PaypasswordViewController::PaypasswordViewController()
    : BaseViewController(QStringLiteral("PaypasswordView"), QStringLiteral("Wallet")) {
    setTitle(mlxTr(QStringLiteral("支付密码")));
    setHidesBottomBarWhenPushed(true);
}

QString PaypasswordViewController::heading() const { return mlxTr(QStringLiteral("设置密码")); }
QString PaypasswordViewController::instruction() const { return steps_ ? mlxTr(steps_->instruction()) : QString(); }

void PaypasswordViewController::viewDidLoad() {
    const auto wallet = context().service<WalletService>();
    // With no wallet service the argument is false: the set flow is shown, and submit() then ends
    // in finished(false).
    steps_ = std::make_unique<PayPasswordSteps>(wallet && wallet->hasPayPassword());
    emit stateChanged();
}

void PaypasswordViewController::typeDigit(const QString& digit) {
    if (!steps_ || steps_->submitting() || !entry_.append(digit)) return;
    emit stateChanged();
    QString text = entry_.text();
    apply(steps_->entryChanged(text));
    // Overwrites this local copy only; an entry stored by the steps keeps its digits, because
    // QString detaches a shared buffer before writing.
    text.fill(QLatin1Char('0'));
}

void PaypasswordViewController::deleteDigit() {
    if (!steps_ || steps_->submitting() || !entry_.backspace()) return;
    emit stateChanged();
}

void PaypasswordViewController::pwdClick() {
    if (!steps_) return;
    apply(steps_->done());
}

void PaypasswordViewController::apply(const PayPasswordSteps::Effects& e) {
    if (e.clearEntry) entry_.clear();
    if (!e.warning.isEmpty())
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(e.warning));
    emit stateChanged();
    // Comes last because submit() can call finished(false) directly, which re-enters apply()
    // before this call returns.
    if (e.submit) submit();
}

void PaypasswordViewController::submit() {
    const auto wallet = context().service<WalletService>();
    if (Toast* toast = context().toast()) toast->showLoadingWithContent(mlxTr(QStringLiteral("提交中...")));
    emit stateChanged();
    // Taking the texts also wipes them from the steps, so a failed request can't be repeated
    // without typing them again.
    QString oldPin = steps_->takeOld();
    QString newPin = steps_->takeNew();
    auto finished = whileAlive([this](bool ok) {
        if (Toast* toast = context().toast()) {
            toast->removeToast();
            if (ok) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("密码设置成功")));
        }
        apply(steps_->finished(ok));
        if (ok)
            if (NavigationController* nav = context().navigation()) nav->popViewControllerAnimated(true);
    });
    if (wallet)
        wallet->updatePayPassword(oldPin, newPin, finished);
    else
        finished(false);
    oldPin.fill(QLatin1Char('0'));
    newPin.fill(QLatin1Char('0'));
}

}  // namespace wallet
