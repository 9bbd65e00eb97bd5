/*
 * Saves pictures and videos as new files in two folders and keeps the library object that the
 * process shares. The save methods check their input, choose a suffix and pass a callback that
 * fills the file; writeUnique() makes the folder, claims a free name and removes the file again
 * when the callback fails. Bad input, a missing folder and a failed write all come back as an
 * empty optional.
 */
#include "shell/media/PhotoLibrary.h"

#include "foundation/Log.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <functional>

namespace {

QMutex& sharedMutex() {
    static QMutex m;
    return m;
}
std::shared_ptr<PhotoLibrary>& sharedLibrary() {
    static std::shared_ptr<PhotoLibrary> library;
    return library;
}

// Keeps a short alphanumeric suffix in lower case, so "GIF" becomes "gif"; an empty one, or
// "tar.gz" with its dot, gives the fallback.
QString cleanSuffix(const QString& suffix, const QString& fallback) {
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    return ok.match(suffix).hasMatch() ? suffix.toLower() : fallback;
}

// Writes the bytes into a file of a new name in the folder; never replaces an existing file.
std::optional<QString> writeUnique(const QString& dir, const QString& prefix, const QString& suffix,
                                   const std::function<bool(QFile&)>& write) {
    if (!QDir().mkpath(dir)) {
        IMLOG(QStringLiteral("album folder cannot be created: %1").arg(dir));
        return std::nullopt;
    }
    // Local time to the second, taken once; the number n separates saves within one second, so the
    // second of them finds _1 taken and gets _2.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    for (int n = 1; n < 10000; ++n) {
        const QString path = QDir(dir).filePath(QStringLiteral("%1_%2_%3.%4").arg(prefix, stamp).arg(n).arg(suffix));
        QFile file(path);
        // NewOnly makes the test for a free name and the creation one step; a separate test
        // beforehand would let two savers claim the same name.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Only a taken name is worth another number. Other failures, such as a folder without
            // write permission, would repeat for each number, so they end the search.
            if (QFileInfo::exists(path)) continue;
            return std::nullopt;
        }
        if (!write(file)) {
            file.close();
            file.remove();
            return std::nullopt;
        }
        file.close();
        return path;
    }
    return std::nullopt;
}

}  // namespace

std::shared_ptr<PhotoLibrary> PhotoLibrary::shared() {
    QMutexLocker lock(&sharedMutex());
    // Made on first use, and again after setShared(nullptr). The returned shared_ptr keeps a
    // library alive for its caller even if another one is installed meanwhile.
    if (!sharedLibrary()) sharedLibrary() = std::make_shared<FolderPhotoLibrary>();
    return sharedLibrary();
}

void PhotoLibrary::setShared(std::shared_ptr<PhotoLibrary> library) {
    QMutexLocker lock(&sharedMutex());
    sharedLibrary() = std::move(library);
}

FolderPhotoLibrary::FolderPhotoLibrary(QString picturesDir, QString videosDir)
    : pictures_(picturesDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                      : std::move(picturesDir)),
      videos_(videosDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)
                                  : std::move(videosDir)) {}

std::optional<QString> FolderPhotoLibrary::saveImage(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    // JPEG cannot hold transparency. The test looks at the pixel format, not the pixels, so a
    // fully opaque picture in an ARGB format is also saved as PNG.
    const bool alpha = image.hasAlphaChannel();
    return writeUnique(pictures_, QStringLiteral("IMG"), alpha ? QStringLiteral("png") : QStringLiteral("jpg"),
                       [&](QFile& file) { return image.save(&file, alpha ? "PNG" : "JPG", 95); });
}

std::optional<QString> FolderPhotoLibrary::saveImageData(const QByteArray& bytes, const QString& suffix) {
    if (bytes.isEmpty()) return std::nullopt;
    return writeUnique(pictures_, QStringLiteral("IMG"), cleanSuffix(suffix, QStringLiteral("jpg")),
                       [&](QFile& file) { return file.write(bytes) == bytes.size(); });
}

std::optional<QString> FolderPhotoLibrary::saveVideo(const QString& path) {
    QFile source(path);
    if (!QFileInfo(path).isFile() || !source.open(QIODevice::ReadOnly)) return std::nullopt;
    return writeUnique(videos_, QStringLiteral("VID"), cleanSuffix(QFileInfo(path).suffix(), QStringLiteral("mp4")),
                       [&](QFile& file) {
                           QByteArray chunk;
                           // Copies up to 1 MiB at a time, so a long video is never held in memory
                           // whole.
                           while (!(chunk = source.read(1 << 20)).isEmpty())
                               if (file.write(chunk) != chunk.size()) return false;
                           // read() returns an empty array both at the end of the file and on an
                           // error; the error state tells a complete copy from one cut short.
                           return source.error() == QFileDevice::NoError;
                       });
}
