#pragma once
// Numbers taken from requests and packets: a JSON number or decimal text, checked against a range
// before any arithmetic. Fractions, text that is not a whole number, values beyond 64 bits and
// values outside the range give nothing, never a wrapped or rounded value.

#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <limits>
#include <optional>

namespace devserver {

inline constexpr qint64 kMaxWhole = std::numeric_limits<qint64>::max();

std::optional<qint64> wholeNumber(const QVariant& v, qint64 lo = 1, qint64 hi = kMaxWhole);
std::optional<qint64> wholeNumber(const QJsonValue& v, qint64 lo = 1, qint64 hi = kMaxWhole);

// Only a JSON number (not text) in the range: for fields that clients always send as numbers.
std::optional<qint64> jsonInteger(const QJsonValue& v, qint64 lo, qint64 hi);

// A scalar as text: text as it is, whole numbers without a fraction, other numbers in their
// shortest form, anything else empty.
QString scalarText(const QVariant& v);
QString scalarText(const QJsonValue& v);

// The first row of page `index` (from 1) of `size` rows; nothing when it lies beyond 64 bits.
std::optional<qint64> pageOffset(qint64 index, qint64 size);

}  // namespace devserver
