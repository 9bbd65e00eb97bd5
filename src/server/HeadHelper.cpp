/*
 * Prepares avatar pictures as local JPEG files, uploads them and builds the addresses they are
 * fetched from. preparedAvatarForUpload writes the picture into the avatar folder and returns its
 * bare name; processAvatarUpload takes such a name, checks the file and sends it. The folder is
 * therefore the link between the two steps, and preparation has to come first. All upload variants
 * end in the private upload method, which hands over to FileUploadHelper, and differ in the owner
 * id, the kind and whether the file is checked beforehand.
 */
#include "server/HeadHelper.h"

#include "foundation/BasicTool.h"
#include "foundation/FileTool.h"
#include "foundation/Log.h"
#include "server/ClientConfig.h"
#include "server/IPServer.h"
#include "server/LocalizedText.h"
#include "server/ToastWindow.h"
#include "storage/FileMeta.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace {
// Encodes a slash as well, so "a/b" becomes "a%2Fb" and an id stays a single path segment or query
// value.
QString enc(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }
}  // namespace

// Accepts 1 to 64 characters; 65 or an empty id fail. Separators, dots and underscores are
// refused, so in a name like 10001_ab12.jpg the first underscore marks the end of the id.
bool HeadHelper::isPlainId(const QString& id) {
    if (id.isEmpty() || id.size() > 64) return false;
    for (const QChar c : id)
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    return true;
}

HeadHelper::HeadHelper(TransferContext context) : context_(std::move(context)) {}

QString HeadHelper::getUserAvatarSavedDir() { return FileTool::getCachedPath() + QStringLiteral("/mirelux_pro/avatar"); }
QString HeadHelper::getUserAvatarSavedDirHasSlash() { return getUserAvatarSavedDir() + QLatin1Char('/'); }

// The arguments come in the opposite order to the name: second "ab12" and uid "10001" give
// "10001_ab12.jpg". Only null values are refused; an empty but non-null second gives "10001_.jpg".
std::optional<QString> HeadHelper::constructAvatarFileName(const std::optional<QString>& second,
                                                           const std::optional<QString>& uid) {
    if (!second || second->isNull() || !uid || uid->isNull()) {
        IMLOG(QStringLiteral("[SendImageHelper] 无效的参数：md5ForImage == nil or localUid == nil!"));
        return std::nullopt;
    }
    return QStringLiteral("%1_%2.jpg").arg(*uid, *second);
}

// Scales the picture, compresses it at quality 0.75 and names it after the MD5 of the resulting
// JPEG bytes. The same bytes for the same user thus land on the same name, and a changed picture
// gets a new one. The result is the name without its folder, as processAvatarUpload expects it.
std::optional<QString> HeadHelper::preparedAvatarForUpload(const QImage& image, const QString& uid) {
    // The id becomes part of a file name: only a plain id does.
    if (!isPlainId(uid)) return std::nullopt;
    // Compressed in memory and written once under its final name: no shared working file.
    const QByteArray jpeg =
        BasicTool::imageCompressForQuality(BasicTool::imageCompressForWidthScale(image, kAvatarWidth), 0.75);
    if (jpeg.isEmpty()) return std::nullopt;
    const auto name = constructAvatarFileName(
        QString::fromLatin1(QCryptographicHash::hash(jpeg, QCryptographicHash::Md5).toHex()), uid);
    // processUpload makes the same test, so a name that leaves here is not turned down there.
    if (!name || FileMeta::safeFileName(*name) != *name) return std::nullopt;
    const QString dir = getUserAvatarSavedDir();
    // The outcome of creating the folder isn't checked here; if it failed, opening the file below
    // fails and nothing is returned.
    if (!QFileInfo(dir).isDir()) FileTool::tryCreateDirs(dir);
    const QString path = dir + QLatin1Char('/') + *name;
    // QSaveFile writes to a temporary file and moves it into place on commit. A failed or short
    // write returns before that and leaves an existing file of this name untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) return std::nullopt;
    IMLOG(QStringLiteral("【本人头像的图片文件准备】图片压缩完成，压缩后保存的路径为：%1").arg(Log::content(path)));
    return name;
}

