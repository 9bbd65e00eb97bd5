// Endpoints for tests, on only with --test-endpoints: a reply chosen by the caller (to drive the
// client's reply handling through every case), a session for a seeded user without the sign-in
// flow, a signed-in echo, the app config's "versionStatus", the stored complaints and a request of
// endless database work.
#include "devserver/Numbers.h"
#include "devserver/RestServer.h"
#include "devserver/SocialStore.h"
#include "devserver/UploadRefusals.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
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

    // Body: "versionStatus", the value the app config sends from now on (null: the key is left
    // out). Kept with the operator's other app-config values in the data folder's file.
    server.addEndpoint(QStringLiteral("api/dev/versionStatus"), Access::Public, [&c](const RestRequest& r) {
        if (!r.body.contains("versionStatus")) return RestReply::fail(400, QStringLiteral("versionStatus missing"));
        const QString path = QDir(c.dataDir).filePath(QStringLiteral("app_config.json"));
        QJsonObject config;
        if (QFile in(path); in.open(QIODevice::ReadOnly)) config = QJsonDocument::fromJson(in.readAll()).object();
        config.insert("versionStatus", QJsonValue::fromVariant(r.body.value("versionStatus")));
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly)) return RestReply::fail(500, QStringLiteral("cannot write the app config"));
        out.write(QJsonDocument(config).toJson());
        if (!out.commit()) return RestReply::fail(500, QStringLiteral("cannot write the app config"));
        return RestReply::ok(QVariantMap{{"versionStatus", r.body.value("versionStatus")}});
    });

    // Body: "count": the signed-in user's next chat-file uploads refused (0 clears).
    server.addEndpoint(QStringLiteral("api/dev/refuseUploads"), Access::SignedIn, [](const RestRequest& r) {
        const auto count = wholeNumber(r.body.value("count"), 0, 1000);
        if (!count) return RestReply::fail(400, QStringLiteral("bad count"));
        UploadRefusals::shared().refuse(QString::number(*r.uid), int(*count));
        return RestReply::ok(QVariantMap{{"count", *count}});
    });

    // Database work without end (a count to a trillion): the request's work budget stops it.
    server.addEndpoint(QStringLiteral("api/dev/endlessWork"), Access::Public, [&c](const RestRequest&) {
        Statement count(c.store,
                        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000000000000)"
                        " SELECT MAX(x) FROM n");
        return RestReply::ok(QVariantMap{{"counted", count.next() ? count.integer(0) : 0}});
    });

    // The signed-in user's complaints and suggestions, oldest first.
    server.addEndpoint(QStringLiteral("api/dev/complaints"), Access::SignedIn, [&c](const RestRequest& r) {
        SocialStore social(c.store);
        return RestReply::ok(QVariant(social.complaintsOf(*r.uid)));
    });
}

}  // namespace devserver
