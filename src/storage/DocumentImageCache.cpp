/*
 * Turns a picture address into a cache file path and serves the picture from that file, fetching
 * it first when the file is absent. The calls that show or cache a picture end in download(),
 * which looks at the disk on the calling thread, fetches and saves on a serial worker, and returns
 * to the main queue to touch the view. Path building, saving and scaling are static helpers that
 * report failure through an empty text, a null image or false. The two worker queues are created
 * on demand under one mutex.
 */
#include "storage/DocumentImageCache.h"

#include "foundation/FileTool.h"
#include "foundation/Log.h"
#include "foundation/PropertyList.h"
#include "storage/FileMeta.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QSaveFile>
#include <QUrl>

namespace {

QImage httpLoad(const QString& url) {
    const QUrl address(url);
    // Text without a scheme, such as "host/a.png", is turned away here, before a network client is
    // created.
    if (!address.isValid() || address.scheme().isEmpty()) return QImage();
    // Runs on the worker thread: its own client and event loop.
    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setTransferTimeout(30000);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that is already finished has emitted its signal, so entering the loop then would
    // wait for a quit that never comes. The transfer time-out makes a stalled request finish with
    // an error, which ends the wait.
    if (!reply->isFinished()) loop.exec();
    QImage image;
    if (reply->error() == QNetworkReply::NoError) image = QImage::fromData(reply->readAll());
    delete reply;
    return image;
}

QImage plainDefault() {
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(QColor(0xCC, 0xCC, 0xCC));
    return image;
}

}  // namespace

DocumentImageManager::DocumentImageManager(Loader loader)
    : loader_(loader ? std::move(loader) : Loader(httpLoad)), defaultImage_(plainDefault()) {}

DocumentImageManager::~DocumentImageManager() {
    // The worker finishes what is queued before it goes; nothing it does touches this object.
    std::lock_guard<std::mutex> lock(queueMutex_);
    ioQueue_.reset();
    avatarQueue_.reset();
}

std::shared_ptr<SerialQueue> DocumentImageManager::runOnIOThread() {
    // The lock makes the check and the creation one step, so two threads calling at once get the
    // same queue.
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (!ioQueue_) ioQueue_ = SerialQueue::create(QStringLiteral("myIOQueue"));
    return ioQueue_;
}

std::shared_ptr<SerialQueue> DocumentImageManager::runOnAvatarThread() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (!avatarQueue_) avatarQueue_ = SerialQueue::create(QStringLiteral("myAvatarQueue"));
    return avatarQueue_;
}

QString DocumentImageManager::liGetImgNameFromURL(const QString& url) {
    QString s = url;
    s.remove(QStringLiteral("//"));
    const qsizetype slash = s.indexOf(QLatin1Char('/'));
    // Without a "/" left the whole address is the name.
    QString name = slash >= 0 ? s.mid(slash + 1) : s;
    name.remove(QLatin1Char('/'));
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex());
    return FileMeta::safeFileName(name, md5);
}

QString DocumentImageManager::getFilePath(const QString& name, const QString& folder) {
    // Cleaning first resolves inner steps, so the test sees where the folder really ends up:
    // "a/../b" becomes "b" and passes, while "a/../../b" becomes "../b" and is refused.
    const QString clean = QDir::cleanPath(folder);
    if (QDir::isAbsolutePath(clean) || clean == QLatin1String("..") || clean.startsWith(QLatin1String("../"))) {
        IMLOG(QStringLiteral("[DocumentImageManager] 目录不在文档目录内，拒绝：%1").arg(folder));
        return QString();
    }
    const QString dir = FileTool::getCachedPath() + QLatin1Char('/') + clean;
    if (!QFileInfo(dir).isDir()) {
        IMLOG(QStringLiteral("there is no Directory: %1").arg(dir));
        // Lookups such as isDownload() come through here too, so they also create the folder. A
        // failed creation is not reported here; it shows when a save to the returned path fails.
        QDir().mkpath(dir);
    }
    return dir + QLatin1Char('/') + name;
}

QString DocumentImageManager::getFilePath(const QString& name) { return FileTool::getCachedPath() + QLatin1Char('/') + name; }

void DocumentImageManager::addImgFromDocument(const std::shared_ptr<DocumentImageView>& view, const QString& folder,
                                              const QString& url, bool /*isGroup*/) {
    download(view, folder, url, true, true);
}

void DocumentImageManager::downimg(const std::shared_ptr<DocumentImageView>& view, const QString& folder,
                                   const QString& url) {
    download(view, folder, url, true, false);
}

