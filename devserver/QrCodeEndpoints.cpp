// QR codes: the card pictures the client shows and the web sign-in tickets its scanner confirms.
//
// GET /api/general/getQRcode/<id>/<type>/<owner> with the user's signed headers: a PNG of the
// card text "<server>/qrcode?&id=<id>&inviteId=<owner>" (+ "&type=group"). A user card only for
// the session's own user (named by mobile number or id; the text carries the user id); a group
// card only with that user as the owner and a member of the group. Anything else is 403.
//
// Web sign-in: a ticket ("<server>/qrcodelogin?uuid=<ticket>", issued by a test endpoint) is
// scanned ("api/auth/doScan": "SCANNED", and the ticket is bound to the caller), then confirmed
// once by that caller ("api/auth/doLogin": "SUCCESS"). Every other case answers a status and a
// "message".
#include "devserver/Endpoints.h"
#include "foundation/QrCode.h"

#include <QHash>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUuid>

namespace devserver {

using namespace endpoints;

namespace {

struct Ticket {
    qint64 scannedBy = 0;  // 0 until scanned
    bool used = false;
};

QVariantMap status(const char* s, const QString& message = QString()) {
    QVariantMap m{{"status", QString::fromLatin1(s)}};
    if (!message.isEmpty()) m.insert("message", message);
    return m;
}

}  // namespace

void registerQrCodeEndpoints(RestServer& server, const std::shared_ptr<SocialStore>& social) {
    ServerContext& c = server.context();
    RestServer* rest = &server;

    server.http().route(
        "/api/general/getQRcode/<arg>/<arg>/<arg>", QHttpServerRequest::Method::Get,
        [&c, rest, social](const QString& id, const QString& type, const QString& owner, const QHttpServerRequest& r) {
            using Status = QHttpServerResponse::StatusCode;
            const auto uid = rest->signedInUser(r.headers());
            if (!uid) return QHttpServerResponse(Status::Unauthorized);
            const auto me = c.store.userById(*uid);
            if (!me) return QHttpServerResponse(Status::Forbidden);
            const QString base = c.addresses.httpBase + QStringLiteral("/qrcode?");
            QString text;
            if (type == u"user") {
                const QString mine = QString::number(*uid);
                const auto names = [&](const QString& v) { return v == mine || (!me->mobile.isEmpty() && v == me->mobile); };
                if (!names(id) || !names(owner)) return QHttpServerResponse(Status::Forbidden);
                text = base + QStringLiteral("&id=%1&inviteId=%1").arg(mine);
            } else if (type == u"group") {
                const auto member = social->member(id, *uid);
                if (owner != QString::number(*uid) || !member) return QHttpServerResponse(Status::Forbidden);
                text = base + QStringLiteral("&id=%1&inviteId=%2&type=group").arg(id, owner);
            } else {
                return QHttpServerResponse(Status::NotFound);
            }
            return QHttpServerResponse(QByteArray("image/png"), QrCode::encodePng(text, 300));
        });

    auto tickets = std::make_shared<QHash<QString, Ticket>>();
    if (c.testEndpoints) {
        // A new web sign-in ticket and the text its QR code holds.
        server.addEndpoint(QStringLiteral("api/dev/qrcodeLoginTicket"), Access::Public, [&c, tickets](const RestRequest&) {
            const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            tickets->insert(uuid, Ticket());
            return RestReply::ok(QVariantMap{
                {"uuid", uuid}, {"text", c.addresses.httpBase + QStringLiteral("/qrcodelogin?uuid=") + uuid}});
        });
    }
    server.addEndpoint(QStringLiteral("api/auth/doScan"), Access::SignedIn, [tickets](const RestRequest& r) {
        const auto it = tickets->find(text(r, "uuid"));
        if (it == tickets->end() || it->used) return RestReply::ok(status("EXPIRED", QStringLiteral("二维码已失效")));
        if (it->scannedBy != 0 && it->scannedBy != *r.uid)
            return RestReply::ok(status("SCANNED_BY_OTHER", QStringLiteral("二维码已被其他用户扫描")));
        it->scannedBy = *r.uid;
        return RestReply::ok(status("SCANNED"));
    });
    server.addEndpoint(QStringLiteral("api/auth/doLogin"), Access::SignedIn, [tickets](const RestRequest& r) {
        const auto it = tickets->find(text(r, "uuid"));
        if (it == tickets->end() || it->used) return RestReply::ok(status("EXPIRED", QStringLiteral("二维码已失效")));
        if (it->scannedBy != *r.uid) return RestReply::ok(status("NOT_SCANNED", QStringLiteral("请先扫描二维码")));
        it->used = true;
        return RestReply::ok(status("SUCCESS", QStringLiteral("登录成功")));
    });
}

}  // namespace devserver
