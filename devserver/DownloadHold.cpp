/*
 * Splits a download answer at a chosen byte of the file, sends the first part at once and keeps
 * the remainder until a release request. The routes set and clear holds; tryHold consults them,
 * writes straight to the responder's socket and queues what is left. Both tables are keyed by MD5
 * and have no lock, so all access must stay on one thread.
 */
#include "devserver/DownloadHold.h"

#include "devserver/RestServer.h"

#include <QHash>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>

namespace devserver {
namespace {

struct Held {
    // Turns null when the socket is destroyed, so a client that has gone leaves an entry the
    // routes can skip.
    QPointer<QTcpSocket> socket;
    QByteArray rest;
};

// Main thread only (the server's routes run there).
QHash<QString, qint64>& holds() {
    static QHash<QString, qint64> h;
    return h;
}
QHash<QString, QList<Held>>& waiting() {
    static QHash<QString, QList<Held>> w;
    return w;
}

QHttpServerResponse json(const QJsonObject& o) {
    return QHttpServerResponse(QByteArray("application/json"), QJsonDocument(o).toJson(QJsonDocument::Compact));
}

}  // namespace

bool DownloadHold::tryHold(const QString& md5, const QHttpServerResponse& response, QHttpServerResponder& responder) {
    const auto hold = holds().constFind(md5);
    if (hold == holds().constEnd() || !responder.socket()) return false;
    const int status = int(response.statusCode());
    if (status != 200 && status != 206) return false;
    // Offset in the file of the body's first byte: 0 for a whole answer, else the start given in
    // Content-Range.
    qint64 first = 0;
    const QList<QByteArray> ranges = response.headers("Content-Range");
    if (!ranges.isEmpty()) {
        static const QRegularExpression form(QStringLiteral("^bytes (\\d+)-"));
        const auto m = form.match(QString::fromLatin1(ranges.first()));
        if (!m.hasMatch()) return false;
        first = m.captured(1).toLongLong();
    }
    const QByteArray body = response.data();
    const qint64 after = *hold;
    // Bytes must remain on both sides of the hold point. With a hold at 100, a 200-byte body
    // starting at 50 is split into 50 and 150; one ending exactly at 100 passes unheld, and a hold
    // at 0 never applies.
    if (first >= after || first + body.size() <= after) return false;
    const qint64 head = after - first;

    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + (status == 206 ? " Partial Content\r\n" : " OK\r\n");
    out += "Content-Type: " + response.mimeType() + "\r\n";
    // The full body size, not the part sent now, so the client keeps waiting for the rest.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const char* name : {"Content-Range", "Accept-Ranges", "Content-Disposition"})
        for (const QByteArray& value : response.headers(name)) out += QByteArray(name) + ": " + value + "\r\n";
    out += "\r\n";
    out += body.left(head);
    responder.socket()->write(out);
    waiting()[md5].append(Held{responder.socket(), body.mid(head)});
    return true;
}

void registerDownloadHoldEndpoints(RestServer& server) {
    QHttpServer& http = server.http();
    http.route("/dev/holdDownload", QHttpServerRequest::Method::Get, [](const QHttpServerRequest& r) {
        const QString md5 = r.query().queryItemValue(QStringLiteral("md5"));
        bool ok = false;
        const qint64 after = r.query().queryItemValue(QStringLiteral("after")).toLongLong(&ok);
        if (md5.isEmpty() || !ok || after < 0) return QHttpServerResponse(QHttpServerResponse::StatusCode::BadRequest);
        // A second hold on the same file replaces the first; answers already waiting keep their
        // split.
        holds().insert(md5, after);
        return json({{QStringLiteral("held"), true}});
    });
    http.route("/dev/releaseDownload", QHttpServerRequest::Method::Get, [](const QHttpServerRequest& r) {
        const QString md5 = r.query().queryItemValue(QStringLiteral("md5"));
        holds().remove(md5);
        int released = 0;
        // take() empties the queue, so a second release cannot send the same bytes again.
        for (const Held& h : waiting().take(md5)) {
            // Closed connections are dropped here and left out of the count.
            if (!h.socket || h.socket->state() != QAbstractSocket::ConnectedState) continue;
            h.socket->write(h.rest);
            ++released;
        }
        return json({{QStringLiteral("released"), released}});
    });
    http.route("/dev/heldDownloads", QHttpServerRequest::Method::Get, [](const QHttpServerRequest& r) {
        const QString md5 = r.query().queryItemValue(QStringLiteral("md5"));
        int held = 0;
        for (const Held& h : waiting().value(md5))
            if (h.socket && h.socket->state() == QAbstractSocket::ConnectedState) ++held;
        return json({{QStringLiteral("held"), held}});
    });
}

}  // namespace devserver
