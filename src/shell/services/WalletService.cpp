/*
 * Serves the wallet screens for the signed-in account: pay password, red packs, balance, bank
 * cards, withdrawals and bills. The plain getters read the account, its server record, the client
 * configuration or the user defaults on the spot; the other calls build a parameter map, send it
 * and turn the reply into plain structs for the done callback. Requests made for the account go
 * through withAccountOrFail, which is given the callback and the value that means failure, while
 * the card check goes to an address of its own. Of what the replies bring, only the pay password
 * flag is written back to the account.
 */
#include "shell/services/WalletService.h"

#include "engine/Account.h"
#include "foundation/Json.h"
#include "foundation/Money.h"
#include "foundation/Numbers.h"
#include "server/ClientConfig.h"
#include "server/HttpService.h"
#include "server/IPServer.h"
#include "foundation/QX_DES3.h"
#include "foundation/UserDefaults.h"
#include "foundation/ViewHelpers.h"
#include "foundation/Json.h"
#include <QDesktopServices>
#include <QUrl>
#include "server/QX_HttpRestHelper.h"
#include "server/SharedContext.h"
#include "shell/services/AccountBound.h"

namespace {

// Wipes a text's characters in place (the PIN once it went into a request).
void wipe(QString& text) {
    text.fill(QLatin1Char('0'));
    text.clear();
}

// A reply value as text: "" for missing or null, numbers without trailing zeros.
QString valueText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    // Format 'f' keeps large amounts out of exponent notation: 1234567.0 becomes "1234567.000000"
    // here, where the default format would give "1.23457e+06". The trailing zeros are then cut.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return reSolveDecimalsString(QString::number(value.toDouble(), 'f', 6));
    // A nested object or list has no text form, so it reads as missing. A bool falls through to
    // toString() and becomes "true" or "false", which checkBankCard has to allow for.
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList) return QString();
    return value.toString();
}

// Reads an id that may come as text or as an integer. The whole text must be a number: "12" gives
// 12, while "12a" and "" give nullopt. A floating-point value is refused too, so an id that was
// rounded on the way is not taken for a real one.
std::optional<qint64> redIdOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 id = value.toString().toLongLong(&ok);
        return ok ? std::optional<qint64>(id) : std::nullopt;
    }
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int ||
        value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt)
        return value.toLongLong();
    return std::nullopt;
}

// The service over one account. Its request methods share a pattern: the outer lambda captures by
// reference and builds the request, while the reply handler copies `done`, because a reply may
// come after the method has returned and its arguments are gone. `done` may be empty and is tested
// before each call, since calling an empty std::function throws.
class AccountWalletService final : public WalletService, AccountBound {
public:
    // Takes the account as a weak pointer, so passing it in gives the service no ownership; each
    // method asks for the account again when it is called.
    explicit AccountWalletService(std::weak_ptr<Account> account) : AccountBound(std::move(account)) {}

    int walletSwitch() const override {
        return withAccount(0, [](Account& a) {
            // Both the shared context and its server record can be null; the switch is then worked
            // out from an empty text by switchOf().
            const auto server = a.sharedContext() ? a.sharedContext()->ipServer() : nullptr;
            return switchOf(server ? server->ob : QString());
        });
    }

    bool hasPayPassword() const override {
        // Answers from the local user record without a request. updatePayPassword() sets this flag
        // once the server has accepted a new PIN.
        return withAccount(false, [](Account& a) { return a.loginUser().hasPayPassword(); });
    }

    QString defaultGreeting() const override {
        return withAccount(QString(), [](Account& a) {
            const auto server = a.sharedContext() ? a.sharedContext()->ipServer() : nullptr;
            return server ? server->redText : QString();
        });
    }

