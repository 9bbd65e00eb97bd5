#include "devserver/HttpGuard.h"

#include "devserver/Envelope.h"

#include <QMetaMethod>
#include <QTcpSocket>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/socket.h>

namespace devserver {
namespace {

// How long a refused connection may take to take its answer before it is cut.
constexpr int kCloseGraceMs = 2000;
constexpr qsizetype kMaxChunkLine = 1024;
// What a streamed or drained connection reads at a time.
constexpr qint64 kStreamReadBytes = 256 * 1024;
// A body up to this size does not count against the allowance of bodies in memory.
constexpr qint64 kSmallBodyBytes = 64 * 1024;

void logLine(const QString& text) { std::fprintf(stderr, "devserver http: %s\n", text.toUtf8().constData()); }

QByteArray reasonOf(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return status >= 500 ? "Internal Server Error" : status >= 400 ? "Bad Request" : "OK";
    }
}

// A whole response that ends the connection.
QByteArray responseOf(const HttpAnswer& a) {
    return "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reasonOf(a.status) + "\r\nContent-Type: " +
           a.contentType + "\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" +
           a.body;
}

QByteArray failureResponse(int status, const QString& msg) {
    return responseOf(HttpAnswer{status, "application/json", failureReply(status, msg)});
}

// The path and query of a request target ("/a/b?c", or "http://host/a/b").
std::pair<QByteArray, QByteArray> splitTarget(QByteArray target) {
    if (const qsizetype scheme = target.indexOf("://"); scheme > 0 && scheme < 8) {
        const qsizetype slash = target.indexOf('/', scheme + 3);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    const qsizetype q = target.indexOf('?');
    if (q < 0) return {target, QByteArray()};
    return {target.left(q), target.mid(q + 1)};
}

bool hasToken(const QByteArray& value, const QByteArray& token) {
    for (const QByteArray& part : value.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
    return false;
}

const QString kBusy = QStringLiteral("服务器繁忙，请稍后再试");

}  // namespace

QByteArray RequestHead::route() const {
    QByteArray r = path;
    while (r.startsWith('/')) r.remove(0, 1);
    return r;
}

Admission Admission::refuse(int status, const QString& message) {
    Admission a;
    a.refusal = HttpAnswer{status, "application/json", failureReply(status, message)};
    return a;
}

Admission Admission::streamTo(std::unique_ptr<BodyStream> stream, const QString& owner) {
    Admission a;
    a.stream = std::move(stream);
    a.owner = owner;
    return a;
}

GuardedTcpServer::GuardedTcpServer(const HttpLimits& limits, Admit admit, QObject* parent)
    : QTcpServer(parent), limits_(limits), admit_(std::move(admit)) {}

void GuardedTcpServer::incomingConnection(qintptr handle) {
    auto* socket = new GuardedSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // The most a request QHttpServer reads may hold; a connection that would need more stops
    // being read. Streamed bodies are read as they come.
    socket->setReadBufferSize(limits_.maxBodyBytes + 2 * limits_.maxHeadBytes);
    new RequestWatcher(socket, limits_, admit_, load_);
    addPendingConnection(socket);
}

void GuardedSocket::disconnectNotify(const QMetaMethod& signal) {
    // Every connection gone at once (an invalid signal): queued, as it comes from inside QHttpServer.
    if (!signal.isValid() && onAllDisconnected) QMetaObject::invokeMethod(this, onAllDisconnected, Qt::QueuedConnection);
}

RequestWatcher::RequestWatcher(GuardedSocket* socket, const HttpLimits& limits, Admit admit,
                               std::shared_ptr<GuardLoad> load)
    : QObject(socket), socket_(socket), limits_(limits), admit_(std::move(admit)), load_(std::move(load)) {
    socket->onAllDisconnected = [this] {
        close(failureResponse(400, QStringLiteral("请求格式错误")), QStringLiteral("request not understood"));
    };
    // Connected before QHttpServer takes the socket, so this runs first on every arrival.
    connect(socket, &QTcpSocket::readyRead, this, &RequestWatcher::onReadyRead);
    requestTimer_.setSingleShot(true);
    requestTimer_.setInterval(limits_.requestTimeoutMs);
    idleTimer_.setSingleShot(true);
    idleTimer_.setInterval(limits_.idleTimeoutMs);
    connect(&requestTimer_, &QTimer::timeout, this, [this] {
        close(failureResponse(408, QStringLiteral("请求超时")),
              QStringLiteral("request not complete after %1 ms").arg(limits_.requestTimeoutMs));
    });
    connect(&idleTimer_, &QTimer::timeout, this,
            [this] { close({}, QStringLiteral("idle for %1 ms").arg(limits_.idleTimeoutMs)); });
    // The connection's first request is due from the start.
    requestTimer_.start();
}

RequestWatcher::~RequestWatcher() { releaseLoad(); }

void RequestWatcher::onReadyRead() {
    if (state_ == State::Closed) return;
    if (streaming_) {
        const QByteArray data = socket_->readAll();
        feed(data.constData(), data.size());
        return;
    }
    // What QHttpServer has not read yet: it reads everything at each arrival.
    endedInThisRead_ = false;
    const QByteArray fresh = socket_->peek(socket_->bytesAvailable());
    feed(fresh.constData(), fresh.size());
    if (takeOverAt_ >= 0 && state_ != State::Closed) takeOver();
}

void RequestWatcher::takeOver() {
    const qsizetype headEnd = std::exchange(takeOverAt_, -1);
    // QHttpServer has not read a request that ended in this arrival yet; it would be lost.
    if (endedInThisRead_) {
        refuse(400, QStringLiteral("an upload sent behind another request"));
        return;
    }
    // QHttpServer reads nothing more of this connection: what it read of the head is dropped,
    // and the rest of the head and the body come here.
    disconnect(socket_, &QTcpSocket::readyRead, nullptr, nullptr);
    connect(socket_, &QTcpSocket::readyRead, this, &RequestWatcher::onReadyRead);
    streaming_ = true;
    // Read in small steps, each written out before the next.
    socket_->setReadBufferSize(kStreamReadBytes);
    if (socket_->isTransactionStarted()) socket_->commitTransaction();
    socket_->skip(headEnd);
    // A client that waits for leave before it sends the body gets it now.
    if (std::exchange(continueExpected_, false)) socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
    const QByteArray rest = socket_->readAll();
    feed(rest.constData(), rest.size());
}

bool RequestWatcher::feed(const char* data, qsizetype size) {
    qsizetype i = 0;
    while (i < size) {
        switch (state_) {
        case State::Closed: return false;
        case State::Between:
            // Line ends between requests are skipped, as the parser does.
            if (data[i] == '\r' || data[i] == '\n') {
                ++i;
                break;
            }
            beginRequest();
            break;
        case State::Head: {
            const char c = data[i++];
            if (!headByte(c)) {
                refuse(400, QStringLiteral("not a request head"));
                return false;
            }
            line_.append(c);
            if (line_.size() > limits_.maxHeadBytes) {
                refuse(431, QStringLiteral("request head above %1 bytes").arg(limits_.maxHeadBytes));
                return false;
            }
            if (c == '\n' && (line_.endsWith("\n\n") || line_.endsWith("\n\r\n"))) {
                if (!headComplete()) return false;
                // A streamed request: the rest is read once the connection is taken over.
                if (stream_ && !streaming_) {
                    takeOverAt_ = i;
                    return true;
                }
            }
            break;
        }
        case State::Body: {
            const qint64 take = std::min<qint64>(remaining_, size - i);
            if (!body(data + i, take)) return false;
            remaining_ -= take;
            i += take;
            if (remaining_ == 0) endRequest();
            break;
        }
        case State::ChunkSize:
        case State::ChunkDataEnd:
        case State::Trailers: {
            const char c = data[i++];
            line_.append(c);
            if (++bodyBytes_ > chunkedAllowance()) {
                refuse(413, QStringLiteral("chunked body above %1 bytes").arg(chunkedAllowance()));
                return false;
            }
            if (line_.size() > (state_ == State::Trailers ? limits_.maxHeadBytes : kMaxChunkLine)) {
                refuse(400, QStringLiteral("chunk line too long"));
                return false;
            }
            if (c != '\n') break;
            const QByteArray line = line_.trimmed();
            line_.clear();
            if (state_ == State::ChunkSize) {
                if (!chunkSizeLine(line)) return false;
            } else if (state_ == State::ChunkDataEnd) {
                if (!line.isEmpty()) {
                    refuse(400, QStringLiteral("chunk without its line end"));
                    return false;
                }
                state_ = State::ChunkSize;
            } else if (line.isEmpty()) {
                endRequest();
            }
            break;
        }
        case State::ChunkData: {
            const qint64 take = std::min<qint64>(remaining_, size - i);
            if (!body(data + i, take)) return false;
            remaining_ -= take;
            bodyBytes_ += take;
            i += take;
            if (remaining_ == 0) state_ = State::ChunkDataEnd;
            break;
        }
        }
    }
    return state_ != State::Closed;
}

bool RequestWatcher::body(const char* data, qsizetype size) {
    if (!stream_ || size == 0) return true;
    if (stream_->write(data, size)) return true;
    refuse(400, QStringLiteral("upload body not taken"), QStringLiteral("上传内容无法读取"));
    return false;
}

bool RequestWatcher::headByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\r' && c != '\n' && c != '\t') || u == 0x7f) return false;
    if (methodRead_) return true;
    // The method: a token up to the first space.
    if (c == ' ') {
        methodRead_ = !line_.isEmpty();
        return methodRead_;
    }
    return std::isalnum(u) || std::strchr("!#$%&'*+-.^_`|~", c);
}

bool RequestWatcher::headComplete() {
    const QList<QByteArray> lines = line_.split('\n');
    line_.clear();
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    RequestHead head;
    head.method = requestLine.value(0);
    std::tie(head.path, head.query) = splitTarget(requestLine.value(1));
    bool upgrade = false, connectionUpgrade = false;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QByteArray header = lines.at(n).trimmed();
        const qsizetype colon = header.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = header.left(colon).trimmed();
        const QByteArray value = header.mid(colon + 1).trimmed();
        head.headers.append({name, value});
        const QByteArray lower = name.toLower();
        if (lower == "content-length") {
            bool ok = value.size() <= 18 && !value.isEmpty();
            for (char c : value) ok = ok && c >= '0' && c <= '9';
            const qint64 length = ok ? value.toLongLong(&ok) : -1;
            if (!ok || (head.contentLength && *head.contentLength != length)) {
                refuse(400, QStringLiteral("bad Content-Length"));
                return false;
            }
            head.contentLength = length;
        } else if (lower == "transfer-encoding") {
            if (value.compare("chunked", Qt::CaseInsensitive) != 0) {
                refuse(400, QStringLiteral("transfer encoding not served"));
                return false;
            }
            head.chunked = true;
        } else if (lower == "upgrade") {
            upgrade = true;
        } else if (lower == "connection") {
            connectionUpgrade = connectionUpgrade || hasToken(value, "upgrade");
        }
    }
    if ((upgrade && connectionUpgrade) || head.method == "CONNECT") {
        refuse(400, QStringLiteral("no protocol upgrade here"));
        return false;
    }
    if (head.chunked && head.contentLength) {
        refuse(400, QStringLiteral("both Content-Length and chunked"));
        return false;
    }
    const QString shown = QString::fromLatin1(head.path.left(80));
    bodyLimit_ = head.route().startsWith("api/files/") ? limits_.maxUploadBodyBytes : limits_.maxBodyBytes;
    if (head.contentLength && *head.contentLength > bodyLimit_) {
        refuse(413, QStringLiteral("%1 declares %2 bytes, above %3").arg(shown).arg(*head.contentLength).arg(bodyLimit_));
        return false;
    }
    // Decided from the head: nothing of the body is accepted before.
    Admission admission = admit_ ? admit_(head) : Admission();
    if (admission.refusal) {
        close(responseOf(*admission.refusal),
              QStringLiteral("%1 refused from its head (%2)").arg(shown).arg(admission.refusal->status));
        return false;
    }
    if (admission.stream) {
        if (load_->streams >= limits_.maxStreams ||
            load_->streamsByOwner.value(admission.owner) >= limits_.maxStreamsPerOwner) {
            refuse(503, QStringLiteral("%1: too many uploads at once").arg(shown), kBusy);
            return false;
        }
        ++load_->streams;
        ++load_->streamsByOwner[admission.owner];
        stream_ = std::move(admission.stream);
        streamOwner_ = admission.owner;
        streamCounted_ = true;
        continueExpected_ = head.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0;
    } else if (head.contentLength.value_or(0) > 0 && !reserve(*head.contentLength)) {
        return false;
    }
    if (head.chunked) {
        bodyBytes_ = 0;
        decodedBytes_ = 0;
        state_ = State::ChunkSize;
    } else if (head.contentLength.value_or(0) > 0) {
        remaining_ = *head.contentLength;
        state_ = State::Body;
    } else {
        endRequest();
    }
    return state_ != State::Closed;
}

