/*
 * Turns a POST into a handler call and the handler's RestReply into an HTTP answer. listen() puts
 * a GuardedTcpServer under the Qt server and gives it admit(), which judges a request by its head
 * alone. A routed request goes through handle(), which tests reachability, signature, body and
 * session in that order and then runs the handler under a database budget.
 */
#include "devserver/RestServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <cstdio>

namespace devserver {

RestServer::RestServer(ServerContext& context, QObject* parent) : QObject(parent), context_(context) {}

quint16 RestServer::listen(quint16 port) {
    auto* tcp = new GuardedTcpServer(limits_, [this](const RequestHead& head) { return admit(head); }, this);
    // bind() needs a server that is already listening, so a failed listen ends here. With port 0
    // the system picks a free port, hence the port is read back from the socket.
    if (!tcp->listen(QHostAddress::LocalHost, port)) {
        delete tcp;
        return 0;
    }
    server_.bind(tcp);  // takes it over
    return tcp->serverPort();
}

void RestServer::addEndpoint(const QString& path, Access access, Handler handler) {
    QStringList routes{u'/' + (path.startsWith(u'/') ? path.mid(1) : path)};
    if (path.startsWith(u'/')) {
        // The client sends such a path after the base address and "/", so it arrives as
        // "//api/msg/transfer"; Qt reads the first segment of that as a host name and routes
        // what is left ("/msg/transfer").
        const qsizetype second = path.indexOf(u'/', 1);
        // "/api/msg/transfer" has its second slash at index 4, so "/msg/transfer" is routed beside
        // the full path; "/route.json" has no second slash and gets one route.
        if (second > 0) routes << path.mid(second);
    }
    for (const QString& route : routes) {
        server_.route(route, QHttpServerRequest::Method::Post,
                      [this, path, access, handler](const QHttpServerRequest& request) {
                          // Both routes pass the path as it was added, so a handler sees the same
                          // req.path whichever one matched.
                          return handle(path, access, handler, request);
                      });
    }
}

void RestServer::addStreamedEndpoint(const QByteArray& routePrefix, Admit admit) {
    streamed_.append({routePrefix, std::move(admit)});
}

Admission RestServer::admit(const RequestHead& head) {
    const QByteArray route = head.route();
    // The first match in order of adding wins, so a prefix that extends another must be added
    // before it.
    for (const auto& [prefix, admitter] : std::as_const(streamed_))
        if (route.startsWith(prefix)) return admitter(head);
    // The upload allowance is for the upload addresses only.
    if (route.startsWith("api/files/")) return Admission::refuse(404, QStringLiteral("not found"));
    return Admission();
}

std::optional<qint64> RestServer::signedInUser(const HeaderList& headers, QString* why) {
    const SignedHeaders h = readSignedHeaders(headers);
    const SignatureCheck check = checkSignature(context_.settings, h, context_.now());
    bool numeric = false;
    const qint64 uid = h.userUid.toLongLong(&numeric);
    QString reason;
    // A signature failure is reported ahead of a session failure, and the session lookup runs only
    // for a signed request with a numeric id.
    if (!check.ok) reason = check.message;
    else if (!numeric || !h.hasAccessToken || !context_.store.sessionMatches(uid, h.accessToken))
        reason = QStringLiteral("登录已失效，请重新登录");
    if (reason.isEmpty()) return uid;
    if (why) *why = reason;
    return std::nullopt;
}

QHttpServerResponse RestServer::handle(const QString& path, Access access, const Handler& handler,
                                       const QHttpServerRequest& request) {
    const QByteArray json("application/json");
    RestRequest req;
    req.path = path;
    req.headers = readSignedHeaders(request.headers());
    // Tested before the signature, so the id is only claimed here. This is a real HTTP 503, while
    // the refusals below travel as HTTP 200 with their code in the JSON.
    if (unreachable_) {
        bool known = false;
        const qint64 caller = req.headers.userUid.toLongLong(&known);
        if (known && unreachable_(caller)) return QHttpServerResponse(QHttpServerResponse::StatusCode::ServiceUnavailable);
    }
    const SignatureCheck check = checkSignature(context_.settings, req.headers, context_.now());
    if (!check.ok) return QHttpServerResponse(json, failureReply(403, check.message));

    if (!request.body().isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(request.body());
        // Malformed JSON, an array and a bare value all end here; an empty body is allowed and
        // leaves req.body empty.
        if (!doc.isObject()) return QHttpServerResponse(json, failureReply(400, QStringLiteral("请求格式错误")));
        req.body = doc.object().toVariantMap();
    }
    bool numeric = false;
    const qint64 uid = req.headers.userUid.toLongLong(&numeric);
    if (numeric && req.headers.hasAccessToken && context_.store.sessionMatches(uid, req.headers.accessToken))
        req.uid = uid;
    // Handlers behind SignedIn may therefore dereference req.uid unchecked; Public ones must
    // expect it to be empty.
    if (access == Access::SignedIn && !req.uid)
        return QHttpServerResponse(json, failureReply(401, QStringLiteral("登录已失效，请重新登录")));

    RestReply reply;
    {
        const Store::WorkBudget budget(context_.store, workSteps_);
        reply = handler(req);
        // Whatever the handler returned is dropped, since it may rest on queries that were cut
        // short.
        if (budget.exhausted()) {
            std::fprintf(stderr, "devserver http: %s stopped after %lld database steps\n", qPrintable(path),
                         static_cast<long long>(budget.stepsUsed()));
            reply = RestReply::fail(503, QStringLiteral("服务器繁忙，请稍后再试"));
        }
    }
    const auto httpStatus = static_cast<QHttpServerResponse::StatusCode>(reply.httpStatus);
    // A raw body wins over status and msg and skips the envelope; below, a payload is sent only
    // with status 200.
    if (reply.rawBody) return QHttpServerResponse(json, *reply.rawBody, httpStatus);
    if (reply.status == 200)
        return QHttpServerResponse(json, successReply(context_.settings, reply.payload, reply.msg), httpStatus);
    return QHttpServerResponse(json, failureReply(reply.status, reply.msg), httpStatus);
}

}  // namespace devserver
