/*
 * Downloads a video address into a uniquely named file inside a fresh temporary folder and hands
 * the path to a callback. Data goes from the reply to disk in pieces, and the outcome is decided
 * once, when the reply finishes. An empty path stands for failure, and a file or folder begun by
 * then has gone through removeFetched. After success both stay until the receiver calls
 * removeFetched.
 */
#include "media/player/VideoFetcher.h"

#include "foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryDir>
#include <QUuid>

namespace {

bool fetchable(const QString& url) {
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// The suffix of the address's path, when it is a plain one, for the player of the album copy.
QString suffixOf(const QString& url) {
    const QString suffix = QFileInfo(QUrl(url).path()).suffix().toLower();
    static const QStringList known{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                   QStringLiteral("webm"), QStringLiteral("mkv"), QStringLiteral("avi")};
    // The query plays no part: /a/clip.MOV?x=1 gives mov, while /play.php or a path without a
    // suffix falls back to mp4.
    return known.contains(suffix) ? suffix : QStringLiteral("mp4");
}

class NetworkVideoFetcher final : public VideoFetcher {
public:
    void fetch(const QString& url, Done done) override {
        // A refused address is answered at once, so done can run before fetch returns.
        if (!fetchable(url)) {
            if (done) done(QString());
            return;
        }
        QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("imclient-video-XXXXXX")));
        if (!dir.isValid()) {
            if (done) done(QString());
            return;
        }
        // The download outlives this function, so the folder must not vanish when dir goes out of
        // scope.
        dir.setAutoRemove(false);
        const QString path = QDir(dir.path()).filePath(QUuid::createUuid().toString(QUuid::Id128) +
                                                       QLatin1Char('.') + suffixOf(url));
        auto file = std::make_shared<QFile>(path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            removeFetched(path);
            if (done) done(QString());
            return;
        }
        QNetworkRequest request{QUrl(url)};
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = network_.get(request);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, file] { file->write(reply->readAll()); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, file, path, done] {
            file->write(reply->readAll());
            file->close();
            // close() flushes buffered data, so the file's error is read after it; an HTTP error
            // such as 404 also counts as failure.
            const bool ok = reply->error() == QNetworkReply::NoError && file->error() == QFileDevice::NoError;
            reply->deleteLater();
            if (!ok) {
                IMLOG(QStringLiteral("video download failed: %1").arg(Log::content(reply->errorString())));
                removeFetched(path);
            }
            if (done) done(ok ? path : QString());
        });
    }

private:
    QNetworkAccessManager network_;
};

}  // namespace

void VideoFetcher::removeFetched(const QString& path) {
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    // The file goes first because rmdir removes only an empty folder.
    QFile::remove(path);
    // Only the fetcher's own folder goes with it.
    if (info.dir().dirName().startsWith(QLatin1String("imclient-video-"))) QDir().rmdir(info.absolutePath());
}

std::shared_ptr<VideoFetcher> VideoFetcher::createDefault() { return std::make_shared<NetworkVideoFetcher>(); }