bool RequestWatcher::chunkSizeLine(const QByteArray& line) {
    QByteArray hex = line;
    if (const qsizetype semicolon = hex.indexOf(';'); semicolon >= 0) hex = hex.left(semicolon).trimmed();
    bool ok = !hex.isEmpty() && hex.size() <= 15;
    for (char c : hex) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    const qint64 chunk = ok ? hex.toLongLong(&ok, 16) : -1;
    if (!ok) {
        refuse(400, QStringLiteral("bad chunk size"));
        return false;
    }
    if (chunk == 0) {
        state_ = State::Trailers;
        return true;
    }
    if (chunk > bodyLimit_ - decodedBytes_) {
        refuse(413, QStringLiteral("chunked body above %1 bytes").arg(bodyLimit_));
        return false;
    }
    if (!stream_ && !reserve(chunk)) return false;
    decodedBytes_ += chunk;
    remaining_ = chunk;
    state_ = State::ChunkData;
    return true;
}

bool RequestWatcher::reserve(qint64 bytes) {
    // The first bytes of a body are held like its head, by the connection alone.
    const qint64 counted = std::max<qint64>(0, held_ + bytes - kSmallBodyBytes) - std::max<qint64>(0, held_ - kSmallBodyBytes);
    held_ += bytes;
    if (counted == 0) return true;
    if (load_->bufferedBytes + counted > limits_.maxBufferedBytes) {
        refuse(503, QStringLiteral("request bodies in memory above %1 bytes").arg(limits_.maxBufferedBytes), kBusy);
        return false;
    }
    load_->bufferedBytes += counted;
    reserved_ += counted;
    return true;
}

