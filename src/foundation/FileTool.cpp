/*
 * Static helpers over Qt's file classes and the C library's rename(). Path questions go through
 * QFileInfo, which follows symbolic links, so removal looks at links separately. Failures come
 * back as false, 0 or nullopt instead of exceptions, and the methods that change the disk also log
 * them, with paths passed through Log::content. No state is kept between calls, so an answer about
 * a path holds only for the moment it was asked.
 */
#include "foundation/FileTool.h"

#include "foundation/AppPaths.h"
#include "foundation/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>

QString FileTool::getCachedPath() { return AppPaths::documentsDir(); }

bool FileTool::fileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

qint64 FileTool::fileSizeAtPath(const QString& path) {
    if (path.isEmpty()) return 0;
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// Divides by 1024 until the value drops below 1 and keeps the last unit that reached 1. 1023 gives
// 0.999 at once and stays in bytes; 1572864 gives 1536.00KB, then 1.50MB, and stops at 0.0015 GB.
// From 1024 TB up the unit stays TB.
QString FileTool::getConvenientFileSize(qint64 bytes) {
    QString result = QStringLiteral("%1字节").arg(bytes);
    const char* const units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    for (const char* unit : units) {
        value /= 1024.0;
        if (value < 1.0) break;
        result = QString::asprintf("%.2f%s", value, unit);
    }
    return result;
}

std::optional<QString> FileTool::getFileMD5WithPath(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Md5);
    char buffer[8192];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        // A read error midway gives no digest at all, so a partial hash is never taken for the
        // file's. An empty file ends at the next test and still yields a digest.
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        hash.addData(QByteArrayView(buffer, n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool FileTool::removeFile(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links and is false for a link whose target is gone; the isSymLink() test
    // lets such a link be removed too.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink())) return false;
    bool ok = false;
    // A link to a folder must take the other branch, which deletes the link itself and leaves the
    // folder's contents alone.
    if (info.isDir() && !info.isSymLink()) {
        ok = QDir(path).removeRecursively();
    } else {
        ok = QFile::remove(path);
    }
    if (!ok) IMLOG(QStringLiteral("[出错了] 删除文件 %1 时出错了，错误信息：%2").arg(Log::content(path), QString::fromLocal8Bit(std::strerror(errno))));
    return ok;
}

bool FileTool::tryCreateDirs(const QString& path) {
    bool created = false;
    if (!QFileInfo(path).isDir()) {
        created = !path.isEmpty() && QDir().mkpath(path) && QFileInfo(path).isDir();
        if (!created) {
            IMLOG(QStringLiteral("[出错了] 创建目录 %1 时出错了，错误信息：%2")
                      .arg(Log::content(path), QStringLiteral("could not create the folder")));
        }
    }
    IMLOG(QStringLiteral("目录 %1 创建成功了吗？%2").arg(Log::content(path)).arg(created ? 1 : 0));
    return created;
}

bool FileTool::renameFile(const QString& source, const QString& target) {
    if (QFileInfo::exists(target)) {
        IMLOG(QStringLiteral("【重命名文件】要重命名的目标文件%1 已存在，将被替换。").arg(Log::content(target)));
    }
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    // rename(2) replaces the target in one step.
    if (!source.isEmpty() && !target.isEmpty() && std::rename(from.constData(), to.constData()) == 0) {
        IMLOG(QStringLiteral("【重命名文件】重命名 %1 为 %2 成功完成！").arg(Log::content(source), Log::content(target)));
        return true;
    }
    int err = errno;
    // EXDEV means rename() cannot cross file systems. Only regular files get the copy fallback; a
    // folder ends in the error log.
    if (err == EXDEV && QFileInfo(source).isFile()) {
        // Another file system: copy beside the target under a unique name, then rename over it.
        const QString tmp = target + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128) +
                            QStringLiteral(".tmp");
        if (QFile::copy(source, tmp)) {
            if (std::rename(QFile::encodeName(tmp).constData(), to.constData()) == 0) {
                QFile::remove(source);
                IMLOG(QStringLiteral("【重命名文件】重命名 %1 为 %2 成功完成！").arg(Log::content(source), Log::content(target)));
                return true;
            }
            // Keep this error before removing the temporary copy, which may overwrite errno.
            err = errno;
            QFile::remove(tmp);
        }
    }
    IMLOG(QStringLiteral("【重命名文件】重命名 %1 为 %2 时出错了，错误原因：%3")
              .arg(Log::content(source), Log::content(target), QString::fromLocal8Bit(std::strerror(err))));
    return false;
}
