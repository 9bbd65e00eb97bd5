/*
 * Serves videos to a player over HTTP on the loopback interface, sending bytes from the disk store
 * where it has them and from the video's own server where it does not. The server object owns the
 * store, the network manager and the listener, and each accepted socket becomes a session that
 * reads a request head and answers it. In a session pos_ is the next byte due to the player and
 * originPos_ the next byte due from the download. pump() moves cached bytes and starts downloads
 * for gaps, while drainOrigin() hands downloaded bytes to store and player; each calls the other.
 */
#include "server/videocache/VideoProxyServer.h"

#include "foundation/Log.h"
#include "server/videocache/VideoCacheStore.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <limits>

namespace {

constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kHighWater = 512 * 1024;      // bytes waiting for the player before we stop
constexpr qint64 kOriginBuffer = 1024 * 1024;  // bytes the download may hold while the player lags
constexpr int kMaxHead = 16 * 1024;
constexpr int kHeadTimeoutMs = 30000;
constexpr int kTransferTimeoutMs = 30000;
constexpr int kMaxSessions = 32;

// A status without a case gets the default text, which is how 502 is worded; a new status needs
// its own case or it goes out as "Bad Gateway".
QByteArray reasonOf(int status) {
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Bad Gateway";
    }
}

// Accepts digits only, so signs and inner spaces fail. Eighteen digits at most keep the value
// below the qint64 limit of about 9.2e18, so the later "last + 1" cannot overflow. `out` is left
// alone on failure.
bool wholeNumber(const QByteArray& text, qint64& out) {
    if (text.isEmpty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    out = text.toLongLong();
    return true;
}

// "bytes a-b/total" (total may be "*": -1).
bool parseContentRange(const QByteArray& value, qint64& first, qint64& last, qint64& total) {
    static const QRegularExpression form(QStringLiteral("^\\s*bytes\\s+(\\d{1,18})-(\\d{1,18})/(\\d{1,18}|\\*)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = form.match(QString::fromLatin1(value));
    if (!m.hasMatch()) return false;
    first = m.captured(1).toLongLong();
    last = m.captured(2).toLongLong();
    total = m.captured(3) == u"*" ? -1 : m.captured(3).toLongLong();
    // Positions are inclusive here: "bytes 0-99/100" passes, while "bytes 0-100/100" fails because
    // byte 100 would lie past the end. With total -1 only the order of first and last is checked.
    return first <= last && (total < 0 || last < total);
}

// Tests the prefix only, so "Video/MP4; codecs=x" passes and "application/octet-stream" does not.
bool isVideoType(const QString& contentType) {
    return contentType.trimmed().startsWith(QLatin1String("video/"), Qt::CaseInsensitive);
}

}  // namespace

// ---- server ----

VideoProxyServer::VideoProxyServer(QString cacheDir, qint64 maxBytes, QString secret, bool log)
    : cacheDir_(std::move(cacheDir)), maxBytes_(maxBytes), secret_(std::move(secret)), log_(log) {}

VideoProxyServer::~VideoProxyServer() {
    // Sessions release their videos in the store, so they go first.
    const auto sessions = sessions_;
    // Emptied before the deletes, so a sessionEnded() call made meanwhile finds nothing to remove
    // and does not schedule a second deletion. The loop works on the copy.
    sessions_.clear();
    qDeleteAll(sessions);
    store_.reset();
}

// The store must exist before the first connection, since sessions use it without a null check in
// handle(). On failure `error`, when given, holds the reason and `port` is not written.
bool VideoProxyServer::listen(QString* error, quint16* port) {
    store_ = std::make_unique<VideoCacheStore>(cacheDir_, maxBytes_);
    if (!store_->isUsable()) {
        if (error) *error = QStringLiteral("the cache folder cannot be made: %1").arg(cacheDir_);
        return false;
    }
    network_ = new QNetworkAccessManager(this);
    // Replies are deleted by the session in dropOrigin(), so the manager must not delete them as
    // well.
    network_->setAutoDeleteReplies(false);
    listener_ = new QTcpServer(this);
    listener_->setMaxPendingConnections(kMaxSessions);
    // Port 0 lets the system choose a free port; the caller learns which one through `port`.
    if (!listener_->listen(QHostAddress::LocalHost, 0)) {
        if (error) *error = listener_->errorString();
        return false;
    }
    connect(listener_, &QTcpServer::newConnection, this, &VideoProxyServer::accept);
    if (port) *port = listener_->serverPort();
    return true;
}

void VideoProxyServer::accept() {
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        if (!socket->peerAddress().isLoopback() || sessions_.size() >= kMaxSessions) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        sessions_.insert(new VideoProxySession(socket, this));
    }
}

void VideoProxyServer::sessionEnded(VideoProxySession* session) {
    // A session can report its end twice, from the socket's "disconnected" and from finish() or
    // abortConnection(). The set removal succeeds once, so deletion is scheduled once. It is
    // deferred because the caller is usually still running inside one of the session's own
    // methods.
    if (sessions_.remove(session)) session->deleteLater();
}

void VideoProxyServer::setMaxBytes(qint64 bytes) {
    // Remembered as well as passed on: before listen() there is no store yet, and listen() builds
    // it with this value.
    maxBytes_ = bytes;
    if (store_) store_->setMaxBytes(bytes);
}

qint64 VideoProxyServer::totalBytes() const { return store_ ? store_->totalBytes() : 0; }

void VideoProxyServer::clearCache() {
    if (store_) store_->clear();
}

// ---- session ----

VideoProxySession::VideoProxySession(QTcpSocket* socket, VideoProxyServer* server) : socket_(socket), server_(server) {
    socket->setParent(this);
    idle_ = new QTimer(this);
    idle_->setSingleShot(true);
    connect(idle_, &QTimer::timeout, this, [this] { abortConnection(QStringLiteral("no request")); });
    idle_->start(kHeadTimeoutMs);
    connect(socket, &QTcpSocket::readyRead, this, &VideoProxySession::readRequest);
    // This is what keeps the transfer moving: pump() stops when the socket's queue is full, and
    // each part that leaves the queue calls it again.
    connect(socket, &QTcpSocket::bytesWritten, this, &VideoProxySession::pump);
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        if (!ended_ && server_->log()) IMLOG(QStringLiteral("【VideoCache】播放器断开：%1").arg(describe()));
        ended_ = true;
        dropOrigin();
        // pinned_ pairs the pin in handle() with one unpin, whichever of the ways to end a session
        // comes first.
        if (pinned_) server_->store()->unpin(key_), pinned_ = false;
        server_->sessionEnded(this);
    });
    // Bytes may have arrived before readyRead was connected, and no new signal would come for
    // them. The call is queued so that accept() has put the session in its set before a bad
    // request can end it.
    if (socket->bytesAvailable() > 0) QMetaObject::invokeMethod(this, &VideoProxySession::readRequest, Qt::QueuedConnection);
}