void RequestWatcher::releaseLoad() {
    load_->bufferedBytes -= std::exchange(reserved_, 0);
    held_ = 0;
    if (!std::exchange(streamCounted_, false)) return;
    --load_->streams;
    auto it = load_->streamsByOwner.find(streamOwner_);
    if (it != load_->streamsByOwner.end() && --it.value() <= 0) load_->streamsByOwner.erase(it);
}

void RequestWatcher::beginRequest() {
    idleTimer_.stop();
    requestTimer_.start();
    line_.clear();
    methodRead_ = false;
    state_ = State::Head;
}

void RequestWatcher::endRequest() {
    requestTimer_.stop();
    line_.clear();
    if (stream_) {
        // The whole upload has arrived: its answer ends the connection.
        const std::unique_ptr<BodyStream> stream = std::move(stream_);
        const HttpAnswer answer = stream->finish();
        releaseLoad();
        close(responseOf(answer), QStringLiteral("upload answered with %1").arg(answer.status));
        return;
    }
    // QHttpServer reads the body in this same arrival and answers at once.
    releaseLoad();
    endedInThisRead_ = true;
    idleTimer_.start();
    state_ = State::Between;
}

void RequestWatcher::refuse(int status, const QString& why, const QString& message) {
    close(failureResponse(status, message.isEmpty() ? QStringLiteral("请求过大或格式错误") : message), why);
}

