/*
 * Prepares pictures, GIFs and videos as files named by their MD5, uploads files through a
 * MediaUploadHost and builds download addresses. A typical picture goes through
 * preparedImageForUpload(), whose returned name is given to processImageUpload(); that checks name
 * and size and passes on to uploadMsgImageFile(). The upload methods meet in uploadWithFields(),
 * which adds the user, the file name and the token, and differ in how they report progress and
 * read the reply. The host may be absent: uploads then fail at once and warnings are not shown.
 */
#include "storage/FileManager.h"

#include "foundation/BasicTool.h"
#include "foundation/FileTool.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/Queue.h"
#include "storage/FfmpegMediaProbe.h"
#include "storage/FileMeta.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

namespace {

QString documentsSub(const char* sub) { return FileTool::getCachedPath() + QString::fromLatin1(sub); }

QString photoTag(bool forPhoto) { return forPhoto ? QStringLiteral("-照片") : QString(); }

// Encodes a value for use in a query, so that characters such as "&" or "=" in it cannot end the
// parameter: "a&b" becomes "a%26b".
QString enc(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }


// Writes the bytes as "<md5><suffix>" in the folder in one atomic step (an earlier file of the same
// content is replaced, never deleted first). The file name, or nothing on failure.
std::optional<QString> saveNamedByContent(const QString& dir, const QByteArray& bytes, const QString& suffix,
                                          const QString& tag) {
    if (bytes.isEmpty()) return std::nullopt;
    if (!QFileInfo(dir).isDir()) FileTool::tryCreateDirs(dir);
    // Equal bytes give an equal name, so preparing the same content twice ends in one file.
    const QString name = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()) + suffix;
    const QString path = dir + QLatin1Char('/') + name;
    QSaveFile file(path);
    // A short write counts as a failure too. Without commit() the temporary file is discarded, and
    // an earlier file under this name stays intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        IMLOG(QStringLiteral("%1 文件保存失败：%2").arg(tag, Log::content(path)));
        return std::nullopt;
    }
    IMLOG(QStringLiteral("%1 文件已保存：%2").arg(tag, Log::content(path)));
    return name;
}

// The picked file belongs to the user: it is copied under a unique temporary name, the copy is
// named by its MD5 and moved into place in one step. The new full path.
std::optional<QString> copyVideoNamedByContent(const QString& sourcePath) {
    const QString dir = FileManager::getSendVideoSavedDir();
    if (!QFileInfo(dir).isDir()) FileTool::tryCreateDirs(dir);
    if (!QFileInfo(sourcePath).isFile()) {
        IMLOG(QStringLiteral("【视频文件准备】源文件不存在：%1").arg(Log::content(sourcePath)));
        return std::nullopt;
    }
    // The temporary file lies in the target folder, so the later rename stays within one
    // directory. The random part keeps two copies running at once apart, and QFile::copy() would
    // refuse an existing name.
    const QString tmp = dir + QStringLiteral("/.video-") + QUuid::createUuid().toString(QUuid::Id128) +
                        QStringLiteral(".tmp");
    if (!QFile::copy(sourcePath, tmp)) {
        QFile::remove(tmp);
        IMLOG(QStringLiteral("【视频文件准备】复制源文件失败：%1").arg(Log::content(sourcePath)));
        return std::nullopt;
    }
    // The copy is hashed, not the source, so the name matches the stored bytes even if the user
    // changes the source meanwhile.
    const std::optional<QString> md5 = FileTool::getFileMD5WithPath(tmp);
    // The extension is taken from the file name only, never from a folder in the path.
    const QString base = QFileInfo(sourcePath).fileName();
    // The last dot decides: "a.b.mp4" gives "mp4". Both "clip" and "clip." give no extension, and
    // the file is then named by the MD5 alone, without a trailing dot.
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? base.mid(dot + 1) : QString();
    if (!md5) {
        QFile::remove(tmp);
        return std::nullopt;
    }
    const QString name = ext.isEmpty() ? *md5 : *md5 + QLatin1Char('.') + ext;
    const QString target = dir + QLatin1Char('/') + name;
    if (!FileTool::renameFile(tmp, target)) {
        // From the copy onwards each failure removes the temporary file, so failed attempts do not
        // pile up in the video folder.
        QFile::remove(tmp);
        return std::nullopt;
    }
    return target;
}

}  // namespace

FileManager::FileManager(QString uid, std::shared_ptr<MediaUploadHost> host, std::shared_ptr<VideoFrameReader> frames)
    : uid_(std::move(uid)), host_(std::move(host)), frames_(std::move(frames)) {
    // Creating the default reader is cheap: FFmpeg is loaded with the first file it opens.
    if (!frames_) frames_ = std::make_shared<FfmpegMediaProbe>();
}

