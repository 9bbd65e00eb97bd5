// File transfer outside the REST envelope: multipart uploads behind the two path keys (chat files
// also carry the upload token) and plain downloads that honour "Range".
//
//   POST api/files/fileUpload/<key1>/<key2>                 fields user_uid, file_name, token; part "file"
//   POST api/files/saveUpload/<key1>/<key2>/<owner>/<kind>  fields user_uid, file_name; part "file"
//                                                           (kind "1" user avatar, "2" group avatar;
//                                                           replies "fileUrl" and "headTimeStamp")
//   GET  avatar/user/<uid>/<uid>.png, avatar/group/<gid>/<gid>.png
//   GET  BinaryDownloader?action=image_d|photo_d|pvoice_d&user_uid=..&file_name=..
//   GET  BinaryDownloader?action=gavartar_d&user_uid=..&file_name=<gid>.jpg
//   GET  BigFileDownloader?user_uid=..&file_md5=..&skip_length=..
//   GET  download/<md5>/<name>
//
// A chat-file upload answers with addresses of the last route: "fileName" and "sourceFile" end
// with the stored name (its safe base form), and a video's "thumbnail" is the address of its first frame (a JPEG kept
// as a file of its own).
//
// Upload replies are {"status", "msg", "data"} in the clear. With --test-endpoints a download
// address may add "ignore_range=1" to answer a range request with the whole file (a server that
// does not do ranges).
#include "devserver/DownloadAnswers.h"
#include "devserver/FileStore.h"
#include "devserver/RestServer.h"
#include "devserver/UploadRefusals.h"
#include "devserver/VideoThumbnail.h"

#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <memory>

namespace devserver {
namespace {

using Status = QHttpServerResponse::StatusCode;

QHttpServerResponse jsonReply(int status, const QString& msg, const QJsonObject& data = {},
                              Status http = Status::Ok) {
    QJsonObject o{{"status", status}, {"msg", msg}};
    o.insert("data", data.isEmpty() ? QJsonValue() : QJsonValue(data));
    return QHttpServerResponse(QByteArray("application/json"), QJsonDocument(o).toJson(QJsonDocument::Compact), http);
}

QByteArray header(const QHttpServerRequest& r, const QByteArray& name) {
    for (const auto& h : r.headers())
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

bool isMd5(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    return form.match(text).hasMatch();
}

bool isOwnerId(const QString& id) {
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return form.match(id).hasMatch();
}

QString queryValue(const QHttpServerRequest& r, const QString& key) {
    return r.query().queryItemValue(key, QUrl::FullyDecoded);
}

QHttpServerResponse serve(const QHttpServerRequest& r, const QByteArray& data, const QByteArray& mime,
                          const QString& name, bool honourRange) {
    ByteRange range;
    const QByteArray rangeHeader = header(r, "Range");
    const RangeResult rr = honourRange ? parseRange(rangeHeader, data.size(), range) : RangeResult::None;
    const QByteArray disposition =
        "attachment; filename=\"" + headerSafe(name).toUtf8() + "\"; filename*=UTF-8''" + QUrl::toPercentEncoding(name);
    if (rr == RangeResult::Unsatisfiable) {
        QHttpServerResponse resp(Status::RequestRangeNotSatisfiable);
        resp.addHeader("Content-Range", "bytes */" + QByteArray::number(data.size()));
        return resp;
    }
    if (rr == RangeResult::Ok) {
        QHttpServerResponse resp(mime, data.mid(range.first, range.last - range.first + 1), Status::PartialContent);
        resp.addHeader("Content-Range", "bytes " + QByteArray::number(range.first) + '-' +
                                            QByteArray::number(range.last) + '/' + QByteArray::number(data.size()));
        resp.addHeader("Accept-Ranges", "bytes");
        resp.addHeader("Content-Disposition", disposition);
        return resp;
    }
    QHttpServerResponse resp(mime, data, Status::Ok);
    if (honourRange) resp.addHeader("Accept-Ranges", "bytes");
    resp.addHeader("Content-Disposition", disposition);
    return resp;
}

QHttpServerResponse notFound() { return QHttpServerResponse(Status::NotFound); }

}  // namespace

void registerFileEndpoints(RestServer& server) {
    ServerContext& c = server.context();
    auto files = std::make_shared<FileStore>(c.store, c.dataDir);
    QHttpServer& http = server.http();

    auto keysMatch = [&c](const QString& k1, const QString& k2) {
        return k1 == c.settings.uploadPathKey1 && k2 == c.settings.uploadPathKey2;
    };
    auto readForm = [](const QHttpServerRequest& r) { return parseMultipart(header(r, "Content-Type"), r.body()); };
    auto bigFileUrl = [&c](const StoredFile& f) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("user_uid"), QString::fromLatin1(QUrl::toPercentEncoding(f.owner)));
        q.addQueryItem(QStringLiteral("file_md5"), f.md5);
        q.addQueryItem(QStringLiteral("skip_length"), QStringLiteral("0"));
        return c.addresses.httpBase + QStringLiteral("/BigFileDownloader?") + q.toString(QUrl::FullyEncoded);
    };
    // Names are kept as sent (the image and photo downloads find them so); the address carries
    // the name's safe base form.
    auto downloadUrl = [&c](const StoredFile& f) { return downloadAddress(c.addresses.httpBase, f); };

