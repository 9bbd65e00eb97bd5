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

void logLine(const QString& text) { std::fprintf(stderr, "devserver http: %s\n", text.toUtf8().constData()); }

QByteArray response(int status, const QByteArray& reason, const QString& msg) {
    const QByteArray body = failureReply(status, msg);
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// The path of a request target ("/a/b?c", or "http://host/a/b").
QByteArray pathOf(QByteArray target) {
    if (const qsizetype scheme = target.indexOf("://"); scheme > 0 && scheme < 8) {
        const qsizetype slash = target.indexOf('/', scheme + 3);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    if (const qsizetype q = target.indexOf('?'); q >= 0) target.truncate(q);
    return target;
}

bool hasToken(const QByteArray& value, const QByteArray& token) {
    for (const QByteArray& part : value.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

GuardedTcpServer::GuardedTcpServer(const HttpLimits& limits, QObject* parent) : QTcpServer(parent), limits_(limits) {}

void GuardedTcpServer::incomingConnection(qintptr handle) {
    auto* socket = new GuardedSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // The most a request may hold in memory; a connection that would need more stops being read.
    socket->setReadBufferSize(limits_.maxUploadBodyBytes + 2 * limits_.maxHeadBytes);
    new RequestWatcher(socket, limits_);
    addPendingConnection(socket);
}

void GuardedSocket::disconnectNotify(const QMetaMethod& signal) {
    // Every connection gone at once (an invalid signal): queued, as it comes from inside QHttpServer.
    if (!signal.isValid() && onAllDisconnected) QMetaObject::invokeMethod(this, onAllDisconnected, Qt::QueuedConnection);
}

RequestWatcher::RequestWatcher(GuardedSocket* socket, const HttpLimits& limits)
    : QObject(socket), socket_(socket), limits_(limits) {
    socket->onAllDisconnected = [this] {
        close(response(400, "Bad Request", QStringLiteral("请求格式错误")), QStringLiteral("request not understood"));
    };
    // Connected before QHttpServer takes the socket, so this runs first on every arrival.
    connect(socket, &QTcpSocket::readyRead, this, &RequestWatcher::onReadyRead);
    requestTimer_.setSingleShot(true);
    requestTimer_.setInterval(limits_.requestTimeoutMs);
    idleTimer_.setSingleShot(true);
    idleTimer_.setInterval(limits_.idleTimeoutMs);
    connect(&requestTimer_, &QTimer::timeout, this, [this] {
        close(response(408, "Request Timeout", QStringLiteral("请求超时")),
              QStringLiteral("request not complete after %1 ms").arg(limits_.requestTimeoutMs));
    });
    connect(&idleTimer_, &QTimer::timeout, this,
            [this] { close({}, QStringLiteral("idle for %1 ms").arg(limits_.idleTimeoutMs)); });
    // The connection's first request is due from the start.
    requestTimer_.start();
}

void RequestWatcher::onReadyRead() {
    if (state_ == State::Closed) return;
    // What QHttpServer has not read yet: it reads everything at each arrival.
    const QByteArray fresh = socket_->peek(socket_->bytesAvailable());
    feed(fresh.constData(), fresh.size());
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
                refuse(400, "Bad Request", QStringLiteral("not a request head"));
                return false;
            }
            line_.append(c);
            if (line_.size() > limits_.maxHeadBytes) {
                refuse(431, "Request Header Fields Too Large", QStringLiteral("request head above %1 bytes").arg(limits_.maxHeadBytes));
                return false;
            }
            if (c == '\n' && (line_.endsWith("\n\n") || line_.endsWith("\n\r\n")) && !headComplete()) return false;
            break;
        }
        case State::Body: {
            const qint64 take = std::min<qint64>(remaining_, size - i);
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
                refuse(413, "Payload Too Large", QStringLiteral("chunked body above %1 bytes").arg(chunkedAllowance()));
                return false;
            }
            if (line_.size() > (state_ == State::Trailers ? limits_.maxHeadBytes : kMaxChunkLine)) {
                refuse(400, "Bad Request", QStringLiteral("chunk line too long"));
                return false;
            }
            if (c != '\n') break;
            const QByteArray line = line_.trimmed();
            line_.clear();
            if (state_ == State::ChunkSize) {
                if (!chunkSizeLine(line)) return false;
            } else if (state_ == State::ChunkDataEnd) {
                if (!line.isEmpty()) {
                    refuse(400, "Bad Request", QStringLiteral("chunk without its line end"));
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
    const QByteArray method = requestLine.value(0);
    const QByteArray path = pathOf(requestLine.value(1));
    std::optional<qint64> contentLength;
    bool chunked = false, upgrade = false, connectionUpgrade = false;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QByteArray header = lines.at(n).trimmed();
        const qsizetype colon = header.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = header.left(colon).trimmed().toLower();
        const QByteArray value = header.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = value.size() <= 18 && !value.isEmpty();
            for (char c : value) ok = ok && c >= '0' && c <= '9';
            const qint64 length = ok ? value.toLongLong(&ok) : -1;
            if (!ok || (contentLength && *contentLength != length)) {
                refuse(400, "Bad Request", QStringLiteral("bad Content-Length"));
                return false;
            }
            contentLength = length;
        } else if (name == "transfer-encoding") {
            if (value.compare("chunked", Qt::CaseInsensitive) != 0) {
                refuse(400, "Bad Request", QStringLiteral("transfer encoding not served"));
                return false;
            }
            chunked = true;
        } else if (name == "upgrade") {
            upgrade = true;
        } else if (name == "connection") {
            connectionUpgrade = connectionUpgrade || hasToken(value, "upgrade");
        }
    }
    if ((upgrade && connectionUpgrade) || method == "CONNECT") {
        refuse(400, "Bad Request", QStringLiteral("no protocol upgrade here"));
        return false;
    }
    if (chunked && contentLength) {
        refuse(400, "Bad Request", QStringLiteral("both Content-Length and chunked"));
        return false;
    }
    QByteArray route = path;
    while (route.startsWith('/')) route.remove(0, 1);
    bodyLimit_ = route.startsWith("api/files/") ? limits_.maxUploadBodyBytes : limits_.maxBodyBytes;
    if (contentLength && *contentLength > bodyLimit_) {
        refuse(413, "Payload Too Large",
               QStringLiteral("%1 declares %2 bytes, above %3").arg(QString::fromLatin1(path.left(80))).arg(*contentLength).arg(bodyLimit_));
        return false;
    }
    if (chunked) {
        bodyBytes_ = 0;
        decodedBytes_ = 0;
        state_ = State::ChunkSize;
    } else if (contentLength.value_or(0) > 0) {
        remaining_ = *contentLength;
        state_ = State::Body;
    } else {
        endRequest();
    }
    return true;
}

bool RequestWatcher::chunkSizeLine(const QByteArray& line) {
    QByteArray hex = line;
    if (const qsizetype semicolon = hex.indexOf(';'); semicolon >= 0) hex = hex.left(semicolon).trimmed();
    bool ok = !hex.isEmpty() && hex.size() <= 15;
    for (char c : hex) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    const qint64 chunk = ok ? hex.toLongLong(&ok, 16) : -1;
    if (!ok) {
        refuse(400, "Bad Request", QStringLiteral("bad chunk size"));
        return false;
    }
    if (chunk == 0) {
        state_ = State::Trailers;
        return true;
    }
    if (chunk > bodyLimit_ - decodedBytes_) {
        refuse(413, "Payload Too Large", QStringLiteral("chunked body above %1 bytes").arg(bodyLimit_));
        return false;
    }
    decodedBytes_ += chunk;
    remaining_ = chunk;
    state_ = State::ChunkData;
    return true;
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
    idleTimer_.start();
    line_.clear();
    state_ = State::Between;
}

void RequestWatcher::refuse(int status, const QByteArray& reason, const QString& why) {
    close(response(status, reason, QStringLiteral("请求过大或格式错误")), why);
}

void RequestWatcher::close(const QByteArray& answer, const QString& why) {
    if (state_ == State::Closed) return;
    state_ = State::Closed;
    requestTimer_.stop();
    idleTimer_.stop();
    logLine(QStringLiteral("connection closed: %1").arg(why));
    // QHttpServer reads nothing more; what still arrives is read and dropped.
    disconnect(socket_, &QTcpSocket::readyRead, nullptr, nullptr);
    if (socket_->isTransactionStarted()) socket_->commitTransaction();
    socket_->readAll();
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
