/*
 * Fetches avatars, photos and ordinary files over the network and reports through callbacks. The
 * image loaders check their arguments, look the address up in cache_ and, on a miss, hand the same
 * address to downloadImage(). downloadCommonFile() writes into a temporary part and renames it
 * once the transfer has ended well. The reply callbacks hold copies of what they need and not the
 * helper, so a running request does not depend on the helper's life.
 */
#include "server/FileDownloadHelper.h"

#include "foundation/FileTool.h"
#include "foundation/Log.h"
#include "server/IPServer.h"
#include "server/NetworkAccess.h"
#include "storage/FileMeta.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QUuid>

// The cache is not owned: one passed in must outlive the helper, and null selects the shared one.
FileDownloadHelper::FileDownloadHelper(QString uid, TransferContext context, ImageCache* cache)
    : uid_(std::move(uid)), context_(context), headHelper_(context), cache_(cache ? cache : &ImageCache::shared()) {}

QString FileDownloadHelper::avatarBase() const { return context_.ipServer ? context_.ipServer->ALIYUNOSS : QString(); }

// The file name is only tested for presence; the address is built from the uid. The false at the
// end limits the cache look-up to memory.
void FileDownloadHelper::loadUserAvatarWithFileName(const std::optional<QString>& fileName,
                                                    const std::optional<QString>& uid, const QString& logTag,
                                                    const ImageComplete& complete) {
    loadUserAvatar(true, fileName, uid, QString(), logTag, complete, false);
}

void FileDownloadHelper::loadUserAvatarWithFileName(const std::optional<QString>& fileName,
                                                    const std::optional<QString>& uid, const QString& avatarVersion,
                                                    const QString& logTag, const ImageComplete& complete) {
    loadUserAvatar(true, fileName, uid, avatarVersion, logTag, complete, false);
}

void FileDownloadHelper::loadUserAvatarWithUID(const std::optional<QString>& uid, const QString& logTag,
                                               const ImageComplete& complete, bool donotLoadFromDisk) {
    loadUserAvatar(false, std::nullopt, uid, QString(), logTag, complete, donotLoadFromDisk);
}

void FileDownloadHelper::loadUserAvatarWithUID(const std::optional<QString>& uid, const QString& avatarVersion,
                                               const QString& logTag, const ImageComplete& complete,
                                               bool donotLoadFromDisk) {
    loadUserAvatar(false, std::nullopt, uid, avatarVersion, logTag, complete, donotLoadFromDisk);
}

// Calls done later, with a null image when the request fails or the bytes are no readable image.
// The result is not put into cache_ here.
void FileDownloadHelper::downloadImage(const QString& url, const std::function<void(const QImage&)>& done) {
    QNetworkRequest request{QUrl(url)};
    // Lets the network manager's own cache, if it has one, answer before the server does; that
    // cache is apart from cache_.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply* reply = NetworkAccess::shared().get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
        // The deletion waits for the event loop, so the reply can still be read below.
        reply->deleteLater();
        QImage image;
        if (reply->error() == QNetworkReply::NoError) image = QImage::fromData(reply->readAll());
        if (done) done(image);
    });
}

// An argument error or a cached image is reported before the method returns, a download only
// later, so callers must cope with both orders.
void FileDownloadHelper::loadUserAvatar(bool fileNameRequired, const std::optional<QString>& fileName,
                                        const std::optional<QString>& uid, const QString& avatarVersion,
                                        const QString& logTag, const ImageComplete& complete, bool donotLoadFromDisk) {
    if (!uid || uid->isEmpty() || (fileNameRequired && (!fileName || fileName->isEmpty()))) {
        IMLOG(QStringLiteral("【%1】载入用户头像失败，因为参数错误，不应为nil!").arg(logTag));
        if (complete) complete(false, QImage());
        return;
    }
    const QString url = HeadHelper::userAvatarURL(avatarBase(), *uid, avatarVersion);
    const QImage cached = getUserAvatarFromImageCache(url, donotLoadFromDisk);
    if (!cached.isNull()) {
        if (complete) complete(true, cached);
        return;
    }
    downloadImage(url, [complete](const QImage& image) {
        if (complete) complete(!image.isNull(), image);
    });
}

// Memory comes first. True is the value that lets the disk be read after a miss there; with false
// a miss in memory is final and the caller downloads.
QImage FileDownloadHelper::getUserAvatarFromImageCache(const QString& url, bool donotLoadFromDisk) {
    QImage image = cache_->imageFromMemory(url);
    if (image.isNull() && donotLoadFromDisk) image = cache_->imageFromDisk(url);
    return image;
}

