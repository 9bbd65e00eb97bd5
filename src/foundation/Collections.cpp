/*
 * Guards access to loosely typed maps and lists, and turns them into JSON or readable text.
 * isAbsent decides what counts as missing; the builders, the guarded list operations, the text
 * reader and map() all ask it, so a change there changes them together. The second half is a
 * recursive printer: describe lays out containers, elementForm prints one element and hands nested
 * containers back to describe one level deeper. No state is kept between calls.
 */
#include "foundation/Collections.h"

#include "foundation/Json.h"
#include "foundation/Log.h"

#include <QJsonDocument>

namespace Collections {

bool isAbsent(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    const int t = v.typeId();
    // A variant that wraps a QJsonValue is itself valid and not null, so the JSON null inside has
    // to be looked for.
    return t == QMetaType::Nullptr || (t == QMetaType::QJsonValue && v.toJsonValue().isNull());
}

QVariantMap safeMap(std::initializer_list<std::pair<QString, QVariant>> pairs) {
    QVariantMap m;
    for (const auto& [k, v] : pairs) {
        if (k.isEmpty() || isAbsent(v)) continue;
        // With a repeated key the later pair wins, unless its value is absent; then the earlier
        // value stays.
        m.insert(k, v);
    }
    return m;
}

QVariantList safeList(std::initializer_list<QVariant> elements) {
    QVariantList l;
    for (const auto& v : elements) {
        if (!isAbsent(v)) l.append(v);
    }
    return l;
}

void safeAdd(QVariantList& list, const QVariant& v) {
    if (!isAbsent(v)) list.append(v);
}

void safeInsert(QVariantList& list, qsizetype index, const QVariant& v) {
    // An index equal to the size is allowed and appends, unlike in safeRemoveAt, where it names no
    // element.
    if (isAbsent(v) || index < 0 || index > list.size()) return;
    list.insert(index, v);
}

void safeRemoveAt(QVariantList& list, qsizetype index) {
    if (index < 0 || index >= list.size()) return;
    list.removeAt(index);
}

void safeRemove(QVariantList& list, const QVariant& v) {
    if (isAbsent(v)) return;
    // Removes all equal elements, not just the first.
    list.removeAll(v);
}

bool containsKey(const QVariantMap& map, const QString& key) {
    auto it = map.constFind(key);
    // Tests validity, not isAbsent: a key that holds a JSON null counts as present here, though
    // jsonString gives nullopt for it.
    return it != map.constEnd() && it->isValid();
}

QString stringValue(const QVariantMap& map, const QString& key) {
    // Missing and unreadable values both become a null text; call jsonString directly where that
    // must be told from a real empty text.
    return jsonString(map, key).value_or(QString());
}

QVariantMap mapValue(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    // The type must match exactly and nothing is converted, so a text or number under the key
    // gives an empty map.
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

QVariantList listValue(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList();
}

std::optional<QString> jsonString(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    if (isAbsent(v)) return std::nullopt;
    if (v.typeId() == QMetaType::QString) return v.toString();
    if (Json::detail::isNumber(v)) return Json::numberText(v);
    return std::nullopt;
}

std::optional<QString> jsonString(const QVariantMap& map) {
    const QByteArray bytes = KTZCharsetHelper::getJSONBytesWithDictionary(map);
    // Failure is a null byte array, hence isNull and not isEmpty.
    if (bytes.isNull()) return std::nullopt;
    return QString::fromUtf8(bytes);
}

std::optional<QString> toJSONString(const QVariantList& list) {
    // QJsonDocument writes map keys in sorted order, as wanted here.
    if (!Json::isRepresentable(QVariant(list))) return std::nullopt;
    return QString::fromUtf8(QJsonDocument::fromVariant(list).toJson(QJsonDocument::Compact));
}

QVariantList map(const QVariantList& list,
                 const std::function<QVariant(const QVariant&, qsizetype, bool& stop)>& fn) {
    QVariantList out;
    bool stop = false;
    for (qsizetype i = 0; i < list.size() && !stop; ++i) {
        const QVariant r = fn(list.at(i), i, stop);
        // The result of the call that sets stop is still kept; the loop ends only before the next
        // element.
        if (!isAbsent(r)) out.append(r);
    }
    return out;
}

namespace {

QString elementForm(const QVariant& v, int depth);

QString openDescribe(const char* open, const char* close, const QStringList& lines, int depth,
                     bool isSet) {
    // A set at the top level is indented one tab more than a list or map. The list ("a") at depth
    // 0 gives "\t(\n\t\"a\",\n)"; as a set, its element gets two tabs and its closing mark one.
    const QString prefix = QString(depth, QLatin1Char('\t')) + ((isSet && depth == 0) ? "\t" : "");
    QString out = QLatin1Char('\t') + QLatin1String(open) + QLatin1Char('\n');
    for (const QString& l : lines) {
        out += prefix + QLatin1Char('\t') + l + QStringLiteral(",\n");
    }
    out += prefix + QLatin1String(close);
    return out;
}

QString dataForm(const QByteArray& data, int depth) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
    // Tries the most readable form first: JSON as a nested container, then plain text, then hex
    // digits between angle brackets.
    if (err.error == QJsonParseError::NoError && (doc.isArray() || doc.isObject())) {
        return describe(doc.toVariant(), depth + 1);
    }
    if (auto text = KTZCharsetHelper::getString(data)) {
        return QLatin1Char('"') + *text + QLatin1Char('"');
    }
    return QStringLiteral("<") + QString::fromLatin1(data.toHex()) + QStringLiteral(">");
}

QString elementForm(const QVariant& v, int depth) {
    switch (v.typeId()) {
        case QMetaType::QString:
            return QLatin1Char('"') + v.toString() + QLatin1Char('"');
        case QMetaType::QVariantList:
        case QMetaType::QVariantMap:
        case QMetaType::QStringList:
            return describe(v, depth + 1);
        case QMetaType::QByteArray:
            return dataForm(v.toByteArray(), depth);
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        default:
            if (isAbsent(v)) return QStringLiteral("<null>");
            return v.toString();
    }
}

}  // namespace

QString describe(const QVariant& value, int depth) {
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = value.toMap();
        QStringList lines;
        // QVariantMap iterates in key order, so equal maps give equal output.
        for (auto it = m.constBegin(); it != m.constEnd(); ++it) {
            lines << it.key() + QStringLiteral(" = ") + elementForm(it.value(), depth);
        }
        return openDescribe("{", "}", lines, depth, false);
    }
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        QStringList lines;
        for (const QVariant& e : value.toList()) lines << elementForm(e, depth);
        return openDescribe("(", ")", lines, depth, false);
    }
    // Only single values may arrive here. A container type that elementForm passes to describe
    // must be handled above, or the two would call each other without end.
    return elementForm(value, depth);
}

QString describeSet(const QVariantList& elements, int depth) {
    QStringList lines;
    for (const QVariant& e : elements) lines << elementForm(e, depth);
    return openDescribe("{(", ")}", lines, depth, true);
}

}  // namespace Collections