// Sessions that ended in the usual way have already done both steps; they matter when the server
// is destroyed during a transfer.
VideoProxySession::~VideoProxySession() {
    dropOrigin();
    if (pinned_ && server_->store()) server_->store()->unpin(key_);
}

QString VideoProxySession::describe() const {
    return QStringLiteral("%1 [%2, %3) 缓存 %4 字节，下载 %5 字节")
        .arg(Log::content(request_.url))
        .arg(pos_)
        .arg(end_)
        .arg(fromCache_)
        .arg(fromServer_);
}

// Expects "GET /<secret>/...?url=<encoded address> HTTP/1.x" and takes the first path segment as
// the secret. False means the request line itself cannot be used; a Range that cannot be
// understood is skipped, and the video is then answered as a whole.
bool VideoProxySession::parseRequest(const QByteArray& head, Request& out) {
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty()) return false;
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    if (first.size() != 3 || !first[2].startsWith("HTTP/1.") || !first[1].startsWith('/')) return false;
    out = Request{};
    out.method = first[0];
    // The target is only a path and query; the fixed scheme and host in front make it a full
    // address that QUrl can take apart.
    const QUrl target = QUrl::fromEncoded("http://127.0.0.1" + first[1], QUrl::StrictMode);
    if (!target.isValid()) return false;
    const QStringList segments = target.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    out.secret = segments.value(0);
    out.url = QUrlQuery(target).queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line.left(colon).trimmed().toLower() != "range") continue;
        // One range of bytes; anything else is answered as a whole (as HTTP allows).
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (!value.toLower().startsWith("bytes=") || value.contains(',')) continue;
        const QByteArray spec = value.mid(6).trimmed();
        const qsizetype dash = spec.indexOf('-');
        if (dash < 0) continue;
        const QByteArray a = spec.left(dash).trimmed(), b = spec.mid(dash + 1).trimmed();
        // "bytes=100-199" gives first 100 and last 199, "bytes=100-" gives first 100 and last -1,
        // and "bytes=-500" gives suffix 500. "bytes=200-100" is skipped.
        qint64 x = -1, y = -1;
        if (a.isEmpty()) {
            if (!wholeNumber(b, y) || y <= 0) continue;
            out.suffix = y;
        } else {
            if (!wholeNumber(a, x) || (!b.isEmpty() && (!wholeNumber(b, y) || y < x))) continue;
            out.first = x;
            out.last = b.isEmpty() ? -1 : y;
        }
        out.hasRange = true;
    }
    return true;
}

