#include "shell/services/WalletService.h"

#include "engine/Account.h"
#include "foundation/Json.h"
#include "foundation/Money.h"
#include "foundation/Numbers.h"
#include "server/IPServer.h"
#include "server/QX_HttpRestHelper.h"
#include "server/SharedContext.h"
#include "shell/services/AccountBound.h"

namespace {

// Wipes a text's characters in place (the PIN once it went into a request).
void wipe(QString& text) {
    text.fill(QLatin1Char('0'));
    text.clear();
}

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

class AccountWalletService final : public WalletService, AccountBound {
public:
    explicit AccountWalletService(std::weak_ptr<Account> account) : AccountBound(std::move(account)) {}

    int walletSwitch() const override {
        return withAccount(0, [](Account& a) {
            const auto server = a.sharedContext() ? a.sharedContext()->ipServer() : nullptr;
            return switchOf(server ? server->ob : QString());
        });
    }

    bool hasPayPassword() const override {
        return withAccount(false, [](Account& a) { return a.loginUser().hasPayPassword(); });
    }

    QString defaultGreeting() const override {
        return withAccount(QString(), [](Account& a) {
            const auto server = a.sharedContext() ? a.sharedContext()->ipServer() : nullptr;
            return server ? server->redText : QString();
        });
    }

    void updatePayPassword(const QString& oldPin, const QString& newPin, std::function<void(bool)> done) override {
        withAccountOrFail(
            done,
            [&](Account& a) {
                QX_HttpRestHelper* rest = a.sharedContext() ? a.sharedContext()->httpHelper() : nullptr;
                if (!rest) {
                    if (done) done(false);
                    return;
                }
                QVariantMap params{{QStringLiteral("oldPassword"), oldPin},
                                   {QStringLiteral("password"), newPin},
                                   {QStringLiteral("userUid"), QVariant::fromValue<qint64>(a.loginUser().userUid.value_or(0))}};
                std::weak_ptr<Account> weak = account();
                rest->apiUpdatePayPasswordCheckToServer(params, [weak, done](const std::optional<QVariant>& reply) {
                    // The record changes with the reply, whether or not the screen still waits.
                    if (reply)
                        if (const auto a = weak.lock()) {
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
                auto complete = [received, done](const std::optional<QVariant>& reply) {
                    if (!reply) {
                        if (done) done(std::nullopt);
                        return;
                    }
                    QList<RedPackRecord> rows;
                    for (const QVariant& v : reply->toList()) {
                        if (v.typeId() != QMetaType::QVariantMap) continue;
                        const QVariantMap m = v.toMap();
                        RedPackRecord r;
                        r.redId = redIdOf(m.value(QStringLiteral("redid"))).value_or(0);
                        r.type = int(Json::leadingInteger(m.value(QStringLiteral("type")).toString()));
                        r.hasFromNickname = m.contains(QStringLiteral("fromNickname"));
                        r.fromNickname = m.value(QStringLiteral("fromNickname")).toString();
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
};

}  // namespace

int WalletService::switchOf(const QString& ob) { return Numbers::clampTo<int>(Json::leadingInteger(ob)); }

std::shared_ptr<WalletService> WalletService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountWalletService>(account);
}
