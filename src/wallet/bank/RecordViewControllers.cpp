/*
 * Drives several record lists with one controller, whose kind selects the title, the request and
 * the rule for the last page. Recharges come from their own request and are kept as records so
 * that a row can open its detail; the other kinds read account movements and keep only the rows.
 * Both replies pass through one shared helper that drops outdated pages and advances the page
 * count. The recharge detail screen rebuilds its rows from the map that seeClick fills.
 */
#include "wallet/bank/RecordViewControllers.h"

#include "foundation/MLXLanguageManager.h"
#include "server/AppConfig.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "storage/IMLoginUser.h"
#include "wallet/bank/WalletRules.h"

namespace wallet {

namespace {

// Returns the untranslated key; the constructor passes it to mlxTr. Recharge leaves the switch and
// gets the title after it.
QString titleOf(WalletListViewController::Kind kind) {
    switch (kind) {
    case WalletListViewController::Expense: return QStringLiteral(MLX_KEY("消费记录"));
    case WalletListViewController::SmallChange: return QStringLiteral(MLX_KEY("零钱明细"));
    case WalletListViewController::Recharge: break;
    }
    return QStringLiteral(MLX_KEY("账单"));
}

}  // namespace

WalletListViewController::WalletListViewController(Kind kind)
    : BaseViewController(QStringLiteral("WalletListView"), QStringLiteral("Wallet")), kind_(kind) {
    setTitle(mlxTr(titleOf(kind)));
    setHidesBottomBarWhenPushed(true);
}

void WalletListViewController::viewDidLoad() { refresh(); }

void WalletListViewController::refresh() {
    rows_.reset({});
    recharges_.clear();
    // Holds the last page loaded, with 0 for none, so loadMore asks for pageIndex_ + 1. The bills
    // list counts differently: there it is the next page to request.
    pageIndex_ = 0;
    noMoreData_ = false;
    loading_ = false;
    // Makes replies to requests sent before this refresh fail the comparison in request, so old
    // rows cannot land in the emptied list.
    ++generation_;
    emit pageChanged();
    request(1);
}

void WalletListViewController::loadMore() {
    if (loading_ || noMoreData_) return;
    request(pageIndex_ + 1);
}

void WalletListViewController::request(int page) {
    const auto wallet = context().service<WalletService>();
    if (!wallet) return;
    loading_ = true;
    const int generation = generation_;
    // Common tail of both replies: it checks the generation before touching any state, then
    // records the page, tests for the end and calls append to add the rows.
    const auto fill = [this, generation, page](int count, const std::function<void()>& append) {
        if (generation != generation_) return false;
        loading_ = false;
        // A failure keeps pageIndex_, so the next load asks for the same page.
        pageIndex_ = page;
        // An Expense list ends at the first page that is not full. The other kinds go on until an
        // empty page: a page of 3 rows still allows another request, and the empty reply to that
        // one ends the list.
        if (kind_ == Expense ? count < pageSize() : count == 0) noMoreData_ = true;
        append();
        emit pageChanged();
        return true;
    };
    if (kind_ == Recharge) {
        wallet->rechargeRecords(page, whileAlive([this, generation, fill](const std::optional<QList<RechargeRecord>>& reply) {
            if (!reply) {
                // The comma joins both actions into one statement under the if, so an outdated
                // failure neither clears the flag of a newer request nor emits the signal.
                if (generation == generation_) loading_ = false, emit pageChanged();
                return;
            }
            // Capturing reply by reference works because fill calls the lambda before it returns,
            // while the reply still exists.
            fill(int(reply->size()), [this, &reply] {
                for (const RechargeRecord& r : *reply) {
                    // The size is read before the record is appended, so it equals the index of
                    // the new row: the first record gets "0". Rows and records grow in step, which
                    // seeClick relies on.
                    rows_.append({QString::number(recharges_.size()), rules::rechargeDate(r.orderDate), rules::rechargeTime(r.orderDate),
                                  r.orderAmount, rules::rechargeStatus(r.status, false)});
                    recharges_.append(r);
                }
            });
        }));
        return;
    }
    wallet->accountDetail(QString(), page, pageSize(), whileAlive([this, generation, fill](const std::optional<QList<BillRow>>& reply) {
        if (!reply) {
            if (generation == generation_) loading_ = false, emit pageChanged();
            return;
        }
        fill(int(reply->size()), [this, &reply] {
            for (const BillRow& b : *reply) {
                // The direction is read from the formatted amount: a leading minus means money
                // going out, and the row's last field is true for everything else.
                const bool out = rules::movementAmount(b.accountDynamics, b.money).startsWith(QLatin1Char('-'));
                rows_.append({QString::number(rows_.count()), b.typeName.isEmpty() ? mlxTr(AppConfig::appName()) : b.typeName,
                              IMLoginUser::formatterDate(b.orderTime), rules::movementAmount(b.accountDynamics, b.money),
                              rules::refundLine(b.amountRefund), QString(), QString(), !out});
            }
        });
    }));
}

// Only recharge rows have a detail; for the other kinds recharges_ stays empty and a tap does
// nothing.
void WalletListViewController::seeClick(int row) {
    if (kind_ != Recharge || row < 0 || row >= recharges_.size()) return;
    const RechargeRecord& r = recharges_.at(row);
    // The map keys are the contract with RechargeDetailsViewController, which looks the values up
    // by the same names; a key renamed on one side would leave its line without a value.
    ViewControllerFactory::open<Routes::RechargeDetail>(
        navigationController(), {QVariantMap{{"orderDate", r.orderDate}, {"orderAmount", r.orderAmount}, {"status", r.status},
                                             {"tradeNo", r.tradeNo}, {"payWayName", r.payWayName}, {"payTypeName", r.payTypeName},
                                             {"userUid", r.userUid}}});
}

RechargeDetailsViewController::RechargeDetailsViewController(Routes::WalletRecordArgs args)
    : BaseViewController(QStringLiteral("RechargeDetailsView"), QStringLiteral("Wallet")), detaildic_(std::move(args.detaildic)) {
    setTitle(mlxTr(QStringLiteral("充值详情")));
    setHidesBottomBarWhenPushed(true);
    // Pairs of label key and map key, in display order. The map key also becomes the row's first
    // field, and the label is translated when the rows are built.
    static const char* const kRows[][2] = {{MLX_KEY("订单编号"), "tradeNo"},   {MLX_KEY("订单时间"), "orderDate"},     {MLX_KEY("充值金额"), "orderAmount"},
                                           {MLX_KEY("支付渠道"), "payWayName"}, {MLX_KEY("支付方式"), "payTypeName"}, {MLX_KEY("用户ID"), "userUid"}};
    QList<WalletRow> rows;
    for (const auto& [label, key] : kRows)
        rows.append({QString::fromLatin1(key), mlxTr(QString::fromUtf8(label)), rules::valueText(detaildic_.value(QString::fromLatin1(key)))});
    rows_.reset(rows);
}

// The list passes false as the second argument of rechargeStatus and this screen passes true, so
// the two may word the same status differently.
QString RechargeDetailsViewController::status() const {
    return rules::rechargeStatus(detaildic_.value(QStringLiteral("status")).toString(), true);
}

}  // namespace wallet