QString FileManager::getSendPhotoSavedDir() { return documentsSub("/mirelux_pro/photo"); }
QString FileManager::getSendPicSavedDir() { return documentsSub("/mirelux_pro/image"); }
QString FileManager::getSendVideoSavedDir() { return documentsSub("/mirelux_pro/video"); }
QString FileManager::getReceivedFileSavedDir() { return documentsSub("/mirelux_pro/file"); }
QString FileManager::getSendPhotoSavedDirHasSlash() { return getSendPhotoSavedDir() + QLatin1Char('/'); }
QString FileManager::getSendPicSavedDirHasSlash() { return getSendPicSavedDir() + QLatin1Char('/'); }
QString FileManager::getReceivedFileSavedDirHasSlash() { return getReceivedFileSavedDir() + QLatin1Char('/'); }

std::optional<QString> FileManager::constructImageFileName(const std::optional<QString>& name) {
    if (!name || name->isNull()) {
        IMLOG(QStringLiteral("[SendImageHelper] 无效的参数：md5ForImage == null!"));
        return std::nullopt;
    }
    return *name + QStringLiteral(".jpg");
}

std::optional<QString> FileManager::preparedImageForUpload(const QImage& image, bool forPhoto) {
    const QString tag = QStringLiteral("【图片消息的图片文件准备%1】").arg(photoTag(forPhoto));
    // Compressed in memory and named by the MD5 of the bytes, so no temporary file is needed and
    // two preparations at the same moment never share one.
    const QByteArray jpeg = BasicTool::imageCompressForQuality(
        BasicTool::imageCompressForWidthScale(image, kPictureWidth), kPictureQuality);
    if (jpeg.isEmpty()) {
        IMLOG(tag + QStringLiteral("图片压缩失败，无法准备要发送的图片。"));
        return std::nullopt;
    }
    return saveNamedByContent(imageDir(forPhoto), jpeg, QStringLiteral(".jpg"), tag);
}

std::optional<QString> FileManager::preparedGifImageForUpload(const QByteArray& gif, bool forPhoto) {
    const QString tag = QStringLiteral("【GIF图片文件准备%1】").arg(photoTag(forPhoto));
    // The bytes are stored as they came; encoding them again as a picture would lose the
    // animation.
    return saveNamedByContent(imageDir(forPhoto), gif, QStringLiteral(".gif"), tag);
}

FileManager::PreparedVideo FileManager::preparedVideoForUpload(const QString& sourcePath, qint64 maxBytes) {
    const QFileInfo info(sourcePath);
    if (!info.isFile()) return {VideoPreparation::Missing, {}};
    // The size is tested before the copy, so an oversized video costs neither reading time nor
    // disk space. A video of exactly maxBytes is still accepted.
    if (info.size() > maxBytes) {
        IMLOG(QStringLiteral("【视频文件准备】视频超过%1字节，未读取：%2").arg(maxBytes).arg(Log::content(sourcePath)));
        return {VideoPreparation::TooLarge, {}};
    }
    const std::optional<QString> copy = copyVideoNamedByContent(sourcePath);
    // Failed covers what goes wrong after the checks, such as copying, hashing or renaming, so the
    // caller can tell it from Missing and TooLarge.
    return copy ? PreparedVideo{VideoPreparation::Prepared, *copy} : PreparedVideo{VideoPreparation::Failed, {}};
}

std::optional<QString> FileManager::preparedVideoForUpload(const QString& sourcePath) {
    return copyVideoNamedByContent(sourcePath);
}

void FileManager::warn(const QString& text) {
    // The toast is shown from the main queue and the host is held weakly: if it is gone by the
    // time the task runs, or was not there at all, the warning is silently dropped.
    std::weak_ptr<MediaUploadHost> host = host_;
    Queue::main()->async([host, text] {
        if (auto h = host.lock()) h->showWarningToast(text);
    });
}