// Turns the inclusive request into a half-open [start, end) cut to the video. With total 1000,
// "900-1999" gives [900, 1000), the suffix 200 gives [800, 1000) and the suffix 5000 gives [0,
// 1000). A first byte of 1000 returns false, which callers answer with 416.
bool VideoProxySession::resolveRange(const Request& r, qint64 total, qint64& start, qint64& end) {
    if (total <= 0) return false;
    if (!r.hasRange) {
        start = 0, end = total;
    } else if (r.suffix > 0) {
        start = std::max<qint64>(0, total - r.suffix), end = total;
    } else {
        if (r.first >= total) return false;
        start = r.first;
        // 0 is a real last byte: "bytes=0-0" must give [0, 1), so the test is >= 0 and not > 0.
        end = r.last >= 0 ? std::min(r.last + 1, total) : total;
    }
    return start < end;
}

void VideoProxySession::readRequest() {
    if (!socket_) return;
    head_ += socket_->readAll();
    const qsizetype endOfHead = head_.indexOf("\r\n\r\n");
    if (endOfHead < 0) {
        if (head_.size() > kMaxHead) answerStatus(431);
        return;
    }
    // The timer limits only the wait for a whole head, so it must stop here or it would cut off a
    // long playback.
    idle_->stop();
    disconnect(socket_, &QTcpSocket::readyRead, this, &VideoProxySession::readRequest);
    head_.truncate(endOfHead + 4);
    Request r;
    if (!parseRequest(head_, r)) return answerStatus(400);
    handle(r);
}

// The checks up to the scheme come before the pin, so requests refused by them touch neither the
// store nor the network. After that there are two paths: a video with known length, type and some
// kept bytes is answered at once from the index, and any other waits for the origin's answer
// before a head is sent.
void VideoProxySession::handle(const Request& r) {
    request_ = r;
    if (r.method != "GET" && r.method != "HEAD") return answerStatus(405, "Allow: GET, HEAD\r\n");
    headOnly_ = r.method == "HEAD";
    if (r.secret != server_->secret()) return answerStatus(403);
    const QUrl url(r.url);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) return answerStatus(400);
    // The address filter: every address is used as it comes.
    IMLOG(QStringLiteral("URL Filter reviced URL : %1").arg(Log::content(r.url)));
    if (server_->log())
        IMLOG(QStringLiteral("【VideoCache】%1 %2 range=%3")
                  .arg(QString::fromLatin1(r.method), Log::content(r.url))
                  .arg(r.hasRange ? (r.suffix > 0 ? QStringLiteral("-%1").arg(r.suffix)
                                                  : QStringLiteral("%1-%2").arg(r.first).arg(r.last))
                                  : QStringLiteral("none")));
    VideoCacheStore* store = server_->store();
    key_ = VideoCacheStore::keyFor(r.url);
    store->pin(key_);
    pinned_ = true;
    total_ = store->totalLength(key_);
    const QString type = store->contentType(key_);
    if (total_ > 0 && !type.isEmpty() && !store->ranges(key_).isEmpty()) {
        if (!resolveRange(r, total_, pos_, end_))
            return answerStatus(416, "Content-Range: bytes */" + QByteArray::number(total_) + "\r\n");
        sendHead(r.hasRange ? 206 : 200, total_, type);
        if (headOnly_) return finish();
        return pump();
    }
    // Not known yet: the first piece is the client's range as asked, and its answer tells the
    // video's type and length.
    total_ = -1;
    QByteArray range;
    if (r.hasRange) {
        range = r.suffix > 0 ? "bytes=-" + QByteArray::number(r.suffix)
                             : "bytes=" + QByteArray::number(r.first) + '-' + (r.last >= 0 ? QByteArray::number(r.last) : QByteArray());
    }
    // Both are provisional. originHead() replaces originPos_ with the position the server reports,
    // which for a suffix request cannot be known earlier. originEnd_ is exclusive, so
    // "bytes=100-199" gives 200, and -1 means no end was asked for.
    originPos_ = 0;
    originEnd_ = r.hasRange && r.suffix < 0 && r.last >= 0 ? r.last + 1 : -1;
    startOrigin(range);
}

