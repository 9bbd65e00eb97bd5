/*
 * Converts QVariant trees to XML property lists and back, in memory or in files. Writing recurses
 * through the tree and picks the element from each value's stored type; reading recurses through
 * the elements and picks the conversion from each element's name. A child that cannot be read
 * makes the whole result empty, so callers never get a partial tree. The readers share one stream
 * position, and each must leave it at the end of its own element for its parent to go on.
 */
#include "foundation/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace PropertyList {
namespace {

void writeValue(QXmlStreamWriter& xml, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = v.toMap();
        xml.writeStartElement(QStringLiteral("dict"));
        for (auto it = map.begin(); it != map.end(); ++it) {
            xml.writeTextElement(QStringLiteral("key"), it.key());
            writeValue(xml, it.value());
        }
        xml.writeEndElement();
        return;
    }
    // Copied into a map first because a hash has no stable order; sorted keys give the same text
    // for the same contents.
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = v.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it) map.insert(it.key(), it.value());
        writeValue(xml, map);
        return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        xml.writeStartElement(QStringLiteral("array"));
        for (const QVariant& item : v.toList()) writeValue(xml, item);
        xml.writeEndElement();
        return;
    }
    case QMetaType::Bool:
        // The element's name is the value, so it has no text.
        xml.writeEmptyElement(v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        xml.writeTextElement(QStringLiteral("integer"), v.toString());
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Whole numbers are written without a fraction: 3.0 becomes integer 3 and is read back as
        // a qint64, while 2.5 stays real. The limit lies just under 2^53 (about 9.007e15), up to
        // which a double holds every whole number exactly. The 17 digits used for the others are
        // enough to restore the same double.
        if (d == static_cast<double>(static_cast<qint64>(d)) && qAbs(d) < 9.0e15)
            xml.writeTextElement(QStringLiteral("integer"), QString::number(static_cast<qint64>(d)));
        else
            xml.writeTextElement(QStringLiteral("real"), QString::number(d, 'g', 17));
        return;
    }
    case QMetaType::QByteArray:
        xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(v.toByteArray().toBase64()));
        return;
    case QMetaType::QDateTime:
        // Written in UTC to whole seconds, so a local time comes back as the same instant in UTC,
        // without its milliseconds.
        xml.writeTextElement(QStringLiteral("date"), v.toDateTime().toUTC().toString(Qt::ISODate));
        return;
    default:
        // Text, and the null or invalid values that have no form of their own.
        xml.writeTextElement(QStringLiteral("string"), v.isNull() ? QString() : v.toString());
        return;
    }
}

// Declared early because readDict and readArray call it and it calls them.
std::optional<QVariant> readValue(QXmlStreamReader& xml);

// Reads the children of the current element up to its end.
std::optional<QVariant> readDict(QXmlStreamReader& xml) {
    QVariantMap map;
    // Each pass takes one key and the value element right after it. A key with no value, or
    // anything else where a key should be, fails the dict; for a repeated key the last value wins.
    while (xml.readNextStartElement()) {
        if (xml.name() != u"key") return std::nullopt;
        const QString key = xml.readElementText();
        if (!xml.readNextStartElement()) return std::nullopt;
        auto value = readValue(xml);
        if (!value) return std::nullopt;
        map.insert(key, *value);
    }
    // The loop ends both at the closing tag and on malformed XML, so only this test tells a
    // complete dict from a truncated one.
    if (xml.hasError()) return std::nullopt;
    return QVariant(map);
}

std::optional<QVariant> readArray(QXmlStreamReader& xml) {
    QVariantList list;
    while (xml.readNextStartElement()) {
        auto value = readValue(xml);
        if (!value) return std::nullopt;
        list.append(*value);
    }
    // An empty array is valid and gives an empty list; a reader error gives nothing.
    if (xml.hasError()) return std::nullopt;
    return QVariant(list);
}

// The reader stands on the start of a value element.
std::optional<QVariant> readValue(QXmlStreamReader& xml) {
    const auto name = xml.name();
    if (name == u"dict") return readDict(xml);
    if (name == u"array") return readArray(xml);
    if (name == u"true" || name == u"false") {
        // Taken before moving on, because name is a view into the reader's own data. Skipping to
        // the end tag then lets the parent find the next sibling.
        const bool b = name == u"true";
        xml.skipCurrentElement();
        return QVariant(b);
    }
    // An element nested inside the text raises a reader error, which the hasError() tests in the
    // callers turn into a failure.
    if (name == u"string") return QVariant(xml.readElementText());
    if (name == u"integer") {
        bool ok = false;
        // Surrounding blanks are accepted, but empty text, trailing characters as in "12x", or a
        // number outside the qint64 range clears ok and fails the read.
        const qint64 n = xml.readElementText().trimmed().toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(n)) : std::nullopt;
    }
    if (name == u"real") {
        bool ok = false;
        const double d = xml.readElementText().trimmed().toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    if (name == u"data") return QVariant(QByteArray::fromBase64(xml.readElementText().toLatin1()));
    if (name == u"date") {
        const QDateTime t = QDateTime::fromString(xml.readElementText().trimmed(), Qt::ISODate);
        return t.isValid() ? std::optional<QVariant>(QVariant(t)) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

QByteArray toXml(const QVariant& root) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writeValue(xml, root);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

std::optional<QVariant> fromXml(const QByteArray& text) {
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement() || xml.name() != u"plist") return std::nullopt;
    // Only the first value under plist is read; an empty plist gives nothing.
    if (!xml.readNextStartElement()) return std::nullopt;
    auto value = readValue(xml);
    if (!value || xml.hasError()) return std::nullopt;
    return value;
}

bool writeFile(const QString& path, const QVariant& root) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = toXml(root);
    // After a short write the temporary file is dropped. The old file stays as it was, since only
    // commit() replaces it.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QVariant> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return fromXml(file.readAll());
}

}  // namespace PropertyList
