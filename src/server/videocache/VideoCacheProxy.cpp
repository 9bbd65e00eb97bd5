/*
 * Owns the caching video server and the thread it lives on, and translates between video addresses
 * and local proxy addresses. start() creates both and publishes them once listening has succeeded;
 * stop() takes them down in reverse. Public calls lock mutex_ to read the shared state, and those
 * that need the running server hand a function to its thread and wait for it.
 */
#include "server/videocache/VideoCacheProxy.h"

#include "foundation/AppPaths.h"
#include "foundation/Log.h"
#include "server/videocache/VideoCacheStore.h"
#include "server/videocache/VideoProxyServer.h"

#include <QAtomicPointer>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QUrlQuery>

namespace {

QAtomicPointer<VideoCacheProxy> g_shared;

// Four 32-bit words from the system generator make 16 bytes, written as 32 hex digits that need no
// escaping in a path.
QString randomSecret() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

// Runs `fn` on the proxy's thread and waits for it (inline when already there).
template <class Fn>
void onProxyThread(QThread* thread, QObject* target, Fn fn) {
    // A blocking queued call to the current thread would wait for itself forever, hence the direct
    // call.
    if (QThread::currentThread() == thread)
        fn();
    else
        QMetaObject::invokeMethod(target, fn, Qt::BlockingQueuedConnection);
}

}  // namespace

VideoCacheProxy::VideoCacheProxy() : VideoCacheProxy(Options{}) {}

VideoCacheProxy::VideoCacheProxy(Options options) : options_(std::move(options)) {}

VideoCacheProxy::~VideoCacheProxy() {
    stop();
    // Clears the shared pointer only if it still names this object, so a proxy set later stays
    // registered.
    g_shared.testAndSetOrdered(this, nullptr);
}

VideoCacheProxy* VideoCacheProxy::shared() { return g_shared.loadAcquire(); }

void VideoCacheProxy::setShared(VideoCacheProxy* proxy) { g_shared.storeRelease(proxy); }

void VideoCacheProxy::setConsoleLogEnabled(bool enabled) {
    QMutexLocker lock(&mutex_);
    log_ = enabled;
    // mutex_ stays locked during the wait, so code run by the server must not call a locking
    // method of this class.
    if (server_) onProxyThread(thread_.get(), server_, [server = server_, enabled] { server->setLog(enabled); });
}

bool VideoCacheProxy::consoleLogEnabled() const {
    QMutexLocker lock(&mutex_);
    return log_;
}

QString VideoCacheProxy::resolvedCacheDir() const {
    return options_.cacheDir.isEmpty() ? QDir(AppPaths::cachesDir()).filePath(QStringLiteral("VideoCache")) : options_.cacheDir;
}

bool VideoCacheProxy::start(QString* error) {
    QMutexLocker lock(&mutex_);
    if (server_) return true;
    cacheDir_ = resolvedCacheDir();
    // Each successful start gets a new secret, so proxy addresses handed out before a restart are
    // no longer recognised by originalURL().
    secret_ = randomSecret();
    auto thread = std::make_unique<QThread>();
    thread->setObjectName(QStringLiteral("VideoCacheProxy"));
    thread->start();
    auto* server = new VideoProxyServer(cacheDir_, options_.maxCacheLength, secret_, log_);
    server->moveToThread(thread.get());
    bool ok = false;
    QString why;
    quint16 port = 0;
    // Listening runs on the server's own thread, because Qt sockets belong to the thread that
    // creates them. The blocking call also keeps the captured locals alive until the result is in.
    QMetaObject::invokeMethod(server, [&] { ok = server->listen(&why, &port); }, Qt::BlockingQueuedConnection);
    if (!ok) {
        // Deleted on its own thread while the event loop still runs; after quit() this call would
        // not be served.
        QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
        thread->quit();
        thread->wait();
        if (error) *error = why;
        return false;
    }
    // Members are set only now, so a failed start leaves the proxy in its stopped state.
    thread_ = std::move(thread);
    server_ = server;
    port_ = port;
    return true;
}