// Takes a half-open [from, to) and asks with an inclusive end: fetch(0, 65536) sends
// "bytes=0-65535".
void VideoProxySession::fetch(qint64 from, qint64 to) {
    originPos_ = from;
    originEnd_ = to;
    startOrigin("bytes=" + QByteArray::number(from) + '-' + QByteArray::number(to - 1));
}

void VideoProxySession::startOrigin(const QByteArray& range) {
    originChecked_ = false;
    QNetworkRequest req{QUrl(request_.url)};
    if (!range.isEmpty()) req.setRawHeader("Range", range);
    // Bytes as stored: a compressed answer would not match the ranges.
    req.setRawHeader("Accept-Encoding", "identity");
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(kTransferTimeoutMs);
    // A GET is used for the player's HEAD too; finish() drops the download as soon as the head has
    // been answered.
    origin_ = server_->network()->get(req);
    origin_->setReadBufferSize(kOriginBuffer);
    connect(origin_, &QNetworkReply::readyRead, this, &VideoProxySession::drainOrigin);
    // Both signals lead to the same method: "finished" may bring the last bytes, or a failure with
    // no bytes at all, and drainOrigin() tells these apart.
    connect(origin_, &QNetworkReply::finished, this, &VideoProxySession::drainOrigin);
}

// Runs once per download, before any of its bytes are read. The first answer decides the player's
// head, the range and whether bytes are cached; later ones are only checked against what was
// already promised. It may end the session or replace the download, so the caller must look at
// origin_ and ended_ afterwards.
void VideoProxySession::originHead() {
    originChecked_ = true;
    const int status = origin_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString type = QString::fromLatin1(origin_->rawHeader("Content-Type")).trimmed();
    auto refuse = [this, status](const QString& why) {
        IMLOG(QStringLiteral("【VideoCache】视频服务器的回答不能用（HTTP %1，%2）：%3").arg(status).arg(why, Log::content(request_.url)));
        // Once the player's head is out the status cannot change, and breaking the connection is
        // the only way left to report a failure. Before that 403, 404 and 416 pass through and the
        // rest, including no HTTP answer (status 0), becomes 502.
        if (!headSent_) {
            const QByteArray range = status == 416 ? origin_->rawHeader("Content-Range") : QByteArray();
            answerStatus(status == 404 || status == 403 || status == 416 ? status : 502,
                         range.isEmpty() ? QByteArray() : "Content-Range: " + range + "\r\n");
        } else {
            abortConnection(why);
        }
    };
    if (status != 200 && status != 206) return refuse(origin_->errorString());
    qint64 first = 0, last = -1, total = -1;
    if (status == 206) {
        if (!parseContentRange(origin_->rawHeader("Content-Range"), first, last, total))
            return refuse(QStringLiteral("no usable Content-Range"));
    } else {
        // A 200 carries the video from byte 0 even when a range was asked for, so `first` stays 0.
        // If the player wants byte 500 onward, drainOrigin() passes over the first 500 bytes for
        // the player but still offers them to the cache.
        bool ok = false;
        const qint64 length = origin_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        total = ok && length > 0 ? length : -1;
    }
    if (!headSent_) {
        if (!isVideoType(type)) {
            IMLOG(QStringLiteral("Unsupport Content-Type Filter reviced URL : %1, %2").arg(Log::content(request_.url), type));
            return answerStatus(415);
        }
        total_ = total;
        if (total_ > 0) {
            server_->store()->setInfo(key_, request_.url, type, total_);
            if (!resolveRange(request_, total_, pos_, end_))
                return answerStatus(416, "Content-Range: bytes */" + QByteArray::number(total_) + "\r\n");
            sendHead(request_.hasRange ? 206 : 200, total_, type);
        } else {
            // A length the server does not tell: passed through as a whole, not kept.
            if (first != 0) return refuse(QStringLiteral("no length"));
            cacheable_ = false;
            pos_ = 0;
            // With no known end, pos_ never reaches end_; the transfer finishes when the download
            // ends without an error.
            end_ = std::numeric_limits<qint64>::max();
            sendHead(200, -1, type);
        }
        if (headOnly_) return finish();
    } else if (total > 0 && total != total_) {
        // The video changed on its server while it was being played.
        server_->store()->remove(key_);
        return abortConnection(QStringLiteral("the video's length changed"));
    }
    originPos_ = first;
    if (originPos_ > pos_) {
        // Not what was asked for: the gap is fetched on its own.
        dropOrigin();
        pump();
    }
}

