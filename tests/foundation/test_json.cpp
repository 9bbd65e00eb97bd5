/*
 * Checks how JSON text, variant maps and typed records turn into one another, and what happens to
 * input that does not fit. Records describe themselves through a static field table, which serves
 * both directions: reading fills members from keys, writing produces the keys again. Lower-level
 * tests cover the steps underneath, namely UTF-8 decoding, parsing, and the conversions between
 * numbers, texts and flags. Failures show up as a null pointer, an empty optional or null bytes
 * depending on the function, and in some cases as a log line too.
 */
#include "foundation/Json.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

// Used inside Sample on its own, in a list and behind a pointer, so nested records go through a
// field table of their own.
struct Inner {
    QString label;
    int count = 0;
    static const FieldTable<Inner>& fieldTable() {
        static const FieldTable<Inner> t{IM_FIELD(Inner, label), IM_FIELD(Inner, count)};
        return t;
    }
};

// Has one member for each kind of field the tests convert. Its user_uid is stored under the key
// "userUid"; the others use the member name as key.
struct Sample {
    QString user_uid;
    QString nickname;
    int sex = 0;
    qint64 time = 0;
    bool isFriend = false;
    double price = 0;
    QStringList tags;
    Inner inner;
    QList<Inner> items;
    // Stays null unless the input has an object for it, so absent and empty can be told apart.
    std::shared_ptr<Inner> optionalInner;
    static const FieldTable<Sample>& fieldTable() {
        static const FieldTable<Sample> t{
            IM_FIELD_KEY(Sample, user_uid, "userUid"), IM_FIELD(Sample, nickname), IM_FIELD(Sample, sex),
            IM_FIELD(Sample, time),     IM_FIELD(Sample, isFriend), IM_FIELD(Sample, price),
            IM_FIELD(Sample, tags),     IM_FIELD(Sample, inner),    IM_FIELD(Sample, items),
            IM_FIELD(Sample, optionalInner)};
        return t;
    }
};

TEST(JsonRecordTest, FillsFieldsFromJsonKeysConvertingKinds) {
    // The values deliberately have other kinds than their members: a number for a text, texts for
    // numbers and a flag, and a number in a list of texts. The time does not fit into 32 bits.
    const auto s = KTZToolKits::fromJSON<Sample>(QByteArrayLiteral(
        R"({"userUid":10086,"nickname":"小明","sex":"1","time":1700000000123,"isFriend":"1",)"
        R"("price":"12.5","tags":["a",2],"inner":{"label":"x","count":"7"},)"
        R"("items":[{"label":"i1","count":1},"junk",{"label":"i2"}],"optionalInner":{"count":3}})"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->user_uid, "10086");  // number into a text field gives its decimal text
    EXPECT_EQ(s->nickname, QStringLiteral("小明"));
    EXPECT_EQ(s->sex, 1);  // text into an integer
    EXPECT_EQ(s->time, 1700000000123LL);
    EXPECT_TRUE(s->isFriend);
    EXPECT_DOUBLE_EQ(s->price, 12.5);
    EXPECT_EQ(s->tags, (QStringList{"a", "2"}));
    EXPECT_EQ(s->inner.label, "x");
    EXPECT_EQ(s->inner.count, 7);
    ASSERT_EQ(s->items.size(), 2);  // the non-object element is skipped
    EXPECT_EQ(s->items[1].label, "i2");
    ASSERT_TRUE(s->optionalInner);
    EXPECT_EQ(s->optionalInner->count, 3);
}

// A replaced key takes the place of the member name and is not an additional spelling, so
// "user_uid" is ignored.
TEST(JsonRecordTest, MemberNameIsNotAKeyWhenTheKeyIsReplaced) {
    const auto s = KTZToolKits::fromJSON<Sample>(QByteArrayLiteral(R"({"user_uid":"1"})"));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->user_uid.isEmpty());
}

