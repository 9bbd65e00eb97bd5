/*
 * Keeps the values that server and client must share in one JSON file, made at random when the
 * file is absent and checked whenever it is read. The same values, with the server's addresses,
 * are then written out as a client configuration and a server list. Files are replaced whole
 * through writeAtomically(), and failures come back as false with a text in `error`.
 */
#include "devserver/Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUrl>

namespace devserver {
namespace {

const char kLettersDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const char kDigits[] = "0123456789";

// Draws each character from the system's secure generator. bounded(n) gives 0 to n-1, and qstrlen
// leaves out the terminating zero, so n is 62 for letters and digits and 10 for digits.
QString randomText(int length, const char* alphabet) {
    const int n = static_cast<int>(qstrlen(alphabet));
    QString s;
    s.reserve(length);
    for (int i = 0; i < length; ++i) s.append(QChar::fromLatin1(alphabet[QRandomGenerator::system()->bounded(n)]));
    return s;
}

// Compares against ASCII ranges because QChar's own tests also accept digits and letters of other
// scripts. With length 8 and digitsOnly, "12345678" passes while "1234567" and "1234567a" fail.
bool allOf(const QString& s, int length, bool digitsOnly) {
    if (s.size() != length) return false;
    for (QChar c : s) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!(digit || (!digitsOnly && letter))) return false;
    }
    return true;
}

