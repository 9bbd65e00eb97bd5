/*
 * Converts between JSON bytes, QVariant trees and typed fields, tolerating loosely typed input.
 * The detail predicates sort variants into null, integer and number; numberText, the codecs and
 * isRepresentable build on them. The codecs write only when the incoming type suits the field, so
 * a missing or odd value leaves the field as it was. Writing goes through KTZCharsetHelper, which
 * checks the whole tree first and returns null bytes on failure, and getString turns those into
 * nullopt.
 */
#include "foundation/Json.h"

#include "foundation/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Json {
namespace detail {

bool isNull(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    return v.typeId() == QMetaType::Nullptr;
}

// Booleans count as integers, and so do whole doubles: 3.0 does, 3.5 does not. The bound is 2^53,
// below which a double holds every whole number exactly; infinity and NaN fail isfinite().
bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Bool:
            return true;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.007199254740992e15;
        }
        default:
            return false;
    }
}

// Adds fractional, infinite and NaN doubles to what isInteger() takes, so a caller that needs a
// finite value must test for it.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return isInteger(v);
    }
}

}  // namespace detail

// Walks lists and maps recursively; one unsuitable value deep inside fails the whole tree.
// Infinity and NaN are refused because JSON has no notation for them, and types such as byte
// arrays or dates fall to the default branch.
bool isRepresentable(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
        case QMetaType::QString:
        case QMetaType::QStringList:
        case QMetaType::QJsonValue:
        case QMetaType::QJsonObject:
        case QMetaType::QJsonArray:
            return true;
        case QMetaType::Double:
        case QMetaType::Float:
            return std::isfinite(v.toDouble());
        case QMetaType::QVariantList: {
            const QVariantList l = v.toList();
            return std::all_of(l.begin(), l.end(), [](const QVariant& e) { return isRepresentable(e); });
        }
        case QMetaType::QVariantMap: {
            const QVariantMap m = v.toMap();
            return std::all_of(m.begin(), m.end(), [](const QVariant& e) { return isRepresentable(e); });
        }
        default:
            return detail::isInteger(v);
    }
}

// The order matters. Booleans also pass isInteger(), so they are handled first, and unsigned types
// come before toLongLong(), which cannot hold 18446744073709551615. A whole double prints without
// a fraction, 3.0 as "3"; others use the shortest text that reads back to the same value.
QString numberText(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong || v.typeId() == QMetaType::UInt)
        return QString::number(v.toULongLong());
    if (detail::isInteger(v)) return QString::number(v.toLongLong());
    return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
}

std::optional<QVariant> parse(const QByteArray& bytes) {
    if (bytes.isEmpty()) return std::nullopt;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error == QJsonParseError::NoError) return doc.toVariant();
    // A top-level fragment (a bare text or number) is JSON too; parse it inside an array.
    QJsonParseError err2{};
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + bytes + "]", &err2);
    // Exactly one element is required: "5" becomes [5] and yields 5, while "1,2" also parses once
    // wrapped but is refused, as is blank input.
    if (err2.error == QJsonParseError::NoError && wrapped.isArray() && wrapped.array().size() == 1)
        return wrapped.array().at(0).toVariant();
    return std::nullopt;
}

// Reads blanks, one sign and then digits up to the first other character: "-12ab" gives -12 and
// "abc" gives 0.
qint64 leadingInteger(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace()) ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        const int d = c.unicode() - '0';
        // Tested before multiplying, because signed overflow is undefined. The largest value,
        // ending in 7, still passes. The smallest, ending in 8, trips the test on its last digit
        // and returns min, which is its exact value.
        if (value > (std::numeric_limits<qint64>::max() - d) / 10) {  // saturate like the platform
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        }
        value = value * 10 + d;
    }
    return negative ? -value : value;
}

// Reads the number at the start of a text, so "12.5kg" gives 12.5. std::from_chars accepts neither
// leading blanks, a plus sign nor a "0x" prefix, so these are handled here first.
double leadingNumber(const QString& text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // from_chars would take a minus sign itself, so without this test "+-5" would be read as a
    // number.
    if (p == end || *p == '+' || *p == '-') return 0;
    const bool hex = end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    const char* const digits = hex ? p + 2 : p;
    double value = 0;
    const std::from_chars_result r =
        std::from_chars(digits, end, value, hex ? std::chars_format::hex : std::chars_format::general);
    // Nothing numeric ("0xg" too: a C reader takes its "0", which is 0 as well).
    if (r.ec == std::errc::invalid_argument) return 0;
    // from_chars leaves value unchanged here, so the text must tell overflow from underflow.
    // "1e400" has one digit before the point, 1 + 400 > 0, giving infinity; "0.001e-400" has
    // position -2, and -2 - 400 gives 0.
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small: where the first significant digit sits, shifted by the exponent.
        const char exponentMark = hex ? 'p' : 'e';
        qint64 position = 0;
        bool seenPoint = false;
        bool significant = false;
        const char* q = digits;
        // Setting bit 0x20 lower-cases a letter, so "E" and "P" match too. Hex needs "p" as its
        // mark because "e" is a digit there.
        for (; q < r.ptr && (*q | 0x20) != exponentMark; ++q) {
            if (*q == '.') {
                seenPoint = true;
                continue;
            }
            if (!significant && *q != '0') significant = true;
            if (significant && !seenPoint) ++position;
            else if (!significant && seenPoint) --position;
        }
        const qint64 exponent = q < r.ptr ? leadingInteger(QString::fromLatin1(q + 1, r.ptr - q - 1)) : 0;
        // Hex digits count four bits each against a binary exponent.
        const bool large = hex ? position * 4 + exponent > 0 : position + exponent > 0;
        value = large ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

bool flagValue(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (v.typeId() == QMetaType::QString) return textFlag(v.toString());
    return v.toDouble() != 0;
}

// Skips blanks, one sign and zeros, then judges a single character: "Yes", "true", "-1" and "007"
// are true; "no", "000" and an empty text are false. "0.5" is false as well, since the point
// follows the zero.
bool textFlag(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace()) ++i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) ++i;
    while (i < n && text.at(i) == QLatin1Char('0')) ++i;
    if (i >= n) return false;
    const QChar c = text.at(i);
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t') ||
           (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

}  // namespace Json

