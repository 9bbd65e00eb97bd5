#pragma once
// A clock and timer factory for tests. Time stands still until advance() moves it; advance()
// fires every timer that falls due on the way, earliest first (timers due at the same moment
// in the order they were started), on the calling thread.

#include "foundation/Timer.h"

#include <memory>
#include <mutex>
#include <vector>

namespace testsupport {

class FakeClock final : public Clock, public TimerFactory {
public:
    explicit FakeClock(qint64 wallMs = 1'700'000'000'000LL, double uptimeSeconds = 5000.0);

    qint64 nowMs() const override;
    double uptime() const override;
    std::unique_ptr<Timer> createTimer(std::function<void()> onFire) override;

    // Moves wall time and uptime forward together, firing due timers on the way.
    void advance(qint64 ms);
    void advanceSeconds(double seconds) { advance(qRound64(seconds * 1000.0)); }
    // Sets the device's wall clock only, as a user changing the clock would; uptime and
    // timers are not affected.
    void setNowMs(qint64 wallMs);
    // Makes uptime() report -1 (boot time unreadable).
    void setUptimeUnavailable(bool unavailable);
    // Timers currently started.
    int activeTimerCount() const;

    struct Entry {
        bool active = false;
        bool repeating = false;
        qint64 interval = 0;
        qint64 due = 0;
        quint64 order = 0;
        std::function<void()> onFire;
    };
    struct Shared {
        mutable std::mutex mutex;
        qint64 elapsedMs = 0;  // monotonic time since the clock was made
        qint64 wallOffsetMs = 0;
        qint64 uptimeBaseMs = 0;
        bool uptimeUnavailable = false;
        quint64 nextOrder = 1;
        std::vector<std::shared_ptr<Entry>> entries;
    };

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace testsupport
