#include "foundation/Timer.h"

#include "foundation/Queue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>
#include <time.h>

namespace {

class SystemClock final : public Clock {
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    double uptime() const override {
        timespec ts{};
        if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
            return -1;
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    }
};

// The state shared between the timer object and the blocks posted to the main thread. Every
// start or stop raises the generation, so a fire or a start that belongs to an earlier
// generation does nothing.
struct QtTimerState {
    std::mutex mutex;
    quint64 generation = 0;
    bool active = false;
    bool repeating = false;
    std::function<void()> onFire;
    // Lives on the main thread, touched only there. A child of the application object: the timer
    // of a process-wide owner, destroyed after the application (when no block reaches the main
    // thread any more), goes with the application instead of being left behind.
    QPointer<QTimer> timer;
    quint64 armedGeneration = 0;    // the generation the QTimer was last started for (main thread)
    int firing = 0;                 // timeouts under way on the main thread
};

class QtTimer final : public Timer {
public:
    explicit QtTimer(std::function<void()> onFire) : state_(std::make_shared<QtTimerState>()) {
        state_->onFire = std::move(onFire);
    }
    ~QtTimer() override {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            ++state_->generation;
            state_->active = false;
            state_->onFire = nullptr;
        }
        onMain([state = state_] {
            QTimer* timer = state->timer.data();
            state->timer = nullptr;
            if (!timer)
                return;
            // Stopped and cut off at once: the state goes with this block, and a QTimer left
            // running would deliver its next timeout into freed memory.
            timer->stop();
            QObject::disconnect(timer, nullptr, nullptr, nullptr);
            // Inside the timer's own timeout signal it cannot be deleted yet: the loop does it.
            if (state->firing > 0)
                timer->deleteLater();
            else
                delete timer;
        });
    }

    void start(std::chrono::milliseconds interval, bool repeating) override {
        quint64 generation;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            generation = ++state_->generation;
            state_->active = true;
            state_->repeating = repeating;
        }
        const int ms = int(std::clamp<qint64>(interval.count(), 0, std::numeric_limits<int>::max()));
        onMain([state = state_, generation, ms, repeating] {
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                if (state->generation != generation)
                    return;
            }
            if (!state->timer) {
                state->timer = new QTimer(QCoreApplication::instance());
                // Whole-second timers may be coarse; short ones must not be.
                QObject::connect(state->timer.data(), &QTimer::timeout,
                                 [weak = std::weak_ptr<QtTimerState>(state)] {
                                     if (auto s = weak.lock())
                                         fire(*s);
                                 });
            }
            state->timer->setTimerType(ms < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
            state->timer->setSingleShot(!repeating);
            state->armedGeneration = generation;
            state->timer->start(ms);
        });
    }

    void stop() override {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            ++state_->generation;
            state_->active = false;
        }
        onMain([state = state_] {
            if (state->timer)
                state->timer->stop();
        });
    }

    bool isActive() const override {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->active;
    }

private:
    static void fire(QtTimerState& state) {
        std::function<void()> callback;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            if (!state.active || state.armedGeneration != state.generation)
                return;
            if (!state.repeating)
                state.active = false;
            callback = state.onFire;
        }
        if (!callback)
            return;
        struct Firing {
            int& depth;
            explicit Firing(int& d) : depth(d) { ++depth; }
            ~Firing() { --depth; }
        } firing(state.firing);
        callback();
    }

    static void onMain(std::function<void()> block) {
        if (!QCoreApplication::instance())
            return;
        Queue::main()->dispatch(std::move(block));
    }

    std::shared_ptr<QtTimerState> state_;
};

class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<Timer> createTimer(std::function<void()> onFire) override {
        return std::make_unique<QtTimer>(std::move(onFire));
    }
};

std::mutex defaultFactoryMutex;
std::shared_ptr<TimerFactory> defaultFactoryOverride;

}  // namespace

std::shared_ptr<Clock> Clock::system() {
    static const std::shared_ptr<Clock> instance = std::make_shared<SystemClock>();
    return instance;
}

std::shared_ptr<TimerFactory> TimerFactory::qt() {
    static const std::shared_ptr<TimerFactory> instance = std::make_shared<QtTimerFactory>();
    return instance;
}

std::shared_ptr<TimerFactory> TimerFactory::defaultFactory() {
    std::lock_guard<std::mutex> lock(defaultFactoryMutex);
    return defaultFactoryOverride ? defaultFactoryOverride : qt();
}

void TimerFactory::setDefaultFactory(std::shared_ptr<TimerFactory> factory) {
    std::lock_guard<std::mutex> lock(defaultFactoryMutex);
    defaultFactoryOverride = std::move(factory);
}