// Moves bytes from the download to the store and, when they are the next ones due, to the player.
// It can be called at any time, from the reply's signals or from pump(), and simply returns when
// nothing can move.
void VideoProxySession::drainOrigin() {
    if (!origin_ || ended_) return;
    if (!originChecked_) {
        // Until the answer's head has come there is nothing to read (a redirect is followed first).
        const QVariant status = origin_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!origin_->isFinished() && (!status.isValid() || status.toInt() / 100 == 3)) return;
        originHead();
        if (!origin_ || ended_) return;
    }
    // The download runs ahead of the player while the cache keeps what it brings (a paused
    // player does not stall it); bytes the cache cannot keep go only as fast as the player takes them.
    VideoCacheStore* store = server_->store();
    qint64 limit = originEnd_ >= 0 ? originEnd_ : std::numeric_limits<qint64>::max();
    if (total_ > 0) limit = std::min(limit, total_);
    while (origin_ && socket_ && origin_->bytesAvailable() > 0) {
        const bool room = socket_->bytesToWrite() <= kHighWater;
        // Goes on in two cases: the player has room and is level with the download, or the cache
        // is still keeping bytes. Otherwise bytes stay in the reply, whose limited buffer slows
        // the download.
        if (!(room && pos_ >= originPos_) && !(cacheable_ && storing_)) break;
        QByteArray chunk = origin_->read(kChunk);
        if (chunk.isEmpty()) break;
        const qint64 at = originPos_;
        // A server may send more than was asked. With limit 200 and a 100 byte chunk at 150, only
        // 50 bytes are used.
        if (at + chunk.size() > limit) chunk.truncate(std::max<qint64>(0, limit - at));
        originPos_ = at + chunk.size();
        const bool kept = cacheable_ && storing_ && !chunk.isEmpty() && store->write(key_, at, chunk);
        // One refused write ends storing for this session, and from then on the download is tied
        // to the player's pace.
        if (!kept && !chunk.isEmpty()) storing_ = false;
        // [a, b) is the part of the chunk the player still needs. For a chunk [0, 65536) with pos_
        // 1000 and end_ 2000, 1000 bytes are sent from offset 1000 of the chunk.
        const qint64 a = std::max(at, pos_), b = std::min(originPos_, end_);
        // A kept chunk may be left out when the queue is full, because pump() reads it from the
        // store later. A chunk that was not kept must be sent even without room, or its bytes
        // would be lost.
        if (b > a && a == pos_ && (room || !kept)) {
            socket_->write(chunk.constData() + (a - at), b - a);
            pos_ = b;
            fromServer_ += b - a;
        } else if (b > a && a > pos_ && !kept) {
            // Bytes the player has not had yet and the cache could not keep: the cache serves
            // what it has, and the rest is fetched again from there.
            dropOrigin();
            return pump();
        }
        if (pos_ >= end_ || originPos_ >= limit) return pieceDone();
    }
    // A finished reply can still hold bytes the player has no room for, so the end counts only
    // once its buffer is empty.
    if (origin_ && origin_->isFinished() && origin_->bytesAvailable() == 0) {
        if (origin_->error() == QNetworkReply::NoError && total_ < 0) {
            dropOrigin();
            return finish();
        }
        const QString why = origin_->errorString();
        // The retry needs downloaded bytes the player has not had yet. A download that fails with
        // nothing ahead of the player goes to the abort below, so a dead server is not asked over
        // and over.
        if (pos_ < originPos_ && cacheable_) {
            // What came before the failure is kept: the player gets it, and the rest is asked again.
            IMLOG(QStringLiteral("【VideoCache】下载中断，稍后从 %1 继续：%2（%3）").arg(originPos_).arg(Log::content(request_.url), why));
            dropOrigin();
            return pump();
        }
        abortConnection(QStringLiteral("the server ended the video early: %1").arg(why));
    }
}

void VideoProxySession::pieceDone() {
    dropOrigin();
    pump();
}

