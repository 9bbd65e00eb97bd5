/*
 * Gives the personal-voice folder and builds the download address of a voice file from the current
 * user's id, which is asked for at each call.
 */
#include "server/UpSoundHelper.h"

#include "storage/FaSoundHelper.h"
#include "foundation/Log.h"

#include <QUrl>

UpSoundHelper::UpSoundHelper(std::function<QString()> currentUid) : currentUid_(std::move(currentUid)) {}

QString UpSoundHelper::getSendVoiceSavedDir() { return FaSoundHelper::getPersonalVoiceSavedDir(); }
QString UpSoundHelper::getSendVoiceSavedDirHasSlash() { return getSendVoiceSavedDir() + QLatin1Char('/'); }

std::optional<QString> UpSoundHelper::getVoiceDownloadURL(const QString& fileName) const {
    // A missing callback counts as nobody signed in.
    const QString uid = currentUid_ ? currentUid_() : QString();
    if (uid.isEmpty()) return std::nullopt;
    // Both values are percent-encoded ("a b" becomes "a%20b"), and the three-argument arg()
    // substitutes in one pass, so those percent signs are not taken for placeholders.
    const QString url = QStringLiteral("%1?action=pvoice_d&user_uid=%2&file_name=%3")
                            .arg(QStringLiteral("BinaryDownloader"), QString::fromLatin1(QUrl::toPercentEncoding(uid)),
                                 QString::fromLatin1(QUrl::toPercentEncoding(fileName)));
    IMLOG(QStringLiteral("[UploadPVoiceHelper] 拼接完成的个人语音文件下载地址是：%1").arg(Log::content(url)));
    return url;
}
