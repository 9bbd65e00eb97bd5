/*
 * Passes a key to the installed lookup function, or returns the key itself while none is
 * installed.
 */
#include "server/LocalizedText.h"

#include <QMutex>

namespace {
QMutex g_mutex;
std::function<QString(const QString&)> g_lookup;
}  // namespace

QString LocalizedText::lookup(const QString& key) {
    std::function<QString(const QString&)> fn;
    {
        QMutexLocker lock(&g_mutex);
        // Copied so that it runs outside the lock and may itself call lookup or setLookup.
        fn = g_lookup;
    }
    return fn ? fn(key) : key;
}

void LocalizedText::setLookup(std::function<QString(const QString&)> lookup) {
    QMutexLocker lock(&g_mutex);
    g_lookup = std::move(lookup);
}
