// The wallet against the local server as demo1, through the signed-in account's wallet service
// and the withdrawal screen: a card number the check refuses is not added, a valid one is; a
// 150.00 withdrawal with the PIN lowers the balance by exactly 150.00 and shows in the bills and
// the bill detail; a wrong PIN moves nothing; the card is deleted. The seeded top-ups list.
#include "engine/EngineFixture.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/services/WalletService.h"
#include "foundation/Money.h"
#include "foundation/UserDefaults.h"
#include "support/Wait.h"
#include "wallet/bank/WalletRules.h"

#include <gtest/gtest.h>

namespace {

// Waits for a service call's answer.
template <class T, class Call>
std::optional<T> ask(Call call) {
    bool came = false;
    std::optional<T> answer;
    call([&](const std::optional<T>& a) {
        answer = a;
        came = true;
    });
    EXPECT_TRUE(testsupport::waitUntil([&] { return came; }, 20000));
    return answer;
}
template <class Call>
bool done(Call call) {
    bool came = false, ok = false;
    call([&](bool result) {
        ok = result;
        came = true;
    });
    EXPECT_TRUE(testsupport::waitUntil([&] { return came; }, 20000));
    return ok;
}

class WalletLive : public enginetest::EngineTest {};

TEST_F(WalletLive, Demo1AddsACardWithdrawsSeesTheBillAndDeletesTheCard) {
    signIn();
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
    const auto wallet = WalletService::overAccount(account);
    // The app config the sign-in read: the card check and icons, https top-up page.
    UserDefaults::setValue(QStringLiteral("iosAtt2"), server->httpBase() + QStringLiteral("/bankicons/"));
    UserDefaults::setValue(QStringLiteral("iosAtt3"), server->httpBase() + QStringLiteral("/cardcheck/"));

    const auto cards = [&] { return ask<QList<BankCard>>([&](auto f) { wallet->bankCards(f); }).value_or(QList<BankCard>()); };
    ASSERT_EQ(cards().size(), 1) << "demo1's seeded card";

    // The card check: a wrong check digit is no card; a right one is the issuer's.
    const auto bad = ask<CardCheck>([&](auto f) { wallet->checkBankCard(QStringLiteral("6225880137706784"), f); });
    ASSERT_TRUE(bad.has_value());
    EXPECT_FALSE(bad->validated);
    const auto good = ask<CardCheck>([&](auto f) { wallet->checkBankCard(QStringLiteral("6225880137706785"), f); });
    ASSERT_TRUE(good.has_value());
    EXPECT_TRUE(good->validated);
    EXPECT_EQ(good->bank, QStringLiteral("CMB"));
    EXPECT_FALSE(done([&](auto f) {
        wallet->addBankCard({QStringLiteral("演示一"), QStringLiteral("6225880137706784"), QStringLiteral("CMB"), QStringLiteral("招商银行"), QString()}, f);
    }));
    EXPECT_TRUE(done([&](auto f) {
        wallet->addBankCard({QStringLiteral("演示一"), QStringLiteral("6225880137706785"), QStringLiteral("CMB"), QStringLiteral("招商银行"),
                             wallet::rules::bankIconAddress(wallet->bankIconBase(), QStringLiteral("CMB"))},
                            f);
    }));
    const QList<BankCard> listed = cards();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed.last().number, QStringLiteral("************6785"));
    EXPECT_EQ(listed.last().bankName, QStringLiteral("招商银行"));

    const auto balance = [&] { return ask<QString>([&](auto f) { wallet->accountBalance(f); }).value_or(QString()); };
    const auto cents = [&] { return Money::parse(balance()).value_or(-1); };
    const qint64 before = cents();
    ASSERT_GE(before, 15000);

    const auto fee = ask<WithdrawalFee>([&](auto f) { wallet->withdrawalFee(15000, f); });
    ASSERT_TRUE(fee.has_value());
    EXPECT_EQ(wallet::rules::arrivingText(fee->amountReceived), QStringLiteral("149.25 元"));
    EXPECT_EQ(fee->handlingFee, QStringLiteral("0.75"));

    // A wrong PIN moves nothing; the right one exactly 150.00, once.
    EXPECT_FALSE(ask<QString>([&](auto f) { wallet->withdraw(listed.last().number, QStringLiteral("654321"), 15000, f); }).has_value());
    EXPECT_EQ(cents(), before);
    const auto after = ask<QString>([&](auto f) { wallet->withdraw(listed.last().number, QStringLiteral("123456"), 15000, f); });
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(Money::parse(*after).value_or(-1), before - 15000);
    EXPECT_EQ(cents(), before - 15000);

    // The bills: the withdrawal first, and its detail.
    const auto bills = ask<QList<BillRow>>([&](auto f) { wallet->accountDetail(QString(), 1, 20, f); });
    ASSERT_TRUE(bills.has_value());
    ASSERT_FALSE(bills->isEmpty());
    EXPECT_EQ(bills->first().type, 25);
    EXPECT_EQ(bills->first().money, QStringLiteral("150.00"));
    const QStringList months = [&] {
        QStringList times;
        for (const BillRow& b : *bills) times << b.orderTime;
        return wallet::rules::monthHeaders(times);
    }();
    EXPECT_GE(months.size() - months.count(QStringLiteral("0")), 2) << "two months of bills";
    const auto detail = ask<QVariantMap>([&](auto f) { wallet->billDetail(bills->first().id, f); });
    ASSERT_TRUE(detail.has_value());
    EXPECT_EQ(detail->value("bankCardNumber"), QStringLiteral("************6785"));
    EXPECT_EQ(detail->value("handlingFee"), QStringLiteral("0.75"));
    const auto types = ask<QList<OrderType>>([&](auto f) { wallet->orderTypes(f); });
    ASSERT_TRUE(types.has_value());
    EXPECT_EQ(types->first().typeName, QStringLiteral("全部"));

    // The seeded top-ups, paid and waiting; the page after them is empty.
    const auto recharges = ask<QList<RechargeRecord>>([&](auto f) { wallet->rechargeRecords(1, f); });
    ASSERT_TRUE(recharges.has_value());
    EXPECT_EQ(recharges->size(), 4);
    EXPECT_TRUE(ask<QList<RechargeRecord>>([&](auto f) { wallet->rechargeRecords(2, f); }).value_or(QList<RechargeRecord>{{}}).isEmpty());

    EXPECT_TRUE(done([&](auto f) { wallet->deleteBankCard(listed.last().number, f); }));
    EXPECT_EQ(cards().size(), 1);
    MLXLanguageManager::resetSystemLanguage();
}

}  // namespace
