/*
 * Shows the wallet's balance and leads to top-up, withdrawal and the menu screens. The balance
 * appears from the stored value first and is then replaced by the service's answer; both go
 * through the same setter. Top-up ends in an alert, a warning, the browser or the in-app web
 * screen, depending on the configuration. Withdrawal makes sure the pay password screen comes
 * first when none is set.
 */
#include "wallet/bank/MyWalletViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "server/AppConfig.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/services/WalletService.h"
#include "ui/Alerts.h"
#include "ui/Toast.h"
#include "wallet/bank/WalletRules.h"

namespace wallet {

MyWalletViewController::MyWalletViewController(Routes::WalletArgs args)
    : BaseViewController(QStringLiteral("MyWalletView"), QStringLiteral("Wallet")), args_(std::move(args)) {
    setTitle(mlxTr(QStringLiteral("我的钱包")));
    setHidesBottomBarWhenPushed(true);
}

// The two-argument form of arg fills both places in one pass, so a percent sign followed by a
// digit in the id is not taken for a placeholder.
QString MyWalletViewController::idLine() const {
    return QStringLiteral("%1:%2").arg(mlxTr(QStringLiteral("用户ID")), args_.chat_id);
}

// Showing the stored balance first avoids a blank amount while the request is running or when it
// fails.
void MyWalletViewController::viewDidLoad() {
    if (const auto wallet = context().service<WalletService>()) setAccount(rules::balanceAmount(wallet->storedBalance()));
    queryAccountBalance();
}

// An empty amount becomes "0", so QML has a number to show.
void MyWalletViewController::setAccount(const QString& amount) {
    balance_ = amount.isEmpty() ? QStringLiteral("0") : amount;
    emit balanceChanged();
}

void MyWalletViewController::queryAccountBalance() {
    const auto wallet = context().service<WalletService>();
    if (!wallet) return;
    wallet->accountBalance(whileAlive([this](const std::optional<QString>& balance) {
        // A failed request leaves the amount already on screen.
        if (balance) setAccount(rules::balanceAmount(*balance));
    }));
}

// The counter grows on every tap, so QML sees a change even when the balance comes back the same.
// It counts taps, not completed requests.
void MyWalletViewController::refreshClick() {
    ++turns_;
    emit balanceChanged();
    queryAccountBalance();
}

void MyWalletViewController::topuClick() {
    const auto wallet = context().service<WalletService>();
    if (!wallet) return;
    const TopUpConfig config = wallet->topUpConfig();
    // With this setting no payment page opens; neither button has a handler, so both just close
    // the alert.
    if (config.ob == u"0") {
        auto* alert = new UIAlertController(QString(), mlxTr(QStringLiteral("正在连接客服...")));
        alert->addAction(mlxTr(QStringLiteral("确认")), UIAlertController::Default);
        alert->addAction(mlxTr(QStringLiteral("取消")), UIAlertController::Cancel);
        alert->present(context().window());
        return;
    }
    const auto address = rules::topUpAddress(config.payAddress, config.uid, config.key);
    if (!address) {
        // The address would carry the shared key over an unsafe scheme: nothing opens.
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("充值地址不安全")));
        return;
    }
    // payJump sends the address to the external browser; otherwise it opens as a web screen on
    // this navigation stack.
    if (config.payJump) wallet->openInBrowser(*address);
    else ViewControllerFactory::open<Routes::Web>(navigationController(), Routes::WebArgs{*address, 1, QString(), QString()});
}

void MyWalletViewController::withdrawClick() {
    const auto wallet = context().service<WalletService>();
    NavigationController* nav = navigationController();
    if (!nav) return;
    // A missing service is treated like a missing pay password and takes the path below.
    if (wallet && wallet->hasPayPassword()) {
        ViewControllerFactory::open<Routes::Withdraw>(nav, {});
        return;
    }
    // The pay password first; closing its screen reveals the withdrawal.
    ViewControllerFactory::open<Routes::Withdraw>(nav, {}, false);
    // Must be opened second: the later screen lies on top, so swapping the two calls would show
    // the withdrawal before the password.
    ViewControllerFactory::open<Routes::PayPassword>(nav, {}, false);
}

// The numbers must match the order of the rows in the QML menu; an unknown row does nothing.
void MyWalletViewController::menuClick(int row) {
    NavigationController* nav = navigationController();
    switch (row) {
    case 0: ViewControllerFactory::open<Routes::BankCards>(nav, {}); break;
    case 1: ViewControllerFactory::open<Routes::PayPassword>(nav, {}); break;
    case 2: ViewControllerFactory::open<Routes::Bills>(nav, {}); break;
    case 3: ViewControllerFactory::open<Routes::WalletSafety>(nav, {}); break;
    default: break;
    }
}

SafetyViewController::SafetyViewController() : BaseViewController(QStringLiteral("SafetyView"), QStringLiteral("Wallet")) {
    setTitle(mlxTr(QStringLiteral("安全保障")));
    setHidesBottomBarWhenPushed(true);
}

// The app name and the phrase are translated separately and joined without a space.
QString SafetyViewController::heading() const {
    return mlxTr(AppConfig::appName()) + mlxTr(QStringLiteral("保护您的支付安全"));
}

}  // namespace wallet
