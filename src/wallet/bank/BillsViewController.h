/*
 * Declares the bills list and the detail of one bill as controllers that QML can read but not
 * create. The list exposes two row models, bills and order types, whose pointers stay constant
 * while their contents change. Filter and sheet state is announced by filterChanged, the end of
 * the list by pageChanged. Row and type indexes coming from QML refer to the lists kept beside the
 * models.
 */
#pragma once
// The bills ("账单"): every movement of the account, newest first, under month headers, 20 to a
// page, filtered by an order type picked in a sheet; a row opens its detail. A page of an earlier
// filter or refresh that arrives late is dropped. BilldetailViewController shows one bill.

#include "shell/navigation/BaseViewController.h"
#include "shell/routes/WalletRoutes.h"
#include "shell/services/WalletService.h"
#include "wallet/bank/WalletRows.h"

namespace wallet {

class WthdrawViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(WalletRowModel* bills READ bills CONSTANT)
    Q_PROPERTY(WalletRowModel* types READ types CONSTANT)
    Q_PROPERTY(QString billtype READ billtype NOTIFY filterChanged)
    Q_PROPERTY(int selectedType READ selectedType NOTIFY filterChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY filterChanged)
    Q_PROPERTY(bool noMoreData READ noMoreData NOTIFY pageChanged)

public:
    // Serves both as the size asked for and as the test for a full page, so the two cannot drift
    // apart.
    static constexpr int kPageSize = 20;

    WthdrawViewController();
    WalletRowModel* bills() { return &rows_; }
    WalletRowModel* types() { return &typeRows_; }
    QString billtype() const { return billtype_; }
    int selectedType() const { return selected_; }
    bool sheetOpen() const { return sheetOpen_; }
    bool noMoreData() const { return noMoreData_; }
    int pageIndex() const { return pageIndex_; }
    QString strType() const { return strType_; }

    void viewDidLoad() override;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void appearClick();
    Q_INVOKABLE void exitClick();
    Q_INVOKABLE void chooseType(int index);
    Q_INVOKABLE void rowClick(int row);
    Q_INVOKABLE void back();

signals:
    void filterChanged();
    void pageChanged();

private:
    // Does not look at loading_ or noMoreData_ itself: loadMore checks them, and refresh resets
    // them first.
    void queryRecord();

    // Same order as typeRows_; chooseType indexes into it.
    QList<OrderType> orderTypeList_;
    // Same order as rows_; rowClick uses it to get from a row to the bill's id.
    QList<BillRow> detailList_;
    WalletRowModel rows_;
    WalletRowModel typeRows_;
    QString billtype_;
    // The filter value sent with each request, while billtype_ is only its label on screen.
    QString strType_;
    int selected_ = 0;
    bool sheetOpen_ = false;
    bool noMoreData_ = false;
    bool loading_ = false;
    // The page to request next, counted from 1. It moves on only after a full page, so a failure
    // repeats the same page.
    int pageIndex_ = 1;
    // Raised by refresh; a reply carrying an older value is ignored.
    int generation_ = 0;
};

class BilldetailViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString context READ contextText CONSTANT)
    Q_PROPERTY(QString money READ money CONSTANT)
    Q_PROPERTY(WalletRowModel* rows READ rows CONSTANT)

public:
    explicit BilldetailViewController(Routes::WalletRecordArgs args);
    QString icon() const;
    QString contextText() const;
    QString money() const;
    WalletRowModel* rows() { return &rows_; }

private:
    // Kept for the life of the screen, because icon, contextText and money read it on each call.
    QVariantMap detaildic_;
    WalletRowModel rows_;
};

}  // namespace wallet