void DocumentImageManager::downimg1(const QString& folder, const QString& url) { download(nullptr, folder, url, false, false); }

void DocumentImageManager::download(const std::shared_ptr<DocumentImageView>& view, const QString& folder,
                                    const QString& url, bool show, bool showDefault) {
    const QString path = getFilePath(liGetImgNameFromURL(url), folder);
    // An empty path means the folder was refused: nothing is fetched and the view is left
    // untouched.
    if (path.isEmpty()) return;
    // A cached picture is set directly on the calling thread, so a call that passes a view belongs
    // on the main thread.
    if (QFileInfo(path).isFile()) {
        if (show && view) view->setImage(getImagefrompath(path));
        return;
    }
    if (show && view) view->addActivity();
    // The task holds the view weakly and takes copies of the loader, path and default picture, so
    // it needs neither the view nor the manager to stay alive. A later setDefaultImage() does not
    // affect downloads already queued.
    std::weak_ptr<DocumentImageView> weakView = view;
    const Loader loader = loader_;
    const QImage fallback = defaultImage_;
    runOnIOThread()->async([weakView, loader, url, path, show, showDefault, fallback] {
        const QImage image = loader(url);
        // The result of the save is not looked at: a picture that could not be written is still
        // shown, and the next request finds no file and fetches again.
        if (!image.isNull()) savepicturefromimage(image, path);
        if (!show) return;
        Queue::main()->async([weakView, image, showDefault, fallback] {
            const auto v = weakView.lock();
            if (!v) return;
            // Stopped before the outcome is looked at, so the indicator started in download() also
            // ends after a failed fetch.
            v->stopActivity();
            if (!image.isNull()) v->setImage(image);
            else if (showDefault) v->setImage(fallback);
        });
    });
}

QString DocumentImageManager::isDownload(const QString& folder, const QString& url) {
    const QString path = getFilePath(liGetImgNameFromURL(url), folder);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

QString DocumentImageManager::gedImgToImgViewFromDocumentPath(const QString& folder, const QString& url) {
    return getFilePath(liGetImgNameFromURL(url), folder);
}

void DocumentImageManager::delImgToImgViewFromDocumentORURL(const QString& folder, const QString& url) {
    const QString path = getFilePath(liGetImgNameFromURL(url), folder);
    if (!path.isEmpty() && QFileInfo(path).isFile()) QFile::remove(path);
}

// The loader runs on the calling thread, so the caller waits for the whole fetch;
// savePicturefromurl() waits in the same way.
QImage DocumentImageManager::loadImagefromUrl(const QString& url) { return loader_(url); }

QImage DocumentImageManager::getImagefrompath(const QString& path) { return path.isEmpty() ? QImage() : QImage(path); }

bool DocumentImageManager::savepicturefromimage(const QImage& image, const QString& path) {
    if (image.isNull() || path.isEmpty()) return false;
    // The target is replaced only by commit(). If encoding fails, the short-circuit skips commit()
    // and an earlier file at the path stays as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

bool DocumentImageManager::savePicturefromimage(const QImage& image, const QString& path, const QString& imgName) {
    if (path.isEmpty()) return false;  // no writable application package here
    return savepicturefromimage(image, path + QLatin1Char('/') + FileMeta::safeFileName(imgName));
}

bool DocumentImageManager::savePicturefromurl(const QString& url, const QString& path, const QString& imgName) {
    return savePicturefromimage(loadImagefromUrl(url), path, imgName);
}

bool DocumentImageManager::saveDictionary(const QVariantMap& dictionary, const QString& filePath) {
    // An XML property list of the text values.
    QVariantMap texts;
    // A value with no text form, such as a nested map, is stored as an empty text.
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it) texts.insert(it.key(), it.value().toString());
    return PropertyList::writeFile(filePath, texts);
}

bool DocumentImageManager::deleteFileAtPaths(const QString& path) { return FileTool::removeFile(path); }

QImage DocumentImageManager::imageWithImageSimple(const QImage& image, const QSize& size) {
    if (image.isNull() || size.isEmpty()) return QImage();
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage DocumentImageManager::scaleImage(const QImage& image, double factor) {
    if (image.isNull() || factor <= 0) return QImage();
    // With factor 0.5 a 101 x 50 picture becomes 51 x 25. A factor so small that a side rounds to
    // 0 gives a null image, because imageWithImageSimple() refuses an empty size.
    return imageWithImageSimple(image, QSize(qRound(image.width() * factor), qRound(image.height() * factor)));
}
