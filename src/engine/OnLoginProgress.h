#pragma once
// The watch of one account's IM sign-in. Switched on, it runs its time-out observer (with two
// empty arguments) at every tick of a 1-second repeating timer until the sign-in succeeds, the
// user signs out or the watch is switched off; the observer stays set between ticks. The
// account sets the observer (it reconnects the IM link) and calls onSuccess and stop; nothing in
// the client switches the watch on or creates its progress indicator. Main thread only.

#include <QVariant>
#include <functional>
#include <memory>

class QObject;
class Timer;
class TimerFactory;

class OnLoginProgress {
public:
    using Observer = std::function<void(const QVariant&, const QVariant&)>;

    // The progress indicator of the watch; onTimeout, onSuccess and stop hide it.
    class Indicator {
    public:
        virtual ~Indicator() = default;
        virtual void hide(bool animated) = 0;
    };

    // Timers come from the factory (null: TimerFactory::defaultFactory()).
    explicit OnLoginProgress(std::shared_ptr<TimerFactory> timers = nullptr);
    ~OnLoginProgress();
    OnLoginProgress(const OnLoginProgress&) = delete;
    OnLoginProgress& operator=(const OnLoginProgress&) = delete;

    void setOnLoginTimeoutObserver(Observer observer) { observer_ = std::move(observer); }
    const Observer& onLoginTimeoutObserver() const { return observer_; }

    void setHUD(std::shared_ptr<Indicator> hud) { hud_ = std::move(hud); }
    const std::shared_ptr<Indicator>& HUD() const { return hud_; }

    // Switches the watch on (a fresh 1-second repeating timer) or off, on the main thread on a
    // later turn of its loop.
    void showProgressing(bool on, QObject* parent = nullptr);
    // Where the indicator would be shown; it shows nothing.
    void showLoginProgressGUI(bool on, QObject* parent);

    // The timer's action: the observer (when set), then the indicator hidden. The timer and the
    // observer stay.
    void onTimeout();
    // Both clear the observer, hide the indicator and stop the timer.
    void onSuccess();
    void stop();
    // Stops and forgets the timer.
    void stopTimer();

    Timer* timer() const { return timer_.get(); }
    void setTimer(std::unique_ptr<Timer> timer);

private:
    void finish();

    std::shared_ptr<TimerFactory> timers_;
    std::shared_ptr<Indicator> hud_;
    Observer observer_;
    std::unique_ptr<Timer> timer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
