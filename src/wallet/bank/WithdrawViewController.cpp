/*
 * Runs a withdrawal from choosing a card to the server's reply, and lists the fields of one
 * withdrawal record. The balance is asked for once on load, the cards each time the screen
 * appears. withdrowClick checks the amount and asks for the fee, whose reply opens the pop-up; the
 * last digit leads through setpw and isCausePsd to sendWithdrawal, and hidePopup ends the round.
 * feePending_, popupOpen_ and submitted_ mark the stage reached and block taps that do not belong
 * to it, so they must be set and cleared in step with the requests.
 */
#include "wallet/bank/WithdrawViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "ui/Toast.h"
#include "wallet/bank/WalletRules.h"

#include <algorithm>

namespace wallet {

withdrownumViewController::withdrownumViewController()
    : BaseViewController(QStringLiteral("WithdrawView"), QStringLiteral("Wallet")) {
    setTitle(mlxTr(QStringLiteral("余额提款")));
    setHidesBottomBarWhenPushed(true);
    // The same text as the NoCard warning; it stands until chooseCard replaces it.
    cardLine_ = mlxTr(QStringLiteral("请绑定银行卡"));
    shownBalance_ = QStringLiteral("0.0");
}

QString withdrownumViewController::available() const {
    return rules::withUnit(shownBalance_);
}

QString withdrownumViewController::availableCaption() const {
    return QStringLiteral("%1(%2):").arg(mlxTr(QStringLiteral("当前可用余额")), mlxTr(QStringLiteral("元")).trimmed());
}

void withdrownumViewController::viewDidLoad() { queryAccountBalance(); }

void withdrownumViewController::viewWillAppear() { bankList(); }

void withdrownumViewController::queryAccountBalance() {
    const auto wallet = context().service<WalletService>();
    if (!wallet) return;
    wallet->accountBalance(whileAlive([this](const std::optional<QString>& balance) {
        // A failed request leaves the shown balance as it was, "0.0" at first.
        if (!balance) return;
        balance_ = *balance;
        shownBalance_ = *balance;
        emit amountChanged();
    }));
}

void withdrownumViewController::bankList() {
    const auto wallet = context().service<WalletService>();
    if (!wallet) return;
    // Each request takes a new number and a reply is used only if its number is still the latest.
    // If the screen appears twice quickly, the reply to request 1 is dropped once request 2 has
    // raised the counter, so an older list cannot overwrite a newer one.
    const int generation = ++cardGeneration_;
    wallet->bankCards(whileAlive([this, generation](const std::optional<QList<BankCard>>& cards) {
        if (!cards || cards->isEmpty() || generation != cardGeneration_) return;
        bankcardList_ = *cards;
        // The stored list itself is reversed, not just the rows, because chooseCard uses a row's
        // index to look the card up in bankcardList_. Both must keep the same order.
        std::reverse(bankcardList_.begin(), bankcardList_.end());  // the server's last card first
        QList<WalletRow> rows;
        for (int i = 0; i < bankcardList_.size(); ++i) {
            const BankCard& c = bankcardList_.at(i);
            // The index in front of the number keeps ids apart even if the same card is listed
            // twice. The fields are filled by position: the last four digits go into amount and
            // the picture into icon.
            rows.append({QString::number(i) + c.number, c.bankName, QStringLiteral("****  ****  ****"), rules::lastFour(c.number),
                         QString(), c.avatar, QString(), false});
        }
        rows_.reset(rows);
        chooseCard(0);
    }));
}

// Called by the card sheet and by bankList. A row out of range changes nothing; a valid one also
// closes the sheet, and one signal covers both changes.
void withdrownumViewController::chooseCard(int row) {
    if (row < 0 || row >= bankcardList_.size()) return;
    strBankCardNumber_ = bankcardList_.at(row).number;
    cardLine_ = rules::cardLine(bankcardList_.at(row).bankName, strBankCardNumber_);
    sheetOpen_ = false;
    emit cardsChanged();
}

void withdrownumViewController::editAmount(const QString& text) {
    amount_ = text;
    emit amountChanged();
}

void withdrownumViewController::allClick() {
    // Before the first balance reply balance_ is empty, so this empties the field and buttonOn
    // turns false.
    amount_ = balance_;
    emit amountChanged();
}

void withdrownumViewController::bankClick() {
    // With no cards there is nothing to choose from, so the tap goes straight to adding one.
    if (bankcardList_.isEmpty()) {
        ViewControllerFactory::open<Routes::AddBankCard>(navigationController(), {});
        return;
    }
    sheetOpen_ = true;
    emit cardsChanged();
}

void withdrownumViewController::exitClick() {
    sheetOpen_ = false;
    emit cardsChanged();
}

void withdrownumViewController::addnewbankClick() {
    // The sheet is closed first so that it is not still open when the user comes back from the new
    // screen.
    exitClick();
    ViewControllerFactory::open<Routes::AddBankCard>(navigationController(), {});
}

void withdrownumViewController::withdrowClick() {
    // One fee request per confirmation: none while one waits or its pop-up is up.
    if (feePending_ || popupOpen_) return;
    qint64 cents = 0;
    const auto check = rules::checkWithdrawal(amount_, !strBankCardNumber_.isEmpty(), &cents);
    Toast* toast = context().toast();
    if (check != rules::WithdrawCheck::Ok) {
        if (toast) toast->showToastWarn(rules::withdrawCheckMessage(check));
        return;
    }
    const auto wallet = context().service<WalletService>();
    if (!wallet) return;
    // Set before the request goes out, so that a second tap is refused from here on and a reply
    // that comes at once can still clear it.
    feePending_ = true;
    if (toast) toast->showLoadingWithContent(mlxTr(QStringLiteral("正在处理中...")));
    // The checked cents travel with the request and become cents_ only with its reply. Editing the
    // amount meanwhile cannot make the withdrawal differ from the sum the fee was worked out for.
    wallet->withdrawalFee(cents, whileAlive([this, cents](const std::optional<WithdrawalFee>& fee) {
        feePending_ = false;
        // The indicator goes whether or not the fee came.
        if (Toast* t = context().toast()) t->removeToast();
        if (!fee) return;
        cents_ = cents;
        arriving_ = rules::arrivingText(fee->amountReceived);
        fee_ = fee->handlingFee;
        rate_ = rules::rateText(fee->withdrawRate);
        // Each confirmation starts with no digits and unlocked, before the pop-up is announced to
        // the view.
        pin_.clear();
        submitted_ = false;
        popupOpen_ = true;
        emit popupChanged();
    }));
}

void withdrownumViewController::typeDigit(const QString& digit) {
    // The order matters: append runs only while the pop-up is open and nothing is submitted, so a
    // late key press cannot alter the digits. The digit that fills the entry submits it, with no
    // separate confirm button.
    if (!popupOpen_ || submitted_ || !pin_.append(digit)) return;
    emit popupChanged();
    if (pin_.full()) setpw();
}

void withdrownumViewController::deleteDigit() {
    if (submitted_ || !pin_.backspace()) return;
    emit popupChanged();
}

void withdrownumViewController::setpw() {
    const auto wallet = context().service<WalletService>();
    // Asked only once all digits are in; without a pay password nothing is sent and the user is
    // taken to set one.
    if (wallet && wallet->hasPayPassword()) {
        isCausePsd();
        return;
    }
    if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("请先设置支付密码")));
    // The pop-up closes before the pay-password screen opens.
    hidePopup();
    ViewControllerFactory::open<Routes::PayPassword>(navigationController(), {});
}