    // Changes the pay password, or sets a first one, and reports whether a reply value arrived;
    // the content of the reply is not looked at.
    void updatePayPassword(const QString& oldPin, const QString& newPin, std::function<void(bool)> done) override {
        withAccountOrFail(
            done,
            [&](Account& a) {
                QX_HttpRestHelper* rest = a.sharedContext() ? a.sharedContext()->httpHelper() : nullptr;
                // Without a helper there is nothing to send, so failure is reported at once,
                // before the method returns. Callers must be ready for `done` to run inside their
                // own call.
                if (!rest) {
                    if (done) done(false);
                    return;
                }
                QVariantMap params{{QStringLiteral("oldPassword"), oldPin},
                                   {QStringLiteral("password"), newPin},
                                   {QStringLiteral("userUid"), QVariant::fromValue<qint64>(a.loginUser().userUid.value_or(0))}};
                // The handler holds the account weakly, so a pending request doesn't keep a
                // signed-out account alive. If the account has gone by then, the record is left
                // alone but `done` still hears the result.
                std::weak_ptr<Account> weak = account();
                rest->apiUpdatePayPasswordCheckToServer(params, [weak, done](const std::optional<QVariant>& reply) {
                    // The record changes with the reply, whether or not the screen still waits.
                    if (reply)
                        if (const auto a = weak.lock()) {
                            // loginUser() is changed through a copy, so the copy has to be set
                            // back before the model is archived. Both steps come before `done`, so
                            // a callback that asks hasPayPassword() finds the new state.
                            IMLoginUser user = a->loginUser();
                            user.setHasPayPassword(true);
                            a->setLoginUser(user);
                            a->archiveNetworkModel();
                        }
                    if (done) done(reply.has_value());
                });
                for (QVariant& v : params) v.clear();
            },
            false);
    }

    // Pays for a red pack and gives back its id, type and description. The result is nullopt when
    // the request failed and also when a reply came without a readable redid, because the pack
    // can't be identified without it.
    void sendRedPack(const RedPackOrder& order, const QString& pin,
                     std::function<void(const std::optional<PaidRedPack>&)> done) override {
        withAccountOrFail(
            done,
            [&](Account& a) {
                QX_HttpRestHelper* rest = a.sharedContext() ? a.sharedContext()->httpHelper() : nullptr;
                if (!rest) {
                    if (done) done(std::nullopt);
                    return;
                }
                QString payPassword = pin;
                // Count and type travel as text and the total as the text Money::format makes from
                // the cents. The sender is the roster record's user_uid, not the numeric userUid
                // that updatePayPassword() sends.
                QVariantMap params{{QStringLiteral("count"), QString::number(order.count)},
                                   {QStringLiteral("description"), order.description},
                                   {QStringLiteral("money"), Money::format(order.totalCents)},
                                   {QStringLiteral("payPassword"), payPassword},
                                   {QStringLiteral("toId"), order.toId},
                                   {QStringLiteral("type"), QString::number(order.type)},
                                   {QStringLiteral("fromId"), a.loginRostoer().user_uid}};
                wipe(payPassword);
                rest->sendRedPackCheckToServer(params, [done](const std::optional<QVariant>& reply) {
                    std::optional<PaidRedPack> paid;
                    // The reply must be an object and redIdOf() must accept its redid; otherwise
                    // `paid` stays empty. Type and description are not required and don't affect
                    // the success of the call.
                    if (reply && reply->typeId() == QMetaType::QVariantMap) {
                        const QVariantMap m = reply->toMap();
                        if (const auto id = redIdOf(m.value(QStringLiteral("redid"))))
                            paid = PaidRedPack{*id, Json::leadingInteger(m.value(QStringLiteral("type")).toString()),
                                               m.value(QStringLiteral("description")).toString()};
                    }
                    if (done) done(paid);
                });
                params.remove(QStringLiteral("payPassword"));
            },
            std::nullopt);
    }