// Passes true to the look-up, so memory and then disk are tried before the network. The address
// takes no avatar version, so a cached image goes on being shown as long as it is in the cache.
void FileDownloadHelper::loadGroupAvatar(const std::optional<QString>& gid, const QString& logTag,
                                         const ImageComplete& complete) {
    if (!gid || gid->isEmpty()) {
        IMLOG(QStringLiteral("【%1】载入群组头像失败，因为参数错误，不应为nil!").arg(logTag));
        if (complete) complete(false, QImage());
        return;
    }
    const QString url = HeadHelper::groupAvatarURL(avatarBase(), *gid);
    const QImage cached = getUserAvatarFromImageCache(url, true);
    if (!cached.isNull()) {
        if (complete) complete(true, cached);
        return;
    }
    downloadImage(url, [complete](const QImage& image) {
        if (complete) complete(!image.isNull(), image);
    });
}

// Removes the image kept under the address built without an avatar version. finish gets true
// before the method returns.
void FileDownloadHelper::clearCacheWithUrl(const QString& uid, const std::function<void(bool)>& finish) {
    cache_->removeImage(HeadHelper::userAvatarURL(avatarBase(), uid));
    if (finish) finish(true);
}

void FileDownloadHelper::clearGroupAvatarCache(const std::optional<QString>& gid) {
    if (!gid) return;
    cache_->removeImage(getGroupAvatarDownloadURL(*gid));
    // The address the group avatar is loaded from goes too, so a changed avatar shows.
    cache_->removeImage(HeadHelper::groupAvatarURL(avatarBase(), *gid));
}

// The three texts must go in by one arg() call: percent-encoding brings in sequences such as
// "%2F", in which a chained arg() would see the placeholder %2. A gid of "a b" gives
// file_name=a%20b.jpg.
QString FileDownloadHelper::getGroupAvatarDownloadURL(const QString& gid) const {
    return QStringLiteral("%1?action=gavartar_d&user_uid=%2&file_name=%3.jpg")
        .arg(QStringLiteral("BinaryDownloader"), QString::fromLatin1(QUrl::toPercentEncoding(uid_)),
             QString::fromLatin1(QUrl::toPercentEncoding(gid)));
}