void withdrownumViewController::isCausePsd() {
    // Locks typing, deleting and closing from now until hidePopup, covering both the one-second
    // wait and the request.
    submitted_ = true;
    sendingPin_ = pin_.text();
    if (Toast* toast = context().toast()) toast->showLoadingWithContent(mlxTr(QStringLiteral("提交中...")));
    auto timers = context().timers();
    // Without a timer service the withdrawal goes out at once instead of being lost.
    if (!timers) return sendWithdrawal();
    // The timer is kept in a member because it must outlive this call to fire a second later.
    delay_ = timers->createTimer(whileAlive([this] { sendWithdrawal(); }));
    delay_->start(std::chrono::seconds(1), false);
}

void withdrownumViewController::sendWithdrawal() {
    const auto wallet = context().service<WalletService>();
    // sendingPin_ is emptied below before the request is made, so a repeated call stops here and
    // one submission sends one withdrawal.
    if (!wallet || sendingPin_.isEmpty()) return;
    QString pin = sendingPin_;
    sendingPin_.fill(QLatin1Char('0'));
    sendingPin_.clear();
    wallet->withdraw(strBankCardNumber_, pin, cents_, whileAlive([this](const std::optional<QString>& balance) {
        Toast* toast = context().toast();
        if (toast) toast->removeToast();
        // The pop-up closes on failure too, so another try starts again from the button with a new
        // fee request and a newly typed password.
        hidePopup();
        if (!balance) return;  // the REST layer said why
        if (toast) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("提现成功")));
        shownBalance_ = *balance;
        emit amountChanged();
    }));
    pin.fill(QLatin1Char('0'));
}