    // Loads one page of red packs, either those the user received or those the user sent. The two
    // lists have separate requests and separate amount fields but share parameters and parsing.
    void redPackRecords(bool received, int pageIndex,
                        std::function<void(const std::optional<QList<RedPackRecord>>&)> done) override {
        withAccountOrFail(
            done,
            [&](Account& a) {
                QX_HttpRestHelper* rest = a.sharedContext() ? a.sharedContext()->httpHelper() : nullptr;
                if (!rest) {
                    if (done) done(std::nullopt);
                    return;
                }
                const QVariantMap params{{QStringLiteral("pageIndex"), pageIndex},
                                         {QStringLiteral("pageSize"), kRecordPageSize},
                                         {QStringLiteral("userUid"), QVariant::fromValue<qint64>(a.loginUser().userUid.value_or(0))}};
                // `received` is copied into the handler because it also decides later which amount
                // field is read. Both requests below take this same handler.
                auto complete = [received, done](const std::optional<QVariant>& reply) {
                    if (!reply) {
                        if (done) done(std::nullopt);
                        return;
                    }
                    QList<RedPackRecord> rows;
                    // A reply that holds no list gives an empty page, not a failure; nullopt is
                    // kept for a missing reply. Entries that are not objects are skipped, so a
                    // page can hold fewer rows than the server sent.
                    for (const QVariant& v : reply->toList()) {
                        if (v.typeId() != QMetaType::QVariantMap) continue;
                        const QVariantMap m = v.toMap();
                        RedPackRecord r;
                        // An unreadable id becomes 0 and the row stays in the list, unlike in
                        // sendRedPack(), where it fails the whole call. Code that opens a record
                        // by redId has to expect 0.
                        r.redId = redIdOf(m.value(QStringLiteral("redid"))).value_or(0);
                        r.type = int(Json::leadingInteger(m.value(QStringLiteral("type")).toString()));
                        // Records whether the key was there at all, since an absent nickname and
                        // an empty one both read as an empty text in the next field.
                        r.hasFromNickname = m.contains(QStringLiteral("fromNickname"));
                        r.fromNickname = m.value(QStringLiteral("fromNickname")).toString();
                        // A received pack shows the user's own share, a sent one the whole sum. An
                        // amount that can't be read counts as 0 cents.
                        r.cents = Money::fromValue(m.value(received ? QStringLiteral("amountReceived") : QStringLiteral("money")))
                                      .value_or(0);
                        r.createTime = m.value(QStringLiteral("createTime")).toString();
                        rows.append(r);
                    }
                    if (done) done(rows);
                };
                if (received)
                    rest->listReceiveRedPackCheckToServer(params, complete);
                else
                    rest->listRedEnvelopesCheckToServer(params, complete);
            },
            std::nullopt);
    }

    // Null when the account has no shared context or the context has no helper; the methods below
    // turn that into their failure value.
    QX_HttpRestHelper* restOf(Account& a) const { return a.sharedContext() ? a.sharedContext()->httpHelper() : nullptr; }
    // The id as text from the roster record. Most requests below send this form, while withdraw()
    // and redPackRecords() send the numeric userUid of the login user.
    QString uidText(Account& a) const { return a.loginRostoer().user_uid; }

    // Reads the saved text and needs neither an account nor a request. accountBalance() only hands
    // its answer to `done` and doesn't write this key itself.
    QString storedBalance() const override { return UserDefaults::stringValue(QStringLiteral("balance")); }

    // Asks the server for the balance. nullopt means the request failed; an empty text means it
    // succeeded but the answer had no usable "balance" field.
    void accountBalance(std::function<void(const std::optional<QString>&)> done) override {
        withAccountOrFail(
            done,
            [&](Account& a) {
                QX_HttpRestHelper* rest = restOf(a);
                // Both branches of the conditional are void, which lets the lambda report the
                // failure and leave in one statement even when `done` is empty.
                if (!rest) return done ? done(std::nullopt) : void();
                rest->apiAccountBalanceCheckToServer({{QStringLiteral("userUid"), uidText(a)}}, [done](const RestOutcome& o) {
                    if (!done) return;
                    if (!o.ok()) return done(std::nullopt);
                    done(valueText(o.object.toMap().value(QStringLiteral("balance"))));
                });
            },
            std::nullopt);
    }

    TopUpConfig topUpConfig() const override {
        return withAccount(TopUpConfig{}, [](Account& a) {
            TopUpConfig c;
            // Without a server record the three server fields keep their defaults, but uid and key
            // are still filled in, so a filled uid doesn't show that a pay address is present.
            if (const auto server = a.sharedContext() ? a.sharedContext()->ipServer() : nullptr) {
                c.ob = server->ob;
                c.payAddress = server->payAddress;
                c.payJump = server->payJump;
            }
            // A user without a userUid gives the text "0", not an empty one.
            c.uid = QString::number(a.loginUser().userUid.value_or(0));
            c.key = ClientConfig::current().signingKey;
            return c;
        });
    }

    void openInBrowser(const QString& address) override { QDesktopServices::openUrl(QUrl(address)); }

