/*
 * Turns loosely typed QVariant and JSON values into whole numbers or text, and page numbers into
 * row offsets. The number functions return an empty optional instead of rounding, clamping or
 * wrapping, so callers can tell bad input from 0. Each accepted type is first converted to qint64
 * and then passes through inRange, whose bounds are inclusive.
 */
#include "devserver/Numbers.h"

#include <cmath>

namespace devserver {
namespace {

// 2^63, the first double beyond qint64.
constexpr double kTwo63 = 9223372036854775808.0;

std::optional<qint64> inRange(std::optional<qint64> v, qint64 lo, qint64 hi) {
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return v;
}

std::optional<qint64> fromDouble(double d) {
    // Rejects 2.5, NaN and infinities. The lower bound is included because -2^63 fits qint64
    // exactly; casting 2^63 would be undefined.
    if (!std::isfinite(d) || d != std::floor(d) || d < -kTwo63 || d >= kTwo63) return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<qint64> fromText(const QString& s) {
    bool ok = false;
    // Accepts " 42 " but not "4.0" or an empty string.
    const qint64 v = s.trimmed().toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return v;
}

QString doubleText(double d) {
    // Whole values print as plain digits, so 1000000.0 gives 1000000 rather than 1e+06.
    if (const auto whole = fromDouble(d)) return QString::number(*whole);
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

std::optional<qint64> wholeNumber(const QVariant& v, qint64 lo, qint64 hi) {
    switch (v.typeId()) {
    case QMetaType::QString: return inRange(fromText(v.toString()), lo, hi);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: return inRange(v.toLongLong(), lo, hi);
    case QMetaType::ULongLong:
        // Checked while still unsigned, since a larger value could turn negative in toLongLong.
        if (v.toULongLong() > quint64(kMaxWhole)) return std::nullopt;
        return inRange(v.toLongLong(), lo, hi);
    case QMetaType::Double:
    case QMetaType::Float: return inRange(fromDouble(v.toDouble()), lo, hi);
    default: return std::nullopt;
    }
}

std::optional<qint64> wholeNumber(const QJsonValue& v, qint64 lo, qint64 hi) {
    if (v.isString()) return inRange(fromText(v.toString()), lo, hi);
    // Numeric strings are accepted only here; jsonInteger refuses them.
    return jsonInteger(v, lo, hi);
}

std::optional<qint64> jsonInteger(const QJsonValue& v, qint64 lo, qint64 hi) {
    if (!v.isDouble()) return std::nullopt;
    // Integers keep all 64 bits in QJsonValue; toDouble would round them.
    const QVariant exact = v.toVariant();
    if (exact.typeId() == QMetaType::LongLong) return inRange(exact.toLongLong(), lo, hi);
    return inRange(fromDouble(v.toDouble()), lo, hi);
}

QString scalarText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return v.toString();
    case QMetaType::Double:
    case QMetaType::Float: return doubleText(v.toDouble());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: return QString();
    }
}

QString scalarText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return scalarText(v.toVariant());
    // Booleans give empty text here, unlike in the QVariant overload.
    return QString();
}

std::optional<qint64> pageOffset(qint64 index, qint64 size) {
    qint64 offset = 0;
    // Pages count from 1: page 3 of size 10 starts at offset 20. A product beyond qint64 gives no
    // offset.
    if (index < 1 || size < 0 || __builtin_mul_overflow(index - 1, size, &offset)) return std::nullopt;
    return offset;
}

}  // namespace devserver
