/*
 * Checks the Triple DES text cipher and the two MD5 helpers against known answers and against
 * input that must fail. The cipher keeps its key and IV as static state set through configure, so
 * the fixture installs test values before a test and clears them afterwards. Text goes in as UTF-8
 * and comes out as base64, and deciphering reports failure as empty text. The MD5 tests need no
 * configuration.
 */
#include "foundation/QX_DES3.h"

#include <gtest/gtest.h>

namespace {

// Test-only key and IV; known answers recorded from `openssl enc -des-ede3-cbc` with the first
// 24 bytes of the key and the 8 bytes of the IV.
const QString kKey = QStringLiteral("TestKey0123456789abcdefghijklmnop");
const QString kIv = QStringLiteral("12345678");

class CipherTest : public ::testing::Test {
protected:
    void SetUp() override { QX_DES3::configure(kKey, kIv); }
    // Clearing the static key and IV keeps them from reaching whichever test runs next in the same
    // process.
    void TearDown() override { QX_DES3::configure(QString(), QString()); }
};

struct KnownAnswer {
    const char* plain;
    const char* base64;
};

// The Chinese row is 8 characters of 3 bytes, exactly 24 bytes, so padding adds a whole block: 32
// bytes, or 44 base64 characters.
TEST_F(CipherTest, MatchesOpensslKnownAnswersBothWays) {
    const KnownAnswer cases[] = {
        {"", "4OzZhR31xEs="},
        {"hello", "oVK+yEQE5pE="},
        {"中文消息，你好！", "6hKekjg8HACIZ89CfDUQbTip6Xw1zmpx7K1biaDm+hg="},
        {R"({"status":200,"data":[1,2,3]})", "MQ8Y98a0lC7Y4oeUjN5WZNyzryMPnYKSqJfDmDgCXJ4="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(QX_DES3::encryptWithText(QString::fromUtf8(c.plain)), QString::fromLatin1(c.base64));
        EXPECT_EQ(QX_DES3::decryptWithText(QString::fromLatin1(c.base64)), QString::fromUtf8(c.plain));
    }
}

TEST_F(CipherTest, EmptyTextEnciphersToOnePaddingBlock) {
    const QString cipher = QX_DES3::encryptWithText(QString());
    // One 8-byte block takes 12 base64 characters, including the final "=".
    EXPECT_EQ(cipher.size(), 12);
    EXPECT_EQ(QByteArray::fromBase64(cipher.toLatin1()).size(), 8);
}

TEST_F(CipherTest, RoundTripsLongUnicodeText) {
    QString text;
    // The emoji is a surrogate pair and takes four bytes in UTF-8, so characters fall across the
    // 8-byte block borders.
    for (int i = 0; i < 500; ++i) text += QStringLiteral("消息 %1 😀 ").arg(i);
    EXPECT_EQ(QX_DES3::decryptWithText(QX_DES3::encryptWithText(text)), text);
}

TEST_F(CipherTest, BadInputGivesEmptyText) {
    const QString good = QX_DES3::encryptWithText(QStringLiteral("payload text"));
    // The 12 bytes of text give 16 bytes of ciphertext. Keeping 11 breaks the block size, while
    // keeping 8 leaves a whole block that lacks the padding.
    const QByteArray goodBytes = QByteArray::fromBase64(good.toLatin1());
    QByteArray flippedLast = goodBytes;
    flippedLast[flippedLast.size() - 1] = static_cast<char>(flippedLast.at(flippedLast.size() - 1) ^ 0x5a);

    const struct {
        const char* name;
        QString input;
    } cases[] = {
        {"not base64", QStringLiteral("!!!not base64###")},
        {"length not a multiple of 8", QString::fromLatin1(goodBytes.left(11).toBase64())},
        {"truncated ciphertext", QString::fromLatin1(goodBytes.left(8).toBase64())},
        {"wrong padding", QString::fromLatin1(flippedLast.toBase64())},
        {"empty", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Failure looks the same as a correctly deciphered empty message, so callers cannot tell
        // the two apart by the text.
        EXPECT_TRUE(QX_DES3::decryptWithText(c.input).isEmpty());
    }
}

TEST_F(CipherTest, WrongKeyDoesNotDecipher) {
    const QString cipher = QX_DES3::encryptWithText(QStringLiteral("secret reply"));
    const QString other = QX_DES3::encrypt(cipher, QX_DES3::Decrypt, QStringLiteral("OtherKey0123456789abcdefghijklmn"));
    // This asks for a different result rather than an empty one, because a wrong key can by chance
    // produce valid padding.
    EXPECT_NE(other, QStringLiteral("secret reply"));
}

TEST_F(CipherTest, PlaintextThatIsNotUtf8GivesEmptyText) {
    // openssl enc of the bytes ff fe fd 61 62 63 under the test key and IV.
    EXPECT_TRUE(QX_DES3::decryptWithText(QStringLiteral("DvDz40pFT58=")).isEmpty());
}

TEST_F(CipherTest, UnconfiguredCipherFailsInsteadOfUsingABuiltInKey) {
    // Undoes what SetUp installed; TearDown then clears an already empty configuration.
    QX_DES3::configure(QString(), QString());
    EXPECT_FALSE(QX_DES3::isConfigured());
    EXPECT_TRUE(QX_DES3::encryptWithText(QStringLiteral("x")).isEmpty());
}

TEST(Md5Test, KnownVectors) {
    const struct {
        QByteArray data;
        const char* hex;
    } cases[] = {
        {QByteArray(""), "d41d8cd98f00b204e9800998ecf8427e"},
        {QByteArray("a"), "0cc175b9c0f1b6a831c399e269772661"},
        {QByteArray("abc"), "900150983cd24fb0d6963f7d28e17f72"},
        {QByteArray("message digest"), "f96b697d7cb7938d525a2f31aaf161d0"},
        {QByteArray("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(md5::md5HashOfData(c.data), QString::fromLatin1(c.hex));
        EXPECT_EQ(MyMD5::md5(QString::fromUtf8(c.data)), QString::fromLatin1(c.hex));
    }
    // A null array gives a null string, whereas the empty but non-null array in the first row gets
    // a real digest.
    EXPECT_TRUE(md5::md5HashOfData(QByteArray()).isNull());
}

TEST(Md5Test, TextDigestStopsAtFirstZeroCharacter) {
    QString withZero = QStringLiteral("abc");
    withZero.append(QChar(0));
    withZero.append(QStringLiteral("def"));
    // Only the three characters before the zero are hashed; "def" has no influence.
    EXPECT_EQ(MyMD5::md5(withZero), MyMD5::md5(QStringLiteral("abc")));
    EXPECT_EQ(MyMD5::md5(QStringLiteral("中文")), md5::md5HashOfData(QStringLiteral("中文").toUtf8()));
}

}  // namespace
