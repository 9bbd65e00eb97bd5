#pragma once
// The local HTTP caching proxy for video: a small HTTP server on 127.0.0.1 (a free port chosen at
// start) that the player opens instead of a video's http(s) address. It answers plain and range
// requests from the disk cache (VideoCacheStore, under the application's cache folder) and fetches
// only the bytes it lacks from the video's server, keeping them as they pass, so a video played
// again is not downloaded again. At most maxCacheLength bytes are kept (1 GiB by default), the
// least recently used videos going first.
//
// Only videos pass: an answer of another content type than video/* is refused (415) and
// logged. A proxy address carries a random secret of the process, so that no other program on
// the device can use the proxy to fetch through the client; only http and https addresses are
// fetched.
//
// The proxy runs on a thread of its own (the sockets, the downloads and the disk). Its public
// operations may be called from any thread. One per process in the program (shared(), set by the
// program); the chat screens start it when the first one loads.

#include <QMutex>
#include <QString>
#include <QUrl>
#include <memory>

class QThread;
class VideoProxyServer;

class VideoCacheProxy {
public:
    static constexpr qint64 kDefaultMaxCacheLength = 1073741824;  // 1 GiB

    struct Options {
        // Empty: <caches folder>/VideoCache, read at start.
        QString cacheDir;
        qint64 maxCacheLength = kDefaultMaxCacheLength;
    };

    VideoCacheProxy();
    explicit VideoCacheProxy(Options options);
    ~VideoCacheProxy();
    VideoCacheProxy(const VideoCacheProxy&) = delete;
    VideoCacheProxy& operator=(const VideoCacheProxy&) = delete;

    // The process's proxy (null when none was set; the program sets one for its whole run).
    static VideoCacheProxy* shared();
    static void setShared(VideoCacheProxy* proxy);

    // The proxy's own diagnostic lines (requests, what came from the cache and from the server).
    void setConsoleLogEnabled(bool enabled);
    bool consoleLogEnabled() const;

    // Listens on 127.0.0.1. True when it runs (also when it already ran); otherwise false with
    // the reason in `error`.
    bool start(QString* error = nullptr);
    // Stops listening, ends every request and writes what the cache knows.
    void stop();
    bool isRunning() const;
    quint16 port() const;

    // The address the player opens for an http(s) video address: the proxy's, when it runs;
    // anything else, or any address while it does not run, comes back unchanged.
    QString proxyURL(const QString& url) const;
    // The video address a proxy address stands for (empty for any other address).
    QString originalURL(const QString& proxyUrl) const;

    void setMaxCacheLength(qint64 bytes);
    qint64 maxCacheLength() const;
    // The bytes kept now (0 while it does not run).
    qint64 totalCacheLength() const;
    QString cacheDirectory() const;
    // Removes every kept video. Requests under way go on from the server.
    void deleteAllCaches();

private:
    QString resolvedCacheDir() const;

    Options options_;
    mutable QMutex mutex_;
    bool log_ = true;
    std::unique_ptr<QThread> thread_;
    VideoProxyServer* server_ = nullptr;  // lives on thread_
    quint16 port_ = 0;
    QString secret_;
    QString cacheDir_;
};
