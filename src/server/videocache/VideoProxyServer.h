#pragma once
// The inside of the video caching proxy (VideoCacheProxy.h), on the proxy's thread: the listening
// socket, one session per player connection, the downloads and the disk cache.
//
// A session reads one request ("GET" or "HEAD" of /<secret>/<name>?url=<video address>, with or
// without one "Range: bytes=..." range), answers it with "Connection: close" and ends. The answer
// is made of pieces: runs kept in the cache are read from the disk, the gaps between them are
// fetched from the video's server with a range each and kept as they pass. While the video's
// length and type are not known yet, the first piece (the client's range as asked) tells them;
// the answer's head is sent only then, so a refused type or a server error still gets a proper
// status.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTcpServer;
class QTcpSocket;
class QTimer;
class VideoCacheStore;
class VideoProxySession;

class VideoProxyServer : public QObject {
    Q_OBJECT
public:
    VideoProxyServer(QString cacheDir, qint64 maxBytes, QString secret, bool log);
    ~VideoProxyServer() override;

    // Opens the cache and listens on 127.0.0.1 at a free port.
    bool listen(QString* error, quint16* port);

    VideoCacheStore* store() const { return store_.get(); }
    QNetworkAccessManager* network() const { return network_; }
    const QString& secret() const { return secret_; }
    bool log() const { return log_; }
    void setLog(bool on) { log_ = on; }
    void setMaxBytes(qint64 bytes);
    qint64 totalBytes() const;
    void clearCache();

    void sessionEnded(VideoProxySession* session);

private:
    void accept();

    QString cacheDir_;
    qint64 maxBytes_;
    QString secret_;
    bool log_;
    QTcpServer* listener_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;
    std::unique_ptr<VideoCacheStore> store_;
    QSet<VideoProxySession*> sessions_;
};

class VideoProxySession : public QObject {
    Q_OBJECT
public:
    VideoProxySession(QTcpSocket* socket, VideoProxyServer* server);
    ~VideoProxySession() override;

    // The parts of a request the proxy understands; public for the tests of its rules.
    struct Request {
        QByteArray method;
        QString secret;
        QString url;
        bool hasRange = false;
        qint64 first = -1;   // "bytes=first-last", "bytes=first-"
        qint64 last = -1;
        qint64 suffix = -1;  // "bytes=-suffix"
    };
    // Reads the request line and headers; false for anything that is not a request.
    static bool parseRequest(const QByteArray& head, Request& out);
    // The bytes [start, end) of a video of `total` bytes that the range asks for; false when it
    // asks for nothing inside the video.
    static bool resolveRange(const Request& r, qint64 total, qint64& start, qint64& end);

private:
    void readRequest();
    void handle(const Request& r);
    void answerStatus(int status, const QByteArray& extraHeaders = {});
    void sendHead(int status, qint64 total, const QString& contentType);
    void pump();
    void fetch(qint64 from, qint64 to);
    void startOrigin(const QByteArray& range);
    void originHead();
    void drainOrigin();
    void pieceDone();
    void dropOrigin();
    void finish();
    void abortConnection(const QString& why);
    QString describe() const;

    QPointer<QTcpSocket> socket_;
    VideoProxyServer* server_;
    QTimer* idle_ = nullptr;
    QByteArray head_;
    Request request_;
    QString key_;
    bool pinned_ = false;
    bool headSent_ = false;
    bool headOnly_ = false;
    bool cacheable_ = true;
    bool storing_ = true;  // false once the cache refused bytes of this answer
    bool ended_ = false;
    qint64 total_ = -1;
    qint64 pos_ = 0;  // next byte for the client
    qint64 end_ = 0;  // end of what the client gets (exclusive)
    QNetworkReply* origin_ = nullptr;
    bool originChecked_ = false;
    qint64 originPos_ = 0;   // offset of the origin's next byte
    qint64 originEnd_ = -1;  // end of the asked piece (exclusive), -1: to the video's end
    qint64 fromCache_ = 0;
    qint64 fromServer_ = 0;
};
