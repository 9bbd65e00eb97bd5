#pragma once
// What a scanned QR text is. The text comes from anyone's picture, so only known shapes route:
//
// - a web sign-in request: contains "qrcodelogin" (the confirmation takes its ticket after "uuid=");
// - a card: split at every "&", the second part "id=<id>" and the third "inviteId=<inviter>", both
//   plain ids (ASCII digits, at most 20; the inviter may be empty); a group card when the text
//   holds "type=group" anywhere, else a user card. Later parts and the first are not read;
// - a web address: an http or https address with a host, read strictly (also with "&" in it);
// - anything else is plain text: shown, never loaded or handed on.

#include <QString>

struct QrPayload {
    enum class Kind { WebSignIn, UserCard, GroupCard, WebAddress, PlainText };

    Kind kind = Kind::PlainText;
    QString text;      // the whole scanned text
    QString id;        // a card's user or group id
    QString inviteId;  // a card's inviter (may be empty)

    static QrPayload parse(const QString& text);
    // ASCII digits only, 1 to 20 of them (0 to 20 when `mayBeEmpty`).
    static bool isPlainId(const QString& id, bool mayBeEmpty = false);
    static bool isWebAddress(const QString& text);
};