void HeadHelper::warn(const QString& text) {
    if (context_.window) context_.window->showToastWarn(text);
}

// The owner is whoever is signed in at the moment of the call. Kind "1" goes with a user's id,
// while processAvatarUpload1 sends "2" with a gid.
void HeadHelper::processAvatarUpload(const std::optional<QString>& fileName, const Callback& processing,
                                     const Callback& processFaild, const DataCallback& processOk) {
    const QString uid = context_.currentUid ? context_.currentUid() : QString();
    processUpload(fileName, uid, QStringLiteral("1"), processing, processFaild, processOk);
}

void HeadHelper::processAvatarUpload1(const std::optional<QString>& fileName, const QString& gid,
                                      const Callback& processing, const Callback& processFaild,
                                      const DataCallback& processOk) {
    processUpload(fileName, gid, QStringLiteral("2"), processing, processFaild, processOk);
}

// Runs processing first, even when a check then fails, and afterwards either processFaild or
// processOk. A failed check calls processFaild before this method returns, but the outcome of an
// upload arrives later from the event loop, so callers must cope with both.
void HeadHelper::processUpload(const std::optional<QString>& fileName, const QString& ownerId, const QString& kind,
                               const Callback& processing, const Callback& processFaild, const DataCallback& processOk) {
    if (processing) processing();
    // The reference capture is valid only because this lambda is used before the method returns.
    // The upload callbacks below run later and therefore copy what they need.
    auto fail = [&processFaild] {
        if (processFaild) processFaild();
    };
    if (!fileName || fileName->isNull()) {
        IMLOG(QStringLiteral("【UploadAvatar】要上传的图片文件名居然是nil!"));
        fail();
        return;
    }
    // Only a plain name inside the avatar folder is read and sent.
    if (FileMeta::safeFileName(*fileName) != *fileName) {
        IMLOG(QStringLiteral("【UploadAvatar】要上传的图片文件名不是有效的文件名：%1").arg(Log::content(*fileName)));
        fail();
        return;
    }
    const QString path = getUserAvatarSavedDirHasSlash() + *fileName;
    // A missing file or a folder counts as size 0 and takes the same path as an empty file.
    const qint64 size = QFileInfo(path).isFile() ? FileTool::fileSizeAtPath(path) : 0;
    if (size < 1) {
        IMLOG(QStringLiteral("【UploadAvatar】要上传的头像大小为0，本次图片上传没有继续！"));
        warn(LocalizedText::lookup(QStringLiteral("要上传的头像文件大小为0，上传失败！")));
        fail();
        return;
    }
    // The limit itself is still allowed: a file of exactly kAvatarLimit bytes is sent, one byte
    // more is not.
    if (size > kAvatarLimit) {
        IMLOG(QStringLiteral("【UploadAvatar】要上传的头像大小大于%1字节，上传（到服务端）没有继续！").arg(kAvatarLimit));
        warn(LocalizedText::lookup(QStringLiteral("要上传的头像过大，上传失败！")));
        fail();
        return;
    }
    upload(
        *fileName, ownerId, kind,
        [processFaild](const std::optional<HttpError>& error) {
            // An absent error means the server answered, but with a status other than 200; the log
            // then shows "(null)".
            IMLOG(QStringLiteral("【UploadAvatar】请求失败：%1").arg(error ? error->localizedDescription : QStringLiteral("(null)")));
            if (processFaild) processFaild();
        },
        [processOk](const QVariantMap& reply) {
            IMLOG(QStringLiteral("【UploadAvatar】请求成功：%1").arg(reply.value(QStringLiteral("msg")).toString()));
            // Only the reply's data is passed on; if the key is missing, the callback gets an
            // invalid QVariant.
            if (processOk) processOk(reply.value(QStringLiteral("data")));
        });
}

// Skips the name and size checks and the toasts of processUpload, so the caller must pass the
// plain name of a file already in the avatar folder. A file that can't be opened is reported
// through completeFail.
void HeadHelper::uploadAvatarFileImpl(const QString& fileName, const QString& localUid, const FailCallback& completeFail,
                                      const ReplyCallback& completeSucess) {
    upload(fileName, localUid, QStringLiteral("1"), completeFail, completeSucess);
}

