/*
 * Reads the signed request headers, checks them and builds the JSON reply bodies. Headers pass
 * through readSignedHeaders into checkSignature, which recomputes the secret and compares. On the
 * way out, a success payload is enciphered, while a failure carries null data. The signing key is
 * also the cipher key, so changing it affects both directions.
 */
#include "devserver/Envelope.h"

#include "foundation/QX_DES3.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace devserver {

QByteArray headerValue(const HeaderList& headers, const QByteArray& name) {
    // The first match wins. A header present without a value becomes empty but not null, which
    // keeps it distinct from an absent one.
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second.isNull() ? QByteArray("") : h.second;
    return QByteArray();
}

SignedHeaders readSignedHeaders(const HeaderList& headers) {
    SignedHeaders h;
    h.time = QString::fromUtf8(headerValue(headers, "time"));
    h.userUid = QString::fromUtf8(headerValue(headers, "userUid"));
    const QByteArray token = headerValue(headers, "accessToken");
    h.hasAccessToken = !token.isNull();
    h.accessToken = QString::fromUtf8(token);
    h.secret = QString::fromUtf8(headerValue(headers, "secret"));
    return h;
}

QString expectedSecret(const QString& signingKey, const SignedHeaders& h) {
    // An empty token header still selects the long form: time "1000" and user "7" sign key +
    // "10007", against key + "1000" without the header.
    const QString signedText = h.hasAccessToken ? signingKey + h.time + h.userUid + h.accessToken : signingKey + h.time;
    return QString::fromLatin1(QCryptographicHash::hash(signedText.toUtf8(), QCryptographicHash::Md5).toHex());
}

SignatureCheck checkSignature(const SharedSettings& settings, const SignedHeaders& h, qint64 nowMs, qint64 windowMs) {
    bool numeric = false;
    const qint64 t = h.time.toLongLong(&numeric);
    if (!numeric) return {false, QStringLiteral("请求时间无效")};
    if (h.secret.isEmpty() || h.secret.compare(expectedSecret(settings.signingKey, h), Qt::CaseSensitive) != 0)
        return {false, QStringLiteral("签名校验失败")};
    // Both ends are inclusive: with a window of 300000, a now of 1000000 accepts 700000 to
    // 1300000.
    if (t < nowMs - windowMs || t > nowMs + windowMs) return {false, QStringLiteral("请求时间无效")};
    return {true, QString()};
}

QString encipherPayload(const SharedSettings& settings, const QVariant& payload) {
    // The payload must be a map or a list, as a JSON document holds only an object or an array at
    // its top.
    const QByteArray json = QJsonDocument::fromVariant(payload).toJson(QJsonDocument::Compact);
    return QX_DES3::encrypt(QString::fromUtf8(json), QX_DES3::Encrypt, settings.signingKey, settings.cipherIv);
}

QByteArray successReply(const SharedSettings& settings, const QVariant& payload, const QString& msg) {
    QJsonObject o{{"status", 200}, {"msg", msg.isEmpty() ? QStringLiteral("成功") : msg}};
    o.insert("data", payload.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(encipherPayload(settings, payload)));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray failureReply(int status, const QString& msg) {
    const QJsonObject o{{"status", status}, {"msg", msg}, {"data", QJsonValue(QJsonValue::Null)}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}  // namespace devserver
