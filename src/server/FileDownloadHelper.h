#pragma once
// Downloads of one account: avatars (through the image cache), user photos and plain files into a
// folder. Main thread only; every download goes through the process's one HTTP client
// (NetworkAccess) and uses standard certificate checks.

#include "server/FileUploadHelper.h"
#include "server/HeadHelper.h"
#include "server/ImageCache.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class FileDownloadHelper {
public:
    using ImageComplete = std::function<void(bool success, const QImage& image)>;
    using FileComplete = std::function<void(bool success, const QString& savedPath)>;
    using Progress = std::function<void(qint64 completed, qint64 total)>;

    FileDownloadHelper(QString uid, TransferContext context, ImageCache* cache = &ImageCache::shared());

    HeadHelper& headHelper() { return headHelper_; }
    const QString& uid() const { return uid_; }
    ImageCache& imageCache() { return *cache_; }

    void loadUserAvatarWithFileName(const std::optional<QString>& fileName, const std::optional<QString>& uid,
                                    const QString& logTag, const ImageComplete& complete);
    void loadUserAvatarWithFileName(const std::optional<QString>& fileName, const std::optional<QString>& uid,
                                    const QString& avatarVersion, const QString& logTag, const ImageComplete& complete);
    void loadUserAvatarWithUID(const std::optional<QString>& uid, const QString& logTag, const ImageComplete& complete,
                               bool donotLoadFromDisk);
    void loadUserAvatarWithUID(const std::optional<QString>& uid, const QString& avatarVersion, const QString& logTag,
                               const ImageComplete& complete, bool donotLoadFromDisk);
    void loadUserAvatar(bool fileNameRequired, const std::optional<QString>& fileName, const std::optional<QString>& uid,
                        const QString& avatarVersion, const QString& logTag, const ImageComplete& complete,
                        bool donotLoadFromDisk);

    // The image cached under the address: with the flag set memory then disk, else memory only.
    QImage getUserAvatarFromImageCache(const QString& url, bool donotLoadFromDisk);
    void loadGroupAvatar(const std::optional<QString>& gid, const QString& logTag, const ImageComplete& complete);
    // Drops the image cached under the user's avatar address (without version), then completes.
    void clearCacheWithUrl(const QString& uid, const std::function<void(bool)>& finish = nullptr);
    void clearGroupAvatarCache(const std::optional<QString>& gid);
    QString getGroupAvatarDownloadURL(const QString& gid) const;

    // Downloads the address into the folder under the name the server suggests, reduced to a safe
    // base name (the address's last path segment when the server suggests none). The file is
    // written under a unique temporary name and moved into place once complete.
    void downloadCommonFile(const QString& url, const QString& dir, const Progress& pg, const FileComplete& complete);

    void loadUserPhoto(const std::optional<QString>& url, const QString& logTag, const ImageComplete& complete);
    QString getUserAvatarDownloadURLExt(bool withTag, const QString& fileName, const QString& uid) const;

    // The file name to save a download under: the Content-Disposition's filename* or filename,
    // else the address's last path segment, made a safe base name ("download" when nothing is left).
    static QString suggestedFileName(const QByteArray& contentDisposition, const QUrl& url);

    // Downloads an image (the platform's URL cache allowed); null on any failure.
    static void downloadImage(const QString& url, const std::function<void(const QImage&)>& done);

private:
    QString avatarBase() const;

    QString uid_;
    TransferContext context_;
    HeadHelper headHelper_;
    ImageCache* cache_;
};
