#pragma once
// The REST side: endpoints behind the signed envelope. Every endpoint added with addEndpoint
// answers a POST of a JSON body; the request's signature and time are checked before the handler
// runs, and the handler's payload leaves enciphered. A handler's database work is bounded
// (setWorkSteps): a request that goes beyond is answered 503, so that no request holds the
// server up for others. Uploads are streamed endpoints, admitted from their heads (HttpGuard).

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
    // The database work one request may do, in virtual-machine steps (0: unbounded).
    void setWorkSteps(qint64 steps) { workSteps_ = steps; }
    static constexpr qint64 kDefaultWorkSteps = 50'000'000;  // about a second of SQLite's work
    // Listens on 127.0.0.1 through a GuardedTcpServer; the port taken (0 on failure).
    quint16 listen(quint16 port);

    // Adds a POST endpoint at the path ("api/config/appConfig"). A path the client gives with a
    // leading slash ("/api/msg/transfer") is added with that slash and reaches the server as
    // "//api/msg/transfer", which is answered too.
    void addEndpoint(const QString& path, Access access, Handler handler);
    // A streamed endpoint: a request whose route starts with the prefix ("api/files/fileUpload/")
    // is admitted, refused or streamed by `admit` from its head. Routes under "api/files/" that no
    // streamed endpoint claims are refused with 404 from their heads.
    void addStreamedEndpoint(const QByteArray& routePrefix, Admit admit);

    // The user a request's signed headers name: their signature and time hold and the token is
    // that user's session. Otherwise nothing, with the reason in *why.
    std::optional<qint64> signedInUser(const HeaderList& headers, QString* why = nullptr);

    QHttpServer& http() { return server_; }
    ServerContext& context() { return context_; }

    // Users that cannot reach the server (held offline by a test): their requests get HTTP 503.
    void setUnreachable(std::function<bool(qint64 uid)> unreachable) { unreachable_ = std::move(unreachable); }

private:
    QHttpServerResponse handle(const QString& path, Access access, const Handler& handler,
                               const QHttpServerRequest& request);
    Admission admit(const RequestHead& head);

    ServerContext& context_;
    QHttpServer server_;
    HttpLimits limits_;
    qint64 workSteps_ = kDefaultWorkSteps;
    QList<QPair<QByteArray, Admit>> streamed_;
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
