#pragma once
// Images found again by their address text: a memory layer (bounded) and a disk layer (one PNG
// per address, named by the MD5 of the address, in <data folder>/ImageCache unless a folder is
// given). Safe on any thread.

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QString>

class ImageCache {
public:
    // An empty folder means <data folder>/ImageCache, read at each use.
    explicit ImageCache(QString diskDir = QString(), qint64 memoryLimitBytes = 64 * 1024 * 1024);

    // The process's cache.
    static ImageCache& shared();

    QImage imageFromMemory(const QString& key) const;
    // The disk layer only; a hit is also kept in memory.
    QImage imageFromDisk(const QString& key);
    void store(const QImage& image, const QString& key, bool toDisk = true);
    void removeImage(const QString& key, bool fromDisk = true);
    void clearMemory();

    QString diskPath(const QString& key) const;

private:
    QString dir() const;

    QString diskDir_;
    mutable QMutex mutex_;
    QCache<QString, QImage> memory_;
};
