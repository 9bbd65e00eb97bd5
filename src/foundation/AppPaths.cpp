#include "foundation/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace AppPaths {
namespace {
QMutex g_mutex;
QString g_dataDir;
QString g_configFile;
}  // namespace

void setDataDir(const QString& dir) {
    QMutexLocker lock(&g_mutex);
    g_dataDir = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

QString dataDir() {
    {
        QMutexLocker lock(&g_mutex);
        if (!g_dataDir.isEmpty()) return g_dataDir;
    }
    const QString env = qEnvironmentVariable("IMCLIENT_DATA_DIR");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    if (QCoreApplication::applicationName().isEmpty()) {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath("imclient");
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString documentsDir() {
    const QString dir = QDir(dataDir()).filePath(QStringLiteral("Documents"));
    QDir().mkpath(dir);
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
