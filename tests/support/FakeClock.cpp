/*
 * Gives tests a clock that stands still until advance() moves it. Wall time and uptime are offsets
 * added to one elapsed counter, and timers are entries in a list kept in the same shared state
 * under one mutex. advance() steps from one due entry to the next and runs the callbacks on the
 * calling thread, with the mutex released.
 */
#include "support/FakeClock.h"

#include <algorithm>

namespace testsupport {

namespace {

class FakeTimer final : public Timer {
public:
    FakeTimer(std::shared_ptr<FakeClock::Shared> shared, std::function<void()> onFire)
        : shared_(std::move(shared)), entry_(std::make_shared<FakeClock::Entry>()) {
        entry_->onFire = std::move(onFire);
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->entries.push_back(entry_);
    }
    // Takes the entry off the list, so that later steps of advance() cannot pick it.
    ~FakeTimer() override {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        entry_->active = false;
        entry_->onFire = nullptr;
        auto& list = shared_->entries;
        list.erase(std::remove(list.begin(), list.end(), entry_), list.end());
    }
    void start(std::chrono::milliseconds interval, bool repeating) override {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        entry_->active = true;
        entry_->repeating = repeating;
        entry_->interval = std::max<qint64>(0, interval.count());
        // Counted from the current fake time: at 500 ms elapsed, an interval of 200 is due at 700.
        // Starting again replaces the old due time.
        entry_->due = shared_->elapsedMs + entry_->interval;
        entry_->order = shared_->nextOrder++;
    }
    void stop() override {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        entry_->active = false;
    }
    bool isActive() const override {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        return entry_->active;
    }

private:
    // Shared ownership lets a timer outlive the clock that made it.
    std::shared_ptr<FakeClock::Shared> shared_;
    std::shared_ptr<FakeClock::Entry> entry_;
};

}  // namespace

FakeClock::FakeClock(qint64 wallMs, double uptimeSeconds) : shared_(std::make_shared<Shared>()) {
    shared_->wallOffsetMs = wallMs;
    shared_->uptimeBaseMs = qRound64(uptimeSeconds * 1000.0);
}

qint64 FakeClock::nowMs() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->elapsedMs + shared_->wallOffsetMs;
}

double FakeClock::uptime() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (shared_->uptimeUnavailable)
        return -1;
    return double(shared_->elapsedMs + shared_->uptimeBaseMs) / 1000.0;
}

std::unique_ptr<Timer> FakeClock::createTimer(std::function<void()> onFire) {
    return std::make_unique<FakeTimer>(shared_, std::move(onFire));
}

// With a repeating 100 ms timer started at 0, advance(250) fires it at 100 and 200 and ends at
// 250, leaving it due at 300. A negative step counts as 0 but still fires what is already due.
void FakeClock::advance(qint64 ms) {
    qint64 target;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        target = shared_->elapsedMs + std::max<qint64>(0, ms);
    }
    for (;;) {
        std::function<void()> callback;
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            std::shared_ptr<Entry> next;
            for (const auto& e : shared_->entries) {
                if (!e->active || e->due > target)
                    continue;
                // Timers due at the same moment fire in the order they were started or rearmed.
                if (!next || e->due < next->due || (e->due == next->due && e->order < next->order))
                    next = e;
            }
            if (!next)
                break;
            // A callback may itself call advance() and move time past this due time; the maximum
            // keeps it from running backwards.
            shared_->elapsedMs = std::max(shared_->elapsedMs, next->due);
            if (next->repeating) {
                // Steps from the due time, so repeats do not drift. The 1 ms minimum ends the loop
                // for an interval of 0, which would otherwise stay due forever.
                next->due += std::max<qint64>(1, next->interval);
                next->order = shared_->nextOrder++;
            } else {
                // Cleared before the callback runs, so the callback can start the timer again.
                next->active = false;
            }
            // Copied so that the callback may destroy its own timer. It is called after the lock
            // is gone, because using the clock or a timer inside it would otherwise deadlock.
            callback = next->onFire;
        }
        if (callback)
            callback();
    }
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->elapsedMs = std::max(shared_->elapsedMs, target);
}

void FakeClock::setNowMs(qint64 wallMs) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // Moves wall time alone: at 500 elapsed, setting 10000 stores 9500, and neither uptime nor due
    // times change.
    shared_->wallOffsetMs = wallMs - shared_->elapsedMs;
}

void FakeClock::setUptimeUnavailable(bool unavailable) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->uptimeUnavailable = unavailable;
}

int FakeClock::activeTimerCount() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return int(std::count_if(shared_->entries.begin(), shared_->entries.end(),
                             [](const auto& e) { return e->active; }));
}

}  // namespace testsupport