void RequestWatcher::close(const QByteArray& answer, const QString& why) {
    if (state_ == State::Closed) return;
    state_ = State::Closed;
    stream_.reset();
    releaseLoad();
    requestTimer_.stop();
    idleTimer_.stop();
    logLine(QStringLiteral("connection closed: %1").arg(why));
    // QHttpServer reads nothing more; what still arrives is read and dropped.
    disconnect(socket_, &QTcpSocket::readyRead, nullptr, nullptr);
    if (socket_->isTransactionStarted()) socket_->commitTransaction();
    socket_->readAll();
    socket_->setReadBufferSize(kStreamReadBytes);
    connect(socket_, &QTcpSocket::readyRead, this, [this] { socket_->readAll(); });
    // The answer goes out before the end of the stream, while what the client still sends is
    // read and dropped: closing with unread data would reset the connection and lose the answer.
    // The connection is cut after a grace period in any case.
    auto endStream = [this] {
        if (socket_->bytesToWrite() == 0 && socket_->socketDescriptor() >= 0)
            ::shutdown(int(socket_->socketDescriptor()), SHUT_WR);
    };
    if (!answer.isEmpty()) socket_->write(answer);
    socket_->flush();
    endStream();
    connect(socket_, &QTcpSocket::bytesWritten, this, endStream);
    QTimer::singleShot(kCloseGraceMs, this, [this] {
        socket_->abort();
        socket_->deleteLater();
    });
}

}  // namespace devserver
