#pragma once
// Small helpers of the IM transport: network-clock time stamps, the empty-text test and the
// JSON bytes of packets.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class ToolKits {
public:
    // Now in whole milliseconds since 1970 on the network clock.
    static qint64 getTimeStampWithMillisecond_l();
    static double getTimeStampWithMillisecond() { return double(getTimeStampWithMillisecond_l()); }

    // True for no value, a value that is not text, text that is empty after trimming, "<null>",
    // "(null)" and any letter case of "null".
    static bool isEmptyStr(const QVariant& value);
    static bool isEmptyStr(const QString& text) { return isEmptyStr(QVariant(text)); }

    // "<now ms>-<text>-iOS".
    static QString generateUUID(const QString& text);

    static QByteArray toJSONBytesWithDictionary(const QVariantMap& dict);
};

class CharsetHelper {
public:
    // Pretty-printed UTF-8 JSON of the dictionary; no bytes (and a log line) when it cannot be
    // written as JSON.
    static QByteArray getJSONBytesWithDictionary(const QVariantMap& dict);
    static QString getString(const QByteArray& bytes) { return QString::fromUtf8(bytes); }
    static QByteArray getBytesWithString(const QString& text) { return text.toUtf8(); }
};