// ---- codecs ----------------------------------------------------------------------------------

void FieldCodec<QString>::decode(QString& out, const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        out = v.toString();
    } else if (Json::detail::isNumber(v)) {
        out = Json::numberText(v);
    }
}

void FieldCodec<bool>::decode(bool& out, const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        out = Json::textFlag(v.toString());
    } else if (Json::detail::isNumber(v)) {
        out = v.toDouble() != 0.0;
    }
}

void FieldCodec<double>::decode(double& out, const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        // The whole text must be a number here, unlike leadingNumber(): "12kg" stores 0.
        // Unreadable text therefore overwrites the field, while null or a container leaves it
        // alone.
        out = ok ? d : 0.0;
    } else if (Json::detail::isNumber(v)) {
        out = v.toDouble();
    }
}

void FieldCodec<QVariantMap>::decode(QVariantMap& out, const QVariant& v) {
    if (v.typeId() == QMetaType::QVariantMap) out = v.toMap();
}

void FieldCodec<QVariantList>::decode(QVariantList& out, const QVariant& v) {
    if (v.typeId() == QMetaType::QVariantList) out = v.toList();
}

void FieldCodec<QStringList>::decode(QStringList& out, const QVariant& v) {
    // Anything but a list leaves the old contents in place; a list, even an empty one, replaces
    // them.
    if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList) return;
    out.clear();
    for (const QVariant& e : v.toList()) {
        // Elements that are neither text nor number are dropped, so positions can shift: ["a",
        // null, 3] becomes "a", "3".
        if (e.typeId() == QMetaType::QString) {
            out.append(e.toString());
        } else if (Json::detail::isNumber(e)) {
            out.append(Json::numberText(e));
        }
    }
}

// ---- charset helper and toolkit --------------------------------------------------------------

std::optional<QString> KTZCharsetHelper::getString(const QByteArray& bytes) {
    if (bytes.isNull()) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a proxy, and the conversion runs when it is assigned to the QString;
    // hasError() means something only after this.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

QByteArray KTZCharsetHelper::getBytesWithString(const QString& text) {
    if (text.isNull()) return QByteArray();
    QByteArray b = text.toUtf8();
    // Keeps an empty text apart from a null one: getString() refuses null bytes but accepts empty
    // ones.
    if (b.isNull()) b = QByteArray("");
    return b;
}

QByteArray KTZCharsetHelper::getJSONBytesWithDictionary(const QVariantMap& dict) {
    // Checked up front because QJsonDocument would write a NaN or infinity as null without
    // reporting it.
    if (!Json::isRepresentable(QVariant(dict))) {
        IMLOG(QStringLiteral("【ZIZEDO】将字典对象转成JSON数据时出错了：%1")
                  .arg(QStringLiteral("a value cannot be written as JSON")));
        return QByteArray();
    }
    return QJsonDocument::fromVariant(dict).toJson(QJsonDocument::Compact);
}

QByteArray KTZCharsetHelper::getJSONBytesWithArray(const QVariantList& array) {
    if (!Json::isRepresentable(QVariant(array))) {
        IMLOG(QStringLiteral("【ZIZEDO】将数组对象转成JSON数据时出错了：%1")
                  .arg(QStringLiteral("a value cannot be written as JSON")));
        return QByteArray();
    }
    return QJsonDocument::fromVariant(array).toJson(QJsonDocument::Compact);
}

bool KTZToolKits::isHttps(const QString& url) {
    return !url.isNull() && url.toLower().startsWith(QLatin1String("https://"));
}

bool KTZToolKits::isString(const QVariant& v) { return v.typeId() == QMetaType::QString; }

// Text is returned as it is, without quotes or escapes, and byte arrays are read as UTF-8. Bare
// numbers, booleans and invalid variants give nullopt, as does a tree that cannot be written.
std::optional<QString> KTZToolKits::toJSON(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QString:
            return value.toString();
        case QMetaType::QVariantMap:
            return KTZCharsetHelper::getString(KTZCharsetHelper::getJSONBytesWithDictionary(value.toMap()));
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            return KTZCharsetHelper::getString(KTZCharsetHelper::getJSONBytesWithArray(value.toList()));
        case QMetaType::QByteArray:
            return KTZCharsetHelper::getString(value.toByteArray());
        default:
            return std::nullopt;
    }
}

// Accepts a top-level object or array, so the result may be a list as well as a map. Unlike
// Json::parse(), it refuses bare values.
std::optional<QVariant> KTZToolKits::fromJSONBytesToDictionary(const QByteArray& bytes) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || (!doc.isObject() && !doc.isArray())) return std::nullopt;
    return doc.toVariant();
}
