#pragma once
// Checked conversions for numbers that come from outside (servers, peers, files).
//
// A value beyond the range of the target type becomes the nearest end of that range, the way
// the platform's number objects read such values; a NaN becomes 0. No conversion here is ever
// undefined behaviour, whatever the input.

#include <QtGlobal>
#include <cmath>
#include <concepts>
#include <limits>
#include <utility>

namespace Numbers {

template <class I>
concept Integer = std::integral<I> && !std::same_as<I, bool>;

// The double as an integer of type I, truncated toward zero and clamped to I's range.
template <Integer I>
inline I clampTo(double d) noexcept {
    if (std::isnan(d)) return 0;
    // 2^digits is the first value beyond the range; it and -2^digits are exact doubles.
    const double above = std::ldexp(1.0, std::numeric_limits<I>::digits);
    const double lowest = std::numeric_limits<I>::is_signed ? -above : 0.0;
    if (d >= above) return std::numeric_limits<I>::max();
    if (d <= lowest) return std::numeric_limits<I>::min();
    return static_cast<I>(d);
}

// The integer as an integer of type I, clamped to I's range.
template <Integer I, Integer J>
constexpr I clampTo(J v) noexcept {
    if (std::cmp_less(v, std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (std::cmp_greater(v, std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    return static_cast<I>(v);
}

// a * b, clamped to the 64-bit range.
constexpr qint64 saturatingMul(qint64 a, qint64 b) noexcept {
    qint64 r = 0;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    return (a < 0) == (b < 0) ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

}  // namespace Numbers
