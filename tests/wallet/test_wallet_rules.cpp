// The wallet's texts and checks without a screen: balance and fee texts, the top-up address's
// https rule, the withdrawal's check order, the PIN's MD5 form, card numbers and the card-check
// address, the bills' month headers, icons and refund lines, the bill detail rows, movement and
// top-up texts, the bank names; amounts keep "." in every language and under a comma locale.
#include "foundation/MLXLanguageManager.h"
#include "foundation/ViewHelpers.h"
#include "support/CommaDecimalLocale.h"
#include "wallet/bank/BankName.h"
#include "wallet/bank/WalletRules.h"

#include <gtest/gtest.h>

namespace {

using namespace wallet;
using namespace wallet::rules;

// Checks the wallet's text and rule functions by calling them directly with fixed input, without a
// service or a view. Where many inputs share one rule, a local table pairs each with its expected
// result and a loop streams the input into the failure message. The language is shared state that
// the texts depend on: the fixture sets Chinese before each test and resets it afterwards. A test
// that switches language must therefore switch back before it compares Chinese texts.
class WalletRules : public ::testing::Test {
protected:
    WalletRules() { MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans")); }
    ~WalletRules() override { MLXLanguageManager::resetSystemLanguage(); }
};

TEST_F(WalletRules, BalanceAndFeeTextsKeepTheirDigitsAndPointInEveryLanguage) {
    testsupport::CommaDecimalLocale comma;  // the point stays "." under a "," locale too
    for (const char* language : {"zh-Hans", "en", "id", "vi"}) {
        MLXLanguageManager::setUserLanguage(QString::fromLatin1(language));
        // Trailing zeros after the point go, but those of a whole number stay: "100.00" gives
        // "100", not "1". A third decimal is kept rather than rounded to cents, and text that is
        // no number shows as "0".
        const struct {
            const char* reply;
            const char* shown;
        } balances[] = {{"12.50", "12.5"}, {"12.5", "12.5"}, {"100.00", "100"}, {"0", "0"},
                        {"131072.010", "131072.01"}, {"0.125", "0.125"}, {"abc", "0"}};
        for (const auto& b : balances) EXPECT_EQ(balanceAmount(QString::fromLatin1(b.reply)), QString::fromLatin1(b.shown)) << language;
        // Only the start is compared, because the unit behind the number depends on the language.
        EXPECT_TRUE(arrivingText(QStringLiteral("99.5")).startsWith(QStringLiteral("99.50 "))) << language;
        // The last 8 characters are the space, two brackets, the currency sign and "5.00"; the
        // words before them are translated.
        EXPECT_EQ(refundLine(QVariant(5)).right(8), QStringLiteral(" (￥5.00)")) << language;
        EXPECT_TRUE(movementAmount(1, QStringLiteral("12.5")).startsWith(QStringLiteral("-12.50"))) << language;
    }
    // The loop ends on "vi", so Chinese has to be restored for the exact texts below.
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
    EXPECT_EQ(arrivingText(QStringLiteral("99.5")), QStringLiteral("99.50 元"));
    // A rate is shown as it came, without the padding to two decimals that amounts get.
    EXPECT_EQ(rateText(QStringLiteral("0.5")), QStringLiteral("0.5%"));
    EXPECT_EQ(valueText(QVariant(2.5)), QStringLiteral("2.5"));
    EXPECT_EQ(valueText(QVariant(0)), QStringLiteral("0"));
}

TEST_F(WalletRules, TheTopUpAddressGoesOnlyOverHttps) {
    const struct {
        const char* configured;
        const char* opened;  // nullptr: nothing opens
    } cases[] = {
        {"https://pay.test/r?x=1", "https://pay.test/r?x=1&&userUid=100001&&ipaKey=K"},
        {"pay.test/r?x=1", "https://pay.test/r?x=1&&userUid=100001&&ipaKey=K"},
        {"http://pay.test/r", nullptr},
        {"ftp://pay.test/r", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto address = topUpAddress(QString::fromLatin1(c.configured), QStringLiteral("100001"), QStringLiteral("K"));
        // value_or turns a missing address into an empty string, so the comparison fails normally
        // instead of reading an empty optional.
        if (c.opened) EXPECT_EQ(address.value_or(QString()), QString::fromLatin1(c.opened)) << c.configured;
        else EXPECT_FALSE(address.has_value()) << c.configured;
    }
}

TEST_F(WalletRules, TheWithdrawalChecksInOrderAndSendsTwoDecimals) {
    // The amount is judged before the card: "abc" without a card is BadAmount, and only a valid
    // "100" without one is NoCard. "99.999999" is refused for its extra decimals; rounding would
    // have lifted it to 100.00 and past the minimum. Exponents, "nan" and signs are no amounts
    // either, even "+100".
    const struct {
        const char* amount;
        bool card;
        WithdrawCheck check;
        qint64 cents;
    } cases[] = {
        {"abc", true, WithdrawCheck::BadAmount, 0},   {"", false, WithdrawCheck::BadAmount, 0},
        {"abc", false, WithdrawCheck::BadAmount, 0},  {"100", false, WithdrawCheck::NoCard, 0},
        {"99.99", true, WithdrawCheck::TooSmall, 0},  {"99.999999", true, WithdrawCheck::BadAmount, 0},
        {"1e3", true, WithdrawCheck::BadAmount, 0},   {"nan", true, WithdrawCheck::BadAmount, 0},
        {"-100", true, WithdrawCheck::BadAmount, 0},  {"+100", true, WithdrawCheck::BadAmount, 0},
        {"100", true, WithdrawCheck::Ok, 10000},      {"100.5", true, WithdrawCheck::Ok, 10050},
    };
    for (const auto& c : cases) {
        // Starts at 0 for each case, so a value from the previous one cannot leak in. Refused
        // input must leave 0 here, while "100.5" gives 10050.
        qint64 cents = 0;
        EXPECT_EQ(checkWithdrawal(QString::fromLatin1(c.amount), c.card, &cents), c.check) << c.amount;
        EXPECT_EQ(cents, c.cents) << c.amount;
    }
    EXPECT_EQ(withdrawCheckMessage(WithdrawCheck::BadAmount), QStringLiteral("请输入正确的提现金额"));
    EXPECT_EQ(withdrawCheckMessage(WithdrawCheck::NoCard), QStringLiteral("请绑定银行卡"));
    // The 100 in this text has to agree with the limit in the check, which refuses 99.99 and
    // accepts 100.
    EXPECT_EQ(withdrawCheckMessage(WithdrawCheck::TooSmall), QStringLiteral("提现金额不能小于100元"));
    // The PIN's digest is the 32-digit MD5 in lower-case hex; upper case would not match.
    EXPECT_EQ(pinDigest(QStringLiteral("123456")), QStringLiteral("e10adc3949ba59abbe56e057f20f883e"));
}

TEST_F(WalletRules, CardNumbersAndTheirAddresses) {
    // Spaces between digit groups are removed. 11 and 20 digits are refused, as is any other
    // character, so "&x=1" cannot ride along with a card number.
    const struct {
        const char* typed;
        const char* number;
    } cases[] = {{"6225880137706785", "6225880137706785"}, {"6225 8801 3770 6785", "6225880137706785"},
                 {"12345678901", nullptr}, {"12345678901234567890", nullptr}, {"62258801377067a5", nullptr},
                 {"6225880137706785&x=1", nullptr}};
    for (const auto& c : cases) {
        const auto n = cardNumber(QString::fromLatin1(c.typed));
        if (c.number) EXPECT_EQ(n.value_or(QString()), QString::fromLatin1(c.number)) << c.typed;
        else EXPECT_FALSE(n.has_value()) << c.typed;
    }
    EXPECT_EQ(cardLine(QStringLiteral("招商银行"), QStringLiteral("************6785")), QStringLiteral("招商银行(6785)"));
    // Fewer than four characters come back whole.
    EXPECT_EQ(lastFour(QStringLiteral("678")), QStringLiteral("678"));
    // The number is percent-encoded: the space becomes %20 and "&" becomes %26, which otherwise
    // would begin a new query parameter.
    EXPECT_EQ(cardCheckAddress(QStringLiteral("https://c.test/"), QStringLiteral("62 5&")),
              QStringLiteral("https://c.test/validateAndCacheCardInfo.json?_input_charset=utf-8&cardNo=62%205%26&cardBinCheck=true"));
    EXPECT_EQ(bankIconAddress(QStringLiteral("https://b.test/"), QStringLiteral("CMB")),
              QStringLiteral("https://b.test/combo.png?d=cashier&t=CMB"));
}

TEST_F(WalletRules, BankNamesForEveryCode) {
    // Pins the size of the table, so adding or removing a bank means changing this number too.
    EXPECT_EQ(BankName::count(), 165);
    EXPECT_EQ(BankName::getbankName(QStringLiteral("CMB")).value_or(QString()), QStringLiteral("招商银行"));
    EXPECT_EQ(BankName::getbankName(QStringLiteral("ICBC")).value_or(QString()), QStringLiteral("中国工商银行"));
    EXPECT_EQ(BankName::getbankName(QStringLiteral("HBRCU")).value_or(QString()), QStringLiteral("河北省农村信用社"));
    // An unknown or null code gives no value, not an empty name, so a caller can tell the
    // difference.
    EXPECT_FALSE(BankName::getbankName(QStringLiteral("NOPE")).has_value());
    EXPECT_FALSE(BankName::getbankName(QString()).has_value());
}

TEST_F(WalletRules, MonthHeadersIconsAndRefundLines) {
    // The result has one entry per bill: its month where that month first appears, otherwise "0".
    // The fourth bill returns to 2021-03 after April and still gets "0", so comparing with the row
    // before is not enough. A time too short for a month is used as it is.
    EXPECT_EQ(monthHeaders({QStringLiteral("2021-03-31 23:59:59"), QStringLiteral("2021-04-01 00:00:00"),
                            QStringLiteral("2021-04-02 08:00:00"), QStringLiteral("2021-03-01 10:00:00"), QStringLiteral("2021")}),
              QStringList({QStringLiteral("2021-03"), QStringLiteral("2021-04"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral("2021")}));
    // Types 21 and 99 have no icon and give an empty string.
    const struct {
        int type;
        const char* icon;
    } icons[] = {{10, "glyrecharge"}, {11, "thirdrecharge"}, {20, "sendRedenvelope"}, {21, ""},  {22, "glywithdraw"},
                 {23, "grabRedenveope"}, {24, "backRedenveope"}, {25, "selfwithdraw"}, {26, "refuseexit"}, {99, ""}};
    for (const auto& i : icons) EXPECT_EQ(billIcon(i.type), QString::fromLatin1(i.icon)) << i.type;
    EXPECT_TRUE(goldAmount(23));
    EXPECT_FALSE(goldAmount(20));
    EXPECT_EQ(refundLine(QVariant(5)), QStringLiteral("已退款 (￥5.00)"));
    EXPECT_EQ(refundLine(QStringLiteral("0.5")), QStringLiteral("已退款 (￥0.50)"));
    // Without an amount there is no line at all, rather than a refund of ￥0.00.
    EXPECT_EQ(refundLine(QString()), QString());
    EXPECT_EQ(refundLine(QVariant()), QString());
}

TEST_F(WalletRules, BillDetailRowsFollowTheFilledFieldsInAFixedOrder) {
    using Rows = QList<QPair<QString, QString>>;
    // Type, context and money are filled in but make no row of their own.
    EXPECT_EQ(billDetailRows({{"tradeNo", "T1"}, {"orderTime", "2021-03-05 14:22:10"}, {"type", 20}, {"context", "x"}, {"money", "1"}}),
              (Rows{{"订单编号", "T1"}, {"订单时间", "2021-03-05 14:22:10"}}));
    // The number and time rows appear even when their fields are missing. An empty string or a
    // null makes no row, but a count of 0 does. The order is the function's own: the count comes
    // before the fee although it is given after it.
    EXPECT_EQ(billDetailRows({{"handlingFee", 2.5}, {"bankName", QString()}, {"redCount", 0}, {"payStatus", QVariant::fromValue(nullptr)},
                              {"carrier", "移动"}}),
              (Rows{{"订单编号", ""}, {"订单时间", ""}, {"红包个数", "0"}, {"手续费", "2.5"}, {"运营商", "移动"}}));
}

TEST_F(WalletRules, MovementAndTopUpTexts) {
    // Type 1 takes a minus sign; 0 and a missing type take a plus. The amount may be text or a
    // number, and both get two decimals.
    EXPECT_EQ(movementAmount(1, QStringLiteral("12.5")), QStringLiteral("-12.50元"));
    EXPECT_EQ(movementAmount(0, 3), QStringLiteral("+3.00元"));
    EXPECT_EQ(movementAmount(QVariant(), QStringLiteral("3")), QStringLiteral("+3.00元"));
    EXPECT_EQ(rechargeDate(QStringLiteral("2021-03-05 14:22:10")), QStringLiteral("2021-03-05"));
    EXPECT_EQ(rechargeTime(QStringLiteral("2021-03-05 14:22:10")), QStringLiteral("14:22:10"));
    // Text too short to hold a time is returned whole as the date, and a date with only a space
    // behind it has an empty time.
    EXPECT_EQ(rechargeDate(QStringLiteral("2021-03")), QStringLiteral("2021-03"));
    EXPECT_EQ(rechargeTime(QStringLiteral("2021-03-05 ")), QString());
    EXPECT_EQ(rechargeStatus(QStringLiteral("0"), false), QStringLiteral("等待支付"));
    EXPECT_EQ(rechargeStatus(QStringLiteral("1"), true), QStringLiteral("支付成功"));
    // For an unknown status the flag decides: false shows the raw code, true shows nothing.
    EXPECT_EQ(rechargeStatus(QStringLiteral("2"), false), QStringLiteral("2"));
    EXPECT_EQ(rechargeStatus(QStringLiteral("2"), true), QString());
    EXPECT_EQ(withdrawStatus(QStringLiteral("11")), QStringLiteral("审核中"));
    EXPECT_EQ(withdrawStatus(QStringLiteral("15")), QStringLiteral("驳回"));
    EXPECT_EQ(withdrawStatus(QStringLiteral("16")), QString());
}

}  // namespace
