/*
 * Turns the reply map passed in by the opener into ready display texts and receiver rows. All of
 * the work happens once in viewDidLoad(), which reads "redRecord" for the packet itself and
 * "redReceiveds" for those who took a share. Missing values fall back to zero, an empty text or a
 * default phrase, so an incomplete reply still fills the page.
 */
#include "wallet/redpacket/OpenHongCardController.h"

#include "foundation/Json.h"
#include "server/AppConfig.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/Money.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/services/WalletService.h"
#include "storage/IMLoginUser.h"
#include "ui/AvatarImageProvider.h"
#include "wallet/redpacket/RedPacketTexts.h"

namespace wallet {

namespace {
// Goes through text, so a field held as a number and one held as a digit string take the same
// path.
int intOf(const QVariant& v) { return int(Json::leadingInteger(v.toString())); }
}  // namespace

OpenHongCardController::OpenHongCardController(Routes::OpenRedArgs args)
    : BaseViewController(QStringLiteral("OpenHongCardDetailView"), QStringLiteral("Wallet")), args_(std::move(args)) {
    setTitle(mlxTr(QStringLiteral("红包详情")));
    setHidesBottomBarWhenPushed(true);
    navigationItem()->setBarHidden(true);
}

void OpenHongCardController::viewDidLoad() {
    const QVariantMap record = args_.redDic.value(QStringLiteral("redRecord")).toMap();
    const QString fromId = record.value(QStringLiteral("fromId")).toString();
    const QString fromName = record.value(QStringLiteral("fromNickname")).toString();
    sender_ = fromName + mlxTr(QStringLiteral("的红包"));
    greeting_ = record.value(QStringLiteral("description")).toString();
    // The greeting is chosen in order: the record's own, the wallet's default, then the built-in
    // phrase below.
    if (greeting_.isEmpty())
        if (const auto wallet = context().service<WalletService>()) greeting_ = wallet->defaultGreeting();
    if (greeting_.isEmpty()) greeting_ = mlxTr(QStringLiteral("恭喜发财，大吉大利"));
    // The version is passed as 0, as the record is not asked for one; without a sender id there is
    // no avatar.
    avatar_ = fromId.isEmpty() ? QString() : ui::AvatarImages::url(ui::AvatarImages::kUser, fromId, 0, fromName);

    const int type = intOf(record.value(QStringLiteral("type")));
    const int status = intOf(record.value(QStringLiteral("status")));
    // An amount that is absent or can't be read counts as 0, which is shown as nothing received.
    const qint64 mine = Money::fromValue(record.value(QStringLiteral("myAmount"))).value_or(0);
    myAmount_ = mine > 0 ? Money::format(mine) : QString();
    // The complement of myAmount_: a share above zero shows the amount, anything else shows the
    // packet's state.
    statusLine_ = mine > 0 ? QString() : redtexts::statusText(type, status, true);

    const QVariantList receivers = args_.redDic.value(QStringLiteral("redReceiveds")).toList();
    // The number taken is the length of the receiver list, set against "counts" from the record;
    // the two money values are the received and the full amount.
    summary_ = redtexts::summary(type, status, int(receivers.size()), intOf(record.value(QStringLiteral("counts"))),
                                 Money::fromValue(record.value(QStringLiteral("amountReceived"))).value_or(0),
                                 Money::fromValue(record.value(QStringLiteral("money"))).value_or(0));
    QList<ReceiverRow> rows;
    for (const QVariant& v : receivers) {
        ReceiverRow row;
        // The index before the append, so ids run "0", "1", "2" in list order.
        row.id = QString::number(rows.size());
        const QVariantMap m = v.toMap();
        // An element that isn't a map still gets a row, with only its id filled, so the rows stay
        // as many as the receivers counted in the summary.
        if (v.typeId() == QMetaType::QVariantMap) {
            const QString toId = m.value(QStringLiteral("toId")).toString();
            // Tests for the key, not for text: a nickname that is present but empty stays empty,
            // and only a missing one becomes the app name.
            row.name = m.contains(QStringLiteral("toNickname")) ? m.value(QStringLiteral("toNickname")).toString()
                                                                 : mlxTr(AppConfig::appName());
            row.avatar = toId.isEmpty() ? QString() : ui::AvatarImages::url(ui::AvatarImages::kUser, toId, 0, row.name);
            row.best = m.value(QStringLiteral("isMax")).toBool();
            row.time = IMLoginUser::formatterDate(m.value(QStringLiteral("createTime")).toString());
            row.amount = Money::format(Money::fromValue(m.value(QStringLiteral("amountReceived"))).value_or(0)) +
                         QLatin1Char(' ') + mlxTr(QStringLiteral("元"));
        }
        rows.append(row);
    }
    rows_.reset(rows);
}

void OpenHongCardController::pushRed() { ViewControllerFactory::open<Routes::RedRecords>(context().navigation(), {}); }

void OpenHongCardController::back() {
    if (NavigationController* nav = context().navigation()) nav->popViewControllerAnimated(true);
}

}  // namespace wallet
