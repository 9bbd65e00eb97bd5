/*
 * Loads red-packet records page by page into one row model, for the received or the sent tab.
 * Switching tabs or refreshing empties the model and asks for page 1, while loadMore() asks for
 * the page after the last one that arrived. Each request takes a new generation number, and a
 * reply carrying an older one is ignored.
 */
#include "wallet/redpacket/HongCardViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "server/AppConfig.h"
#include "shell/navigation/NavigationController.h"
#include "shell/services/WalletService.h"
#include "storage/IMLoginUser.h"
#include "wallet/redpacket/RedPacketTexts.h"

namespace wallet {

HongCardViewController::HongCardViewController()
    : BaseViewController(QStringLiteral("HongCardRecordsView"), QStringLiteral("Wallet")) {
    setTitle(mlxTr(QStringLiteral("红包记录")));
    setHidesBottomBarWhenPushed(true);
    navigationItem()->setBarHidden(true);
}

void HongCardViewController::viewDidLoad() { refresh(); }

void HongCardViewController::selectRedType(bool received) {
    received_ = received;
    emit tabChanged();
    refresh();
}

void HongCardViewController::refresh() {
    rows_.reset({});
    pageIndex_ = 1;
    noMoreData_ = false;
    request(1);
}

void HongCardViewController::loadMore() {
    // Allows one further page at a time; refresh() skips this check because its request outdates
    // the running one.
    if (loading_ || noMoreData_) return;
    request(pageIndex_ + 1);
}

void HongCardViewController::request(int page) {
    const auto wallet = context().service<WalletService>();
    if (!wallet) return;
    const int generation = ++generation_;
    loading_ = true;
    emit loadingChanged();
    const bool received = received_;
    wallet->redPackRecords(received, page, whileAlive([this, generation, received, page](const std::optional<QList<RedPackRecord>>& reply) {
        // A reply of another tab or of an earlier refresh.
        if (generation != generation_) return;
        loading_ = false;
        if (reply) {
            // Moves on only when a reply has data or is an empty list, so a failed page is asked
            // for again by the next loadMore().
            pageIndex_ = page;
            // The end shows only as an empty page: if pages 1 and 2 hold records, it takes page 3
            // to set this.
            if (reply->isEmpty()) noMoreData_ = true;
            for (const RedPackRecord& r : *reply) {
                RecordRow row;
                // The count grows with each append, which keeps ids distinct: the first row of
                // page 2 after ten rows is "2-10".
                row.id = QStringLiteral("%1-%2").arg(page).arg(rows_.count());
                row.received = received;
                row.name = received ? (r.hasFromNickname ? r.fromNickname : mlxTr(AppConfig::appName()))
                                    : redtexts::typeName(r.type);
                row.amount = redtexts::recordAmount(received, r.cents);
                row.date = IMLoginUser::formatterDate(r.createTime);
                rows_.append(row);
            }
        }
        emit loadingChanged();
    }));
}

void HongCardViewController::back() {
    if (NavigationController* nav = context().navigation()) nav->popViewControllerAnimated(true);
}

}  // namespace wallet
