// Money in whole cents: the strict reading of amount texts and "%d.%02d" out, "." in every language.
#include "foundation/Money.h"
#include "support/CommaDecimalLocale.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// The whole part is required but the decimals are not: "5." is 500 cents, ".5" is refused. "１" is
// a full-width digit and doesn't count as one, and 16 whole digits are too many.
TEST(Money, ParsesOnlyPlainAmountsWithAtMostTwoDecimals) {
    const struct {
        const char* text;
        std::optional<qint64> cents;
    } cases[] = {
        {"5", 500},          {"5.", 500},      {"0.1", 10},          {"12.30", 1230},   {"131072.01", 13107201},
        {"0", 0},            {"0.00", 0},      {"4096.01", 409601},  {"", std::nullopt}, {".5", std::nullopt},
        {"-1", std::nullopt}, {"+1", std::nullopt}, {"1,5", std::nullopt}, {"1.234", std::nullopt},
        {" 1", std::nullopt}, {"1e3", std::nullopt}, {"１", std::nullopt}, {"1234567890123456", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Money::parse(QString::fromUtf8(c.text)), c.cents) << c.text;
}

TEST(Money, FormatsWithTwoDecimalsAndAPointInEveryLanguage) {
    // Lives to the end of the test, so each format below runs under it.
    testsupport::CommaDecimalLocale comma;
    EXPECT_EQ(Money::format(13107201), QStringLiteral("131072.01"));
    EXPECT_EQ(Money::format(5), QStringLiteral("0.05"));
    EXPECT_EQ(Money::format(-1230), QStringLiteral("-12.30"));
    EXPECT_EQ(Money::format(123456789012345LL), QStringLiteral("1234567890123.45"));
    // The smallest qint64 has no positive counterpart, so a formatter that simply negates the
    // amount would overflow here.
    EXPECT_EQ(Money::format(std::numeric_limits<qint64>::min()), QStringLiteral("-92233720368547758.08"));
}

TEST(Money, ReplyValuesAndProducts) {
    EXPECT_EQ(Money::fromValue(QVariant(QStringLiteral("10.00"))), 1000);
    // An integer means whole units, not cents: 7 becomes 700.
    EXPECT_EQ(Money::fromValue(QVariant(7)), 700);
    EXPECT_EQ(Money::fromValue(QVariant(0.1)), std::nullopt) << "no floating point";
    EXPECT_EQ(Money::fromValue(QVariant()), std::nullopt);
    // The group ordinary packet's total: 4096.01 x 13 in cents, exactly.
    EXPECT_EQ(Money::times(409601, 13), 5324813);
    EXPECT_EQ(Money::format(*Money::times(409601, 13)), QStringLiteral("53248.13"));
    // An overflowing product gives no value at all rather than the nearest bound, so a caller has
    // to check the result before using it.
    EXPECT_EQ(Money::times(std::numeric_limits<qint64>::max(), 2), std::nullopt);
}

}  // namespace
