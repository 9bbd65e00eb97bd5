/*
 * Keeps at most one timer for the sign-in watch: switching on replaces it, while success, stop,
 * switching off and destruction all end it through stopTimer.
 */
#include "engine/OnLoginProgress.h"

#include "foundation/Queue.h"
#include "foundation/Timer.h"

#include <chrono>

OnLoginProgress::OnLoginProgress(std::shared_ptr<TimerFactory> timers)
    : timers_(timers ? std::move(timers) : TimerFactory::defaultFactory()) {}

OnLoginProgress::~OnLoginProgress() { stopTimer(); }

void OnLoginProgress::showProgressing(bool on, QObject* parent) {
    // The queued call holds only a weak token, so one that runs after this object is destroyed
    // returns before touching any member.
    std::weak_ptr<int> alive = alive_;
    Queue::main()->async([this, alive, on, parent] {
        if (!alive.lock()) return;
        if (on) {
            showLoginProgressGUI(true, parent);
            stopTimer();
            timer_ = timers_->createTimer([this] { onTimeout(); });
            timer_->start(std::chrono::seconds(1), true);
        } else {
            stopTimer();
            showLoginProgressGUI(false, parent);
        }
    });
}

void OnLoginProgress::showLoginProgressGUI(bool, QObject*) {}

void OnLoginProgress::onTimeout() {
    // A copy: the observer may stop the watch, which clears it.
    if (const Observer observer = observer_) observer(QVariant(), QVariant());
    if (hud_) hud_->hide(true);
}

void OnLoginProgress::onSuccess() { finish(); }

void OnLoginProgress::stop() { finish(); }

void OnLoginProgress::finish() {
    // Unlike switching off, finishing also forgets the observer, so a later switch-on ticks
    // without one until it is set again.
    observer_ = nullptr;
    if (hud_) hud_->hide(true);
    stopTimer();
}

void OnLoginProgress::stopTimer() {
    if (!timer_) return;
    if (timer_->isActive()) timer_->stop();
    timer_.reset();
}

void OnLoginProgress::setTimer(std::unique_ptr<Timer> timer) { timer_ = std::move(timer); }
