#pragma once
// The account's movement lists and the top-up records: the consumption records (20 a page,
// signed amounts, paging ends with a short page), the small change (10 a page, "暂无记录" while
// empty, paging ends with an empty page), the top-ups (10 a page, paging ends with an empty page)
// and one top-up's detail. A failed load-more asks for the same page again.

#include "shell/navigation/BaseViewController.h"
#include "shell/routes/WalletRoutes.h"
#include "shell/services/WalletService.h"
#include "wallet/bank/WalletRows.h"

namespace wallet {

// The paging the three lists share; the kind says what ends it and what a row shows.
class WalletListViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(WalletRowModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY pageChanged)
    Q_PROPERTY(bool noMoreData READ noMoreData NOTIFY pageChanged)
    Q_PROPERTY(int kind READ kind CONSTANT)

public:
    enum Kind { Expense, SmallChange, Recharge };
    Q_ENUM(Kind)

    explicit WalletListViewController(Kind kind);
    WalletRowModel* rows() { return &rows_; }
    bool empty() const { return rows_.count() == 0 && !loading_; }
    bool noMoreData() const { return noMoreData_; }
    int kind() const { return kind_; }
    int pageIndex() const { return pageIndex_; }

    void viewDidLoad() override;
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();
    // The "查 看" button of a top-up row.
    Q_INVOKABLE void seeClick(int row);

signals:
    void pageChanged();

private:
    void request(int page);
    int pageSize() const { return kind_ == Expense ? 20 : 10; }

    Kind kind_;
    WalletRowModel rows_;
    QList<RechargeRecord> recharges_;
    int pageIndex_ = 0;  // the last page that came
    bool loading_ = false;
    bool noMoreData_ = false;
    int generation_ = 0;
};

// The three lists by their screen names.
class ExpenseRecordViewController : public WalletListViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    ExpenseRecordViewController() : WalletListViewController(Expense) {}
};
class ModifyListController : public WalletListViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    ModifyListController() : WalletListViewController(SmallChange) {}
};
class RechargeViewController : public WalletListViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    RechargeViewController() : WalletListViewController(Recharge) {}
};

class RechargeDetailsViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString amount READ amount CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(WalletRowModel* rows READ rows CONSTANT)

public:
    explicit RechargeDetailsViewController(Routes::WalletRecordArgs args);
    QString amount() const { return detaildic_.value(QStringLiteral("orderAmount")).toString(); }
    QString status() const;
    WalletRowModel* rows() { return &rows_; }

private:
    QVariantMap detaildic_;
    WalletRowModel rows_;
};

}  // namespace wallet
