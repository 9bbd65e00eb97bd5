/*
 * Keeps the signed-in user across starts in two places: the record in a JSON file and its access
 * token in the secret store. write splits the user between them, read joins them again, and remove
 * clears both. write and remove attempt both halves even if the file half fails, and return true
 * only if both succeed.
 */
#include "storage/LoginUserArchive.h"

#include "foundation/AppPaths.h"
#include "foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {
const QString kArchiveKey = QStringLiteral("archive");
const QString kClassKey = QStringLiteral("class");
// The record's class name; archives of the older client name it "QX_NetworkModel".
const QString kClassName = QStringLiteral("IMLoginUser");
const QString kLegacyClassName = QStringLiteral("QX_NetworkModel");
}  // namespace

QString LoginUserArchive::filePath() { return QDir(AppPaths::documentsDir()).filePath(fileName()); }

bool LoginUserArchive::write(const IMLoginUser& user, SecretStore& store, const QString& path) {
    QVariantMap record = user.toMap();
    // toMap includes the token because it is an ordinary entry of the field table, so it has to be
    // taken out before the record reaches the file.
    record.remove(QStringLiteral("accessToken"));
    record.remove(QStringLiteral("userPsw"));

    QJsonObject root;
    root.insert(kClassKey, kClassName);
    root.insert(kArchiveKey, QJsonObject::fromVariantMap(record));

    bool ok = true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous archive intact.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) < 0 ||
        !f.commit()) {
        IMLOG(QStringLiteral("archive not written: %1 (%2)").arg(path, f.errorString()));
        ok = false;
    }

    // Removing the stored token for a user without one keeps an earlier user's token from being
    // joined to this record at the next read.
    const bool tokenOk = user.accessToken.isEmpty() ? store.remove(SecretStore::accessTokenKey)
                                                    : store.set(SecretStore::accessTokenKey, user.accessToken);
    if (!tokenOk) IMLOG(QStringLiteral("access token not kept in the secret store"));
    return ok && tokenOk;
}

LoginUserArchive::ReadResult LoginUserArchive::read(SecretStore& store, const QString& path) {
    ReadResult result;
    QFile f(path);
    // No archive is a normal state: both user and error stay empty, unlike a malformed file, which
    // sets error.
    if (!f.exists()) return result;

    auto fail = [&](const QString& why) {
        result.error = QStringLiteral("archive %1 is unreadable: %2; the user is signed out").arg(path, why);
        IMLOG(result.error);
        return result;
    };

    if (!f.open(QIODevice::ReadOnly)) return fail(f.errorString());
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError) return fail(QStringLiteral("not JSON (%1)").arg(err.errorString()));
    if (!doc.isObject()) return fail(QStringLiteral("not a JSON object"));
    const QJsonObject root = doc.object();
    const QJsonValue cls = root.value(kClassKey);
    // An archive without a class key is accepted; one that is present must match either name.
    if (!cls.isUndefined() && cls.toString() != kClassName && cls.toString() != kLegacyClassName)
        return fail(QStringLiteral("unknown record class"));
    const QJsonValue archived = root.value(kArchiveKey);
    if (!archived.isObject()) return fail(QStringLiteral("no record under \"archive\""));

    QVariantMap record = archived.toObject().toVariantMap();
    record.remove(QStringLiteral("accessToken"));  // only the secret store holds it
    IMLoginUser user = IMLoginUser::fromMap(record);
    // Without a stored token the user is still returned, but signedIn() is false.
    user.accessToken = store.get(SecretStore::accessTokenKey).value_or(QString());
    result.user = user;
    return result;
}

bool LoginUserArchive::remove(SecretStore& store, const QString& path) {
    IMLOG(QStringLiteral("ArchiveFilePath = %1").arg(path));
    // A file that is already absent counts as deleted, so removing twice does not fail on the
    // file.
    const bool fileOk = !QFileInfo::exists(path) || QFile::remove(path);
    const bool tokenOk = store.remove(SecretStore::accessTokenKey);
    IMLOG(fileOk && tokenOk ? QStringLiteral("删除成功") : QStringLiteral("删除失败"));
    return fileOk && tokenOk;
}
