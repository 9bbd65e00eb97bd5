// The wallet's cards, withdrawals, bills and top-ups on the red-packet ledger, always acting as
// the signed-in user: "api/bankCard/addBankCard" (check digit, no second card with the same
// listed text), "selectBankCard" (numbers masked but for the last four), "delectBankCard",
// "getWithdrawalRate" (0.5 %, whole cents), "bankCardWithdraw" (the PIN's MD5 under the ledger's
// attempt limit, 100.00 up to the balance, one debit with bill 25 and a record "11"),
// "api/account/getOrderType", "apiAccountDetail" (newest first, "type" filter, pages),
// "getConsumeDetailById" (own bills only) and "api/bankCard/rechargeRecord". A card names itself
// by its listed text. The stand-in card check ("/cardcheck/validateAndCacheCardInfo.json") and the
// bank icons ("/bankicons/combo.png") answer beside them.
#include "devserver/BankCardStore.h"
#include "devserver/Endpoints.h"
#include "devserver/RedPacketEndpoints.h"

#include <QBuffer>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QUrlQuery>

namespace devserver {

using namespace endpoints;

namespace {

// Serves both the bill rows and the filter list of getOrderType, so a new bill type needs a case
// here and an entry there. An unknown type gives a null string.
QString contextOf(int type) {
    switch (type) {
    case RedPacketStore::kBillRecharge: return QStringLiteral("余额充值");
    case RedPacketStore::kBillRedSent: return QStringLiteral("发出红包");
    case RedPacketStore::kBillRedReceived: return QStringLiteral("领取红包");
    case RedPacketStore::kBillRedRefund: return QStringLiteral("红包退回");
    case RedPacketStore::kBillWithdraw: return QStringLiteral("余额提现");
    default: return QString();
    }
}

// Formats in the server's local time zone, without naming the zone in the text.
QString timeText(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Splits the signed amount into a size and a direction: accountDynamics is 1 for a debit and 0
// otherwise. The opening balance is worked back from the closing one. A withdrawal of -10000 cents
// that leaves 5000 shows 10000 as money and 5000 + 10000 = 15000 as beginBalance.
QVariantMap billRow(const RedPacketStore::Bill& b) {
    return QVariantMap{{"id", b.id},
                       {"type", QString::number(b.type)},
                       {"context", contextOf(b.type)},
                       {"typeName", contextOf(b.type)},
                       {"money", RedPacketStore::textOf(b.cents < 0 ? -b.cents : b.cents)},
                       {"accountDynamics", b.cents < 0 ? 1 : 0},
                       {"beginBalance", RedPacketStore::textOf(b.balanceAfter - b.cents)},
                       {"orderTime", timeText(b.time)}};
}

// Draws a white label on a coloured box. The hue comes from the hash of the whole code, while the
// label shows just its first eight characters, so two long codes can share a label and differ in
// colour.
QByteArray iconPng(const QString& code) {
    QImage image(252, 72, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(int(qHash(code) % 360), 150, 200));
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    p.drawText(image.rect(), Qt::AlignCenter, code.left(8));
    // The painter must let go of the image before it is saved.
    p.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

}  // namespace

void registerBankCardEndpoints(RestServer& server, const std::shared_ptr<RedPacketStore>& wallet,
                               const std::function<qint64()>& now) {
    ServerContext& c = server.context();
    auto cards = std::make_shared<BankCardStore>(c.store, *wallet);
    // If a table cannot be created, none of the routes below is registered, including the card
    // check and the icons.
    if (!cards->open()) return;
    // A request may leave userUid out; if it is sent, it must equal the signed-in user's id as
    // text. The handlers then work with r.uid and not with the id sent. It dereferences r.uid, so
    // it belongs in SignedIn endpoints.
    const auto forSelf = [](const RestRequest& r) {
        return !r.body.contains(QStringLiteral("userUid")) || text(r, "userUid") == QString::number(*r.uid);
    };

    // The handler refers to the server context for the base address, so the context must outlive
    // the route. A card without its own avatar gets a link to the icon route below, with the bank
    // code as "t", the one parameter that route reads.
    server.addEndpoint(QStringLiteral("api/bankCard/selectBankCard"), Access::SignedIn, [&c, cards, forSelf](const RestRequest& r) {
        if (!forSelf(r)) return forbidden(QStringLiteral("only your own cards"));
        QVariantList rows;
        for (const BankCardStore::Card& card : cards->cards(*r.uid))
            rows.append(QVariantMap{{"bankCardNumber", BankCardStore::masked(card.number)},
                                    {"bankCode", card.bankCode},
                                    {"bankName", card.bankName},
                                    {"bankCardAvatar", card.avatar.isEmpty() ? c.addresses.httpBase +
                                                           QStringLiteral("/bankicons/combo.png?d=cashier&t=") + card.bankCode
                                                                             : card.avatar},
                                    {"userName", card.userName}});
        return RestReply::ok(rows);
    });

    server.addEndpoint(QStringLiteral("api/bankCard/addBankCard"), Access::SignedIn, [cards, forSelf, now](const RestRequest& r) {
        if (!forSelf(r)) return forbidden(QStringLiteral("only your own cards"));
        // The fields are filled by position, so their order must match Card. The name is trimmed
        // first so that a name of spaces is refused as empty.
        const BankCardStore::Card card{text(r, "bankCardNumber"), text(r, "bankCode"), text(r, "bankName"),
                                       text(r, "bankCardAvatar"), text(r, "userName").trimmed()};
        if (card.userName.isEmpty()) return badRequest(QStringLiteral("请输入持卡上姓名"));
        switch (cards->add(*r.uid, card, now())) {
        case BankCardStore::Added::Ok: return done();
        case BankCardStore::Added::Invalid: return badRequest(QStringLiteral("银行卡无效,请重新输入!"));
        // Leaves the switch for the 409 reply below it.
        case BankCardStore::Added::Duplicate: break;
        }
        return RestReply::fail(409, QStringLiteral("该银行卡已绑定"));
    });

    server.addEndpoint(QStringLiteral("api/bankCard/delectBankCard"), Access::SignedIn, [cards, forSelf](const RestRequest& r) {
        if (!forSelf(r)) return forbidden(QStringLiteral("only your own cards"));
        // The card may be named by its full number or by the masked text from selectBankCard;
        // BankCardStore::card resolves both.
        if (!cards->remove(*r.uid, text(r, "bankCardNumber"))) return notFound(QStringLiteral("没有这张银行卡"));
        return done();
    });

    // A preview that moves no money. The fee comes out of the amount and is not added on top: at
    // 0.5 %, 10000 cents give a fee of 50 and 9950 received. bankCardWithdraw records its fee with
    // the same feeOf, so the two agree.
    server.addEndpoint(QStringLiteral("api/bankCard/getWithdrawalRate"), Access::SignedIn, [forSelf](const RestRequest& r) {
        if (!forSelf(r)) return forbidden(QStringLiteral("only for yourself"));
        const auto cents = RedPacketStore::centsOf(text(r, "withdrawAmount"));
        if (!cents || *cents < BankCardStore::kMinimumWithdrawal) return badRequest(QStringLiteral("提现金额不能小于100元"));
        const qint64 fee = BankCardStore::feeOf(*cents);
        return RestReply::ok(QVariantMap{{"amountReceived", RedPacketStore::textOf(*cents - fee)},
                                         {"handlingFee", RedPacketStore::textOf(fee)},
                                         {"withdrawRate", QStringLiteral("0.5")}});
    });

    server.addEndpoint(QStringLiteral("api/bankCard/bankCardWithdraw"), Access::SignedIn,
                       [cards, wallet, forSelf, now](const RestRequest& r) {
                           if (!forSelf(r)) return forbidden(QStringLiteral("only your own wallet"));
                           const qint64 me = *r.uid;
                           const auto cents = RedPacketStore::centsOf(text(r, "withdrawAmount"));
                           // The amount and the card are checked before the PIN, so a request that
                           // fails on either does not reach the attempt counter.
                           if (!cents || *cents < BankCardStore::kMinimumWithdrawal)
                               return badRequest(QStringLiteral("提现金额不能小于100元"));
                           const auto card = cards->card(me, text(r, "bankCardNumber"));
                           if (!card) return notFound(QStringLiteral("请绑定银行卡"));
                           // Passing this switch needs PinCheck::Right; the other results leave
                           // with their own codes, so a client can tell a missing PIN (405), a
                           // wrong one (406) and a locked one (411) apart. The balance is compared
                           // afterwards, so a wrong PIN learns nothing about it.
                           switch (wallet->checkPayPassword(me, text(r, "payPassword"), now())) {
                           case RedPacketStore::PinCheck::Right: break;
                           case RedPacketStore::PinCheck::NotSet: return RestReply::fail(405, QStringLiteral("请先设置支付密码"));
                           case RedPacketStore::PinCheck::Locked:
                               return RestReply::fail(411, QStringLiteral("支付密码错误次数过多，请15分钟后再试"));
                           case RedPacketStore::PinCheck::Wrong: return RestReply::fail(406, QStringLiteral("支付密码错误"));
                           }
                           // Compares the full amount, since the fee is part of it. A balance of
                           // 10000 cents therefore allows a withdrawal of exactly 10000.
                           if (*cents > wallet->balance(me)) return RestReply::fail(407, QStringLiteral("余额不足"));
                           // withdraw makes the debit and the record together or gives nothing, so
                           // a failure here must not be answered as success. The balance in the
                           // reply is read again after the debit.
                           if (!cards->withdraw(me, *card, *cents, now())) return RestReply::fail(407, QStringLiteral("余额不足"));
                           return RestReply::ok(QVariantMap{{"balance", RedPacketStore::textOf(wallet->balance(me))}});
                       });

    server.addEndpoint(QStringLiteral("api/account/getOrderType"), Access::SignedIn, [](const RestRequest&) {
        // The empty type stands for "all" and matches the empty filter in apiAccountDetail. The
        // other values are the same decimal texts that billRow sends.
        QVariantList types{QVariantMap{{"type", ""}, {"typeName", QStringLiteral("全部")}}};
        for (int t : {int(RedPacketStore::kBillRecharge), int(RedPacketStore::kBillRedSent),
                      int(RedPacketStore::kBillRedReceived), int(RedPacketStore::kBillRedRefund),
                      int(RedPacketStore::kBillWithdraw)})
            types.append(QVariantMap{{"type", QString::number(t)}, {"typeName", contextOf(t)}});
        return RestReply::ok(types);
    });

    // The filter runs before the paging, so pages count matching bills and totalElements is the
    // number of matches, not the size of the page. A type that no bill has gives an empty list,
    // not an error.
    server.addEndpoint(QStringLiteral("api/account/apiAccountDetail"), Access::SignedIn, [wallet, forSelf](const RestRequest& r) {
        if (!forSelf(r)) return forbidden(QStringLiteral("only your own bills"));
        const auto index = pagingValue(r, "pageIndex", 1);
        const auto size = pagingValue(r, "pageSize", 20);
        if (!index || !size || *size > 100 || *index > 1000000) return badRequest(QStringLiteral("bad page"));
        const QString type = text(r, "type");
        QVariantList rows;
        // The list is held in a variable because both reverse iterators must come from the same
        // list. Walking it backwards puts its last bill first.
        const QList<RedPacketStore::Bill> bills = wallet->bills(*r.uid);
        for (auto it = bills.crbegin(); it != bills.crend(); ++it)
            if (type.isEmpty() || QString::number(it->type) == type) rows.append(billRow(*it));
        // Pages count from 1: page 3 with size 20 starts at row 40. A page past the end gives an
        // empty list.
        const qint64 from = (*index - 1) * *size;
        return RestReply::ok(QVariantMap{{"content", rows.mid(from, *size)}, {"totalElements", rows.size()}});
    });

    server.addEndpoint(QStringLiteral("api/account/getConsumeDetailById"), Access::SignedIn,
                       [wallet, cards, forSelf](const RestRequest& r) {
                           if (!forSelf(r)) return forbidden(QStringLiteral("only your own bills"));
                           const auto id = idOf(r.body.value(QStringLiteral("id")));
                           // An id that cannot be read gives an empty list and so the 404 below.
                           // The search covers the caller's own bills alone, so another user's
                           // bill id gets the same 404 as one that does not exist.
                           for (const RedPacketStore::Bill& b : id ? wallet->bills(*r.uid) : QList<RedPacketStore::Bill>()) {
                               if (b.id != *id) continue;
                               QVariantMap m = billRow(b);
                               // A default number for bills without a record of their own: bill 42
                               // becomes "B0000000042".
                               m.insert("tradeNo", QStringLiteral("B%1").arg(b.id, 10, 10, QLatin1Char('0')));
                               std::optional<QVariantMap> extra;
                               if (b.type == RedPacketStore::kBillWithdraw) extra = cards->withdrawalOfBill(b.id);
                               if (b.type == RedPacketStore::kBillRecharge) extra = cards->rechargeOfBill(b.id);
                               // insert() replaces keys that are already there, so the record's
                               // trade number takes the place of the default. This merge has to
                               // come after the default is set.
                               if (extra)
                                   for (auto e = extra->cbegin(); e != extra->cend(); ++e) m.insert(e.key(), e.value());
                               return RestReply::ok(m);
                           }
                           return notFound(QStringLiteral("没有这笔账单"));
                       });

    server.addEndpoint(QStringLiteral("api/bankCard/rechargeRecord"), Access::SignedIn, [cards, forSelf](const RestRequest& r) {
        if (!forSelf(r)) return forbidden(QStringLiteral("only your own records"));
        const auto index = pagingValue(r, "pageIndex", 1);
        const auto size = pagingValue(r, "pageSize", 10);
        if (!index || !size || *size > 100 || *index > 1000000) return badRequest(QStringLiteral("bad page"));
        // The upper limits checked above keep both values from exceeding what an int can hold.
        return RestReply::ok(cards->recharges(*r.uid, int(*index), int(*size)));
    });

    // The stand-in card check: {"validated": 1, "bank": code} for a number with a right check
    // digit, {"validated": 0} otherwise.
    server.http().route("/cardcheck/validateAndCacheCardInfo.json", QHttpServerRequest::Method::Get,
                        [](const QHttpServerRequest& req) {
                            const QString number = QUrlQuery(req.url()).queryItemValue(QStringLiteral("cardNo"));
                            QJsonObject o;
                            const bool valid = BankCardStore::validNumber(number);
                            o.insert("validated", valid ? 1 : 0);
                            // A valid number with a prefix that bankOf does not know still gets
                            // the "bank" key, with an empty text.
                            if (valid) o.insert("bank", BankCardStore::bankOf(number));
                            return QHttpServerResponse(QByteArray("application/json"), QJsonDocument(o).toJson(QJsonDocument::Compact));
                        });
    server.http().route("/bankicons/combo.png", QHttpServerRequest::Method::Get, [](const QHttpServerRequest& req) {
        // The code comes from the query, so its length is capped before it is hashed and drawn; an
        // empty one becomes "BANK".
        const QString code = QUrlQuery(req.url()).queryItemValue(QStringLiteral("t")).left(16);
        return QHttpServerResponse(QByteArray("image/png"), iconPng(code.isEmpty() ? QStringLiteral("BANK") : code));
    });
}

}  // namespace devserver