void VideoProxySession::dropOrigin() {
    if (!origin_) return;
    QNetworkReply* reply = origin_;
    // Cleared and disconnected before the abort, because abort() emits "finished" at once and
    // would otherwise re-enter drainOrigin(). The reply is deleted later since this often runs
    // inside one of its own signals.
    origin_ = nullptr;
    originChecked_ = false;
    disconnect(reply, nullptr, this, nullptr);
    if (!reply->isFinished()) reply->abort();
    reply->deleteLater();
}

// Prefers the cache at every position and uses the network only for the gap at pos_. With [400,
// 600) kept and [100, 1000) wanted, it fetches [100, 400), serves [400, 600) from disk and then
// fetches [600, 1000). Nothing is sent before the head.
void VideoProxySession::pump() {
    if (ended_ || !socket_ || !headSent_) return;
    VideoCacheStore* store = server_->store();
    while (true) {
        if (pos_ >= end_) return finish();
        // At most one 64 KiB piece is added after this test, so the loop does not take the queue
        // past 576 KiB.
        if (socket_->bytesToWrite() > kHighWater) return;
        const qint64 run = cacheable_ ? store->cachedRun(key_, pos_) : 0;
        if (run > 0) {
            const QByteArray bytes = store->read(key_, pos_, std::min({run, end_ - pos_, kChunk}));
            if (!bytes.isEmpty()) {
                socket_->write(bytes);
                pos_ += bytes.size();
                fromCache_ += bytes.size();
                continue;
            }
        }
        // Reached when the store has no byte at pos_ or could not read it. A running download is
        // used before a new one is started.
        if (origin_) return drainOrigin();
        const qint64 next = cacheable_ ? store->distanceToNextCached(key_, pos_) : -1;
        fetch(pos_, next > 0 ? std::min(end_, pos_ + next) : end_);
        return;
    }
}

// pos_ and end_ must already be resolved, as the lengths come from them: [100, 200) of 1000 gives
// "Content-Length: 100" and "Content-Range: bytes 100-199/1000". Without a total neither is sent,
// and closing the connection marks the end.
void VideoProxySession::sendHead(int status, qint64 total, const QString& contentType) {
    QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    h += "Content-Type: " + contentType.toLatin1() + "\r\n";
    h += "Accept-Ranges: bytes\r\n";
    if (total > 0) {
        h += "Content-Length: " + QByteArray::number(end_ - pos_) + "\r\n";
        if (status == 206)
            h += "Content-Range: bytes " + QByteArray::number(pos_) + '-' + QByteArray::number(end_ - 1) + '/' +
                 QByteArray::number(total) + "\r\n";
    }
    h += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    headSent_ = true;
    if (socket_) socket_->write(h);
}

// Answers without a body and ends the session. Each line in extraHeaders must end with its own
// line break, because the final one added here closes the head.
void VideoProxySession::answerStatus(int status, const QByteArray& extraHeaders) {
    if (server_->log()) IMLOG(QStringLiteral("【VideoCache】回答 %1：%2").arg(status).arg(Log::content(request_.url)));
    if (socket_)
        socket_->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) +
                       "\r\nContent-Length: 0\r\nConnection: close\r\n" + extraHeaders + "\r\n");
    headSent_ = true;
    pos_ = end_ = 0;
    finish();
}

void VideoProxySession::finish() {
    if (ended_) return;
    // Set first, so signals raised by the steps below find the session ended and do not start it
    // again.
    ended_ = true;
    dropOrigin();
    if (server_->log()) IMLOG(QStringLiteral("【VideoCache】完成：%1").arg(describe()));
    if (pinned_) server_->store()->unpin(key_), pinned_ = false;
    if (!socket_) return server_->sessionEnded(this);
    // Closes once what was written has gone; "disconnected" then ends the session.
    socket_->disconnectFromHost();
    // A socket that is already closed, or closes at once, may give no later signal, so the end is
    // reported here too; a second report does nothing.
    if (socket_->state() == QAbstractSocket::UnconnectedState) server_->sessionEnded(this);
}

// Unlike finish(), this throws away what is still queued, so the player sees a broken transfer and
// not a complete one.
void VideoProxySession::abortConnection(const QString& why) {
    if (ended_) return;
    ended_ = true;
    IMLOG(QStringLiteral("【VideoCache】中断：%1（%2）").arg(describe(), why));
    dropOrigin();
    if (pinned_) server_->store()->unpin(key_), pinned_ = false;
    if (socket_) socket_->abort();
    server_->sessionEnded(this);
}
