/*
 * Builds one log line from a raw frame by walking two fixed key tables, so the parts come out in
 * table order, not in the order of the packet, and a key in neither table is never printed. The
 * byte count is added last, and it is also given for frames that do not parse.
 */
#include "transport/PacketLog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

// Keys whose values are ids, kinds, states and numbers.
const char* const kPlainKeys[] = {"route", "msgType", "type",   "fp",     "ack",   "sourceFp", "readFp",
                                  "fid",   "tid",     "uid",    "gId",    "seq",   "time",     "signIn",
                                  "action", "pin",    "mute",   "device", "lang",  "redId",    "redPackType",
                                  "width", "height",  "mediaRuntime", "mediaFileLength", "showCus", "bot", "isBot"};
// Keys whose texts are counted, not shown.
const char* const kCountedKeys[] = {"txt", "name", "gName", "media", "mediaName", "mediaAlbum", "remind"};

// Strings are cut to 128 UTF-16 units. Seventeen digits keep millisecond times readable:
// 1700000000000 prints in full, where the default six digits would give 1.7e+12. Arrays and
// objects show only their kind.
QString plain(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String: return v.toString().left(128);
    case QJsonValue::Double: return QString::number(v.toDouble(), 'g', 17);
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null: return QStringLiteral("null");
    default: return QStringLiteral("<%1>").arg(v.isArray() ? QStringLiteral("array") : QStringLiteral("object"));
    }
}

}  // namespace

QString PacketLog::describe(const QByteArray& frame) {
    const QString size = QStringLiteral("(%1 bytes)").arg(frame.size());
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(frame, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return QStringLiteral("<not a JSON object> ") + size;
    const QJsonObject o = doc.object();
    QStringList parts;
    for (const char* key : kPlainKeys) {
        const auto it = o.constFind(QLatin1String(key));
        if (it != o.constEnd()) parts << QStringLiteral("%1=%2").arg(QLatin1String(key), plain(*it));
    }
    for (const char* key : kCountedKeys) {
        const auto it = o.constFind(QLatin1String(key));
        // A counted key whose value is not a string is left out altogether, while an empty text
        // still gives txt=<0 chars>.
        if (it != o.constEnd() && it->isString()) parts << QStringLiteral("%1=<%2 chars>").arg(QLatin1String(key)).arg(it->toString().size());
    }
    parts << size;
    return parts.join(QLatin1Char(' '));
}
