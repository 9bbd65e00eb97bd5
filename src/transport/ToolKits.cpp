/*
 * Supplies the transport's time stamps, packet ids, empty-text test and JSON bytes, with all times
 * read from the current TransportEnvironment.
 */
#include "transport/ToolKits.h"

#include "foundation/Json.h"
#include "foundation/Log.h"
#include "transport/TransportEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>

qint64 ToolKits::getTimeStampWithMillisecond_l() { return TransportEnvironment::current().nowMs(); }

bool ToolKits::isEmptyStr(const QVariant& value) {
    // Any non-text value counts as empty, even the number 42.
    if (!value.isValid() || value.isNull() || value.typeId() != QMetaType::QString) return true;
    const QString text = value.toString().trimmed();
    return text.isEmpty() || text == QLatin1String("<null>") || text == QLatin1String("(null)") ||
           text.toLower() == QLatin1String("null");
}

QString ToolKits::generateUUID(const QString& text) {
    // Format 'f' with no decimals avoids an exponent: "abc" at 1700000000000 gives
    // "1700000000000-abc-iOS". The same text within one millisecond gives the same id, so callers
    // must vary it.
    return QStringLiteral("%1-%2-iOS").arg(QString::number(getTimeStampWithMillisecond(), 'f', 0), text);
}

QByteArray ToolKits::toJSONBytesWithDictionary(const QVariantMap& dict) {
    return CharsetHelper::getJSONBytesWithDictionary(dict);
}

QByteArray CharsetHelper::getJSONBytesWithDictionary(const QVariantMap& dict) {
    // Checked first because Qt's conversion does not report values it cannot represent.
    if (!Json::isRepresentable(QVariant(dict))) {
        IMLOG(QStringLiteral("【ZIZEDO】将对象转成JSON数据时出错了：%1").arg(QStringLiteral("value not representable in JSON")));
        return QByteArray();
    }
    return QJsonDocument(QJsonObject::fromVariantMap(dict)).toJson(QJsonDocument::Indented);
}
