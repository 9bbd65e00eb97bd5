#pragma once
// The withdrawal ("余额提款"): the chosen card (the server's last card first, chosen anew each
// time the screen shows), the amount with the available balance and "全部提现", the checks, one
// fee request per confirmation, the fee pop-up with the six-digit pay password and one
// withdrawal per pop-up, a second after the sixth digit. withdrowDetailsViewController shows one
// withdrawal record.

#include "foundation/Timer.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/WalletRoutes.h"
#include "shell/services/WalletService.h"
#include "wallet/bank/WalletRows.h"
#include "wallet/pay/PinEntry.h"

#include <memory>

namespace wallet {

class withdrownumViewController : public BaseViewController {
    Q_OBJECT
    QML_NAMED_ELEMENT(WithdrownumViewController)
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString cardLine READ cardLine NOTIFY cardsChanged)
    Q_PROPERTY(WalletRowModel* cards READ cards CONSTANT)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY cardsChanged)
    Q_PROPERTY(QString amount READ amount NOTIFY amountChanged)
    Q_PROPERTY(QString available READ available NOTIFY amountChanged)
    Q_PROPERTY(QString availableCaption READ availableCaption CONSTANT)
    Q_PROPERTY(QString currency READ currency CONSTANT)
    Q_PROPERTY(bool buttonOn READ buttonOn NOTIFY amountChanged)
    Q_PROPERTY(bool popupOpen READ popupOpen NOTIFY popupChanged)
    Q_PROPERTY(QString arriving READ arriving NOTIFY popupChanged)
    Q_PROPERTY(QString fee READ fee NOTIFY popupChanged)
    Q_PROPERTY(QString rate READ rate NOTIFY popupChanged)
    Q_PROPERTY(int pinLength READ pinLength NOTIFY popupChanged)

public:
    withdrownumViewController();

    QString cardLine() const { return cardLine_; }
    WalletRowModel* cards() { return &rows_; }
    bool sheetOpen() const { return sheetOpen_; }
    QString amount() const { return amount_; }
    QString available() const;
    // "当前可用余额(元):" and the currency sign before the amount field.
    QString availableCaption() const;
    QString currency() const { return QStringLiteral("¥"); }
    bool buttonOn() const { return !amount_.isEmpty(); }
    bool popupOpen() const { return popupOpen_; }
    QString arriving() const { return arriving_; }
    QString fee() const { return fee_; }
    QString rate() const { return rate_; }
    int pinLength() const { return pin_.length(); }
    QString chosenCard() const { return strBankCardNumber_; }

    void viewDidLoad() override;
    void viewWillAppear() override;

    Q_INVOKABLE void editAmount(const QString& text);
    Q_INVOKABLE void allClick();
    Q_INVOKABLE void bankClick();
    Q_INVOKABLE void chooseCard(int row);
    Q_INVOKABLE void exitClick();
    Q_INVOKABLE void addnewbankClick();
    // "提 现".
    Q_INVOKABLE void withdrowClick();
    Q_INVOKABLE void typeDigit(const QString& digit);
    Q_INVOKABLE void deleteDigit();
    // The overlay or the close buttons.
    Q_INVOKABLE void closeDlg();

signals:
    void cardsChanged();
    void amountChanged();
    void popupChanged();

private:
    void queryAccountBalance();
    void bankList();
    void setpw();
    void isCausePsd();
    void sendWithdrawal();
    void hidePopup();

    QList<BankCard> bankcardList_;
    WalletRowModel rows_;
    QString strBankCardNumber_;
    QString cardLine_;
    bool sheetOpen_ = false;
    QString amount_;
    QString balance_;        // the last balance reply, as it came
    QString shownBalance_;   // the available balance line
    bool feePending_ = false;
    bool popupOpen_ = false;
    bool submitted_ = false; // the pop-up's withdrawal went (or waits its second)
    qint64 cents_ = 0;
    QString arriving_, fee_, rate_;
    PinEntry pin_;
    QString sendingPin_;
    std::unique_ptr<Timer> delay_;
    int cardGeneration_ = 0;
};

class withdrowDetailsViewController : public BaseViewController {
    Q_OBJECT
    QML_NAMED_ELEMENT(WithdrowDetailsViewController)
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString amount READ amount CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(WalletRowModel* rows READ rows CONSTANT)

public:
    explicit withdrowDetailsViewController(Routes::WalletRecordArgs args);
    QString amount() const;
    QString status() const;
    WalletRowModel* rows() { return &rows_; }

private:
    QVariantMap detaildic_;
    WalletRowModel rows_;
};

}  // namespace wallet
