/*
 * Keeps string-keyed settings in one process-wide QSettings object that settings() opens on demand
 * and one mutex guards. The list and callback readers go through value(), which releases the lock
 * before they interpret the result, so conversions and completions run unlocked and may use these
 * functions again.
 */
#include "foundation/UserDefaults.h"

#include "foundation/AppPaths.h"

#include <QMutex>
#include <QSettings>

namespace {

// Not recursive: code that holds it must not call value(), contains(), setValue(), remove() or
// reload(), which lock it again and would deadlock.
QMutex g_mutex;
std::unique_ptr<QSettings> g_settings;

// Must be called with g_mutex held.
QSettings& settings() {
    const QString path = AppPaths::userDefaultsFile();
    // The path is compared on each access, so a changed data folder switches files even without
    // reload().
    if (!g_settings || g_settings->fileName() != path) {
        g_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    return *g_settings;
}

}  // namespace

QVariant UserDefaults::value(const QString& key, const QVariant& fallback) {
    QMutexLocker lock(&g_mutex);
    return settings().value(key, fallback);
}

QString UserDefaults::stringValue(const QString& key) { return value(key).toString(); }

bool UserDefaults::contains(const QString& key) {
    QMutexLocker lock(&g_mutex);
    return settings().contains(key);
}

bool UserDefaults::setValue(const QString& key, const QVariant& v) {
    QMutexLocker lock(&g_mutex);
    QSettings& s = settings();
    s.setValue(key, v);
    // setValue() alone changes only memory; sync() does the writing, so status() must be read
    // after it to reflect a failed write.
    s.sync();
    return s.status() == QSettings::NoError;
}

bool UserDefaults::remove(const QString& key) {
    QMutexLocker lock(&g_mutex);
    QSettings& s = settings();
    s.remove(key);
    s.sync();
    return s.status() == QSettings::NoError;
}

QStringList UserDefaults::stringList(const QString& key) {
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::QStringList:
        return v.toStringList();
    case QMetaType::QVariantList: {
        QStringList out;
        for (const QVariant& entry : v.toList()) out << entry.toString();
        return out;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = v.toString();
        return text.isEmpty() ? QStringList() : QStringList{text};
    }
    default:
        return {};
    }
}

bool UserDefaults::setStringList(const QString& key, const QStringList& list) { return setValue(key, list); }

void UserDefaults::reload() {
    QMutexLocker lock(&g_mutex);
    g_settings.reset();
}

void UserDefaults::see_objectForKey(const QString& key, const std::function<void(bool, const QVariant&)>& complete) {
    if (!complete) return;
    if (key.isEmpty()) {
        complete(false, QVariant());
        return;
    }
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) {
        complete(true, v.toList());
        return;
    }
    if (v.typeId() == QMetaType::QByteArray) {
        // Only bytes that parse as a JSON dictionary count as found; others fall through to the
        // final not-found completion, as plain texts and numbers do.
        const auto parsed = KTZToolKits::fromJSONBytesToDictionary(v.toByteArray());
        if (parsed) {
            complete(true, *parsed);
            return;
        }
    }
    complete(false, QVariant());
}
