/*
 * Locates voice recordings on disk, checks them and hands them to the shared FileManager for
 * upload. The purpose value picks the folder, the log tag and the warning texts, so the same value
 * has to travel from the check to the upload. processVoiceUpload() does the local checks and then
 * calls uploadMsgVoiceFile(), which builds the path again from the bare name and judges the
 * server's reply. Without a FileManager both end in the failure callback.
 */
#include "storage/FaSoundHelper.h"

#include "foundation/FileTool.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"

#include <QFileInfo>
#include <QUrl>

FaSoundHelper::FaSoundHelper(std::shared_ptr<FileManager> fm) : fm_(std::move(fm)) {}

QString FaSoundHelper::getSendVoiceSavedDir() { return FileTool::getCachedPath() + QStringLiteral("/mirelux_pro/voice"); }
QString FaSoundHelper::getSendVoiceSavedDirHasSlash() { return getSendVoiceSavedDir() + QLatin1Char('/'); }
QString FaSoundHelper::getPersonalVoiceSavedDir() {
    return FileTool::getCachedPath() + QStringLiteral("/mirelux_pro/pvoice");
}

QString FaSoundHelper::getSendVoiceSavedPath(const QString& name) {
    return getSendVoiceSavedDirHasSlash() + QFileInfo(name).fileName();
}

bool FaSoundHelper::isExistsSendVoiceSavedPath(const QString& name) {
    return QFileInfo::exists(getSendVoiceSavedPath(name));
}

QString FaSoundHelper::folderFor(UsedFor usedFor) {
    return usedFor == kPersonalVoice ? getPersonalVoiceSavedDir() : getSendVoiceSavedDir();
}

std::optional<QString> FaSoundHelper::getVoiceDownloadURL(const QString& fileName, bool dump) const {
    const QString uid = fm_ ? fm_->uid() : QString();
    if (uid.isEmpty()) return std::nullopt;
    // The four values go in through one arg() call, which replaces the markers in a single pass.
    // Encoded text contains sequences such as "%20", and chained arg() calls could take those for
    // further markers.
    return QStringLiteral("%1?action=voice_d&user_uid=%2&file_name=%3&need_dump=%4")
        .arg(QStringLiteral("BinaryDownloader"), QString::fromLatin1(QUrl::toPercentEncoding(uid)),
             QString::fromLatin1(QUrl::toPercentEncoding(fileName)), dump ? QStringLiteral("1") : QStringLiteral("0"));
}

void FaSoundHelper::processVoiceUpload(const std::optional<QString>& fileName, UsedFor usedFor,
                                       const std::function<void()>& processing,
                                       const std::function<void()>& processFaild,
                                       const std::function<void(const QVariant&)>& processOk) {
    // Reported before the checks, so a caller sees processing first even when the upload is then
    // refused.
    if (processing) processing();
    const QString tag = usedFor == kPersonalVoice ? QStringLiteral("-个人语音介绍") : QString();
    // Holds the callback by reference, which is enough for the failures raised before this method
    // returns. The upload callbacks further down run later and therefore capture copies.
    auto fail = [&processFaild] {
        if (processFaild) processFaild();
    };
    if (!fileName || fileName->isEmpty() || !fm_) {
        IMLOG(QStringLiteral("【SendVoice%1】要上传的语音文件名是空的！").arg(tag));
        fail();
        return;
    }
    // Only the name is taken, so a name can never point outside the voice folder.
    const QString name = QFileInfo(*fileName).fileName();
    const QString path = folderFor(usedFor) + QLatin1Char('/') + name;
    // A missing file and a folder both count as size 0 and take the same way out as an empty
    // recording. A name ending in "/" has an empty last component, so its path is the folder
    // itself and fails here.
    const qint64 size = QFileInfo(path).isFile() ? QFileInfo(path).size() : 0;
    if (size < 1) {
        fm_->warn(mlxTr(usedFor == kPersonalVoice ? QStringLiteral("上传的语音文件大小为0，上传失败！")
                                                  : QStringLiteral("发送的语音文件大小为0，发送失败！")));
        fail();
        return;
    }
    // The limit itself is allowed: 1048576 bytes pass, 1048577 are refused.
    if (size > kVoiceLimit) {
        fm_->warn(mlxTr(usedFor == kPersonalVoice ? QStringLiteral("上传的语音文件过大，上传失败！")
                                                  : QStringLiteral("发送的语音文件过大，发送失败！")));
        fail();
        return;
    }
    // The error text is dropped on the way to processFaild, which takes no argument;
    // uploadMsgVoiceFile() has logged it by then if the request itself failed.
    uploadMsgVoiceFile(
        name, fm_->uid(), usedFor, [processFaild](const std::optional<QString>&) { if (processFaild) processFaild(); },
        [processOk](const QVariantMap& reply) {
            if (processOk) processOk(reply.value(QStringLiteral("data")));
        });
}

void FaSoundHelper::uploadMsgVoiceFile(const QString& fileName, const QString& localUid, UsedFor usedFor,
                                       const FileManager::FailCallback& completeFail,
                                       const FileManager::ReplyCallback& completeSucess) {
    if (!fm_) {
        if (completeFail) completeFail(std::nullopt);
        return;
    }
    const QString tag = usedFor == kPersonalVoice ? QStringLiteral("-个人语音介绍") : QString();
    // Reduced to the bare name again, since this method can also be called directly. The size
    // checks of processVoiceUpload() are not repeated here.
    const QString path = folderFor(usedFor) + QLatin1Char('/') + QFileInfo(fileName).fileName();
    fm_->uploadWithFields(
        path, localUid,
        [tag](qint64 done, qint64 total) {
            if (total > 0) IMLOG(QStringLiteral("【SendVoice%1】上传进度> %2/%3").arg(tag).arg(done).arg(total));
        },
        [tag, completeSucess, completeFail](const QVariantMap& reply) {
            bool ok = false;
            // Going through text accepts the status both as the number 200 and as "200". A missing
            // or non-numeric status converts to 0 and counts as a refusal.
            if (reply.value(QStringLiteral("status")).toString().toInt(&ok) == 200 && ok) {
                if (completeSucess) completeSucess(reply);
            } else {
                IMLOG(QStringLiteral("【SendVoice%1】上传未被接受，status=%2")
                          .arg(tag, reply.value(QStringLiteral("status")).toString()));
                // A refusal by the server carries no error text, whereas a failed request passes
                // its own on.
                if (completeFail) completeFail(std::nullopt);
            }
        },
        [tag, completeFail](const std::optional<QString>& error) {
            IMLOG(QStringLiteral("【SendVoice%1】上传失败：%2").arg(tag, error.value_or(QStringLiteral("(null)"))));
            if (completeFail) completeFail(error);
        });
}