void FileManager::processImageUpload(const std::optional<QString>& fileName, bool forPhoto, const Callback& processing,
                                     const FractionCallback& progress, const Callback& processFaild,
                                     const DataCallback& processOk) {
    // Comes before the checks, so the caller sees processing followed by a failure even when
    // nothing is sent.
    if (processing) processing();
    const QString tag = photoTag(forPhoto);
    // Captured by reference because it is used only until this method returns; the callbacks given
    // to the upload outlive the call and capture copies.
    auto fail = [&processFaild] {
        if (processFaild) processFaild();
    };
    if (!fileName || fileName->isNull()) {
        IMLOG(QStringLiteral("【SendPic%1】要上传的图片文件名居然是null!").arg(tag));
        fail();
        return;
    }
    // Only a plain name inside the folder is read and sent.
    if (FileMeta::safeFileName(*fileName) != *fileName) {
        IMLOG(QStringLiteral("【SendPic%1】要上传的图片文件名不是有效的文件名：%2").arg(tag, Log::content(*fileName)));
        fail();
        return;
    }
    const QString path = (forPhoto ? getSendPhotoSavedDirHasSlash() : getSendPicSavedDirHasSlash()) + *fileName;
    // A missing file and a folder count as size 0, so they share the warning for an empty picture.
    const qint64 size = QFileInfo(path).isFile() ? FileTool::fileSizeAtPath(path) : 0;
    if (size < 1) {
        IMLOG(QStringLiteral("【SendPic%1】图片大小为0，本次图片上传没有继续！").arg(tag));
        warn(forPhoto ? mlxTr(QStringLiteral("上传的照片文件大小为0，上传失败！"))
                      : mlxTr(QStringLiteral("发送的图片文件大小为0，发送失败！")));
        fail();
        return;
    }
    // Photos and chat pictures have separate limits. A file of exactly the limit passes, one byte
    // more is refused.
    const qint64 limit = forPhoto ? kPhotoLimit : kPictureLimit;
    if (size > limit) {
        IMLOG(QStringLiteral("【SendPic%1】图片大小大于%2字节，上传（到服务端）没有继续！").arg(tag).arg(limit));
        warn(forPhoto ? mlxTr(QStringLiteral("上传的图片过大，上传失败！"))
                      : mlxTr(QStringLiteral("发送的图片过大，发送失败！")));
        fail();
        return;
    }
    // The same name and the same forPhoto go on, because uploadMsgImageFile() builds the path
    // again and must arrive at the file just checked.
    uploadMsgImageFile(
        *fileName, uid_, forPhoto, progress, [processFaild](const std::optional<QString>&) {
            if (processFaild) processFaild();
        },
        [processOk](const QVariantMap& reply) {
            if (processOk) processOk(reply.value(QStringLiteral("data")));
        });
}

QString FileManager::uploadUrl() const {
    if (!host_) return QString();
    // The parts are joined with "/", so the base address is expected without one at its end. The
    // single arg() call inserts the four texts in one pass, so a "%" sequence inside a key is not
    // taken for a marker.
    return QStringLiteral("%1/%2/%3/%4")
        .arg(host_->uploadBaseUrl(), QStringLiteral("api/files/fileUpload"), host_->uploadPathKey1(),
             host_->uploadPathKey2());
}

void FileManager::uploadWithFields(const QString& localPath, const QString& localUid,
                                   const MediaUploadHost::Progress& progress, const MediaUploadHost::Success& success,
                                   const MediaUploadHost::Failure& failure) {
    // Here failure is called before this method returns, so callers must be ready for the callback
    // during their own call.
    if (!host_) {
        IMLOG(QStringLiteral("【SendPic】没有上传服务，本次上传没有继续！"));
        if (failure) failure(QStringLiteral("no upload service"));
        return;
    }
    // The server gets the bare name, never the local path.
    const QString name = QFileInfo(localPath).fileName();
    const QVariantMap fields{{QStringLiteral("user_uid"), localUid},
                             {QStringLiteral("file_name"), name},
                             {QStringLiteral("token"), host_->uploadToken() + QStringLiteral("_token")}};
    host_->upload(localPath, name, uploadUrl(), fields, progress, success, failure);
}

namespace {
QString replyText(const QVariantMap& reply) {
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(reply)).toJson(QJsonDocument::Compact));
}
// 512 of 2048 bytes give 0.25. While the total is unknown or zero the result is 0.0, which avoids
// a division by zero.
double fractionOf(qint64 done, qint64 total) { return total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0; }
}  // namespace

void FileManager::uploadMsgImageFile(const QString& fileName, const QString& localUid, bool usedFor,
                                     const FractionCallback& progress, const FailCallback& completeFail,
                                     const ReplyCallback& completeSucess) {
    const QString tag = photoTag(usedFor);
    // The name is joined as it stands, so it must already be a plain file name;
    // processImageUpload() makes sure of that before it calls.
    const QString path = (usedFor ? getSendPhotoSavedDirHasSlash() : getSendPicSavedDirHasSlash()) + fileName;
    uploadWithFields(
        path, localUid,
        [tag, progress](qint64 done, qint64 total) {
            const double f = fractionOf(done, total);
            IMLOG(QStringLiteral("【SendPic%1】上传进度> %2").arg(tag).arg(f, 0, 'f', 6));
            if (progress) progress(f);
        },
        [tag, completeSucess, completeFail](const QVariantMap& reply) {
            bool ok = false;
            // The status is read through text, so the number 200 and the text "200" both count. A
            // missing status becomes 0 and leads to the failure callback.
            if (reply.value(QStringLiteral("status")).toString().toInt(&ok) == 200 && ok) {
                if (completeSucess) completeSucess(reply);
            } else if (completeFail) {
                // A reply that arrived with another status has no error text, so the callback gets
                // nothing; a failed request hands its own error on.
                completeFail(std::nullopt);
            }
        },
        [tag, completeFail](const std::optional<QString>& error) {
            IMLOG(QStringLiteral("【SendPic%1】请求失败：%2").arg(tag, error.value_or(QStringLiteral("(null)"))));
            if (completeFail) completeFail(error);
        });
}

