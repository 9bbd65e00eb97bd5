#pragma once
// The installation's user defaults: a QSettings INI file in the data folder, written through
// at once. Thread-safe. Plain keys ("Device_Toke", "mute_%@", ...) are used exactly as given.

#include "foundation/Json.h"
#include "foundation/Log.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class UserDefaults {
public:
    static QVariant value(const QString& key, const QVariant& fallback = QVariant());
    static QString stringValue(const QString& key);
    static bool contains(const QString& key);
    // Stores and flushes at once; returns whether the flush succeeded.
    static bool setValue(const QString& key, const QVariant& value);
    static bool remove(const QString& key);
    // Lists of texts. The settings file cannot tell a one-entry list from a text, so lists are
    // read through here: a stored text is a list of that one entry (an empty text, no entry).
    static QStringList stringList(const QString& key);
    static bool setStringList(const QString& key, const QStringList& list);
    // Drops the open settings so that the next call reopens the file of the current data folder.
    static void reload();

    // Archives of records: the record's JSON bytes stored under the key.
    template <JsonRecord T>
    static void see_setObject(const std::shared_ptr<T>& object, const QString& key) {
        see_setObject(object, key, nullptr);
    }
    // With a completion: an absent object logs and completes with false; an empty key stores
    // nothing and does not complete; else stores, flushes and completes with the flush result.
    template <JsonRecord T>
    static void see_setObject(const std::shared_ptr<T>& object, const QString& key,
                              const std::function<void(bool)>& complete) {
        if (!object) {
            IMLOG(QStringLiteral(
                "Error save object to NSUserDefaults. Object must respond to encodeWithCoder: message"));
            if (complete) complete(false);
            return;
        }
        if (key.isEmpty()) return;
        const bool ok = setValue(key, KTZToolKits::toJSONBytesWithDictionary(KTZToolKits::toMutableDictionary(*object)));
        if (complete) complete(ok);
    }
    // The record archived under the key; null when the key holds no archive.
    template <JsonRecord T>
    static std::shared_ptr<T> see_objectForKey(const QString& key) {
        if (key.isEmpty()) return nullptr;
        const QVariant v = value(key);
        if (v.typeId() != QMetaType::QByteArray) return nullptr;
        return KTZToolKits::fromJSON<T>(v.toByteArray());
    }
    // Found flag and value: a stored list as it is, an archive as its map, anything else not found.
    static void see_objectForKey(const QString& key, const std::function<void(bool, const QVariant&)>& complete);
};
