#pragma once
// The triple-DES text cipher of the REST replies and the two MD5 digests.
//
// The cipher key (32 letters and digits, of which the first 24 bytes key the cipher) and the
// 8-digit initialisation vector are shared with the server estate. They come from the client's
// configuration file, never from the source; `configure` installs them for the process.

#include <QByteArray>
#include <QString>

class QX_DES3 {
public:
    enum Operation { Encrypt = 0, Decrypt = 1 };

    // Installs the process-wide key and IV. Thread-safe.
    static void configure(const QString& key, const QString& iv);
    static bool isConfigured();

    // Base64 text of the ciphertext of the text's UTF-8 bytes; empty when the cipher fails.
    static QString encryptWithText(const QString& text);
    // UTF-8 text of the plaintext of the Base64-decoded text; empty when it does not decipher
    // (bad Base64, wrong length, wrong padding, wrong key) or is not valid UTF-8.
    static QString decryptWithText(const QString& base64Text);
    // The common operation under an explicit key, with the configured IV.
    static QString encrypt(const QString& text, Operation op, const QString& key);
    // The same with an explicit IV: the operation every other one ends in.
    static QString encrypt(const QString& text, Operation op, const QString& key, const QString& iv);
};

class md5 {
public:
    // 32 lower-case hex digits of the MD5 of the bytes; a null text for null data.
    static QString md5HashOfData(const QByteArray& data);
};

class MyMD5 {
public:
    // 32 lower-case hex digits of the MD5 of the text's UTF-8 bytes up to the first zero byte.
    static QString md5(const QString& text);
};