// Tries the extended form, the quoted form and the plain form of the header in that order, then
// the last part of the address, and makes the name safe at the end.
QString FileDownloadHelper::suggestedFileName(const QByteArray& contentDisposition, const QUrl& url) {
    QString name;
    const QString cd = QString::fromLatin1(contentDisposition);
    static const QRegularExpression extended(QStringLiteral("filename\\*\\s*=\\s*([^']*)'[^']*'([^;\\s]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression quotedName(QStringLiteral("(?:^|;)\\s*filename\\s*=\\s*\"((?:[^\"\\\\]|\\\\.)*)\""),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plainName(QStringLiteral("(?:^|;)\\s*filename\\s*=\\s*([^;\\s\"]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (const auto m = extended.match(cd); m.hasMatch()) {
        // filename*=UTF-8''a%20b.txt gives "a b.txt": the second capture is decoded as UTF-8, and
        // the charset in the first is not looked at.
        name = QUrl::fromPercentEncoding(m.captured(2).toLatin1());
    } else if (const auto q = quotedName.match(cd); q.hasMatch()) {
        // The match ran on Latin-1 text, which has one character per byte, so its positions are
        // byte positions in the header too and the raw bytes can be read again as UTF-8.
        name = QString::fromUtf8(contentDisposition.mid(q.capturedStart(1), q.capturedLength(1)));
        name.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    } else if (const auto p = plainName.match(cd); p.hasMatch()) {
        name = p.captured(1);
    }
    // Also reached when the header does name a file but the name is empty, as in filename="".
    if (name.isEmpty()) name = url.fileName(QUrl::FullyDecoded);
    const QString safe = FileMeta::safeFileName(name);
    // A name that became "file" only by being made safe is saved as "download"; one that was
    // "file" from the start keeps it.
    return safe == QLatin1String("file") && name != QLatin1String("file") ? QStringLiteral("download") : safe;
}

// Outcomes are reported from the event loop, unlike in the image loaders: early failures go
// through a zero timer, so complete is not called before this method returns.
void FileDownloadHelper::downloadCommonFile(const QString& url, const QString& dir, const Progress& pg,
                                            const FileComplete& complete) {
    IMLOG(QStringLiteral("[KTZ.Download] ➡ 本次要下载的文件URL=%1, saveDir=%2").arg(Log::content(url), Log::content(dir)));
    auto fail = [complete](const QString& why) {
        IMLOG(QStringLiteral("[KTZ.Download] 出错了Error=%1").arg(Log::content(why)));
        if (complete) complete(false, QString());
    };
    const QUrl address(url);
    if (!address.isValid() || address.scheme().isEmpty() || dir.isEmpty()) {
        QTimer::singleShot(0, [fail, url] { fail(QStringLiteral("bad address %1").arg(url)); });
        return;
    }
    if (!QFileInfo(dir).isDir()) FileTool::tryCreateDirs(dir);
    // Written under a unique name and moved into place only when complete.
    auto part = std::make_shared<QFile>(dir + QStringLiteral("/.download-") + QUuid::createUuid().toString(QUuid::Id128) +
                                        QStringLiteral(".part"));
    // Opened before the request, so a folder that cannot be written to costs no transfer. The
    // shared pointer keeps the file object alive for the callbacks below.
    if (!part->open(QIODevice::WriteOnly)) {
        QTimer::singleShot(0, [fail, part] { fail(QStringLiteral("cannot write in the folder: ") + part->errorString()); });
        return;
    }
    QNetworkReply* reply = NetworkAccess::shared().get(QNetworkRequest(address));
    auto writeOk = std::make_shared<bool>(true);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, part, writeOk] {
        const QByteArray block = reply->readAll();
        // A short write, as on a full disk, clears the flag before abort(), because the finished
        // handler reads it to choose the error text. Blocks that still arrive are read and
        // dropped.
        if (*writeOk && part->write(block) != block.size()) {
            *writeOk = false;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [pg](qint64 done, qint64 total) {
        // The total is -1 while the size is unknown, so the share is logged for known sizes only,
        // whereas pg gets both numbers as they come.
        if (total > 0) IMLOG(QStringLiteral("[KTZ.Download] 》》》》数据下载进度> %1").arg(static_cast<double>(done) / static_cast<double>(total), 0, 'f', 6));
        if (pg) pg(done, total);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, part, writeOk, dir, fail, complete] {
        reply->deleteLater();
        // Picks up bytes still waiting in the reply, which would otherwise be missing from the end
        // of the file.
        const QByteArray rest = reply->readAll();
        if (*writeOk && !rest.isEmpty() && part->write(rest) != rest.size()) *writeOk = false;
        // QFile buffers its writes, so a full disk may show up only at the flush. The file is
        // closed before the rename, as some platforms refuse to move an open one.
        const bool flushed = part->flush();
        part->close();
        // Qt reports an HTTP status such as 404 as a reply error as well, so an error page is not
        // saved as the file.
        if (reply->error() != QNetworkReply::NoError || !*writeOk || !flushed) {
            part->remove();
            fail(*writeOk ? reply->errorString() : QStringLiteral("cannot write the file"));
            return;
        }
        // reply->url() is the address after any redirects that were followed, so a name taken from
        // the address comes from the last one.
        const QString name = suggestedFileName(reply->rawHeader("Content-Disposition"), reply->url());
        const QString target = dir + QLatin1Char('/') + name;
        IMLOG(QStringLiteral("[KTZ.Download] 》》》》要保存的文件路径全名为：%1").arg(Log::content(target)));
        if (!FileTool::renameFile(part->fileName(), target)) {
            part->remove();
            fail(QStringLiteral("cannot move the file into place"));
            return;
        }
        IMLOG(QStringLiteral("[KTZ.Download] 下载完成：File downloaded to\"%1\"").arg(Log::content(target)));
        IMLOG(QStringLiteral("[KTZ.Download] 下载成功完成了，response=%1").arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()));
        if (complete) complete(true, target);
    });
}

// The given address is used unchanged as cache key and for the download; memory and disk are both
// tried first.
void FileDownloadHelper::loadUserPhoto(const std::optional<QString>& url, const QString& logTag,
                                       const ImageComplete& complete) {
    if (!url || url->isEmpty()) {
        IMLOG(QStringLiteral("【%1】载入用户照片失败，因为参数错误，不应为nil!").arg(logTag));
        if (complete) complete(false, QImage());
        return;
    }
    const QImage cached = getUserAvatarFromImageCache(*url, true);
    if (!cached.isNull()) {
        IMLOG(QStringLiteral("【%1】用户照片缓存不为空，无需下载立即显示此照片图片。").arg(logTag));
        if (complete) complete(true, cached);
        return;
    }
    downloadImage(*url, [complete](const QImage& image) {
        if (complete) complete(!image.isNull(), image);
    });
}

// With the tag, two file names give two addresses for the same uid, so whatever is keyed by
// address keeps them apart. The name "a b.jpg" adds &ioslocalcachetag=a%20b.jpg.
QString FileDownloadHelper::getUserAvatarDownloadURLExt(bool withTag, const QString& fileName, const QString& uid) const {
    QString url = HeadHelper::getUserAvatarDownloadURL(uid);
    if (withTag) url += QStringLiteral("&ioslocalcachetag=") + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
    return url;
}
