#pragma once
// The listening side of the REST server. Every connection is watched before QHttpServer reads
// it: the request head is read as it arrives and decided on before any of its body is accepted.
// A declared body above the limit is answered with 413, a request its admission refuses (an
// upload to an unknown address or without its credentials) with its answer, in both cases before
// the body comes; a body that goes on beyond the limit (chunked, or more requests' worth of bytes
// than declared) closes the connection, and so does a request that is not complete within the
// request time-out or a connection left idle beyond the idle time-out.
//
// What a request may hold in memory is bounded: bodies that QHttpServer reads whole (REST
// requests) count against one allowance for all connections together, and the socket's read
// buffer is capped. Uploads are streamed instead: their admission hands the body to a BodyStream
// (which keeps it on disk) as it arrives, QHttpServer never sees the request, and the stream's
// answer ends the connection. Streams are bounded per owner (the signed-in user, or everyone
// without one together) and in all; a request beyond either bound is answered 503 from its head.

#include "devserver/Envelope.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace devserver {

struct HttpLimits {
    qint64 maxBodyBytes = 8 * 1024 * 1024;         // a REST request's body
    qint64 maxUploadBodyBytes = 64 * 1024 * 1024;  // an upload's body ("/api/files/...")
    qint64 maxHeadBytes = 64 * 1024;               // the request line and headers
    qint64 maxBufferedBytes = 32 * 1024 * 1024;    // REST bodies in memory at once, all connections
    int maxStreams = 16;                           // uploads at once
    int maxStreamsPerOwner = 4;                    // uploads at once of one user (or of everyone unsigned)
    int requestTimeoutMs = 30000;                  // from a request's first byte to its last
    int idleTimeoutMs = 120000;                    // between requests
};

// A request head as the guard read it.
struct RequestHead {
    QByteArray method;
    QByteArray path;   // the target's path, as sent (percent-encoded), without the query
    QByteArray query;  // after "?", as sent
    HeaderList headers;
    std::optional<qint64> contentLength;
    bool chunked = false;

    QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
    // The path without its leading slashes ("api/files/...").
    QByteArray route() const;
};

// A complete answer of the guard's own (refusals, the answers of streamed requests).
struct HttpAnswer {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
};

// Takes an admitted request's body as it arrives and answers the request once it is complete.
class BodyStream {
public:
    virtual ~BodyStream() = default;
    // False when the body cannot be taken (malformed, cannot be kept): the request is refused
    // with 400 and the connection closes.
    virtual bool write(const char* data, qsizetype size) = 0;
    // The whole body has arrived.
    virtual HttpAnswer finish() = 0;
};

// What becomes of a request whose head has arrived: read by QHttpServer (the default), refused
// with an answer, or streamed.
struct Admission {
    std::optional<HttpAnswer> refusal;
    std::unique_ptr<BodyStream> stream;
    QString owner;  // whose streams it counts among ("" for requests without a signed-in user)

    static Admission refuse(int status, const QString& message);
    static Admission streamTo(std::unique_ptr<BodyStream> stream, const QString& owner);
};
using Admit = std::function<Admission(const RequestHead&)>;

// What all connections of one server hold at once; shared by the server and its watchers.
struct GuardLoad {
    qint64 bufferedBytes = 0;
    int streams = 0;
    QHash<QString, int> streamsByOwner;
};

class GuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    GuardedTcpServer(const HttpLimits& limits, Admit admit, QObject* parent = nullptr);

protected:
    void incomingConnection(qintptr handle) override;

private:
    HttpLimits limits_;
    Admit admit_;
    std::shared_ptr<GuardLoad> load_ = std::make_shared<GuardLoad>();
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
// each request ends; takes the connection over for a streamed request. A child of the socket.
class RequestWatcher : public QObject {
    Q_OBJECT
public:
    RequestWatcher(GuardedSocket* socket, const HttpLimits& limits, Admit admit, std::shared_ptr<GuardLoad> load);
    ~RequestWatcher() override;

private:
    enum class State { Between, Head, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailers, Closed };

    void onReadyRead();
    // Reads on from where a streamed request's head ended, QHttpServer no longer reading.
    void takeOver();
    // False once the connection has been closed or taken over in the middle of the data.
    bool feed(const char* data, qsizetype size);
    // Whether the byte may come next in a request head.
    bool headByte(char c);
    bool headComplete();
    bool chunkSizeLine(const QByteArray& line);
    // Body bytes of the current request: to the stream, or counted only.
    bool body(const char* data, qsizetype size);
    // Holds `bytes` more of buffered body against the shared allowance; false (refused) beyond it.
    bool reserve(qint64 bytes);
    void releaseLoad();
    void beginRequest();
    void endRequest();
    void refuse(int status, const QString& why, const QString& message = QString());
    void close(const QByteArray& response, const QString& why);
    qint64 chunkedAllowance() const { return bodyLimit_ * 2 + limits_.maxHeadBytes; }

    GuardedSocket* socket_;
    HttpLimits limits_;
    Admit admit_;
    std::shared_ptr<GuardLoad> load_;
    State state_ = State::Between;
    QByteArray line_;       // the request head, or the current chunk line
    bool methodRead_ = false;
    qint64 remaining_ = 0;  // bytes still to come of the body or of the current chunk
    qint64 bodyLimit_ = 0;
    qint64 bodyBytes_ = 0;     // bytes of a chunked body so far, as sent
    qint64 decodedBytes_ = 0;  // and their content
    qint64 held_ = 0;          // body bytes of the current request held for QHttpServer
    qint64 reserved_ = 0;      // of them, counted against the shared allowance
    std::unique_ptr<BodyStream> stream_;
    QString streamOwner_;
    bool streamCounted_ = false;    // holds one of the streams of its owner and of all
    bool continueExpected_ = false; // the streamed request's head asked for "100 Continue"
    bool streaming_ = false;        // the connection is this watcher's alone
    qsizetype takeOverAt_ = -1;     // where in the data being fed a streamed request's head ended
    bool endedInThisRead_ = false;  // a request ended in the data of the current arrival
    QTimer requestTimer_;
    QTimer idleTimer_;
};

}  // namespace devserver
