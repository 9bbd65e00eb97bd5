/*
 * Checks the shape of log entries, the level filter and the masking of secrets. Some tests log
 * through the macros while a LogCapture collects the entries; others hand a text straight to
 * Log::maskSecrets. Masking is tested from both sides: secret values and card numbers must give
 * way to "******", while message fingerprints, group ids and ordinary text must come through
 * unchanged. A change to the masker that helps one side can easily break the other, so the two
 * groups belong together.
 */
#include "foundation/Collections.h"
#include "foundation/Log.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(LogTest, EntryHasFunctionLineAndText) {
    testsupport::LogCapture log;
    IMLOG(QStringLiteral("hello %1").arg(7));
    // Refers to the IMLOG call directly above, so the two lines must stay adjacent.
    const int line = __LINE__ - 1;
    ASSERT_EQ(log.entries().size(), 1);
    // "TestBody" is the method GoogleTest generates for a test, which is the function the macro
    // sees. The text is followed by two newlines.
    EXPECT_EQ(log.entries().first(), QStringLiteral("TestBody 第%1行 \n hello 7\n\n").arg(line));
}

TEST(LogTest, SqliteErrorLine) {
    testsupport::LogCapture log;
    // The first argument lands inside the bracketed tag, the second and third become errorMsg and
    // errorCode.
    IMLOG_SQLITE(QStringLiteral("insert"), QStringLiteral("disk full"), 13);
    EXPECT_TRUE(log.contains(QStringLiteral("[sqlite-ErrorDebug-insert] errorMsg=disk full, errorCode=13")));
}

