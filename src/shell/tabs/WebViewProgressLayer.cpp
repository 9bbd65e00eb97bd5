/*
 * Advances a line's drawn fraction on a repeating timer that starts in the constructor and knows
 * nothing of the real load. finishedLoad ends the ticking, fills the line and starts a second,
 * one-shot timer that hides and removes it.
 */
#include "shell/tabs/WebViewProgressLayer.h"

WebViewProgressLayer::WebViewProgressLayer(std::shared_ptr<TimerFactory> timers, QObject* parent)
    : QObject(parent), timers_(timers ? std::move(timers) : TimerFactory::defaultFactory()) {
    timer_ = timers_->createTimer([this] { pathChanged(); });
    timer_->start(std::chrono::milliseconds(kTickMs), true);
}

WebViewProgressLayer::~WebViewProgressLayer() {
    closeTimer();
    if (removeTimer_) removeTimer_->stop();
}

void WebViewProgressLayer::pathChanged() {
    setStrokeEnd(strokeEnd_ + plusWidth_);
    // At 0.01 per 3 ms tick the line passes 0.8 after about 80 ticks, roughly a quarter second;
    // from then on each tick adds 0.002.
    if (strokeEnd_ > kSlowFrom) plusWidth_ = kSlowStep;
}

void WebViewProgressLayer::startLoad() {
    if (timer_) pathChanged();
}

void WebViewProgressLayer::finishedLoad() {
    // Ticking must end before the line is filled, or the next tick would push it past 1.
    closeTimer();
    setStrokeEnd(1);
    if (!removeTimer_) {
        removeTimer_ = timers_->createTimer([this] {
            if (!hidden_) {
                hidden_ = true;
                emit hiddenChanged();
            }
            if (!removed_) {
                removed_ = true;
                emit removed();
            }
        });
    }
    removeTimer_->start(std::chrono::milliseconds(kRemoveDelayMs), false);
}

void WebViewProgressLayer::closeTimer() {
    if (!timer_) return;
    timer_->stop();
    timer_.reset();
}

void WebViewProgressLayer::setStrokeEnd(double value) {
    if (value == strokeEnd_) return;
    strokeEnd_ = value;
    emit strokeEndChanged();
}
