/*
 * Lists the user's bank cards, deletes them, and adds new ones through the wallet service. The
 * list screen keeps the fetched cards beside the rows shown in QML, so that a row index leads back
 * to a card number. Adding takes two requests in sequence: the number is checked first, and the
 * bank code from that reply goes into the registration. A successful add pops the add screen, and
 * the list fetches again when it reappears. Service callbacks are wrapped in whileAlive because
 * they use the controller.
 */
#include "wallet/bank/BankcardViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/WalletRoutes.h"
#include "ui/Alerts.h"
#include "ui/Toast.h"
#include "wallet/bank/BankName.h"
#include "wallet/bank/WalletRules.h"


namespace wallet {

BankcardViewController::BankcardViewController()
    : BaseViewController(QStringLiteral("BankcardView"), QStringLiteral("Wallet")) {
    setTitle(mlxTr(QStringLiteral("银行卡")));
    setHidesBottomBarWhenPushed(true);
}

// Fetching here and not once at load lets the list pick up a card registered on the add screen
// when the user comes back.
void BankcardViewController::viewWillAppear() {
    bankList();
}

// Each call takes a new generation number. If calls 1 and 2 overlap, generation_ is 2, so the
// reply to call 1 is ignored even when it arrives last.
void BankcardViewController::bankList() {
    const auto wallet = context().service<WalletService>();
    if (!wallet) return;
    const int generation = ++generation_;
    wallet->bankCards(whileAlive([this, generation](const std::optional<QList<BankCard>>& cards) {
        if (!cards || generation != generation_) return;  // a failure changes nothing; a late list is dropped
        bankcardList_ = *cards;
        QList<WalletRow> rows;
        for (int i = 0; i < cards->size(); ++i) {
            const BankCard& c = cards->at(i);
            // The first field joins the row index and the number: index 1 with number 6222 gives
            // "16222". The visible parts are the bank name, a fixed mask and the result of
            // lastFour.
            rows.append({QString::number(i) + c.number, c.bankName, QStringLiteral("****  ****  ****"), rules::lastFour(c.number),
                         QString(), c.avatar, QString(), false});
        }
        rows_.reset(rows);
    }));
}

void BankcardViewController::bankClick() { ViewControllerFactory::open<Routes::AddBankCard>(navigationController(), {}); }

// Nothing is sent from here: the request goes out from confirmDelete, which runs when the first
// button is chosen. Cancel has no handler.
void BankcardViewController::delbankClick(int row) {
    if (row < 0 || row >= bankcardList_.size()) return;
    auto* alert = new UIAlertController(mlxTr(QStringLiteral("确定要删除这个银行卡吗?")), QString());
    alert->addAction(mlxTr(QStringLiteral("确定")), UIAlertController::Default, whileAlive([this, row] { confirmDelete(row); }));
    alert->addAction(mlxTr(QStringLiteral("取消")), UIAlertController::Cancel);
    alert->present(context().window());
}

void BankcardViewController::confirmDelete(int row) {
    const auto wallet = context().service<WalletService>();
    // The bounds are checked again because the list can be emptied or refilled while the alert is
    // open, and at() needs a valid index.
    if (!wallet || row < 0 || row >= bankcardList_.size()) return;
    wallet->deleteBankCard(bankcardList_.at(row).number, whileAlive([this](bool ok) {
        if (!ok) return;
        // Rows and cards are emptied together so the indexes of both keep matching until the new
        // list arrives. If that fetch fails, the screen stays empty until the next one succeeds.
        rows_.reset({});
        bankcardList_.clear();
        if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("银行卡删除成功")));
        bankList();
    }));
}

AddBankcardViewController::AddBankcardViewController()
    : BaseViewController(QStringLiteral("AddBankcardView"), QStringLiteral("Wallet")) {
    setTitle(mlxTr(QStringLiteral("添加银行卡")));
    setHidesBottomBarWhenPushed(true);
}

void AddBankcardViewController::editName(const QString& text) {
    name_ = text;
    emit formChanged();
}

void AddBankcardViewController::editNumber(const QString& text) {
    number_ = text;
    emit formChanged();
}

// Ends the check phase, whatever its outcome: addbankCard calls it on success too, before it marks
// its own request as submitting.
void AddBankcardViewController::progressDismiss() {
    submitting_ = false;
    emit formChanged();
    if (Toast* toast = context().toast()) toast->removeToast();
}

// The name is checked before the number, so with both blank only the name message appears. Blank
// means empty after trimming.
void AddBankcardViewController::nextClick() {
    if (submitting_) return;
    Toast* toast = context().toast();
    if (name_.trimmed().isEmpty()) {
        if (toast) toast->showToastInfo(mlxTr(QStringLiteral("请输入持卡上姓名")));
        return;
    }
    if (number_.trimmed().isEmpty()) {
        if (toast) toast->showToastInfo(mlxTr(QStringLiteral("持卡人本人银行卡号")));
        return;
    }
    const auto number = rules::cardNumber(number_);
    const auto wallet = context().service<WalletService>();
    if (!number) {
        // Not 12 to 19 digits: no bank card, and nothing goes out.
        if (toast) toast->showToastWarn(mlxTr(QStringLiteral("银行卡无效,请重新输入!")));
        return;
    }
    if (!wallet) return;
    // Set before the request goes out, so a second tap returns at the top of nextClick while the
    // check is running.
    submitting_ = true;
    emit formChanged();
    if (toast) toast->showLoadingWithContent(mlxTr(QStringLiteral("提交中...")));
    wallet->checkBankCard(*number, whileAlive([this](const std::optional<CardCheck>& check) {
        if (check && check->validated) {
            addbankCard(check->bank);
            return;
        }
        // No reply at all just ends the loading state; the invalid card warning is kept for a
        // reply that says the card did not validate.
        progressDismiss();
        if (check)
            if (Toast* t = context().toast()) t->showToastWarn(mlxTr(QStringLiteral("银行卡无效,请重新输入!")));
    }));
}

// Second half of the submission, reached after a validated check. The number is normalized again
// from the field, and without a service or a valid number it stops with the form usable again.
void AddBankcardViewController::addbankCard(const QString& code) {
    progressDismiss();
    const auto wallet = context().service<WalletService>();
    const auto number = rules::cardNumber(number_);
    if (!wallet || !number) return;
    // A code the table does not know (or none) goes out as it came, named by the code itself.
    const QString bankName = BankName::getbankName(code).value_or(code);
    // progressDismiss has just cleared the flag, so it is raised again to block nextClick during
    // the registration.
    submitting_ = true;
    emit formChanged();
    wallet->addBankCard({name_.trimmed(), *number, code, bankName, rules::bankIconAddress(wallet->bankIconBase(), code)},
                        whileAlive([this](bool ok) {
                            // Cleared before the result is looked at, so a failed registration
                            // leaves the form filled in and ready to be sent again.
                            submitting_ = false;
                            emit formChanged();
                            if (!ok) return;
                            if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("银行卡添加成功")));
                            if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
                        }));
}

}  // namespace wallet
