// File transfer outside the REST envelope: multipart uploads behind the two path keys and plain
// downloads that honour "Range".
//
//   POST api/files/fileUpload/<key1>/<key2>                 fields user_uid, file_name, token; part "file"
//   POST api/files/saveUpload/<key1>/<key2>/<owner>/<kind>  fields user_uid, file_name; part "file"
//                                                           (kind "1" user avatar, "2" group avatar;
//                                                           replies "fileUrl" and "headTimeStamp", for
//                                                           a user the version the picture takes once
//                                                           named in api/auth/updateUser "userAvatar")
//   GET  avatar/user/<uid>/<uid>.png, avatar/group/<gid>/<gid>.png
//   GET  BinaryDownloader?action=image_d|photo_d|pvoice_d&user_uid=..&file_name=..
//   GET  BinaryDownloader?action=gavartar_d&user_uid=..&file_name=<gid>.jpg
//   GET  BigFileDownloader?user_uid=..&file_md5=..&skip_length=..
//   GET  download/<md5>/<name>
//
// Uploads are decided from their heads, before their bodies are accepted: the path keys, and the
// signed headers of the REST envelope (user id, token, time, signature). An avatar needs them: a
// user's own picture only, a group's picture only from its owner or an administrator. A chat file
// may come with them (the upload then counts among that user's, and "user_uid" must be that user)
// or without, as the chat-file form carries its own token. Bodies are streamed: the file part goes
// to disk as it arrives (HttpGuard bounds how many uploads run at once).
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
#include "devserver/SocialStore.h"
#include "devserver/UploadRefusals.h"
#include "devserver/VideoThumbnail.h"

#include <QCryptographicHash>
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

HttpAnswer answer(int status, const QString& msg, const QJsonObject& data = {}, int http = 200) {
    QJsonObject o{{"status", status}, {"msg", msg}};
    o.insert("data", data.isEmpty() ? QJsonValue() : QJsonValue(data));
    return HttpAnswer{http, "application/json", QJsonDocument(o).toJson(QJsonDocument::Compact)};
}

// An upload as it arrives: the form's fields in memory, its file part into a file of the store
// (with its MD5 and size counted on the way); `done` answers it once it is whole.
class UploadStream : public BodyStream {
public:
    using Done = std::function<HttpAnswer(UploadStream&)>;

    static std::unique_ptr<UploadStream> create(FileStore& files, const QByteArray& contentType, Done done) {
        std::unique_ptr<UploadStream> u(new UploadStream(std::move(done)));
        u->file_ = files.newFile();
        UploadStream* self = u.get();
        u->reader_ = MultipartReader::create(contentType, [self](const char* data, qsizetype size) {
            self->hash_.addData(QByteArrayView(data, size));
            self->size_ += size;
            return self->file_->write(data, size) == size;
        });
        if (!u->file_ || !u->reader_) return nullptr;
        return u;
    }

    bool write(const char* data, qsizetype size) override { return reader_->feed(data, size); }
    HttpAnswer finish() override {
        if (!reader_->complete() || !form().hasFile) return answer(400, QStringLiteral("bad form"));
        return done_(*this);
    }

    const MultipartForm& form() const { return reader_->form(); }
    QString field(const char* name) const { return form().fields.value(QLatin1String(name)); }
    QString md5() const { return QString::fromLatin1(hash_.result().toHex()); }
    qint64 size() const { return size_; }
    QTemporaryFile& file() { return *file_; }

private:
    explicit UploadStream(Done done) : done_(std::move(done)) {}

    Done done_;
    std::unique_ptr<QTemporaryFile> file_;
    std::unique_ptr<MultipartReader> reader_;
    QCryptographicHash hash_{QCryptographicHash::Md5};
    qint64 size_ = 0;
};

// Whether a request carries any of the envelope's sign-in headers (then they must hold).
bool carriesSignIn(const RequestHead& head) {
    for (const char* name : {"userUid", "accessToken", "secret"})
        if (!head.header(name).isNull()) return true;
    return false;
}