    // Lists the user's cards. An empty list means the reply held no usable card, and nullopt that
    // no reply came.
    void bankCards(std::function<void(const std::optional<QList<BankCard>>&)> done) override {
        withAccountOrFail(
            done,
            [&](Account& a) {
                QX_HttpRestHelper* rest = restOf(a);
                if (!rest) return done ? done(std::nullopt) : void();
                rest->apiSelectbankToServer({{QStringLiteral("userUid"), uidText(a)}}, [done](const std::optional<QVariant>& reply) {
                    if (!done) return;
                    if (!reply) return done(std::nullopt);
                    QList<BankCard> cards;
                    for (const QVariant& v : reply->toList()) {
                        const QVariantMap m = v.toMap();
                        const QString number = valueText(m.value(QStringLiteral("bankCardNumber")));
                        // The number identifies a card in deleteBankCard() and withdraw(), so an
                        // entry without one is of no use. This also drops entries that are not
                        // objects, because toMap() gives an empty map for them.
                        if (number.isEmpty()) continue;
                        cards.append({number, valueText(m.value(QStringLiteral("bankName"))),
                                      valueText(m.value(QStringLiteral("bankCardAvatar")))});
                    }
                    done(cards);
                });
            },
            std::nullopt);
    }

    QString bankIconBase() const override { return UserDefaults::stringValue(QStringLiteral("iosAtt2")); }

    // Looks up whether a card number is valid and which bank it belongs to. It needs no signed-in
    // account, so it doesn't go through withAccountOrFail.
    void checkBankCard(const QString& number, std::function<void(const std::optional<CardCheck>&)> done) override {
        const QString base = UserDefaults::stringValue(QStringLiteral("iosAtt3"));
        // The address prefix comes from the user defaults. Until it is stored no request can be
        // built, and the check fails at once.
        if (base.isEmpty()) {
            if (done) done(std::nullopt);
            return;
        }
        // An outside service: no user headers; the address (which holds the number) is not logged.
        HttpService service(base + QStringLiteral("validateAndCacheCardInfo.json?_input_charset=utf-8&cardNo=") +
                                QString::fromLatin1(QUrl::toPercentEncoding(number)) + QStringLiteral("&cardBinCheck=true"),
                            HttpService::UserHandle());
        service.requestWithMethod(
            HttpService::GET, QVariantMap(), HttpService::ProgressBlock(),
            [done](const HttpTask&, const QByteArray& data) {
                if (!done) return;
                const auto json = Json::parse(data);
                // An answer that isn't a JSON object gives a default CardCheck, not nullopt: the
                // service was reached but confirmed nothing. nullopt is left for a missing address
                // or a failed request.
                if (!json || json->typeId() != QMetaType::QVariantMap) return done(CardCheck{});
                const QVariantMap m = json->toMap();
                // "validated" is accepted as 1, "1" or true. The bool needs its own test because
                // valueText() turns it into the text "true", which is not the number 1.
                done(CardCheck{(Json::leadingInteger(valueText(m.value(QStringLiteral("validated")))) == 1) ||
                                   (m.value(QStringLiteral("validated")).typeId() == QMetaType::Bool &&
                                       m.value(QStringLiteral("validated")).toBool()),
                               valueText(m.value(QStringLiteral("bank")))});
            },
            [done](const HttpTask&, const HttpError&) {
                if (done) done(std::nullopt);
            });
    }

    // Registers a card under the signed-in user. The account address is always sent empty, and
    // success is the outcome's ok() alone; the caller has to load bankCards() again to see the new
    // card.
    void addBankCard(const NewBankCard& card, std::function<void(bool)> done) override {
        withAccountOrFail(
            done,
            [&](Account& a) {
                QX_HttpRestHelper* rest = restOf(a);
                if (!rest) return done ? done(false) : void();
                rest->apiAddbankToServer({{QStringLiteral("userUid"), uidText(a)},
                                          {QStringLiteral("bankAccountAddress"), QString()},
                                          {QStringLiteral("bankCardAvatar"), card.avatar},
                                          {QStringLiteral("bankCardNumber"), card.number},
                                          {QStringLiteral("bankCode"), card.bankCode},
                                          {QStringLiteral("bankName"), card.bankName},
                                          {QStringLiteral("userName"), card.userName}},
                                         [done](const RestOutcome& o) {
                                             if (done) done(o.ok());
                                         });
            },
            false);
    }

    // Removes the card with this number. The number should be the text bankCards() gave, because
    // it is the only thing that names the card in the request.
    void deleteBankCard(const QString& number, std::function<void(bool)> done) override {
        withAccountOrFail(
            done,
            [&](Account& a) {
                QX_HttpRestHelper* rest = restOf(a);
                if (!rest) return done ? done(false) : void();
                rest->apiDelbankToServer({{QStringLiteral("userUid"), uidText(a)}, {QStringLiteral("bankCardNumber"), number}},
                                         [done](const RestOutcome& o) {
                                             if (done) done(o.ok());
                                         });
            },
            false);
    }

