#pragma once
// The REST envelope as the client speaks it: signed request headers in, {"status","msg","data"}
// out, with "data" the Base64 text of the triple-DES ciphertext of the payload's JSON text.

#include "devserver/Settings.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace devserver {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// The value of a header, names compared without case; a null array when absent.
QByteArray headerValue(const HeaderList& headers, const QByteArray& name);

struct SignedHeaders {
    QString time;
    QString userUid;
    QString accessToken;
    bool hasAccessToken = false;
    QString secret;
};

SignedHeaders readSignedHeaders(const HeaderList& headers);

// The signature the client computes: MD5 (lower-case hex) of key + time + user id + token when a
// token header is sent, else of key + time.
QString expectedSecret(const QString& signingKey, const SignedHeaders& h);

struct SignatureCheck {
    bool ok = false;
    QString message;  // why it was refused
};

// Checks the signature and that "time" lies within windowMs of nowMs.
SignatureCheck checkSignature(const SharedSettings& settings, const SignedHeaders& h, qint64 nowMs,
                              qint64 windowMs = 5 * 60 * 1000);

// Reply bodies. A null payload gives "data": null.
QByteArray successReply(const SharedSettings& settings, const QVariant& payload, const QString& msg = QString());
QByteArray failureReply(int status, const QString& msg);
// The payload's compact JSON text enciphered and in Base64, as "data" carries it.
QString encipherPayload(const SharedSettings& settings, const QVariant& payload);

}  // namespace devserver
