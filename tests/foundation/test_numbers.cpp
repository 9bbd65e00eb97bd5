/*
 * Checks that numbers too large or too small for an integer type stop at its nearest bound instead
 * of wrapping around. The tests climb in layers: the plain conversions and the multiplication in
 * Numbers, then the reading of a QVariant through Json, then a record whose field table is filled
 * from a map or from JSON text. The same rules are followed through the layers: a fraction is cut
 * toward zero, NaN becomes 0, and a value of the wrong kind gives no number, so the caller's
 * fallback or the field's default remains.
 */
#include "foundation/Json.h"
#include "foundation/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_numbers {

namespace {

constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
constexpr qint64 kMin64 = std::numeric_limits<qint64>::min();
constexpr quint64 kMaxU64 = std::numeric_limits<quint64>::max();
constexpr qint32 kMax32 = std::numeric_limits<qint32>::max();
constexpr qint32 kMin32 = std::numeric_limits<qint32>::min();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The edges are the delicate rows. kMax64 has no exact double and rounds up to 2^63, so a test
// like "in > kMax64" would let 2^63 through, and casting it to qint64 is undefined. -2^63 is exact
// and in range. -1.9 gives -1 for the signed types but 0 for the unsigned one.
TEST(NumbersTest, DoublesClampToTheRangeOfTheTarget) {
    const struct {
        double in;
        qint64 i64;
        quint64 u64;
        qint32 i32;
    } cases[] = {
        {0.0, 0, 0, 0},
        {-0.0, 0, 0, 0},
        {1.9, 1, 1, 1},
        {-1.9, -1, 0, -1},
        {1e300, kMax64, kMaxU64, kMax32},
        {-1e300, kMin64, 0, kMin32},
        {kInf, kMax64, kMaxU64, kMax32},
        {-kInf, kMin64, 0, kMin32},
        {kNaN, 0, 0, 0},
        {1e19, kMax64, 10000000000000000000ULL, kMax32},
        {9223372036854775808.0, kMax64, 9223372036854775808ULL, kMax32},  // 2^63
        {-9223372036854775808.0, kMin64, 0, kMin32},                      // -2^63 is in range
        {18446744073709551616.0, kMax64, kMaxU64, kMax32},                 // 2^64
        {2147483648.0, 2147483648LL, 2147483648ULL, kMax32},
        {-2147483649.0, -2147483649LL, 0, kMin32},
        {4503599627370497.0, 4503599627370497LL, 4503599627370497ULL, kMax32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Numbers::clampTo<qint64>(c.in), c.i64);
        EXPECT_EQ(Numbers::clampTo<quint64>(c.in), c.u64);
        EXPECT_EQ(Numbers::clampTo<qint32>(c.in), c.i32);
    }
}

TEST(NumbersTest, IntegersClampToTheRangeOfTheTarget) {
    EXPECT_EQ(Numbers::clampTo<qint32>(kMax64), kMax32);
    EXPECT_EQ(Numbers::clampTo<qint32>(kMin64), kMin32);
    EXPECT_EQ(Numbers::clampTo<qint32>(qint64(-7)), -7);
    // A negative number becomes 0 for an unsigned target; a plain cast would wrap to a huge value.
    EXPECT_EQ(Numbers::clampTo<quint64>(qint64(-7)), 0u);
    EXPECT_EQ(Numbers::clampTo<qint64>(kMaxU64), kMax64);
    // The bound is that of the target type: 70000 stops at 65535 for 16 bits.
    EXPECT_EQ(Numbers::clampTo<quint16>(qint64(70000)), 65535);
}

TEST(NumbersTest, SaturatingMultiplication) {
    const struct {
        qint64 a, b, product;
    } cases[] = {
        {30, 1000, 30000},
        {-30, 1000, -30000},
        {kMax64, 1000, kMax64},
        {kMax64 / 1000 + 1, 1000, kMax64},
        {kMin64, 1000, kMin64},
        {kMin64, -1, kMax64},
        {-4, kMax64, kMin64},
        {0, kMax64, 0},
    };
    // The sign of the true product picks the bound: -4 * kMax64 ends at kMin64. kMin64 * -1 would
    // be 2^63, one more than kMax64, and so stops there; kMax64 / 1000 + 1 is the smallest factor
    // that overflows with 1000.
    for (const auto& c : cases) EXPECT_EQ(Numbers::saturatingMul(c.a, c.b), c.product) << c.a << " * " << c.b;
}

TEST(NumbersTest, IntegerOfAVariant) {
    EXPECT_EQ(Json::integerOf<qint64>(QVariant(1e300)), kMax64);
    EXPECT_EQ(Json::integerOf<qint64>(QVariant(kNaN)), 0);
    EXPECT_EQ(Json::integerOf<qint32>(QVariant(qint64(5000000000))), kMax32);
    EXPECT_EQ(Json::integerOf<qint64>(QVariant::fromValue(kMaxU64)), kMax64);
    EXPECT_EQ(Json::integerOf<quint64>(QVariant::fromValue(kMaxU64)), kMaxU64);
    EXPECT_EQ(Json::integerOf<qint64>(QVariant(true)), 1);
    EXPECT_EQ(Json::integerOf<qint64>(QVariant(42.7)), 42);
    // integerOf takes no text, not even a clean number, and returns an empty result; integerValue
    // below does read text.
    EXPECT_FALSE(Json::integerOf<qint64>(QVariant(QStringLiteral("42"))));
    EXPECT_FALSE(Json::integerOf<qint64>(QVariant()));
    EXPECT_FALSE(Json::integerOf<qint64>(QVariant(QVariantMap{{"a", 1}})));
}

// The second argument of integerValue is the fallback, here -1. Spaces around a text are ignored,
// but "4x" and "1e300" are not whole integers as text and give the fallback, whereas the double
// 1e300 is a number and clamps.
TEST(NumbersTest, IntegerValueOfANumberOrAText) {
    const struct {
        QVariant in;
        qint64 out;
    } cases[] = {
        {QVariant(1e300), kMax64},        {QVariant(-1e300), std::numeric_limits<qint64>::min()},
        {QVariant(kNaN), 0},              {QVariant(QStringLiteral(" 42 ")), 42},
        {QVariant(QStringLiteral("4x")), -1}, {QVariant(QStringLiteral("1e300")), -1},
        {QVariant(), -1},                 {QVariant(QVariantList{1}), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(Json::integerValue<qint64>(c.in, -1), c.out) << c.in.toString().toStdString();
    EXPECT_EQ(Json::integerValue<quint64>(QVariant(-5.0)), 0u);
    // A text that is a valid integer but too large for the target clamps; it does not fall back to
    // -1.
    EXPECT_EQ(Json::integerValue<int>(QVariant(QStringLiteral("99999999999"))), kMax32);
}

// ---- the integer field codecs ----

struct Counts {
    // The defaults differ from each other and from 0, so a field left untouched can be told from
    // one set to 0 by a conversion.
    qint64 big = 11;
    quint64 unsignedBig = 12;
    qint32 small = 13;
    int plain = 14;
    static const FieldTable<Counts>& fieldTable() {
        // Built on the first call and kept for the rest of the program, so the returned reference
        // stays valid. A new member is filled only if it is listed here.
        static const FieldTable<Counts> t{IM_FIELD(Counts, big), IM_FIELD(Counts, unsignedBig),
                                          IM_FIELD(Counts, small), IM_FIELD(Counts, plain)};
        return t;
    }
};

// Puts one value into all four fields, so a single input shows its result for each width and sign.
// The map keys have to match the member names given to IM_FIELD.
Counts filledWith(const QVariant& v) {
    Counts c;
    Counts::fieldTable().fill(c, QVariantMap{{"big", v}, {"unsignedBig", v}, {"small", v}, {"plain", v}});
    return c;
}

// Text and doubles differ at the top of the unsigned field: the double 1e19 fits and is kept,
// while a text beyond 64 bits stops at kMax64, the signed bound, and not at kMaxU64.
TEST(IntegerFieldCodecTest, NumbersOutOfRangeClamp) {
    const struct {
        const char* name;
        QVariant in;
        qint64 big;
        quint64 unsignedBig;
        qint32 small;
    } cases[] = {
        {"1e300", 1e300, kMax64, kMaxU64, kMax32},
        {"-1e300", -1e300, kMin64, 0, kMin32},
        {"NaN", kNaN, 0, 0, 0},
        {"1e19", 1e19, kMax64, 10000000000000000000ULL, kMax32},
        {"-1e19", -1e19, kMin64, 0, kMin32},
        {"2^53 + 2", 9007199254740994.0, 9007199254740994LL, 9007199254740994ULL, kMax32},
        {"5e9 as integer", qint64(5000000000), 5000000000LL, 5000000000ULL, kMax32},
        {"-1 as integer", qint64(-1), -1, 0, -1},
        {"text beyond 64 bits", "99999999999999999999", kMax64, static_cast<quint64>(kMax64), kMax32},
        {"negative text", "-99999999999", -99999999999LL, 0, kMin32},
        {"fraction", 2.75, 2, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Counts r = filledWith(c.in);
        EXPECT_EQ(r.big, c.big);
        EXPECT_EQ(r.unsignedBig, c.unsignedBig);
        EXPECT_EQ(r.small, c.small);
        // int has the same range as qint32 here, so both share one expected value.
        EXPECT_EQ(r.plain, c.small);
    }
}

TEST(IntegerFieldCodecTest, AbsentNullOrWrongKindKeepsTheDefault) {
    // These values count as no number, unlike NaN, which sets the field to 0. A QByteArray "7" is
    // refused too, although a QString holding digits is read.
    for (const QVariant& v : {QVariant(), QVariant::fromValue(nullptr), QVariant(QVariantMap{{"a", 1}}),
                              QVariant(QVariantList{1}), QVariant(QByteArray("7"))}) {
        const Counts r = filledWith(v);
        EXPECT_EQ(r.big, 11);
        EXPECT_EQ(r.unsignedBig, 12u);
        EXPECT_EQ(r.small, 13);
        EXPECT_EQ(r.plain, 14);
    }
}

TEST(IntegerFieldCodecTest, RecordFromJsonTextWithHugeNumbers) {
    const auto r = KTZToolKits::fromJSON<Counts>(
        QByteArray(R"({"big":1e300,"unsignedBig":-1e300,"small":-1e300,"plain":18446744073709551615})"));
    // The record is dereferenced below, so the test has to stop here if parsing failed.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->big, kMax64);
    EXPECT_EQ(r->unsignedBig, 0u);
    EXPECT_EQ(r->small, kMin32);
    // 18446744073709551615 is 2^64 - 1, beyond even the signed 64-bit range, and still ends at the
    // 32-bit bound.
    EXPECT_EQ(r->plain, kMax32);
}

}  // namespace

}  // namespace test_numbers