// QSaveFile writes to a temporary file and commit() renames it over the target, so a reader finds
// the old content or the complete new one, and a failure leaves the old file in place.
bool writeAtomically(const QString& path, const QByteArray& bytes, QFileDevice::Permissions perms,
                     QString& error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    // Set before the bytes go in, so that the keys are not first written under wider permissions.
    f.setPermissions(perms);
    // The result needs no check here: QSaveFile remembers a write error and commit() then fails.
    f.write(bytes);
    if (!f.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

const char kSettingsFile[] = "shared_settings.json";

}  // namespace

// Lengths and alphabets must agree with invalidField(); if only one side changes, a file created
// now is refused at the next start.
SharedSettings SharedSettings::generate() {
    SharedSettings s;
    s.signingKey = randomText(32, kLettersDigits);
    s.cipherIv = randomText(8, kDigits);
    s.uploadPathKey1 = randomText(18, kLettersDigits);
    s.uploadPathKey2 = randomText(18, kLettersDigits);
    s.uploadToken = randomText(15, kDigits);
    return s;
}

// Returns the name of the first field that fails, or an empty string when all five hold.
QString SharedSettings::invalidField() const {
    if (!allOf(signingKey, 32, false)) return QStringLiteral("signingKey");
    if (!allOf(cipherIv, 8, true)) return QStringLiteral("cipherIv");
    if (!allOf(uploadPathKey1, 18, false)) return QStringLiteral("uploadPathKey1");
    if (!allOf(uploadPathKey2, 18, false)) return QStringLiteral("uploadPathKey2");
    if (!allOf(uploadToken, 15, true)) return QStringLiteral("uploadToken");
    return QString();
}

// Creates the file only when it is absent. A damaged one is an error and is not replaced, because
// new values would no longer match client configurations already written. `out` is assigned only
// on success.
bool SharedSettings::loadOrCreate(const QString& dataDir, SharedSettings& out, QString& error) {
    const QString path = QDir(dataDir).filePath(QString::fromLatin1(kSettingsFile));
    if (!QFileInfo::exists(path)) {
        SharedSettings s = generate();
        const QJsonObject o{{"signingKey", s.signingKey},
                            {"cipherIv", s.cipherIv},
                            {"uploadPathKey1", s.uploadPathKey1},
                            {"uploadPathKey2", s.uploadPathKey2},
                            {"uploadToken", s.uploadToken}};
        if (!writeAtomically(path, QJsonDocument(o).toJson(), QFileDevice::ReadOwner | QFileDevice::WriteOwner, error))
            return false;
        // Handed out only after the write succeeded, so the server does not run on keys that the
        // next start could not read back.
        out = s;
        return true;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    // A parse error gives a null document, which is no object either; valid JSON of another kind,
    // such as an array, also ends here.
    if (!doc.isObject()) {
        error = QStringLiteral("%1 is not a JSON object (%2)").arg(path, pe.errorString());
        return false;
    }
    const QJsonObject o = doc.object();
    SharedSettings s;
    // A missing key or a value that is not a string becomes an empty string, which fails the
    // length check below and is reported by field name.
    s.signingKey = o.value("signingKey").toString();
    s.cipherIv = o.value("cipherIv").toString();
    s.uploadPathKey1 = o.value("uploadPathKey1").toString();
    s.uploadPathKey2 = o.value("uploadPathKey2").toString();
    s.uploadToken = o.value("uploadToken").toString();
    const QString bad = s.invalidField();
    if (!bad.isEmpty()) {
        error = QStringLiteral("%1: \"%2\" is missing or malformed").arg(path, bad);
        return false;
    }
    out = s;
    return true;
}

QByteArray serverListJson(const ServerAddresses& a) {
    const QByteArray digest =
        QCryptographicHash::hash((a.httpBase + u'|' + a.imAddress).toUtf8(), QCryptographicHash::Md5).toHex();
    // Seven hex digits are 28 bits, so the version lies between 1 and 268435456 and fits a 32-bit
    // integer; a digest starting "00000ff" gives 255 + 1 = 256. The same httpBase and imAddress
    // give the same version, and a later one may be smaller.
    const qint64 version = digest.left(7).toLongLong(nullptr, 16) + 1;
    const QJsonObject line{{"name", "devserver"},
                           {"zhname", QStringLiteral("本地服务器")},
                           {"enname", "Local server"},
                           {"idname", "Server lokal"},
                           {"viname", QStringLiteral("Máy chủ cục bộ")},
                           {"apiUrl", a.httpBase},
                           {"imAddr", a.imAddress},
                           {"imPort", QString::number(a.imPort)},
                           {"uploadUrl", a.httpBase}};
    const QJsonObject list{{"name", "devserver"},
                           {"version", version},
                           {"server", QJsonArray{line}},
                           {"defaultApiUrl", a.httpBase}};
    return QJsonDocument(list).toJson();
}

// Writes two files side by side: the server list, then the INI text that points to it.
bool writeClientConfig(const QString& path, const SharedSettings& s, const ServerAddresses& a, QString& error) {
    const QFileInfo info(path);
    // Has to be asked before mkpath(), after which the folder exists either way.
    const bool newFolder = !QFileInfo::exists(info.absolutePath());
    if (!QDir().mkpath(info.absolutePath())) {
        error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    // A folder made here is the user's only; one that was there is left as it is.
    if (newFolder)
        QFile::setPermissions(info.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString listPath = info.absoluteDir().filePath(QStringLiteral("devserver_server_list.json"));
    const auto rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The list goes first, so that a configuration is not written when the list it names could not
    // be.
    if (!writeAtomically(listPath, serverListJson(a), rw, error)) return false;
    QString text;
    text += QStringLiteral("; Written by devserver: points the client at %1\n").arg(a.httpBase);
    text += QStringLiteral("[estate]\n");
    // The keys need no quoting or escaping in the INI text, as loadOrCreate() yields only ASCII
    // letters and digits.
    text += QStringLiteral("signingKey=%1\n").arg(s.signingKey);
    text += QStringLiteral("cipherIv=%1\n").arg(s.cipherIv);
    text += QStringLiteral("uploadPathKey1=%1\n").arg(s.uploadPathKey1);
    text += QStringLiteral("uploadPathKey2=%1\n").arg(s.uploadPathKey2);
    text += QStringLiteral("uploadToken=%1\n").arg(s.uploadToken);
    text += QStringLiteral("routeFileUrl=%1/route.json\n").arg(a.httpBase);
    text += QStringLiteral("avatarBaseUrl=%1/avatar/\n").arg(a.httpBase);
    text += QStringLiteral("defaultServerList=%1\n").arg(listPath);
    return writeAtomically(info.absoluteFilePath(), text.toUtf8(), rw, error);
}

}  // namespace devserver