    // Asks what a withdrawal of this many cents would cost, without making it. The three results
    // stay texts as the server worked them out; a field missing from the answer is empty.
    void withdrawalFee(qint64 cents, std::function<void(const std::optional<WithdrawalFee>&)> done) override {
        withAccountOrFail(
            done,
            [&](Account& a) {
                QX_HttpRestHelper* rest = restOf(a);
                if (!rest) return done ? done(std::nullopt) : void();
                rest->apiWithdrawalRateToServer(
                    {{QStringLiteral("userUid"), uidText(a)}, {QStringLiteral("withdrawAmount"), Money::format(cents)}},
                    [done](const RestOutcome& o) {
                        if (!done) return;
                        if (!o.ok()) return done(std::nullopt);
                        const QVariantMap m = o.object.toMap();
                        done(WithdrawalFee{valueText(m.value(QStringLiteral("amountReceived"))),
                                           valueText(m.value(QStringLiteral("handlingFee"))),
                                           valueText(m.value(QStringLiteral("withdrawRate")))});
                    });
            },
            std::nullopt);
    }

    // Withdraws to a card and gives the balance from the reply. An empty text still means a reply
    // came, only without a readable balance, so callers should not treat it like nullopt and send
    // the withdrawal again.
    void withdraw(const QString& cardNumber, const QString& pin, qint64 cents,
                  std::function<void(const std::optional<QString>&)> done) override {
        withAccountOrFail(
            done,
            [&](Account& a) {
                QX_HttpRestHelper* rest = restOf(a);
                if (!rest) return done ? done(std::nullopt) : void();
                // The PIN passes through MyMD5::md5 here, while sendRedPack() and
                // updatePayPassword() put theirs in the request as given. A caller that has
                // already hashed it would hash it twice.
                QVariantMap params{{QStringLiteral("bankCardNumber"), cardNumber},
                                   {QStringLiteral("payPassword"), MyMD5::md5(pin)},
                                   {QStringLiteral("withdrawAmount"), Money::format(cents)},
                                   {QStringLiteral("userUid"), QVariant::fromValue<qint64>(a.loginUser().userUid.value_or(0))}};
                rest->apibankWithdrawToServer(params, [done](const std::optional<QVariant>& reply) {
                    if (!done) return;
                    if (!reply) return done(std::nullopt);
                    done(valueText(reply->toMap().value(QStringLiteral("balance"))));
                });
                params.remove(QStringLiteral("payPassword"));
            },
            std::nullopt);
    }

    // Loads the bill types with their names. A type's text can be given to accountDetail() as its
    // filter. Entries are not checked, so one that isn't an object becomes a pair of empty texts.
    void orderTypes(std::function<void(const std::optional<QList<OrderType>>&)> done) override {
        withAccountOrFail(
            done,
            [&](Account& a) {
                QX_HttpRestHelper* rest = restOf(a);
                if (!rest) return done ? done(std::nullopt) : void();
                rest->apiOrderTypeCheckToServer({{QStringLiteral("userUid"), uidText(a)}}, [done](const RestOutcome& o) {
                    if (!done) return;
                    if (!o.ok()) return done(std::nullopt);
                    QList<OrderType> types;
                    for (const QVariant& v : o.object.toList()) {
                        const QVariantMap m = v.toMap();
                        types.append({valueText(m.value(QStringLiteral("type"))), valueText(m.value(QStringLiteral("typeName")))});
                    }
                    done(types);
                });
            },
            std::nullopt);
    }