// Takes a full path, unlike uploadMsgImageFile(), so the file is read from where it lies. Progress
// goes to the log only.
void FileManager::uploadMsgFile(const QString& filePath, const QString& localUid, const FailCallback& completeFail,
                                const DataCallback& completeSucess) {
    IMLOG(QStringLiteral("截取的值为：%1").arg(Log::content(QFileInfo(filePath).fileName())));
    uploadWithFields(
        filePath, localUid,
        [](qint64 done, qint64 total) {
            IMLOG(QStringLiteral("【SendPic】上传进度> %1").arg(fractionOf(done, total), 0, 'f', 6));
        },
        [completeSucess](const QVariantMap& reply) {
            IMLOG(QStringLiteral("【SendPic】文件请求成功：%1").arg(Log::content(replyText(reply))));
            // The caller gets just the "data" part. If the reply has none, an invalid QVariant
            // arrives, so its content has to be tested before use.
            if (completeSucess) completeSucess(reply.value(QStringLiteral("data")));
        },
        [completeFail](const std::optional<QString>& error) {
            IMLOG(QStringLiteral("【SendPic】请求失败"));
            if (completeFail) completeFail(error);
        });
}

// Works like uploadMsgFile() with a full path, but also reports the fraction sent, from 0.0 up to
// 1.0. No size limit is applied here; preparedVideoForUpload() with maxBytes checks it beforehand.
void FileManager::uploadMsgVideoFile(const QString& filePath, const QString& localUid, const FractionCallback& progress,
                                     const FailCallback& completeFail, const DataCallback& completeSucess) {
    IMLOG(QStringLiteral("截取的值为：%1").arg(Log::content(QFileInfo(filePath).fileName())));
    uploadWithFields(
        filePath, localUid,
        [progress](qint64 done, qint64 total) {
            const double f = fractionOf(done, total);
            IMLOG(QStringLiteral("【SendPic】上传进度> %1").arg(f, 0, 'f', 6));
            if (progress) progress(f);
        },
        [completeSucess](const QVariantMap& reply) {
            IMLOG(QStringLiteral("【SendPic】视频请求成功：%1").arg(Log::content(replyText(reply))));
            if (completeSucess) completeSucess(reply.value(QStringLiteral("data")));
        },
        [completeFail](const std::optional<QString>& error) {
            IMLOG(QStringLiteral("【SendPic】请求失败"));
            if (completeFail) completeFail(error);
        });
}

// Decodes on the calling thread, so a long or slow file holds the caller up. A null image means
// that no picture could be read.
QImage FileManager::getVideoPreViewImage(const QString& videoPath) {
    return frames_ ? frames_->firstFrame(videoPath) : QImage();
}

QString FileManager::getImageDownloadURL(const QString& fileName, bool dump) const {
    // The values are inserted in one pass. With chained arg() calls the "%20" of an encoded space
    // could be taken for a marker and replaced. The result is a relative address, as it starts
    // with the downloader's name.
    return QStringLiteral("%1?action=image_d&user_uid=%2&file_name=%3&need_dump=%4")
        .arg(QStringLiteral("BinaryDownloader"), enc(uid_), enc(fileName), dump ? QStringLiteral("1") : QStringLiteral("0"));
}

// Differs from getImageDownloadURL() in its action and in having no need_dump parameter.
QString FileManager::getPhotoDownloadURL(const QString& fileName) const {
    return QStringLiteral("%1?action=photo_d&user_uid=%2&file_name=%3")
        .arg(QStringLiteral("BinaryDownloader"), enc(uid_), enc(fileName));
}

// Static, so the user is passed in instead of taken from uid_. The skip value is written in
// decimal: 1048576 gives "skip_length=1048576".
QString FileManager::getBigFileDownloadURL(const QString& fileMd5, qint64 skip, const QString& uid) {
    return QStringLiteral("%1?user_uid=%2&file_md5=%3&skip_length=%4")
        .arg(QStringLiteral("BigFileDownloader"), enc(uid), enc(fileMd5), QString::number(skip));
}
