#pragma once
// Amounts of money in whole cents (64-bit), never in floating point. Text in and out uses "." as
// the decimal point in every language, so that what the server sends and what the user sees read
// the same ("131072.01" stays "131072.01").

#include <QString>
#include <QVariant>
#include <optional>

class Money {
public:
    // Digits with at most two decimals after a "."; no sign, no grouping, no exponent; at most
    // 15 whole digits. "5", "5.", "0.1" and "12.30" parse; "", ".5", "-1", "1,5", "1.234" do not.
    static std::optional<qint64> parse(const QString& text);
    // A reply's amount: a text as parse() reads it, or a whole number of units (ints only:
    // a floating-point value gives nothing, as does anything else).
    static std::optional<qint64> fromValue(const QVariant& value);
    // "%d.%02d" with a leading "-" below zero: 1230 -> "12.30", -5 -> "-0.05".
    static QString format(qint64 cents);
    // The product in cents of an amount and a count, when it fits in 64 bits.
    static std::optional<qint64> times(qint64 cents, qint64 count);
};
