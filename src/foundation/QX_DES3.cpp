/*
 * Encrypts text to Base64 and back with triple-DES in CBC mode through OpenSSL, and makes MD5
 * digests as hex text. The text calls end in the four-argument encrypt, which cuts the key and
 * vector to size and hands bytes to runCipher; a failure there comes back as a null array and
 * leaves as a null text. The stored key and vector are shared by the process, so configure has to
 * come before the calls that rely on them.
 */
#include "foundation/QX_DES3.h"

#include "foundation/Json.h"

#include <QCryptographicHash>
#include <QMutex>
#include <openssl/evp.h>
#include <memory>

namespace {

// Guards the key and vector together, so a reader never gets the key of one configure call with
// the vector of another.
QMutex g_mutex;
QString g_key;
QString g_iv;

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Runs triple-DES CBC with PKCS#7 padding; a null array when anything fails.
QByteArray runCipher(const QByteArray& input, bool encrypt, const QByteArray& key, const QByteArray& iv) {
    // OpenSSL takes bare pointers and reads 24 and 8 bytes from them, so shorter arrays would be
    // read past their end.
    if (key.size() < 24 || iv.size() < 8) return QByteArray();
    std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return QByteArray();
    if (EVP_CipherInit_ex(ctx.get(), EVP_des_ede3_cbc(), nullptr,
                          reinterpret_cast<const unsigned char*>(key.constData()),
                          reinterpret_cast<const unsigned char*>(iv.constData()), encrypt ? 1 : 0) != 1)
        return QByteArray();
    // Room for the input rounded up to the next multiple of 8 above its length.
    QByteArray out((input.size() + 8) & ~qsizetype(7), Qt::Uninitialized);
    // For instance, 5 bytes give (5 + 8) & ~7 = 8 and 8 bytes give 16, because padding adds at
    // least one byte.
    int len1 = 0;
    int len2 = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len1,
                         reinterpret_cast<const unsigned char*>(input.constData()),
                         static_cast<int>(input.size())) != 1)
        return QByteArray();
    // Encrypting writes the padded last block here; decrypting checks the padding and fails when
    // it is wrong. The output continues where the update stopped.
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len1, &len2) != 1)
        return QByteArray();
    out.resize(len1 + len2);
    return out;
}

}  // namespace

void QX_DES3::configure(const QString& key, const QString& iv) {
    QMutexLocker lock(&g_mutex);
    g_key = key;
    g_iv = iv;
}

bool QX_DES3::isConfigured() {
    QMutexLocker lock(&g_mutex);
    // Counts UTF-16 units, whereas the cipher needs bytes; UTF-8 has at least one byte per unit,
    // so enough units means enough bytes.
    return g_key.size() >= 24 && g_iv.size() >= 8;
}

namespace {
std::pair<QString, QString> configuredKeyAndIv() {
    // Returns copies, so the lock is not held while the cipher runs.
    QMutexLocker lock(&g_mutex);
    return {g_key, g_iv};
}
}  // namespace

QString QX_DES3::encryptWithText(const QString& text) {
    const auto [key, iv] = configuredKeyAndIv();
    return encrypt(text, Encrypt, key, iv);
}

QString QX_DES3::decryptWithText(const QString& base64Text) {
    const auto [key, iv] = configuredKeyAndIv();
    return encrypt(base64Text, Decrypt, key, iv);
}

QString QX_DES3::encrypt(const QString& text, Operation op, const QString& key) {
    return encrypt(text, op, key, configuredKeyAndIv().second);
}

QString QX_DES3::encrypt(const QString& text, Operation op, const QString& key, const QString& iv) {
    // Cut after the conversion to UTF-8, so the limits count bytes, not characters.
    const QByteArray keyBytes = key.toUtf8().left(24);
    const QByteArray ivBytes = iv.toUtf8().left(8);
    if (op == Encrypt) {
        const QByteArray cipher = runCipher(text.toUtf8(), true, keyBytes, ivBytes);
        if (cipher.isNull()) return QString();
        return QString::fromLatin1(cipher.toBase64());
    }
    // Replies carry plain Base64; blanks and line breaks are tolerated, anything else fails.
    QByteArray b64 = text.toLatin1();
    b64.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
    const auto decoded = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
    // Even an empty text encrypts to one 8-byte block of padding, so zero decoded bytes cannot be
    // a ciphertext.
    if (!decoded || decoded.decoded.isEmpty()) return QString();
    const QByteArray plain = runCipher(decoded.decoded, false, keyBytes, ivBytes);
    if (plain.isNull()) return QString();
    return KTZCharsetHelper::getString(plain).value_or(QString());
}

QString md5::md5HashOfData(const QByteArray& data) {
    // Null data has no digest, but empty data that is not null does get one.
    if (data.isNull()) return QString();
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QString MyMD5::md5(const QString& text) {
    QByteArray bytes = text.toUtf8();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
