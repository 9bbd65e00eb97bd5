#pragma once
// The bank cards: the list (fetched anew each time the screen shows), deleting after a
// confirmation, and the add screen, which checks the number with the card-check service and
// registers the card with the bank's code, name and icon.

#include "shell/navigation/BaseViewController.h"
#include "shell/services/WalletService.h"
#include "wallet/bank/WalletRows.h"

namespace wallet {

class BankcardViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(WalletRowModel* cards READ cards CONSTANT)

public:
    BankcardViewController();
    WalletRowModel* cards() { return &rows_; }

    void viewWillAppear() override;

    Q_INVOKABLE void bankClick();
    // Asks, then deletes the card of the row.
    Q_INVOKABLE void delbankClick(int row);
    void confirmDelete(int row);

private:
    void bankList();

    QList<BankCard> bankcardList_;
    WalletRowModel rows_;
    int generation_ = 0;
};

class AddBankcardViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString name READ name NOTIFY formChanged)
    Q_PROPERTY(QString number READ number NOTIFY formChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY formChanged)

public:
    AddBankcardViewController();
    QString name() const { return name_; }
    QString number() const { return number_; }
    bool submitting() const { return submitting_; }

    Q_INVOKABLE void editName(const QString& text);
    Q_INVOKABLE void editNumber(const QString& text);
    // "提 交".
    Q_INVOKABLE void nextClick();

signals:
    void formChanged();

private:
    void addbankCard(const QString& code);
    void progressDismiss();

    QString name_;
    QString number_;
    bool submitting_ = false;
};

}  // namespace wallet