void HeadHelper::uploadAvatarFileImpl1(const QString& fileName, const QString& localUid,
                                       const FailCallback& completeFail, const ReplyCallback& completeSucess) {
    upload(fileName, localUid, QStringLiteral("2"), completeFail, completeSucess);
}

QString HeadHelper::avatarUploadUrl(const QString& ownerId, const QString& kind) const {
    const ClientConfig config = ClientConfig::current();
    const QString base = context_.ipServer ? context_.ipServer->BASE_URL_UPLOAD : QString();
    // The arguments are filled in together in one pass. Chained arg calls would take the "%2" in
    // an encoded id such as "a%2Fb" for a placeholder. With base B, keys K1 and K2 and kind "2",
    // that id gives B/api/files/saveUpload/K1/K2/a%2Fb/2.
    return QStringLiteral("%1/%2/%3/%4/%5/%6")
        .arg(base, QStringLiteral("api/files/saveUpload"), config.uploadPathKey1, config.uploadPathKey2, enc(ownerId), kind);
}

void HeadHelper::upload(const QString& fileName, const QString& ownerId, const QString& kind,
                        const FailCallback& completeFail, const ReplyCallback& completeSucess) {
    // The owner is sent twice: encoded in the address and as it stands in this field.
    const QVariantMap fields{{QStringLiteral("user_uid"), ownerId}, {QStringLiteral("file_name"), fileName}};
    FileUploadHelper::uploadFileImpl(
        getUserAvatarSavedDirHasSlash() + fileName, fileName, avatarUploadUrl(ownerId, kind), fields,
        [](qint64 done, qint64 total) {
            // The division is sound because startUpload reports progress only for a total above 0.
            IMLOG(QStringLiteral("【UploadAvatar】上传进度> %1").arg(static_cast<double>(done) / static_cast<double>(total), 0, 'f', 6));
        },
        completeSucess, completeFail, context_.uploadHeaders());
}

// The base must end with a slash, as none is added: base "B/", uid "10001" and version "3" give
// B/user/10001/10001.png?timestamp=3. A new version makes a new address, so an image cached under
// the old one isn't found for it. An empty version leaves the query out.
QString HeadHelper::userAvatarURL(const QString& avatarBase, const QString& uid, const QString& version) {
    QString url = QStringLiteral("%1%2/%3/%4%5").arg(avatarBase, QStringLiteral("user"), enc(uid), enc(uid), QStringLiteral(".png"));
    if (!version.isEmpty()) url += QStringLiteral("?timestamp=") + enc(version);
    return url;
}

// There is no version here, so the address stays the same when the picture changes, and a copy
// cached under it has to be dropped to show the new one.
QString HeadHelper::groupAvatarURL(const QString& avatarBase, const QString& gid) {
    return QStringLiteral("%1%2/%3/%4%5").arg(avatarBase, QStringLiteral("group"), enc(gid), enc(gid), QStringLiteral(".png"));
}

// Returns a relative address that the caller must put behind a base. For uid "10001", cached name
// "10001_ab12.jpg" and no enforcing it is
// UserAvatarDownloader?action=ad&user_uid=10001&user_local_cached_avatar=10001_ab12.jpg&enforceDawnload=0.
// With a null or empty cached name that parameter is left out altogether.
QString HeadHelper::getUserAvatarDownloadURL(const QString& uid, const std::optional<QString>& localCurrentCached,
                                             bool enforceDawnload) {
    const QString cached = localCurrentCached && !localCurrentCached->isEmpty()
                               ? QStringLiteral("&user_local_cached_avatar=%1").arg(enc(*localCurrentCached))
                               : QString();
    return QStringLiteral("%1?action=ad&user_uid=%2%3&enforceDawnload=%4")
        .arg(QStringLiteral("UserAvatarDownloader"), enc(uid), cached, enforceDawnload ? QStringLiteral("1") : QStringLiteral("0"));
}
