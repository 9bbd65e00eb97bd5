#pragma once
// A message's time as the lists order and show it. A peer sets a message's "time" itself: a
// runaway or forged value (the year 292278994) must not pin a conversation to the top of the list
// or show a date centuries away. For ordering and display a time is kept within a day ahead of the
// network clock and not before 1970; the stored message keeps the time as sent.

#include <QtGlobal>
#include <limits>

namespace MessageTime {

inline constexpr qint64 kMaxAheadMs = 24LL * 60 * 60 * 1000;

inline qint64 bounded(qint64 time, qint64 nowMs) {
    if (time < 0) return 0;
    const qint64 limit = nowMs > 0 && nowMs < (std::numeric_limits<qint64>::max)() - kMaxAheadMs ? nowMs + kMaxAheadMs
                                                                                                 : nowMs;
    return nowMs > 0 && time > limit ? limit : time;
}

// Against the network clock.
qint64 bounded(qint64 time);

}  // namespace MessageTime
