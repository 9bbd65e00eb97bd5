/*
 * Derives a download's content type from its file name and keeps a tally, per MD5, of the answers
 * served. The download routes raise the tally through add, and the endpoint reads it back as JSON.
 * One mutex guards both sides.
 */
#include "devserver/DownloadAnswers.h"

#include "devserver/RestServer.h"
#include "devserver/VideoThumbnail.h"

#include <QHash>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QMutex>
#include <QUrlQuery>

namespace devserver {
namespace {

struct Count {
    qint64 bytes = 0;
    qint64 answers = 0;
};

QMutex g_mutex;
QHash<QString, Count> g_counts;

}  // namespace

QByteArray downloadTypeOf(const QString& name) {
    if (!looksLikeVideoName(name)) return "application/octet-stream";
    const QString type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
    // A video name whose extension maps to some other type still gets "video/mp4".
    return type.startsWith(QLatin1String("video/")) ? type.toLatin1() : QByteArray("video/mp4");
}

void ServedBytes::add(const QString& md5, qint64 bytes) {
    QMutexLocker lock(&g_mutex);
    Count& c = g_counts[md5];
    // A range answer adds just its part: 100 bytes fetched in two halves give bytes 100, answers
    // 2.
    c.bytes += bytes;
    ++c.answers;
}

void registerServedBytesEndpoint(RestServer& server) {
    server.http().route("/dev/servedBytes", QHttpServerRequest::Method::Get, [](const QHttpServerRequest& r) {
        const QString md5 = r.query().queryItemValue(QStringLiteral("md5"));
        Count c;
        {
            QMutexLocker lock(&g_mutex);
            // value() inserts nothing, so an unknown MD5 reads as zeros.
            c = g_counts.value(md5);
        }
        const QJsonObject o{{QStringLiteral("bytes"), c.bytes}, {QStringLiteral("answers"), c.answers}};
        return QHttpServerResponse(QByteArray("application/json"), QJsonDocument(o).toJson(QJsonDocument::Compact));
    });
}

}  // namespace devserver
