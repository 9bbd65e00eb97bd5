/*
 * Measures and empties a folder behind one guard: size() and clean() both ask isSafe() before
 * walk() visits anything. size() adds up plain files, while clean() first collects the paths and
 * then removes them, counting successes and failures. A refused folder gives 0 bytes or a result
 * marked as refused.
 */
#include "profile/CacheFolder.h"

#include "foundation/AppPaths.h"
#include "foundation/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace profile {
namespace {

// The folder's path with its links resolved; empty when it does not exist.
QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

// Whether `inner` is `outer` or lies inside it.
bool within(const QString& inner, const QString& outer) {
    // An empty path stands for a folder that does not exist, and would otherwise be a prefix of
    // everything.
    if (inner.isEmpty() || outer.isEmpty()) return false;
    if (inner == outer) return true;
    // The slash keeps "/a/cache2" from counting as inside "/a/cache"; the root already ends in
    // one.
    const QString prefix = outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/');
    return inner.startsWith(prefix);
}

template <class Fn>
void walk(const QString& folder, Fn fn) {
    // Hidden and System also bring in dot files and broken links, which a plain listing leaves
    // out.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);  // links to folders are not entered
    while (it.hasNext()) {
        it.next();
        fn(it.fileInfo());
    }
}

}  // namespace

QString CacheFolder::appCaches() { return AppPaths::cachesDir(); }

bool CacheFolder::isSafe(const QString& folder) {
    if (folder.trimmed().isEmpty()) return false;
    const QFileInfo info(folder);
    // Must come before the canonical path is taken, which is empty for a missing folder and would
    // lead to a refusal.
    if (!info.exists()) return true;
    if (info.isSymLink() || !info.isDir()) return false;
    const QString path = canonical(folder);
    if (path.isEmpty() || path == QDir::rootPath()) return false;
    // Nothing that holds these may be walked.
    const QStringList kept{QDir::homePath(),
                           QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                           QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                           AppPaths::dataDir()};
    for (const QString& k : kept) {
        const QString c = canonical(k);
        // The test asks whether a kept folder lies inside the candidate, not the reverse. With
        // home at /home/u, "/home" is refused, while a folder of its own below the generic cache
        // folder passes.
        if (within(c, path)) return false;
    }
    return true;
}

qint64 CacheFolder::size(const QString& folder) {
    // isSafe() accepts a missing folder, hence the separate existence test.
    if (!isSafe(folder) || !QFileInfo::exists(folder)) return 0;
    qint64 total = 0;
    walk(folder, [&total](const QFileInfo& f) {
        // QFileInfo follows links, so without the first test a link would add its target's size.
        if (!f.isSymLink() && f.isFile()) total += f.size();
    });
    return total;
}

CacheFolder::Cleaned CacheFolder::clean(const QString& folder) {
    Cleaned out;
    if (!isSafe(folder)) {
        out.refused = true;
        IMLOG(QStringLiteral("cache folder refused: %1").arg(folder));
        return out;
    }
    if (!QFileInfo::exists(folder)) return out;
    // Paths are gathered before removal, so the iterator never runs over a folder that is
    // changing.
    QStringList doomed;
    walk(folder, [&doomed](const QFileInfo& f) {
        // isDir() is true for a link to a folder, so links are tested first and removed as links.
        if (f.isSymLink() || !f.isDir()) doomed << f.filePath();
    });
    for (const QString& path : doomed) {
        QFile file(path);
        if (file.remove()) {
            ++out.removed;
        } else {
            ++out.failed;
            IMLOG(QStringLiteral("Error removing file at path: %1").arg(file.errorString()));
        }
    }
    return out;
}

QString CacheFolder::sizeText(qint64 bytes) {
    const double kb = double(bytes) / 1024.0;
    // 1536 bytes give "1.50KB" and 1,572,864 bytes "1.50MB".
    if (kb / 1024.0 > 1.0) return QString::asprintf("%.2fMB", kb / 1024.0);
    return QString::asprintf("%.2fKB", kb);
}

}  // namespace profile