// Clearing popupOpen_ is what lets withdrowClick work again, and clearing submitted_ lifts the
// lock on the keys.
void withdrownumViewController::hidePopup() {
    pin_.clear();
    popupOpen_ = false;
    submitted_ = false;
    emit popupChanged();
}

void withdrownumViewController::closeDlg() {
    if (submitted_) return;  // the withdrawal is on its way; its reply closes the pop-up
    hidePopup();
}

// The record is moved into detaildic_ first, so the rows must be read from the member and not from
// args. Unlike the bill detail, each of the ten rows is shown even when its value is empty. The
// field's key also serves as the row id, which keeps ids unique.
withdrowDetailsViewController::withdrowDetailsViewController(Routes::WalletRecordArgs args)
    : BaseViewController(QStringLiteral("WithdrawDetailsView"), QStringLiteral("Wallet")), detaildic_(std::move(args.detaildic)) {
    setTitle(mlxTr(QStringLiteral("提现详情")));
    setHidesBottomBarWhenPushed(true);
    static const char* const kRows[][2] = {
        {MLX_KEY("订单编号"), "tradeNo"},        {MLX_KEY("订单时间"), "createTime"},     {MLX_KEY("提现金额"), "withdrawAmount"},
        {MLX_KEY("提款费率"), "withdrawRate"},   {MLX_KEY("手续费"), "handlingFee"},      {MLX_KEY("到账金额"), "amountReceived"},
        {MLX_KEY("银行名称"), "bankName"},       {MLX_KEY("银行卡号"), "bankCardNumber"}, {MLX_KEY("银行卡名字"), "userName"},
        {MLX_KEY("用户ID"), "userUid"},
    };
    QList<WalletRow> rows;
    for (const auto& [label, key] : kRows)
        rows.append({QString::fromLatin1(key), mlxTr(QString::fromUtf8(label)), rules::valueText(detaildic_.value(QString::fromLatin1(key)))});
    rows_.reset(rows);
}

// The headline is the amount that arrives, the same field as the "到账金额" row, not the amount
// withdrawn.
QString withdrowDetailsViewController::amount() const { return rules::valueText(detaildic_.value(QStringLiteral("amountReceived"))); }
QString withdrowDetailsViewController::status() const {
    // valueText lets the status come as a number or as text: 14 and "14" both end as "提现成功".
    return rules::withdrawStatus(rules::valueText(detaildic_.value(QStringLiteral("status"))));
}

}  // namespace wallet