// Most rows are found by their key, whatever the notation around it. The two bare card rows have
// no such key and are found by their digits alone: 16 in groups split by spaces, and 19 in one
// run.
TEST(LogTest, MasksSecretsWhereverTheyAppear) {
    const struct {
        const char* name;
        QString text;
        QString secret;
    } cases[] = {
        {"json token", R"({"accessToken":"tok-123abc","loginId":"u1"})", "tok-123abc"},
        {"json password", R"({"password": "hunter2"})", "hunter2"},
        {"json pay password number", R"({"payPassword":123456})", "123456"},
        {"json pwd", R"({"pwd":"p@ss","x":1})", "p@ss"},
        {"json user psw", R"({"userPsw":"abcd1234"})", "abcd1234"},
        {"json card", R"({"cardNo":"6222021234567890123"})", "6222021234567890123"},
        {"description form", "{\n\ttoken = \"zzz999\",\n}", "zzz999"},
        {"top-up address", "{\n\tpayAddress = \"https://pay.example.com/recharge?key=k42\",\n}",
         "https://pay.example.com/recharge?key=k42"},
        {"query string", "https://h/api?token=qqq777&b=1", "qqq777"},
        {"header form", "accessToken: hhh555", "hhh555"},
        {"bare card number", "card 6222 0212 3456 7890 bound", "6222 0212 3456 7890"},
        {"card in text", "bank 6217000010012345678 ok", "6217000010012345678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each row, so the "******" of an earlier row can't satisfy the check
        // below.
        testsupport::LogCapture log;
        IMLOG(c.text);
        EXPECT_FALSE(log.all().contains(c.secret)) << log.all().toStdString();
        // Without this the row would also pass if nothing had been logged.
        EXPECT_TRUE(log.all().contains(QStringLiteral("******")));
    }
}

TEST(LogTest, MasksValuesInLoggedMapTextForms) {
    const QVariantMap request{{"accessToken", "abc-secret"}, {"modleType", "1"}, {"loginId", "10086"}};
    testsupport::LogCapture log;
    // The same map is logged in two notations, the describe() text and JSON; the token has to be
    // hidden in both.
    IMLOG(Collections::describe(request));
    IMLOG(*Collections::jsonString(request));
    EXPECT_FALSE(log.all().contains(QStringLiteral("abc-secret")));
    EXPECT_TRUE(log.all().contains(QStringLiteral("10086")));  // ordinary ids stay readable
}

// A fingerprint looks much like a card number: 1700000000000-100001 is 19 digits joined by a
// hyphen, and hyphens are also accepted between the groups of a card. The masker has to tell them
// apart with a key before the fingerprint and without one.
TEST(LogTest, LeavesMessageFingerprintsReadable) {
    const char* const texts[] = {
        R"({"fp":"1700000000000-100001-iOS3","msgType":5})",
        R"({"sourceFp":"1700000000000-123-iOS12","replyFp":"1700000000123-4567-Android4"})",
        "fp=1700000000000-100001-iOS99, tid=100002",
        "insert error text : a message needs a fingerprint (fp=1700000000000-100001-iOS1)",
        "1700000000000-100001-iOS3",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        testsupport::LogCapture log;
        IMLOG(QString::fromUtf8(t));
        EXPECT_TRUE(log.contains(QString::fromUtf8(t))) << log.all().toStdString();
    }
    // A card number beside a fingerprint is still masked.
    const QString mixed = Log::maskSecrets(QStringLiteral("fp 1700000000000-100001-iOS3 card 6222021234567890 "
                                                          "and 6222-0212-3456-7890-12 end"));
    // The second card has 18 digits in hyphenated groups and is replaced as a whole, separators
    // included.
    EXPECT_EQ(mixed, QStringLiteral("fp 1700000000000-100001-iOS3 card ****** and ****** end"));
}

// JSON carried inside a JSON string has its quotes escaped, once as \" and twice as \\\", so a key
// must be recognized behind either number of backslashes. A digit directly before a key, as in
// 9token, must not hide it.
TEST(LogTest, MasksSecretsInEscapedJsonAndKeysGluedToDigits) {
    const struct {
        const char* name;
        QString text;
        QString secret;
    } cases[] = {
        {"escaped json", R"({"json":"{\"token\":\"esc-tok-1\",\"fid\":\"7\"}"})", "esc-tok-1"},
        {"escaped, spaced and pretty", "{\"body\":\"{\\n    \\\"accessToken\\\" : \\\"esc-tok-2\\\",\\n}\"}", "esc-tok-2"},
        {"escaped twice", R"({"a":"{\"b\":\"{\\\"password\\\":\\\"esc-pw-3\\\"}\"}"})", "esc-pw-3"},
        {"escaped number", R"(\"payPassword\":654321,)", "654321"},
        {"escaped value with an inner escaped quote", R"(\"pwd\":\"a\\\"esc-pw-4\")", "esc-pw-4"},
        {"escaped value cut off", R"({"j":"{\"token\":\"esc-tok-5)", "esc-tok-5"},
        {"key glued to a digit", "9token=glued-tok-6&x=1", "glued-tok-6"},
        {"key glued to digits, spaced", "id 12password: glued-pw-7 next", "glued-pw-7"},
        {"json key beginning with a digit", R"({"9token":"glued-tok-8"})", "glued-tok-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString masked = Log::maskSecrets(c.text);
        EXPECT_FALSE(masked.contains(c.secret)) << masked.toStdString();
        EXPECT_TRUE(masked.contains(QStringLiteral("******"))) << masked.toStdString();
    }
    // Around the masked value the escaped text stays as it was.
    EXPECT_EQ(Log::maskSecrets(R"({"json":"{\"token\":\"x1\",\"fid\":\"7\"}"})"),
              QStringLiteral(R"({"json":"{\"token\":\"******\",\"fid\":\"7\"}"})"));
}

// The key before the number decides, and a mere ending is not enough: gId, redId and gidForInit
// keep their 16 digits, while bankCardId and paid, which also end in "id", have theirs masked.
TEST(LogTest, IdsAreLoggedAsTheyAreInEveryFormAndCardsStillMasked) {
    const QString group = QStringLiteral("1000000000000001");  // as long as a card number
    const QString forms[] = {
        QStringLiteral("gId=%1"),
        QStringLiteral("groupId: %1"),
        QStringLiteral(R"({"gId":"%1","type":2})"),
        QStringLiteral(R"({"packet":"{\"gId\":\"%1\"}"})"),
        QStringLiteral("g_id = \"%1\""),
        QStringLiteral(R"({"redId":%1})"),
        QStringLiteral("usedForForInit=1, gidForInit=%1, isGroupOwnerForInit=0"),
        QStringLiteral(R"({"groupId":"%1","lordId":"100001"})"),
    };
    for (const QString& form : forms) {
        SCOPED_TRACE(form.toStdString());
        const QString text = form.arg(group);
        EXPECT_EQ(Log::maskSecrets(text), text);
    }
    // A number after any other key, or after none, is still taken for a card.
    for (const QString& text : {QStringLiteral("cardNo=6222021234567890"), QStringLiteral("note: 6222021234567890"),
                                QStringLiteral("paid with 6222021234567890"), QStringLiteral("bankCardId=6222021234567890"),
                                QStringLiteral("paid=6222021234567890")})
        EXPECT_FALSE(Log::maskSecrets(text).contains(QStringLiteral("6222021234567890"))) << text.toStdString();
}

TEST(LogTest, DebugEntriesOnlyAtTheDebugLevel) {
    // The level is shared by the whole program, so the guard puts the old one back when the test
    // ends and later tests are not affected.
    struct LevelGuard {
        Log::Level saved = Log::level();
        ~LevelGuard() { Log::setLevel(saved); }
    } guard;
    testsupport::LogCapture log;
    int built = 0;
    // Counts how often the text is built, to show whether the macro evaluates its argument.
    auto text = [&] {
        ++built;
        return QStringLiteral("detail");
    };
    Log::setLevel(Log::Level::Info);
    IMLOG_DEBUG(text());
    EXPECT_TRUE(log.entries().isEmpty());
    // The argument is evaluated only when the entry is written, so an argument of IMLOG_DEBUG must
    // not have side effects the program relies on.
    EXPECT_EQ(built, 0) << "the text of a skipped entry is not built";
    Log::setLevel(Log::Level::Debug);
    IMLOG_DEBUG(text());
    EXPECT_EQ(log.entries().size(), 1);
    EXPECT_EQ(built, 1);
}

TEST(LogTest, LeavesOrdinaryTextAlone) {
    // The time has 13 digits, too few for a card number, and no key here names a secret.
    const QString text = QStringLiteral(R"({"fp":"1-2-iOS3","time":1700000000123,"txt":"hello","msgType":5})");
    EXPECT_EQ(Log::maskSecrets(text), text);
}

}  // namespace