    http.route("/api/files/fileUpload/<arg>/<arg>", QHttpServerRequest::Method::Post,
               [&c, files, keysMatch, readForm, bigFileUrl, downloadUrl](const QString& k1, const QString& k2,
                                                                         const QHttpServerRequest& r) {
                   if (!keysMatch(k1, k2)) return jsonReply(404, QStringLiteral("not found"), {}, Status::NotFound);
                   const auto form = readForm(r);
                   if (!form || !form->hasFile) return jsonReply(400, QStringLiteral("bad form"));
                   if (form->fields.value(QStringLiteral("token")) != c.settings.uploadToken + QStringLiteral("_token"))
                       return jsonReply(403, QStringLiteral("bad token"));
                   const QString uid = form->fields.value(QStringLiteral("user_uid"));
                   if (!isOwnerId(uid)) return jsonReply(400, QStringLiteral("bad user_uid"));
                   QString name = form->fields.value(QStringLiteral("file_name"));
                   if (c.testEndpoints && UploadRefusals::shared().take(uid))
                       return jsonReply(503, QStringLiteral("upload refused"), {}, Status::ServiceUnavailable);
                   if (name.isEmpty()) name = form->fileName;
                   const auto stored = files->put(form->fileContent, headerSafe(name), uid, QStringLiteral("file"));
                   if (!stored) return jsonReply(500, QStringLiteral("cannot store"));
                   QString thumbnail;
                   if (looksLikeVideoName(stored->name)) {
                       const QByteArray frame = jpegOf(videoFirstFrame(form->fileContent));
                       const QString frameName =
                           QFileInfo(safeBaseName(stored->name, stored->md5)).completeBaseName() + QStringLiteral(".jpg");
                       const auto kept = frame.isEmpty() ? std::nullopt
                                                         : files->put(frame, frameName, uid, QStringLiteral("thumbnail"));
                       if (kept) thumbnail = downloadUrl(*kept);
                   }
                   const QString address = downloadUrl(*stored);
                   return jsonReply(200, QString(),
                                    QJsonObject{{"fileName", address},
                                                {"sourceFile", address},
                                                {"fileMd5", stored->md5},
                                                {"fileSize", QString::number(stored->size)},
                                                {"fileUrl", bigFileUrl(*stored)},
                                                {"thumbnail", thumbnail}});
               });

