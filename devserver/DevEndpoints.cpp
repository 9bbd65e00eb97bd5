// Endpoints for tests, on only with --test-endpoints: a reply chosen by the caller (to drive the
// client's reply handling through every case), a session for a seeded user without the sign-in
// flow, and a signed-in echo.
#include "devserver/Numbers.h"
#include "devserver/RestServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace devserver {

void registerDevEndpoints(RestServer& server) {
    ServerContext& c = server.context();

    // Body: "replyStatus" (any JSON value; absent leaves the key out), "replyMsg", and either
    // "replyPayload" (enciphered as "data") or "replyRawData" (sent as "data" unchanged, null
    // included); "httpStatus" sets the HTTP status.
    server.addEndpoint(QStringLiteral("api/dev/reply"), Access::Public, [&c](const RestRequest& r) {
        QJsonObject o;
        if (r.body.contains("replyStatus")) o.insert("status", QJsonValue::fromVariant(r.body.value("replyStatus")));
        if (r.body.contains("replyMsg")) o.insert("msg", r.body.value("replyMsg").toString());
        if (r.body.contains("replyPayload"))
            o.insert("data", encipherPayload(c.settings, r.body.value("replyPayload")));
        else if (r.body.contains("replyRawData"))
            o.insert("data", QJsonValue::fromVariant(r.body.value("replyRawData")));
        RestReply reply;
        reply.rawBody = r.body.value("replyNotJson").toBool() ? QByteArray("<html>not json</html>")
                                                               : QJsonDocument(o).toJson(QJsonDocument::Compact);
        if (r.body.contains("httpStatus")) {
            const auto status = wholeNumber(r.body.value("httpStatus"), 100, 599);
            if (!status) return RestReply::fail(400, QStringLiteral("bad httpStatus"));
            reply.httpStatus = int(*status);
        }
        return reply;
    });

    // Body: "account". Payload: "userUid" and "accessToken" of a new session.
    server.addEndpoint(QStringLiteral("api/dev/session"), Access::Public, [&c](const RestRequest& r) {
        const auto user = c.store.userByAccount(r.body.value("account").toString());
        if (!user) return RestReply::fail(404, QStringLiteral("用户不存在"));
        return RestReply::ok(QVariantMap{{"userUid", user->uid}, {"accessToken", c.store.createSession(user->uid)}});
    });

    // The signed-in user and the body as the server saw them.
    server.addEndpoint(QStringLiteral("api/dev/whoami"), Access::SignedIn, [](const RestRequest& r) {
        return RestReply::ok(QVariantMap{{"userUid", *r.uid}, {"body", r.body}});
    });

    // The legacy envelope: answers with the request's "newData" text as the whole reply body.
    server.addEndpoint(QStringLiteral("api/dev/legacyEcho"), Access::Public, [](const RestRequest& r) {
        RestReply reply;
        reply.rawBody = r.body.value("newData").toString().toUtf8();
        return reply;
    });

    // The body as the server saw it, signed in or not; also under a path with a leading slash.
    const RestServer::Handler echo = [](const RestRequest& r) {
        return RestReply::ok(QVariantMap{{"body", r.body},
                                         {"userUid", r.uid ? QVariant(*r.uid) : QVariant()},
                                         {"time", r.headers.time},
                                         {"path", r.path}});
    };
    server.addEndpoint(QStringLiteral("api/dev/echo"), Access::Public, echo);
    server.addEndpoint(QStringLiteral("/api/dev/slashEcho"), Access::Public, echo);
}

}  // namespace devserver
