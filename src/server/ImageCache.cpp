/*
 * Keeps decoded images in a size-bounded QCache in front of PNG files. Memory and disk are asked
 * separately: a disk hit goes back through store, so the next memory lookup can find it. The mutex
 * covers only memory_; file reads, writes and removals run outside it.
 */
#include "server/ImageCache.h"

#include "foundation/AppPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

// Costs are counted in KiB here and in store: the default 64 MiB becomes a limit of 65536, and a
// limit under 1024 bytes still becomes 1.
ImageCache::ImageCache(QString diskDir, qint64 memoryLimitBytes)
    : diskDir_(std::move(diskDir)), memory_(static_cast<qsizetype>(std::max<qint64>(1, memoryLimitBytes / 1024))) {}

ImageCache& ImageCache::shared() {
    static ImageCache cache;
    return cache;
}

QString ImageCache::dir() const {
    return diskDir_.isEmpty() ? AppPaths::cachesDir() + QStringLiteral("/ImageCache") : diskDir_;
}

QString ImageCache::diskPath(const QString& key) const {
    return dir() + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

QImage ImageCache::imageFromMemory(const QString& key) const {
    QMutexLocker lock(&mutex_);
    const QImage* image = memory_.object(key);
    // Copied under the lock, because the cache owns the object and a later insert may delete it.
    return image ? *image : QImage();
}

QImage ImageCache::imageFromDisk(const QString& key) {
    QImage image(diskPath(key));
    if (!image.isNull()) store(image, key, false);
    return image;
}

void ImageCache::store(const QImage& image, const QString& key, bool toDisk) {
    if (image.isNull() || key.isEmpty()) return;
    {
        QMutexLocker lock(&mutex_);
        // The cache owns the new QImage and deletes it at once if its cost alone exceeds the
        // limit.
        memory_.insert(key, new QImage(image), static_cast<qsizetype>(std::max<qint64>(1, image.sizeInBytes() / 1024)));
    }
    if (!toDisk) return;
    QDir().mkpath(dir());
    QSaveFile file(diskPath(key));
    // The target is replaced only at commit, so a failed encode leaves an earlier PNG intact.
    if (file.open(QIODevice::WriteOnly) && image.save(&file, "PNG")) file.commit();
}

void ImageCache::removeImage(const QString& key, bool fromDisk) {
    {
        QMutexLocker lock(&mutex_);
        memory_.remove(key);
    }
    if (fromDisk) QFile::remove(diskPath(key));
}

void ImageCache::clearMemory() {
    QMutexLocker lock(&mutex_);
    memory_.clear();
}