    http.route("/api/files/saveUpload/<arg>/<arg>/<arg>/<arg>", QHttpServerRequest::Method::Post,
               [&c, files, keysMatch, readForm, downloadUrl](const QString& k1, const QString& k2,
                                                             const QString& owner, const QString& kind,
                                                             const QHttpServerRequest& r) {
                   if (!keysMatch(k1, k2)) return jsonReply(404, QStringLiteral("not found"), {}, Status::NotFound);
                   if (!isOwnerId(owner) || (kind != u"1" && kind != u"2"))
                       return jsonReply(400, QStringLiteral("bad owner or kind"));
                   const auto form = readForm(r);
                   if (!form || !form->hasFile || form->fileContent.isEmpty()) return jsonReply(400, QStringLiteral("bad form"));
                   // An upload carries no user token: a group's picture is only kept here, and becomes
                   // the served one when a manager names it (api/group/updateGroup).
                   const QString kindName =
                       kind == u"1" ? QStringLiteral("avatar_user") : QStringLiteral("avatar_group_upload");
                   const auto stored = files->put(form->fileContent, headerSafe(form->fields.value(QStringLiteral("file_name"))),
                                                  owner, kindName);
                   if (!stored) return jsonReply(500, QStringLiteral("cannot store"));
                   const QString folder = kind == u"1" ? QStringLiteral("user") : QStringLiteral("group");
                   return jsonReply(200, QString(),
                                    QJsonObject{{"fileName", stored->name},
                                                {"fileMd5", stored->md5},
                                                {"avatarUrl", QStringLiteral("%1/avatar/%2/%3/%3.png")
                                                                  .arg(c.addresses.httpBase, folder, owner)},
                                                {"fileUrl", downloadUrl(*stored)},
                                                {"headTimeStamp", QString::number(c.now ? c.now() : 0)}});
               });

    auto avatarRoute = [files](const char* kind) {
        return [files, kind](const QString& owner, const QString& file, const QHttpServerRequest& r) {
            if (!isOwnerId(owner) || file != owner + QStringLiteral(".png")) return notFound();
            const auto f = files->avatar(QString::fromLatin1(kind), owner);
            const auto data = f ? files->content(*f) : std::nullopt;
            if (!data) return notFound();
            return serve(r, *data, "image/jpeg", file, false);
        };
    };
    http.route("/avatar/user/<arg>/<arg>", QHttpServerRequest::Method::Get, avatarRoute("avatar_user"));
    http.route("/avatar/group/<arg>/<arg>", QHttpServerRequest::Method::Get, avatarRoute("avatar_group"));

    auto honourRange = [&c](const QHttpServerRequest& r) {
        return !(c.testEndpoints && queryValue(r, QStringLiteral("ignore_range")) == u"1");
    };

    http.route("/BinaryDownloader", QHttpServerRequest::Method::Get, [files, honourRange](const QHttpServerRequest& r) {
        const QString action = queryValue(r, QStringLiteral("action"));
        const QString name = queryValue(r, QStringLiteral("file_name"));
        std::optional<StoredFile> f;
        if (action == u"image_d" || action == u"photo_d" || action == u"pvoice_d") {
            f = files->byName(name);
        } else if (action == u"gavartar_d" && name.endsWith(QStringLiteral(".jpg"))) {
            f = files->avatar(QStringLiteral("avatar_group"), name.chopped(4));
        }
        const auto data = f ? files->content(*f) : std::nullopt;
        if (!data) return notFound();
        return serve(r, *data, "application/octet-stream", f->name, honourRange(r));
    });

    // The name is the file's name for the receiver; the content is found by its MD5.
    http.route("/download/<arg>/<arg>", QHttpServerRequest::Method::Get,
               [files, honourRange](const QString& md5, const QString& name, const QHttpServerRequest& r) {
                   if (!isMd5(md5)) return notFound();
                   const auto f = files->byMd5(md5);
                   const auto data = f ? files->content(*f) : std::nullopt;
                   if (!data) return notFound();
                   const QString shown = safeBaseName(QUrl::fromPercentEncoding(name.toUtf8()), f->md5);
                   QHttpServerResponse resp = serve(r, *data, downloadTypeOf(shown), shown, honourRange(r));
                   ServedBytes::add(f->md5, resp.data().size());
                   return resp;
               });

    http.route("/BigFileDownloader", QHttpServerRequest::Method::Get, [files, honourRange](const QHttpServerRequest& r) {
        const auto f = files->byMd5(queryValue(r, QStringLiteral("file_md5")));
        const auto data = f ? files->content(*f) : std::nullopt;
        if (!data) return notFound();
        QHttpServerResponse resp = serve(r, *data, downloadTypeOf(f->name), f->name, honourRange(r));
        ServedBytes::add(f->md5, resp.data().size());
        return resp;
    });
}

}  // namespace devserver