    // Loads one page of bills, with the page size chosen by the caller instead of kRecordPageSize.
    void accountDetail(const QString& type, int pageIndex, int pageSize,
                       std::function<void(const std::optional<QList<BillRow>>&)> done) override {
        withAccountOrFail(
            done,
            [&](Account& a) {
                QX_HttpRestHelper* rest = restOf(a);
                if (!rest) return done ? done(std::nullopt) : void();
                QVariantMap params{{QStringLiteral("userUid"), uidText(a)},
                                   {QStringLiteral("pageIndex"), pageIndex},
                                   {QStringLiteral("pageSize"), pageSize}};
                // Only a null type leaves the filter out. An empty but non-null text is still
                // sent, so callers that want every type must pass QString() and not QString("").
                if (!type.isNull()) params.insert(QStringLiteral("type"), type);
                rest->apiAccountDetailCheckToServer(params, [done](const std::optional<QVariant>& reply) {
                    if (!done) return;
                    if (!reply) return done(std::nullopt);
                    QList<BillRow> rows;
                    // The rows are under "content" in the reply object, not at its top level as in
                    // redPackRecords(). If that key is missing the page is empty, which is not a
                    // failure.
                    for (const QVariant& v : reply->toMap().value(QStringLiteral("content")).toList()) {
                        const QVariantMap m = v.toMap();
                        BillRow r;
                        // Kept as the raw value so that billDetail() can send it back in the type
                        // the server used. The two raw fields below likewise leave their reading
                        // to the screen.
                        r.id = m.value(QStringLiteral("id"));
                        r.type = int(Json::leadingInteger(valueText(m.value(QStringLiteral("type")))));
                        r.context = valueText(m.value(QStringLiteral("context")));
                        r.typeName = valueText(m.value(QStringLiteral("typeName")));
                        r.money = valueText(m.value(QStringLiteral("money")));
                        r.orderTime = valueText(m.value(QStringLiteral("orderTime")));
                        r.amountRefund = m.value(QStringLiteral("amountRefund"));
                        r.accountDynamics = m.value(QStringLiteral("accountDynamics"));
                        rows.append(r);
                    }
                    done(rows);
                });
            },
            std::nullopt);
    }

    // Loads one bill by the id of its BillRow and hands over the server's fields unchanged.
    void billDetail(const QVariant& id, std::function<void(const std::optional<QVariantMap>&)> done) override {
        withAccountOrFail(
            done,
            [&](Account& a) {
                QX_HttpRestHelper* rest = restOf(a);
                if (!rest) return done ? done(std::nullopt) : void();
                rest->apiOrderDetailCheckToServer({{QStringLiteral("userUid"), uidText(a)}, {QStringLiteral("id"), id}},
                                                  [done](const RestOutcome& o) {
                                                      if (!done) return;
                                                      // A successful outcome that holds something other
                                                      // than an object counts as a failure, so `done`
                                                      // never gets an empty map made from a wrong type.
                                                      if (!o.ok() || o.object.typeId() != QMetaType::QVariantMap)
                                                          return done(std::nullopt);
                                                      done(o.object.toMap());
                                                  });
            },
            std::nullopt);
    }

    // Loads one page of top-up records. Every field becomes text through valueText(), so numbers
    // and texts from the server look alike to the screen.
    void rechargeRecords(int pageIndex, std::function<void(const std::optional<QList<RechargeRecord>>&)> done) override {
        withAccountOrFail(
            done,
            [&](Account& a) {
                QX_HttpRestHelper* rest = restOf(a);
                if (!rest) return done ? done(std::nullopt) : void();
                rest->apiRechargelistToServer({{QStringLiteral("userUid"), uidText(a)},
                                               {QStringLiteral("pageIndex"), pageIndex},
                                               {QStringLiteral("pageSize"), kRecordPageSize}},
                                              [done](const std::optional<QVariant>& reply) {
                                                  if (!done) return;
                                                  if (!reply) return done(std::nullopt);
                                                  QList<RechargeRecord> rows;
                                                  for (const QVariant& v : reply->toList()) {
                                                      const QVariantMap m = v.toMap();
                                                      // Captures `m` by reference, which is fine because
                                                      // the helper lives no longer than this pass of the
                                                      // loop.
                                                      const auto t = [&m](const char* k) { return valueText(m.value(QString::fromLatin1(k))); };
                                                      // The values fill RechargeRecord by position, so
                                                      // this order must match the order of its fields. All
                                                      // seven are texts, so the compiler would not notice
                                                      // a swap.
                                                      rows.append({t("orderDate"), t("orderAmount"), t("status"), t("tradeNo"),
                                                                   t("payWayName"), t("payTypeName"), t("userUid")});
                                                  }
                                                  done(rows);
                                              });
            },
            std::nullopt);
    }
};

}  // namespace

// Reads the switch as a number from the start of the server's text and fits it into an int.
// topUpConfig() hands on the same `ob` as unparsed text.
int WalletService::switchOf(const QString& ob) { return Numbers::clampTo<int>(Json::leadingInteger(ob)); }

// The shared pointer becomes a weak one in the constructor call. A null account is accepted here,
// and the methods then find no account when they ask for it.
std::shared_ptr<WalletService> WalletService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountWalletService>(account);
}