TEST(JsonRecordTest, NullsAndWrongKindsLeaveFieldsAlone) {
    Sample s;
    s.nickname = "kept";
    s.sex = 2;
    // Fills an existing record directly, since fromJSON would start from a new one and could not
    // show that old values are kept.
    Sample::fieldTable().fill(s, QVariantMap{{"nickname", QVariant::fromValue(nullptr)},
                                             {"sex", QVariantMap{{"a", 1}}},
                                             {"tags", QStringLiteral("not a list")}});
    EXPECT_EQ(s.nickname, "kept");
    EXPECT_EQ(s.sex, 2);
    EXPECT_TRUE(s.tags.isEmpty());
}

TEST(JsonRecordTest, RoundTripThroughMapAndJsonText) {
    Sample s;
    s.user_uid = "42";
    s.nickname = QStringLiteral("名字 \"quoted\"");
    // About 4.6e18, far beyond 2^53, so a detour through double would change the digits and fail
    // the comparison below.
    s.time = std::numeric_limits<qint64>::max() / 2;
    s.items = {Inner{"a", 1}};
    const auto text = KTZToolKits::toJSON(s);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(QStringLiteral("\"userUid\":\"42\"")));
    const auto back = KTZToolKits::fromJSON<Sample>(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->nickname, s.nickname);
    EXPECT_EQ(back->time, s.time);
    ASSERT_EQ(back->items.size(), 1);
    EXPECT_EQ(back->items[0].label, "a");
}

TEST(JsonRecordTest, FromJsonRejectsNonObjectsAndBadInput) {
    const QByteArray inputs[] = {QByteArray("[1,2]"), QByteArray("\"text\""), QByteArray("{bad json"),
                                 QByteArray(), QByteArray("\xff\xfe{}")};
    // Valid JSON that is no object, broken text, empty input and bytes that are not UTF-8 all end
    // the same way, with no record instead of a blank one.
    for (const QByteArray& in : inputs) {
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(KTZToolKits::fromJSON<Sample>(in), nullptr);
    }
    EXPECT_EQ(KTZToolKits::fromJSON<Sample>(QString()), nullptr);
    EXPECT_EQ(KTZToolKits::fromDictionaryToObject<Sample>(QVariant()), nullptr);
}

TEST(JsonToolKitsTest, IsHttps) {
    // The scheme is compared without regard to case.
    EXPECT_TRUE(KTZToolKits::isHttps("HTTPS://example.org/a"));
    EXPECT_TRUE(KTZToolKits::isHttps("https://x"));
    EXPECT_FALSE(KTZToolKits::isHttps("http://example.org"));
    EXPECT_FALSE(KTZToolKits::isHttps(QString()));
}

TEST(JsonToolKitsTest, ToJsonByKindOfValue) {
    // A string is taken as finished text and returned untouched, even though "{plain}" is not
    // valid JSON.
    EXPECT_EQ(KTZToolKits::toJSON(QStringLiteral("{plain}")), QStringLiteral("{plain}"));
    // QVariantMap keeps its keys sorted, so "a" comes first whatever the order of insertion.
    EXPECT_EQ(KTZToolKits::toJSON(QVariantMap{{"b", 1}, {"a", "x"}}), QStringLiteral(R"({"a":"x","b":1})"));
    EXPECT_EQ(KTZToolKits::toJSON(QVariantList{1, "两"}), QStringLiteral(R"([1,"两"])"));
    EXPECT_EQ(KTZToolKits::toJSON(QByteArray(R"({"k":1})")), QStringLiteral(R"({"k":1})"));
    // Bytes are decoded as UTF-8 text, and 0xff cannot occur in UTF-8.
    EXPECT_EQ(KTZToolKits::toJSON(QByteArray("\xff")), std::nullopt);
}

