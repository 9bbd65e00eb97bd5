/*
 * Converts amounts between text or reply values and whole cents, in integer arithmetic throughout.
 * Parsing and multiplying give an empty optional for malformed, negative or too large input, so
 * callers must check the result before using it.
 */
#include "foundation/Money.h"

#include <QRegularExpression>
#include <limits>

std::optional<qint64> Money::parse(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,15})(?:\\.([0-9]{0,2}))?$"));
    const auto m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;
    QString fraction = m.captured(2);
    while (fraction.size() < 2) fraction += QLatin1Char('0');
    // "0.1" has its fraction padded to "10" and gives 10 cents, not 1. Fifteen whole digits times
    // 100 stay well inside 64 bits.
    return m.captured(1).toLongLong() * 100 + fraction.toLongLong();
}

std::optional<qint64> Money::fromValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString: return parse(value.toString().trimmed());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qint64 units = value.toLongLong(&ok);
        // The bound is checked before multiplying, so the product cannot overflow.
        if (!ok || units < 0 || units > std::numeric_limits<qint64>::max() / 100) return std::nullopt;
        return units * 100;
    }
    default: return std::nullopt;
    }
}

QString Money::format(qint64 cents) {
    const bool negative = cents < 0;
    // Unsigned, so that the smallest value has a magnitude too.
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> Money::times(qint64 cents, qint64 count) {
    qint64 product = 0;
    // The builtin reports overflow through its return value, so a wrapped product is never
    // returned.
    if (cents < 0 || count < 0 || __builtin_mul_overflow(cents, count, &product)) return std::nullopt;
    return product;
}
