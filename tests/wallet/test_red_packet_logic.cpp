// The wallet's screen logic without screens: both pay-password flows (mismatch, failure, the
// in-flight "完成"), the digit entry, the send form's filters, check order and orders (type,
// total in cents, count), and the detail's and records' texts.
#include "foundation/MLXLanguageManager.h"
#include "wallet/pay/PayPasswordSteps.h"
#include "wallet/pay/PinEntry.h"
#include "wallet/redpacket/RedPacketForm.h"
#include "wallet/redpacket/RedPacketTexts.h"

#include <gtest/gtest.h>

namespace test_red_packet_logic {
namespace {

using wallet::PayPasswordSteps;
using wallet::RedPacketForm;

// An input: six digits ("d:"), fewer ("p:"), "完成" ("done"), or the request's outcome
// ("ok", "fail"); then what should stand after it.
struct Step {
    const char* input;
    int step;
    const char* instruction;
    bool buttonOn;
    // From here on, the effects of the input. Left out, they mean that the input must cause none.
    bool clear = false;
    const char* warning = "";
    bool submit = false;
};

// Feeds the inputs to a single PayPasswordSteps, so each row starts from the state the row before
// it left. After every input it checks both the lasting state and the effects returned by that one
// call.
void run(bool hasPin, std::initializer_list<Step> steps, const char* name) {
    PayPasswordSteps s(hasPin);
    int i = 0;
    for (const Step& st : steps) {
        SCOPED_TRACE(::testing::Message() << name << " #" << i++ << " " << st.input);
        const QString in = QString::fromUtf8(st.input);
        PayPasswordSteps::Effects e;
        // Both prefixes lead to entryChanged() with the prefix cut off, so "d:123456" enters
        // 123456; the letter only tells the reader whether the entry is complete. Whatever is
        // neither an entry nor "done" goes to finished(), and there only "ok" means success.
        if (in.startsWith(u"d:") || in.startsWith(u"p:"))
            e = s.entryChanged(in.mid(2));
        else if (in == u"done")
            e = s.done();
        else
            e = s.finished(in == u"ok");
        EXPECT_EQ(s.step(), st.step);
        EXPECT_EQ(s.instruction(), QString::fromUtf8(st.instruction));
        EXPECT_EQ(s.buttonOn(), st.buttonOn);
        EXPECT_EQ(e.clearEntry, st.clear);
        EXPECT_EQ(e.warning, QString::fromUtf8(st.warning));
        EXPECT_EQ(e.submit, st.submit);
    }
}

const char* const kFirst = "请设定支付密码,用于付款验证";
const char* const kAgain = "请再次填写密码";
const char* const kOld = "请输入旧密码";
const char* const kNew = "请填写新密码";
const char* const kMismatch = "两次输入的密码不一样,请重新输入";

TEST(PayPasswordSteps, TheSetFlowWithAMismatchAFailureAndTheLatestSixDigits) {
    // Step 1 takes the first entry, 2 waits for the repetition, and 3 means it matched. 654321
    // against 123456 stays at 2 with the button off and the first entry kept, so typing 123456
    // next is enough to reach 3. A failed request leads back to 1, where both entries are needed
    // again.
    run(false,
        {
            {"p:12345", 1, kFirst, false},
            {"d:111111", 1, kFirst, true},
            {"d:123456", 1, kFirst, true},  // the latest six digits count in the first step
            {"done", 2, kAgain, false, true},
            {"d:654321", 2, kAgain, false, true, kMismatch},  // only the repetition is asked again
            {"d:123456", 3, kAgain, true},
            {"done", 3, kAgain, false, false, "", true},
            {"done", 3, kAgain, false},  // in flight: nothing
            {"fail", 1, kFirst, false, true},  // starts over, all entries dropped
            {"d:222222", 1, kFirst, true},
            {"done", 2, kAgain, false, true},
            {"d:222222", 3, kAgain, true},
            {"done", 3, kAgain, false, false, "", true},
        },
        "set");
}

TEST(PayPasswordSteps, TheChangeFlowTakesEachStepsDigitsOnce) {
    // Each entry has a waiting step and a filled one: 4 is the old password filled, 5 and 6 the
    // new one, 7 and 8 its repetition. 135791 differs from 135790 only in the last digit and stays
    // at 7. After the failure the flow stands at 0, before the old password.
    run(true,
        {
            {"d:000000", 4, kOld, true},
            {"d:999999", 4, kOld, true},  // taken at the sixth digit; retyping changes nothing
            {"done", 5, kNew, false, true},
            {"d:135790", 6, kNew, true},
            {"done", 7, kAgain, false, true},
            {"d:135791", 7, kAgain, false, true, kMismatch},
            {"d:135790", 8, kAgain, true},
            {"done", 8, kAgain, false, false, "", true},
            {"fail", 0, kOld, false, true},
        },
        "change");
    // A separate object, because run() keeps its own to itself and the entered passwords have to
    // be read back here.
    PayPasswordSteps s(true);
    s.entryChanged(QStringLiteral("000000"));
    s.done();
    s.entryChanged(QStringLiteral("135790"));
    s.done();
    s.entryChanged(QStringLiteral("135790"));
    ASSERT_TRUE(s.done().submit);
    EXPECT_EQ(s.takeOld(), QStringLiteral("000000"));
    EXPECT_EQ(s.takeNew(), QStringLiteral("135790"));
    // Taking hands the password over and empties the field, so a caller has to keep what the first
    // call returned.
    EXPECT_EQ(s.takeOld(), QString()) << "wiped once taken";
}

TEST(PinEntry, SixDigitsAtMostOnlyDigits) {
    wallet::PinEntry pin;
    // "x" and the empty string are refused, and so is "34", since one call adds one digit. That
    // leaves 1, 2, 3, 4, 5, 6; the 7 finds the entry full.
    for (const char* d : {"1", "2", "x", "", "34", "3", "4", "5", "6", "7"}) pin.append(QString::fromUtf8(d));
    EXPECT_EQ(pin.text(), QStringLiteral("123456"));
    EXPECT_TRUE(pin.full());
    EXPECT_FALSE(pin.append(QStringLiteral("٣"))) << "Arabic-Indic digits are not digits here";
    pin.backspace();
    EXPECT_EQ(pin.length(), 5);
    pin.clear();
    EXPECT_EQ(pin.text(), QString());
}

TEST(RedPacketForm, TheFiltersOfTheThreeFields) {
    // The amount filter judges text still being typed, so unfinished forms such as "0." and "5."
    // pass. The limits are five digits before the point and two after it, with no leading zero
    // except a single one before the point.
    const struct {
        const char* text;
        bool accepted;
    } amounts[] = {
        {"", true},        {"0", true},         {"0.", true},       {"0.5", true},      {"0.05", true},
        {"12345.67", true}, {"5", true},        {"5.", true},       {"00", false},     {"123456", false},
        {"1.234", false},   {"-5", false},      {"+", false},       {"0.123", false},  {"1,5", false},
        {"01", false},      {"abc", false},
    };
    for (const auto& c : amounts) EXPECT_EQ(RedPacketForm::amountAccepts(QString::fromUtf8(c.text)), c.accepted) << c.text;
    // The count filter looks only at the characters. Leading zeros and huge numbers pass here, and
    // the range is checked when sending.
    EXPECT_TRUE(RedPacketForm::countAccepts(QStringLiteral("0123456789")));
    EXPECT_TRUE(RedPacketForm::countAccepts(QString()));
    EXPECT_FALSE(RedPacketForm::countAccepts(QStringLiteral("1a")));
    EXPECT_TRUE(RedPacketForm::greetingAccepts(QString(14, u'福')));
    // Fourteen characters are the most a greeting may have; the fifteenth is refused.
    EXPECT_FALSE(RedPacketForm::greetingAccepts(QString(15, u'福')));
}

TEST(RedPacketForm, TheSendChecksInTheirOrderAndTheOrders) {
    using K = RedPacketForm::Kind;
    using C = RedPacketForm::Check;
    const QString def = QStringLiteral("恭喜发财，大吉大利");
    // Rows with several things wrong fix the order: amount, missing count, count range, smallest
    // share, pay password. "0." without a pay password still asks for the amount, and 1000 with a
    // count of 101 reports the range. 0.02 for 3 is two cents among three people, less than one
    // cent each.
    const struct {
        bool group;
        K kind;
        const char* amount;
        const char* count;
        const char* greeting;
        bool hasPin;
        C check;
        // One-to-one gives 1 even though the kind passed is Password. In a group, Lucky gives 2,
        // Normal 3 and Password 4.
        int type;
        // In cents. For Normal the typed amount is per packet, so 0.1 for 3 gives 10 x 3 = 30,
        // while Lucky takes the same 0.1 as the whole sum and gives 10. 4096.01 x 13 is 409601 x
        // 13 = 5324813.
        qint64 total;
        int n;
        // The greeting with outer spaces trimmed. One that is empty or only spaces becomes the
        // default greeting.
        const char* description;
    } cases[] = {
        {false, K::Password, "", "", "", true, C::EnterAmount, 0, 0, 0, ""},
        {false, K::Password, "0.00", "", "", true, C::EnterAmount, 0, 0, 0, ""},
        {false, K::Password, "0.", "", "", false, C::EnterAmount, 0, 0, 0, ""},
        {true, K::Lucky, "1", "", "", false, C::EnterCount, 0, 0, 0, ""},
        {true, K::Lucky, "1", "0", "", true, C::CountRange, 0, 0, 0, ""},
        {true, K::Lucky, "1000", "101", "", true, C::CountRange, 0, 0, 0, ""},
        {true, K::Lucky, "0.02", "3", "", true, C::ShareTooSmall, 0, 0, 0, ""},
        {true, K::Password, "0.02", "3", "", true, C::ShareTooSmall, 0, 0, 0, ""},
        {true, K::Lucky, "10", "3", "", false, C::SetPayPassword, 0, 0, 0, ""},
        // one-to-one: the amount as typed, one packet, the default greeting for none
        {false, K::Password, "5", "", "", true, C::AskPin, 1, 500, 1, "恭喜发财，大吉大利"},
        {true, K::Normal, "0.1", "3", " 大吉 ", true, C::AskPin, 3, 30, 3, "大吉"},
        {true, K::Lucky, "0.1", "3", "   ", true, C::AskPin, 2, 10, 3, "恭喜发财，大吉大利"},
        {true, K::Password, "10", "100", "芝麻开门", true, C::AskPin, 4, 1000, 100, "芝麻开门"},
        // the ordinary total in 64-bit cents: 4096.01 x 13
        {true, K::Normal, "4096.01", "13", "", true, C::AskPin, 3, 5324813, 13, "恭喜发财，大吉大利"},
        {true, K::Normal, "0.01", "0001", "", true, C::AskPin, 3, 1, 1, "恭喜发财，大吉大利"},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        const auto out = RedPacketForm::send(c.group, c.kind, QString::fromUtf8(c.amount), QString::fromUtf8(c.count),
                                             QString::fromUtf8(c.greeting), QStringLiteral("to"), c.hasPin, def);
        EXPECT_EQ(out.check, c.check);
        // An order exists exactly when the only thing left is to ask for the PIN. Stopping here on
        // a mismatch also keeps the lines below from reading an absent order.
        ASSERT_EQ(out.order.has_value(), c.check == C::AskPin);
        if (!out.order) continue;
        EXPECT_EQ(out.order->type, c.type);
        EXPECT_EQ(out.order->totalCents, c.total);
        EXPECT_EQ(out.order->count, c.n);
        EXPECT_EQ(out.order->description, QString::fromUtf8(c.description));
        EXPECT_EQ(out.order->toId, QStringLiteral("to"));
    }
    EXPECT_EQ(RedPacketForm::hint(true, K::Normal), QStringLiteral("小伙伴领取的金额相同"));
    // The kind counts only in a group; one-to-one gives the random text even for Normal.
    EXPECT_EQ(RedPacketForm::hint(false, K::Normal), QStringLiteral("小伙伴领取的金额随机"));
    EXPECT_EQ(RedPacketForm::amountLabel(true, K::Normal), QStringLiteral("单个红包"));
    EXPECT_EQ(RedPacketForm::amountLabel(true, K::Lucky), QStringLiteral("总金额"));
}

TEST(RedPacketTexts, StatusSummaryAndRecordTexts) {
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
    namespace t = wallet::redtexts;
    // The amountLine flag matters for one pair only: type 1 with status 1 shows nothing there, but
    // reads as all taken elsewhere. The unlisted status 7 reads as expired, just like 2.
    const struct {
        int type, status;
        bool amountLine;
        const char* text;
    } statuses[] = {
        {2, 0, true, "等待领取"}, {2, 0, false, "等待领取"}, {1, 1, true, ""},     {1, 1, false, "红包抢完了"},
        {2, 1, true, "红包抢完了"}, {3, 2, true, "已过期"},  {4, 7, false, "已过期"}, {1, 0, true, "等待领取"},
    };
    for (const auto& s : statuses)
        EXPECT_EQ(t::statusText(s.type, s.status, s.amountLine), QString::fromUtf8(s.text)) << s.type << s.status;
    // After type and status come the taken and total counts, then the taken and total cents: 350
    // of 1000 is printed as 3.50/10.00.
    EXPECT_EQ(t::summary(2, 0, 1, 3, 350, 1000), QStringLiteral("    已领取1/3个 共3.50/10.00元 等待领取"));
    // An amount where precision shows: near 131072 a 32-bit float moves in steps of 1/64 and would
    // print 131072.02. Type 1 with status 1 also ends without a status text, as in the table
    // above.
    EXPECT_EQ(t::summary(1, 1, 1, 1, 13107201, 13107201), QStringLiteral("    已领取1/1个 共131072.01/131072.01元"));
    EXPECT_EQ(t::typeName(3), QStringLiteral("  群组普通红包"));
    // An unknown type gives an empty name and no fallback text.
    EXPECT_EQ(t::typeName(9), QString());
    // The flag picks the sign, plus for true and minus for false. The amount always has two
    // decimals, so 50 cents is 0.50.
    EXPECT_EQ(t::recordAmount(true, 50), QStringLiteral("+0.50元"));
    EXPECT_EQ(t::recordAmount(false, 1000), QStringLiteral("-10.00元"));
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    EXPECT_EQ(t::summary(3, 1, 3, 3, 30, 30), QStringLiteral("    Taken 3/3 pcs Total 0.30/0.30 yuan All taken"));
    // The language is shared by the whole process, so it is put back for the tests that run
    // afterwards.
    MLXLanguageManager::resetSystemLanguage();
}

}  // namespace
}  // namespace test_red_packet_logic
