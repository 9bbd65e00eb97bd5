/*
 * Sorts a scanned text by trying the shapes in a fixed order: sign-in, card, web address, then
 * plain text for whatever is left.
 */
#include "media/qrcode/QrPayload.h"

#include <QStringList>
#include <QUrl>

bool QrPayload::isPlainId(const QString& id, bool mayBeEmpty) {
    if (id.isEmpty()) return mayBeEmpty;
    if (id.size() > 20) return false;
    // Compared by range because QChar::isDigit also accepts digits of other scripts.
    for (const QChar c : id)
        if (c < u'0' || c > u'9') return false;
    return true;
}

bool QrPayload::isWebAddress(const QString& text) {
    if (text.isEmpty() || text.trimmed() != text) return false;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

QrPayload QrPayload::parse(const QString& text) {
    QrPayload p;
    p.text = text;
    if (text.contains(u"qrcodelogin")) {
        p.kind = Kind::WebSignIn;
        return p;
    }
    const QStringList parts = text.split(u'&');
    // "type=group&id=12&inviteId=" gives id "12", an empty inviter and a group card.
    if (parts.size() >= 3 && parts.at(1).startsWith(u"id=") && parts.at(2).startsWith(u"inviteId=")) {
        const QString id = parts.at(1).mid(3);
        const QString inviter = parts.at(2).mid(9);
        if (isPlainId(id) && isPlainId(inviter, true)) {
            p.kind = text.contains(u"type=group") ? Kind::GroupCard : Kind::UserCard;
            p.id = id;
            p.inviteId = inviter;
            return p;
        }
    }
    // A text that fails the card test lands here, so an address with "&" in it still counts as
    // one.
    p.kind = isWebAddress(text) ? Kind::WebAddress : Kind::PlainText;
    return p;
}
