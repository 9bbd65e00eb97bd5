#pragma once
// The REST side: endpoints behind the signed envelope. Every endpoint added with addEndpoint
// answers a POST of a JSON body; the request's signature and time are checked before the handler
// runs, and the handler's payload leaves enciphered.

#include "devserver/Envelope.h"
#include "devserver/HttpGuard.h"
#include "devserver/ServerContext.h"

#include <QHttpServer>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace devserver {

struct RestRequest {
    QString path;
    QVariantMap body;            // the JSON object posted; empty when none
    SignedHeaders headers;
    std::optional<qint64> uid;   // the signed-in user, when the token belongs to the user id sent
};

struct RestReply {
    int status = 200;
    QString msg;
    QVariant payload;                   // null gives "data": null
    std::optional<QByteArray> rawBody;  // sent as it is (test replies)
    int httpStatus = 200;

    static RestReply ok(const QVariant& payload = QVariant()) { return RestReply{200, QString(), payload, {}, 200}; }
    static RestReply fail(int status, const QString& msg) { return RestReply{status, msg, QVariant(), {}, 200}; }
};

enum class Access { Public, SignedIn };

class RestServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<RestReply(const RestRequest&)>;

    explicit RestServer(ServerContext& context, QObject* parent = nullptr);

    // Body sizes and time-outs of the connections (before listen).
    void setLimits(const HttpLimits& limits) { limits_ = limits; }
    // Listens on 127.0.0.1 through a GuardedTcpServer; the port taken (0 on failure).
    quint16 listen(quint16 port);

    // Adds a POST endpoint at the path ("api/config/appConfig"). A path the client gives with a
    // leading slash ("/api/msg/transfer") is added with that slash and reaches the server as
    // "//api/msg/transfer", which is answered too.
    void addEndpoint(const QString& path, Access access, Handler handler);

    QHttpServer& http() { return server_; }
    ServerContext& context() { return context_; }

    // Users that cannot reach the server (held offline by a test): their requests get HTTP 503.
    void setUnreachable(std::function<bool(qint64 uid)> unreachable) { unreachable_ = std::move(unreachable); }

private:
    QHttpServerResponse handle(const QString& path, Access access, const Handler& handler,
                               const QHttpServerRequest& request);

    ServerContext& context_;
    QHttpServer server_;
    HttpLimits limits_;
    std::function<bool(qint64 uid)> unreachable_;
};

// The route file and the app config ("route.json", "api/config/appConfig").
void registerConfigEndpoints(RestServer& server);
// The service agreement and privacy terms pages ("/agreement/service.html",
// "/agreement/privacy.html" and both on "/agreement.html"); "?lang=zh" or "?lang=en" keeps one.
void registerAgreementPages(RestServer& server);
// Endpoints that tests drive ("api/dev/..."); only with --test-endpoints.
void registerDevEndpoints(RestServer& server);

}  // namespace devserver
