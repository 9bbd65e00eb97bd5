/*
 * Derives the client's paths on each call and narrows folder and file permissions to the owner.
 * The set paths share one mutex, which is not recursive, so configFile() must release it before
 * calling dataDir(), which locks it again. Nothing derived is cached, so a changed data folder
 * moves the paths asked for afterwards.
 */
#include "foundation/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <sys/stat.h>

namespace AppPaths {
namespace {
QMutex g_mutex;
QString g_dataDir;
QString g_configFile;
}  // namespace

bool makePrivateDir(const QString& dir) {
    if (dir.isEmpty() || !QDir().mkpath(dir)) return false;
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions now = QFileInfo(dir).permissions();
    // An existing folder keeps its old mode through mkpath, hence this check: 0700 passes
    // untouched, while 0755 has group and other bits and is cut to 0700.
    if ((now & ownerOnly) == ownerOnly && !(now & others)) return true;
    return QFile::setPermissions(dir, ownerOnly);
}

bool makePrivateFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void restrictNewFilesToUser() { ::umask(077); }

void setDataDir(const QString& dir) {
    QMutexLocker lock(&g_mutex);
    // Empty is handled apart because QDir turns an empty path into the current directory. The
    // absolute form keeps its meaning if the working directory changes later.
    g_dataDir = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

QString dataDir() {
    {
        QMutexLocker lock(&g_mutex);
        if (!g_dataDir.isEmpty()) return g_dataDir;
    }
    const QString env = qEnvironmentVariable("IMCLIENT_DATA_DIR");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    // Without an application name Qt's location would have no folder of the client's own, so a
    // fixed one is used.
    if (QCoreApplication::applicationName().isEmpty()) {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath("imclient");
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString documentsDir() {
    const QString data = dataDir();
    const QString dir = QDir(data).filePath(QStringLiteral("Documents"));
    // The parent is narrowed first, so the subfolder is created inside a private one. If either
    // step fails, plain creation is still tried, and the path is returned whatever the result.
    if (!makePrivateDir(data) || !makePrivateDir(dir)) QDir().mkpath(dir);
    return dir;
}

QString cachesDir() {
    const QString data = dataDir();
    const QString dir = QDir(data).filePath(QStringLiteral("Caches"));
    if (!makePrivateDir(data) || !makePrivateDir(dir)) QDir().mkpath(dir);
    return dir;
}

QString userDefaultsFile() { return QDir(dataDir()).filePath(QStringLiteral("userdefaults.ini")); }

void setConfigFile(const QString& path) {
    QMutexLocker lock(&g_mutex);
    g_configFile = path.isEmpty() ? QString() : QDir(path).absolutePath();
}

QString configFile() {
    {
        QMutexLocker lock(&g_mutex);
        if (!g_configFile.isEmpty()) return g_configFile;
    }
    return QDir(dataDir()).filePath(QStringLiteral("imclient.conf"));
}

}  // namespace AppPaths