TEST(JsonToolKitsTest, UnrepresentableValuesFailWithTheLogLine) {
    testsupport::LogCapture log;
    // A date has no JSON form; it is refused and not quietly turned into text or null.
    EXPECT_EQ(KTZToolKits::toJSON(QVariantMap{{"d", QDateTime::currentDateTime()}}), std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral("【ZIZEDO】将字典对象转成JSON数据时出错了：")));
    EXPECT_TRUE(KTZCharsetHelper::getJSONBytesWithArray({std::nan("")}).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("【ZIZEDO】将数组对象转成JSON数据时出错了：")));
    // The bytes sit three levels down, in a map in a list in a map, so the check has to go through
    // the whole value.
    EXPECT_TRUE(KTZCharsetHelper::getJSONBytesWithDictionary({{"nested", QVariantList{QVariantMap{{"x", QByteArray("b")}}}}}).isNull());
}

TEST(JsonCharsetTest, Utf8Conversions) {
    EXPECT_EQ(KTZCharsetHelper::getString(QStringLiteral("中文").toUtf8()), QStringLiteral("中文"));
    // 0xc3 opens a two-byte sequence, but 0x28 is a plain "(" and cannot continue it.
    EXPECT_EQ(KTZCharsetHelper::getString(QByteArray("\xc3\x28")), std::nullopt);
    EXPECT_EQ(KTZCharsetHelper::getString(QByteArray("\xe4\xb8")), std::nullopt);  // truncated sequence
    // Empty input counts as no string, so a caller cannot expect "" back from empty bytes.
    EXPECT_EQ(KTZCharsetHelper::getString(QByteArray()), std::nullopt);
    EXPECT_TRUE(KTZCharsetHelper::getBytesWithString(QString()).isNull());
    EXPECT_EQ(KTZCharsetHelper::getBytesWithString(QStringLiteral("")), QByteArray(""));
}

TEST(JsonParseTest, ParsesObjectsArraysAndFragments) {
    EXPECT_EQ(KTZToolKits::fromJSONBytesToDictionary("{\"a\":1}")->toMap().value("a").toInt(), 1);
    // Arrays are accepted as well, in spite of the function's name.
    EXPECT_EQ(KTZToolKits::fromJSONBytesToDictionary("[1]")->toList().size(), 1);
    EXPECT_EQ(KTZToolKits::fromJSONBytesToDictionary("not json"), std::nullopt);
    EXPECT_EQ(Json::parse("\"frag\"")->toString(), "frag");
    EXPECT_EQ(Json::parse("12")->toInt(), 12);
    // A valid value followed by more text is refused as a whole; the leading 1 is not returned.
    EXPECT_EQ(Json::parse("1,2"), std::nullopt);
    EXPECT_EQ(Json::parse(""), std::nullopt);
}

// A double with a whole value must read like an integer, 10086 and not 10086.0, so ids match
// whichever way they were parsed. A true flag becomes "1".
TEST(JsonNumberTextTest, DecimalTexts) {
    const struct {
        QVariant v;
        const char* text;
    } cases[] = {
        {QVariant(10086), "10086"},
        {QVariant(10086.0), "10086"},
        {QVariant(qint64(1700000000123)), "1700000000123"},
        {QVariant(1.5), "1.5"},
        {QVariant(true), "1"},
        {QVariant(-3), "-3"},
    };
    for (const auto& c : cases) EXPECT_EQ(Json::numberText(c.v), QString::fromLatin1(c.text));
}

TEST(JsonTextConversionTest, LeadingIntegerAndFlag) {
    // Blanks in front are skipped and reading stops at the first character that is no digit.
    EXPECT_EQ(Json::leadingInteger("  -12ab"), -12);
    EXPECT_EQ(Json::leadingInteger("ab"), 0);
    // Too large a number stops at the qint64 maximum and does not wrap around.
    EXPECT_EQ(Json::leadingInteger("99999999999999999999999"), std::numeric_limits<qint64>::max());
    EXPECT_TRUE(Json::textFlag("YES"));
    EXPECT_TRUE(Json::textFlag("true"));
    // Leading zeros do not settle the matter: the 7 after them makes it true, while a lone "0" is
    // false.
    EXPECT_TRUE(Json::textFlag("007"));
    EXPECT_FALSE(Json::textFlag("0"));
    EXPECT_FALSE(Json::textFlag("no"));
    EXPECT_FALSE(Json::textFlag(""));
}

}  // namespace