// The path's segments after the route prefix, percent-decoded.
QStringList segmentsAfter(const RequestHead& head, int skip) {
    QStringList out;
    const QList<QByteArray> parts = head.route().split('/');
    for (qsizetype i = skip; i < parts.size(); ++i) out << QUrl::fromPercentEncoding(parts.at(i));
    return out;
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
    files->removeUnfinished();
    QHttpServer& http = server.http();

    auto keysMatch = [&c](const QString& k1, const QString& k2) {
        return k1 == c.settings.uploadPathKey1 && k2 == c.settings.uploadPathKey2;
    };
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
    const auto notFoundHere = [] { return Admission::refuse(404, QStringLiteral("not found")); };

    // Chat files: the keys from the head, the form's token once it has come.
    server.addStreamedEndpoint("api/files/fileUpload/", [&c, &server, files, keysMatch, bigFileUrl, downloadUrl,
                                                         notFoundHere](const RequestHead& head) {
        const QStringList keys = segmentsAfter(head, 3);
        if (head.method != "POST" || keys.size() != 2 || !keysMatch(keys[0], keys[1])) return notFoundHere();
        std::optional<qint64> signedIn;
        if (carriesSignIn(head)) {
            QString why;
            signedIn = server.signedInUser(head.headers, &why);
            if (!signedIn) return Admission::refuse(401, why);
        }
        auto stream = UploadStream::create(*files, head.header("Content-Type"), [&c, files, signedIn, bigFileUrl,
                                                                                downloadUrl](UploadStream& u) {
            if (u.field("token") != c.settings.uploadToken + QStringLiteral("_token"))
                return answer(403, QStringLiteral("bad token"));
            const QString uid = u.field("user_uid");
            if (!isOwnerId(uid)) return answer(400, QStringLiteral("bad user_uid"));
            if (signedIn && uid != QString::number(*signedIn)) return answer(403, QStringLiteral("not your upload"));
            if (c.testEndpoints && UploadRefusals::shared().take(uid))
                return answer(503, QStringLiteral("upload refused"), {}, 503);
            QString name = u.field("file_name");
            if (name.isEmpty()) name = u.form().fileName;
            const auto stored = files->putFile(u.file(), u.md5(), u.size(), headerSafe(name), uid, QStringLiteral("file"));
            if (!stored) return answer(500, QStringLiteral("cannot store"));
            QString thumbnail;
            if (looksLikeVideoName(stored->name)) {
                const QByteArray frame = jpegOf(videoFirstFrameOfFile(files->pathOf(*stored)));
                const QString frameName =
                    QFileInfo(safeBaseName(stored->name, stored->md5)).completeBaseName() + QStringLiteral(".jpg");
                const auto kept =
                    frame.isEmpty() ? std::nullopt : files->put(frame, frameName, uid, QStringLiteral("thumbnail"));
                if (kept) thumbnail = downloadUrl(*kept);
            }
            const QString address = downloadUrl(*stored);
            return answer(200, QString(),
                          QJsonObject{{"fileName", address},
                                      {"sourceFile", address},
                                      {"fileMd5", stored->md5},
                                      {"fileSize", QString::number(stored->size)},
                                      {"fileUrl", bigFileUrl(*stored)},
                                      {"thumbnail", thumbnail}});
        });
        if (!stream) return Admission::refuse(400, QStringLiteral("bad form"));
        return Admission::streamTo(std::move(stream), signedIn ? QString::number(*signedIn) : QStringLiteral(""));
    });

    // Avatars: only the signed-in user's own, or a group's from its owner or an administrator.
    // A group's picture is only kept here, and becomes the served one when a manager names it
    // (api/group/updateGroup).
    server.addStreamedEndpoint("api/files/saveUpload/", [&c, &server, files, keysMatch, downloadUrl,
                                                         notFoundHere](const RequestHead& head) {
        const QStringList parts = segmentsAfter(head, 3);
        if (head.method != "POST" || parts.size() != 4 || !keysMatch(parts[0], parts[1])) return notFoundHere();
        const QString owner = parts[2], kind = parts[3];
        if (!isOwnerId(owner) || (kind != u"1" && kind != u"2"))
            return Admission::refuse(400, QStringLiteral("bad owner or kind"));
        QString why;
        const auto uid = server.signedInUser(head.headers, &why);
        if (!uid) return Admission::refuse(401, why);
        if (kind == u"1" && owner != QString::number(*uid)) return Admission::refuse(403, QStringLiteral("只能修改自己的头像"));
        if (kind == u"2") {
            SocialStore social(c.store);
            const auto me = social.member(owner, *uid);
            if (!me || (me->role != u"0" && me->role != u"1"))
                return Admission::refuse(403, QStringLiteral("只有群主和管理员可以修改群头像"));
        }
        auto stream = UploadStream::create(*files, head.header("Content-Type"), [&c, files, owner, kind,
                                                                                downloadUrl](UploadStream& u) {
            if (u.size() == 0) return answer(400, QStringLiteral("bad form"));
            const QString kindName = kind == u"1" ? QStringLiteral("avatar_user") : QStringLiteral("avatar_group_upload");
            const auto stored =
                files->putFile(u.file(), u.md5(), u.size(), headerSafe(u.field("file_name")), owner, kindName);
            if (!stored) return answer(500, QStringLiteral("cannot store"));
            const QString folder = kind == u"1" ? QStringLiteral("user") : QStringLiteral("group");
            const QString fileUrl = downloadUrl(*stored);
            const qint64 now = c.now ? c.now() : 0;
            // A user's picture: the version it takes once the user names it as the profile's avatar.
            const qint64 stamp =
                kind == u"1" ? SocialStore(c.store).recordAvatarUpload(owner.toLongLong(), fileUrl, now) : now;
            return answer(200, QString(),
                          QJsonObject{{"fileName", stored->name},
                                      {"fileMd5", stored->md5},
                                      {"avatarUrl", QStringLiteral("%1/avatar/%2/%3/%3.png").arg(c.addresses.httpBase, folder, owner)},
                                      {"fileUrl", fileUrl},
                                      {"headTimeStamp", QString::number(stamp)}});
        });
        if (!stream) return Admission::refuse(400, QStringLiteral("bad form"));
        return Admission::streamTo(std::move(stream), QString::number(*uid));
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
