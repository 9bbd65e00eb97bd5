/*
 * Loads the account's bills page by page and rebuilds the visible rows from everything loaded so
 * far. Refreshing or choosing another order type empties the list, starts again at page 1 and
 * raises the generation, which makes replies to older requests void. The order types for the
 * filter sheet are fetched once, when the view loads. A tapped row fetches its detail first, and
 * the detail screen then works from that map alone, without a request.
 */
#include "wallet/bank/BillsViewController.h"

#include "foundation/Json.h"
#include "foundation/MLXLanguageManager.h"
#include "server/AppConfig.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "storage/IMLoginUser.h"
#include "wallet/bank/WalletRules.h"

namespace wallet {

// The navigation bar is hidden here, so back() gives QML a way to pop the screen. The filter label
// has to be set by hand, as no order type has been chosen yet.
WthdrawViewController::WthdrawViewController() : BaseViewController(QStringLiteral("BillsView"), QStringLiteral("Wallet")) {
    setTitle(mlxTr(QStringLiteral("账单")));
    setHidesBottomBarWhenPushed(true);
    navigationItem()->setBarHidden(true);
    billtype_ = mlxTr(QStringLiteral("全部"));
}

// The bills do not wait for the order types; if that request fails, the list still works and the
// sheet has no types to choose from.
void WthdrawViewController::viewDidLoad() {
    refresh();
    const auto wallet = context().service<WalletService>();
    if (!wallet) return;
    wallet->orderTypes(whileAlive([this](const std::optional<QList<OrderType>>& types) {
        if (!types) return;
        orderTypeList_.append(*types);
        QList<WalletRow> rows;
        for (int i = 0; i < orderTypeList_.size(); ++i) rows.append({QString::number(i), orderTypeList_.at(i).typeName});
        typeRows_.reset(rows);
    }));
}

void WthdrawViewController::refresh() {
    detailList_.clear();
    rows_.reset({});
    pageIndex_ = 1;
    noMoreData_ = false;
    // Cleared although a request may still be out: its reply will fail the generation check and so
    // could not clear the flag itself.
    loading_ = false;
    ++generation_;  // a page still on its way belongs to the list just dropped
    emit pageChanged();
    queryRecord();
}

// QML may ask repeatedly while scrolling; the guard keeps one page from being requested twice and
// appended twice.
void WthdrawViewController::loadMore() {
    if (loading_ || noMoreData_) return;
    queryRecord();
}

void WthdrawViewController::queryRecord() {
    const auto wallet = context().service<WalletService>();
    if (!wallet) return;
    loading_ = true;
    const int generation = generation_;
    wallet->accountDetail(strType_, pageIndex_, kPageSize, whileAlive([this, generation](const std::optional<QList<BillRow>>& page) {
        if (generation != generation_) return;
        loading_ = false;
        if (!page) return;  // the next pull asks for the same page
        // A full page moves on to the next, a shorter one ends the list. With 40 bills, pages 1
        // and 2 are full and an empty page 3 sets noMoreData_; with 33, page 2 brings 13 and ends
        // it at once.
        if (page->size() >= kPageSize) ++pageIndex_;
        else noMoreData_ = true;
        detailList_.append(*page);
        QStringList times;
        // Month headers are worked out over the whole list, not the new page alone, so a month
        // that runs across a page boundary is seen as one sequence. The result is read by row
        // index below, so it needs an entry for every bill.
        for (const BillRow& b : detailList_) times.append(b.orderTime);
        const QStringList months = rules::monthHeaders(times);
        QList<WalletRow> rows;
        for (int i = 0; i < detailList_.size(); ++i) {
            const BillRow& b = detailList_.at(i);
            rows.append({QString::number(i),
                         b.context.isEmpty() ? mlxTr(AppConfig::appName()) : b.context,
                         IMLoginUser::formatterDate(b.orderTime),
                         b.money + mlxTr(QStringLiteral("元")),
                         rules::refundLine(b.amountRefund),
                         rules::billIcon(b.type),
                         months.at(i).size() > 1 ? months.at(i) : QString(),
                         rules::goldAmount(b.type)});
        }
        rows_.sync(rows);
        emit pageChanged();
    }));
}

void WthdrawViewController::appearClick() {
    sheetOpen_ = true;
    emit filterChanged();
}

void WthdrawViewController::exitClick() {
    sheetOpen_ = false;
    emit filterChanged();
}

// The label, the type sent to the service and the selected index must change together, before
// refresh, because queryRecord reads strType_ when it sends the request.
void WthdrawViewController::chooseType(int index) {
    if (index < 0 || index >= orderTypeList_.size()) return;
    selected_ = index;
    billtype_ = orderTypeList_.at(index).typeName;
    strType_ = orderTypeList_.at(index).type;
    sheetOpen_ = false;
    emit filterChanged();
    refresh();
}

void WthdrawViewController::rowClick(int row) {
    const auto wallet = context().service<WalletService>();
    if (!wallet || row < 0 || row >= detailList_.size()) return;
    // The id is taken from the list now, so a refresh while the detail is loading does not change
    // which bill opens. A failed request opens nothing.
    wallet->billDetail(detailList_.at(row).id, whileAlive([this](const std::optional<QVariantMap>& detail) {
        if (!detail) return;
        ViewControllerFactory::open<Routes::BillDetail>(navigationController(), {*detail});
    }));
}

void WthdrawViewController::back() {
    if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The rows are built once from the map. Each takes the current row count as its first field,
// giving "0", "1", "2" and so on.
BilldetailViewController::BilldetailViewController(Routes::WalletRecordArgs args)
    : BaseViewController(QStringLiteral("BilldetailView"), QStringLiteral("Wallet")), detaildic_(std::move(args.detaildic)) {
    setTitle(mlxTr(QStringLiteral("账单详情")));
    setHidesBottomBarWhenPushed(true);
    QList<WalletRow> rows;
    for (const auto& [label, value] : rules::billDetailRows(detaildic_))
        rows.append({QString::number(rows.size()), mlxTr(label), value});
    rows_.reset(rows);
}

QString BilldetailViewController::icon() const {
    // The type may be held in the map as text or as a number, so it is turned into text first and
    // its leading integer then picks the icon.
    return rules::billIcon(int(Json::leadingInteger(rules::valueText(detaildic_.value(QStringLiteral("type"))))));
}
QString BilldetailViewController::contextText() const { return rules::valueText(detaildic_.value(QStringLiteral("context"))); }
QString BilldetailViewController::money() const { return rules::valueText(detaildic_.value(QStringLiteral("money"))); }

}  // namespace wallet
