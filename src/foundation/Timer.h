#pragma once
// Time as the rest of the client sees it: a clock (the device's wall time and the time since
// boot) and timers on the main loop, both behind small interfaces so that tests can inject a
// fake clock whose advance() fires the due timers.

#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>

class Clock {
public:
    virtual ~Clock() = default;
    // The device's wall-clock time, milliseconds since 1970.
    virtual qint64 nowMs() const = 0;
    // Seconds since the device booted (sleep included); -1 when it cannot be read.
    virtual double uptime() const = 0;

    // The real clock: CLOCK_REALTIME and CLOCK_BOOTTIME.
    static std::shared_ptr<Clock> system();
};

// One timer. The callback runs on the main thread for the real timers (on the thread that
// advances the clock for the fake ones). start() and stop() may be called from any thread;
// no callback runs after stop() or after the timer is destroyed, once either has returned
// on the main thread (a fire already under way elsewhere may still finish).
class Timer {
public:
    virtual ~Timer() = default;
    // (Re)starts the timer; a running one is stopped first.
    virtual void start(std::chrono::milliseconds interval, bool repeating) = 0;
    void startSeconds(double seconds, bool repeating) {
        start(std::chrono::milliseconds(qRound64(seconds * 1000.0)), repeating);
    }
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> createTimer(std::function<void()> onFire) = 0;

    // Timers on the Qt main loop.
    static std::shared_ptr<TimerFactory> qt();
    // The factory that components use when none is given: the Qt one unless replaced.
    static std::shared_ptr<TimerFactory> defaultFactory();
    // Replaces the default factory (nullptr restores the Qt one). For tests.
    static void setDefaultFactory(std::shared_ptr<TimerFactory> factory);
};