void VideoCacheProxy::stop() {
    QMutexLocker lock(&mutex_);
    if (!server_) return;
    // The order matters: the server dies on its thread first, then the loop ends, and wait() must
    // return before the QThread is destroyed, since destroying a running QThread aborts the
    // program.
    QMetaObject::invokeMethod(server_, [server = server_] { delete server; }, Qt::BlockingQueuedConnection);
    server_ = nullptr;
    port_ = 0;
    thread_->quit();
    thread_->wait();
    thread_.reset();
}

bool VideoCacheProxy::isRunning() const {
    QMutexLocker lock(&mutex_);
    return server_ != nullptr;
}

quint16 VideoCacheProxy::port() const {
    QMutexLocker lock(&mutex_);
    return port_;
}

QString VideoCacheProxy::proxyURL(const QString& url) const {
    const QUrl original(url.trimmed());
    const QString scheme = original.scheme().toLower();
    if (!original.isValid() || original.host().isEmpty() || (scheme != u"http" && scheme != u"https")) return url;
    QMutexLocker lock(&mutex_);
    if (!server_) return url;
    // The last part of the path stays at the end, so a player that looks at the name sees the kind.
    QString name = original.fileName(QUrl::FullyDecoded);
    if (name.isEmpty()) name = QStringLiteral("video");
    QUrl proxy;
    proxy.setScheme(QStringLiteral("http"));
    proxy.setHost(QStringLiteral("127.0.0.1"));
    proxy.setPort(port_);
    proxy.setPath(QLatin1Char('/') + secret_ + QLatin1Char('/') + name);
    // The whole address is encoded, so its own "?" and "&" stay inside the one "url" value.
    proxy.setQuery(QStringLiteral("url=") + QString::fromLatin1(QUrl::toPercentEncoding(url.trimmed())), QUrl::StrictMode);
    return proxy.toString(QUrl::FullyEncoded);
}

QString VideoCacheProxy::originalURL(const QString& proxyUrl) const {
    const QUrl u(proxyUrl);
    QMutexLocker lock(&mutex_);
    // The path starts with a slash, so section 0 is empty and section 1 is the secret:
    // "/abc/clip.mp4" gives "abc".
    if (!server_ || u.host() != u"127.0.0.1" || u.port() != port_ ||
        u.path().section(QLatin1Char('/'), 1, 1) != secret_)
        return {};
    return QUrlQuery(u).queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
}

void VideoCacheProxy::setMaxCacheLength(qint64 bytes) {
    QMutexLocker lock(&mutex_);
    options_.maxCacheLength = bytes;
    if (server_) onProxyThread(thread_.get(), server_, [server = server_, bytes] { server->setMaxBytes(bytes); });
}

qint64 VideoCacheProxy::maxCacheLength() const {
    QMutexLocker lock(&mutex_);
    return options_.maxCacheLength;
}

qint64 VideoCacheProxy::totalCacheLength() const {
    QMutexLocker lock(&mutex_);
    qint64 total = 0;
    if (server_) onProxyThread(thread_.get(), server_, [server = server_, &total] { total = server->totalBytes(); });
    return total;
}

QString VideoCacheProxy::cacheDirectory() const {
    QMutexLocker lock(&mutex_);
    // While running, the folder fixed at start is reported; otherwise the one the next start would
    // use.
    return server_ ? cacheDir_ : resolvedCacheDir();
}

void VideoCacheProxy::deleteAllCaches() {
    QMutexLocker lock(&mutex_);
    if (server_) {
        onProxyThread(thread_.get(), server_, [server = server_] { server->clearCache(); });
        return;
    }
    // With no server there is no open store to keep in step, so the folder's files are deleted
    // directly; subfolders are left alone.
    const QString dir = resolvedCacheDir();
    if (!QFileInfo(dir).isDir()) return;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) QFile::remove(f.filePath());
}
