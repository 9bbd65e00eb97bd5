// The log masker on large and adversarial texts, and the excerpts of long texts.
#include "foundation/Log.h"

#include <gtest/gtest.h>

namespace {

// QString::count also counts overlapping matches, so seven asterisks in a row would count as two
// masks of six.
qsizetype countOf(const QString& text, const QString& part) { return text.count(part); }

// One piece of the adversarial text: every form the masker reads, half-finished forms that make
// a naive reader look far ahead, and plain text that must stay.
const char* const kPieces[] = {
    "token=tkSECRET1 ",
    "\"pwd\":\"pwSECRET2\",",
    "\"payPassword\":123456,",
    "card 6222 0212 3456 7890 ",
    "a=a=a=",
    "x: y: ",
    "\"a\":\"\\\"",
    "\"pwd\":",
    "token=",
    "\"\"\"",
    "1234567",
    "keep-me ",
    "a-a-a-a-",
    "\\\\\\",
};

TEST(LogMaskingLargeTest, MasksAMegabyteOfAdversarialText) {
    QString text;
    int rounds = 0;
    // Adds whole rounds until the text reaches 1 MiB, so each piece occurs exactly "rounds" times
    // and the counts below can be compared with it.
    while (text.size() < 1024 * 1024) {
        for (const char* p : kPieces) text += QString::fromLatin1(p);
        ++rounds;
    }
    const QString masked = Log::maskSecrets(text);
    EXPECT_FALSE(masked.contains(QStringLiteral("SECRET")));
    EXPECT_FALSE(masked.contains(QStringLiteral("6222 0212")));
    // The comma matters: the piece "1234567" is no secret and stays, so a search for "123456"
    // alone would find it.
    EXPECT_FALSE(masked.contains(QStringLiteral("123456,")));
    // The half-finished forms before it must not swallow the plain text: one "keep-me " per round
    // has to survive.
    EXPECT_EQ(countOf(masked, QStringLiteral("keep-me ")), rounds);
    // Four values a round must go: the token, the pwd, the payPassword and the card. It is a lower
    // bound because the unfinished forms may be masked as well.
    EXPECT_GE(countOf(masked, QStringLiteral("******")), 4 * rounds);
    // Masking what is masked changes nothing.
    EXPECT_EQ(Log::maskSecrets(masked), masked);
}

TEST(LogMaskingLargeTest, LongRunsOfOneForm) {
    const struct {
        const char* name;
        QString piece;
        QString mustNotStay;
    } cases[] = {
        {"assignments", "a=", ""},
        {"header pairs", "a: ", ""},
        {"secret assignments", "token=zz ", "zz"},
        {"quoted secret with escapes", "pwd=\"\\\"zz\" ", "zz"},
        {"json pairs", "\"a\":1,", ""},
        {"open json strings", "\"a\":\"\\\"", ""},
        {"digits", "1 ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each text comes to about 512 Ki characters whatever the length of its piece; "a=" is
        // repeated 262144 times. A reader that scans ahead from each piece to the end would become
        // very slow here.
        const QString text = c.piece.repeated(512 * 1024 / c.piece.size());
        const QString masked = Log::maskSecrets(text);
        // Rows without a secret only have to come back non-empty. The check must be skipped for
        // them, because each string contains the empty one.
        if (!c.mustNotStay.isEmpty()) {
            EXPECT_FALSE(masked.contains(c.mustNotStay));
        }
        EXPECT_FALSE(masked.isEmpty());
    }
}

// A logged text may end in the middle of a value, so a missing closing quote must not stop the
// masking: in token="abc123 the value runs to the end of the text.
TEST(LogMaskingLargeTest, SecretValuesCutOffAreMaskedToTheEnd) {
    const struct {
        const char* name;
        QString text;
        QString secret;
    } cases[] = {
        {"json text", R"({"id":"1","accessToken":"tok-abc123)", "tok-abc123"},
        {"json text with escapes", R"({"pwd":"p\"q\\r)", "q\\r"},
        {"json text broken at a line", "{\"pwd\":\"abc\\\ndef\"}", "abc"},
        {"assignment quoted", "token=\"abc123", "abc123"},
        {"assignment", "password=abc123", "abc123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString masked = Log::maskSecrets(c.text);
        EXPECT_FALSE(masked.contains(c.secret)) << masked.toStdString();
        EXPECT_TRUE(masked.contains(QStringLiteral("******")));
    }
    // A text value that is not secret and has no end masks nothing.
    EXPECT_EQ(Log::maskSecrets(R"({"txt":"hello, x:1)"), R"({"txt":"hello, x:1)");
}

TEST(LogMaskingLargeTest, ExactFormsAreKept) {
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {R"({"accessToken":"t","loginId":"u1"})", R"({"accessToken":"******","loginId":"u1"})"},
        {R"({"payPassword" : 123456, "n": 2})", R"({"payPassword" : ******, "n": 2})"},
        {"https://h/api?token=qqq&b=1", "https://h/api?token=******&b=1"},
        {"a = 1, pwd = \"x\\\"y\", b = 2", "a = 1, pwd = \"******\", b = 2"},
        {"accessToken: hhh555\r\nx: y", "accessToken: ******\r\nx: y"},
        {"token=,x=1", "token=,x=1"},
        {"my-token=abc;", "my-token=******;"},
        {"bank 6217000010012345678 ok", "bank ****** ok"},
        {"id 12345678901234567890 ok", "id 12345678901234567890 ok"},  // too long for a card
        {"uid 1234567890123 ok", "uid 1234567890123 ok"},               // too short for a card
    };
    // Compares the whole output, so the characters around a value are checked too: quotes, spaces,
    // "&", ";" and the line break stay. An empty value, as in "token=,", gets no mask.
    for (const auto& c : cases) EXPECT_EQ(Log::maskSecrets(c.in), c.out) << c.in.toStdString();
}

TEST(LogExcerptTest, ShortTextsStayWhole) {
    EXPECT_EQ(Log::excerpt(QStringLiteral("abc")), "abc");
    EXPECT_EQ(Log::excerpt(QByteArray("abc")), "abc");
    // The limit is inclusive: a text of exactly kExcerptLength is neither cut nor given a size
    // note.
    EXPECT_EQ(Log::excerpt(QStringLiteral("x").repeated(Log::kExcerptLength)),
              QStringLiteral("x").repeated(Log::kExcerptLength));
}

TEST(LogExcerptTest, LongTextsAreCutWithTheirSize) {
    const QString text = QStringLiteral("y").repeated(1024 * 1024);
    // The note gives the size before the cut, in UTF-16 units for a QString and in bytes for a
    // QByteArray.
    EXPECT_EQ(Log::excerpt(text), QStringLiteral("y").repeated(4096) + QStringLiteral("…(1048576 chars)"));
    const QByteArray bytes(300000, 'z');
    EXPECT_EQ(Log::excerpt(bytes), QString(4096, QLatin1Char('z')) + QStringLiteral("…(300000 bytes)"));
    EXPECT_EQ(Log::excerpt(text, 3), QStringLiteral("yyy…(1048576 chars)"));
}

TEST(LogExcerptTest, CutsNeverSplitACharacterNorKeepHalfANumber) {
    // "😀" is a surrogate pair in a text and four bytes in UTF-8.
    const QString emoji = QStringLiteral("a😀b");
    // The text is 4 units long: a, the two surrogates, b. A cut at 2 would fall between the
    // surrogates, so it moves back to 1.
    EXPECT_EQ(Log::excerpt(emoji, 2), QStringLiteral("a…(4 chars)"));
    const QByteArray utf8 = emoji.toUtf8();
    // In UTF-8 the sizes are 1 + 4 + 1 = 6 bytes. Byte 3 lies inside the emoji, so only "a" is
    // kept.
    EXPECT_EQ(Log::excerpt(utf8, 3), QStringLiteral("a…(6 bytes)"));
    // Each Chinese character takes 3 bytes, so 2 + 3 + 3 = 8, and a cut at 4 falls inside the
    // first one.
    EXPECT_EQ(Log::excerpt(QByteArray("ab中文"), 4), QStringLiteral("ab…(8 bytes)"));

    const QString card = QStringLiteral("card 6222 0212 3456 7890 ok");
    // Twelve characters would give "card 6222 02". Those six digits are too few to be recognized
    // as a card, so they would be logged in clear; the cut therefore moves back before the number
    // and its space.
    EXPECT_EQ(Log::excerpt(card, 12), QStringLiteral("card…(27 chars)"));
    EXPECT_EQ(Log::excerpt(card.toUtf8(), 12), QStringLiteral("card…(27 bytes)"));
    EXPECT_EQ(Log::excerpt(card, 4), QStringLiteral("card…(27 chars)"));  // nothing to back off
}

TEST(LogExcerptTest, ACutSecretIsStillMasked) {
    const QString text = QStringLiteral(R"({"accessToken":")") + QStringLiteral("s").repeated(10000) + "\"}";
    // The order counts: the excerpt comes first and drops the closing quote, so the masker has to
    // handle a value without an end.
    const QString logged = Log::maskSecrets(Log::excerpt(text));
    EXPECT_FALSE(logged.contains(QStringLiteral("sss")));
    EXPECT_TRUE(logged.contains(QStringLiteral("******")));
}

}  // namespace
