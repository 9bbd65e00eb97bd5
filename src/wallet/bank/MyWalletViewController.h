#pragma once
// The wallet home: the header card (avatar, nickname, user id, balance with a refresh button),
// top-up and withdraw, and the menu to the bank cards, the pay password, the bills and the
// security page. SafetyViewController is that static security page.

#include "shell/navigation/BaseViewController.h"
#include "shell/routes/WalletRoutes.h"

namespace wallet {

class MyWalletViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString avatarpath READ avatarpath CONSTANT)
    Q_PROPERTY(QString username READ username CONSTANT)
    Q_PROPERTY(QString idLine READ idLine CONSTANT)
    Q_PROPERTY(QString balance READ balance NOTIFY balanceChanged)
    Q_PROPERTY(int refreshTurns READ refreshTurns NOTIFY balanceChanged)

public:
    explicit MyWalletViewController(Routes::WalletArgs args);

    QString avatarpath() const { return args_.avatarpath; }
    QString username() const { return args_.username; }
    QString idLine() const;
    // The amount run of the balance line ("12.5").
    QString balance() const { return balance_; }
    int refreshTurns() const { return turns_; }

    void viewDidLoad() override;

    Q_INVOKABLE void refreshClick();
    Q_INVOKABLE void topuClick();
    Q_INVOKABLE void withdrawClick();
    // Menu rows: 0 bank cards, 1 pay password, 2 bills, 3 security.
    Q_INVOKABLE void menuClick(int row);

signals:
    void balanceChanged();

private:
    void queryAccountBalance();
    void setAccount(const QString& amount);

    Routes::WalletArgs args_;
    QString balance_;
    int turns_ = 0;
};

class SafetyViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString heading READ heading CONSTANT)

public:
    SafetyViewController();
    QString heading() const;
    Q_INVOKABLE void safetyClick() {}
};

}  // namespace wallet
