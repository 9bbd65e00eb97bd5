#pragma once
// The listening side of the REST server. Every connection is watched before QHttpServer reads
// it: the request head is read as it arrives, a declared body above the limit is answered with
// 413 before the body comes, a body that goes on beyond the limit (chunked, or more requests'
// worth of bytes than declared) closes the connection, and so does a request that is not complete
// within the request time-out or a connection left idle beyond the idle time-out. The socket's
// read buffer is capped as well, so that nothing reads an unlimited amount into memory.

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

namespace devserver {

struct HttpLimits {
    qint64 maxBodyBytes = 8 * 1024 * 1024;         // a REST request's body
    qint64 maxUploadBodyBytes = 64 * 1024 * 1024;  // a file upload's body ("/api/files/...")
    qint64 maxHeadBytes = 64 * 1024;               // the request line and headers
    int requestTimeoutMs = 30000;                  // from a request's first byte to its last
    int idleTimeoutMs = 120000;                    // between requests
};

class GuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit GuardedTcpServer(const HttpLimits& limits, QObject* parent = nullptr);

protected:
    void incomingConnection(qintptr handle) override;

private:
    HttpLimits limits_;
};

// Should QHttpServer drop every connection of a socket and leave it open, this socket tells its
// watcher, which closes it.
class GuardedSocket : public QTcpSocket {
    Q_OBJECT
public:
    using QTcpSocket::QTcpSocket;
    std::function<void()> onAllDisconnected;

protected:
    void disconnectNotify(const QMetaMethod& signal) override;
};

// Reads along with QHttpServer (its readyRead slot is connected first), keeping count of where
// each request ends. A child of the socket.
class RequestWatcher : public QObject {
    Q_OBJECT
public:
    RequestWatcher(GuardedSocket* socket, const HttpLimits& limits);

private:
    enum class State { Between, Head, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailers, Closed };

    void onReadyRead();
    // False once the connection has been closed.
    bool feed(const char* data, qsizetype size);
    // Whether the byte may come next in a request head.
    bool headByte(char c);
    bool headComplete();
    bool chunkSizeLine(const QByteArray& line);
    void beginRequest();
    void endRequest();
    void refuse(int status, const QByteArray& reason, const QString& why);
    void close(const QByteArray& response, const QString& why);
    qint64 chunkedAllowance() const { return bodyLimit_ * 2 + limits_.maxHeadBytes; }

    GuardedSocket* socket_;
    HttpLimits limits_;
    State state_ = State::Between;
    QByteArray line_;       // the request head, or the current chunk line
    bool methodRead_ = false;
    qint64 remaining_ = 0;  // bytes still to come of the body or of the current chunk
    qint64 bodyLimit_ = 0;
    qint64 bodyBytes_ = 0;     // bytes of a chunked body so far, as sent
    qint64 decodedBytes_ = 0;  // and their content
    QTimer requestTimer_;
    QTimer idleTimer_;
};

}  // namespace devserver
