/*
 * Repeats the sign-in on a one-shot timer that is armed again after each tick while running_
 * holds. The wait comes from attempts_, which stop() leaves alone and resetBackoff() clears, so
 * stopping and starting does not shorten it.
 */
#include "transport/AutoReLoginDaemon.h"

#include "transport/ClientCoreSDK.h"
#include "transport/LocalUDPDataSender.h"
#include "transport/TransportEnvironment.h"

#include <algorithm>

AutoReLoginDaemon& AutoReLoginDaemon::sharedInstance() { return SharedInstance<AutoReLoginDaemon>::get(); }

AutoReLoginDaemon::~AutoReLoginDaemon() {
    if (timer_) timer_->stop();
}

// With the 5000 ms interval, 0 or 1 attempts give 5000, 2 give 10000, 4 give 40000, and 5 would
// give 80000 but are cut to 60000. An interval set above 60000 is used as it is.
int AutoReLoginDaemon::delayAfterAttempts(int attempts) {
    // Whole seconds, as every transport timer.
    qint64 delay = std::max(1, getAUTO_RE_LOGIN_INTERVAL() / 1000) * 1000LL;
    for (int i = 1; i < attempts && delay < kMaxIntervalMs; ++i) delay *= 2;
    return int(std::min<qint64>(delay, std::max<qint64>(kMaxIntervalMs, getAUTO_RE_LOGIN_INTERVAL())));
}

void AutoReLoginDaemon::start(bool immediately) {
    stop();
    // The timer is kept, only stopped, so that a tick may stop its own daemon.
    if (!timer_)
        timer_ = TransportEnvironment::current().timers->createTimer([this] {
            run();
            if (running_) schedule();
        });
    running_ = true;
    if (immediately && attempts_ == 0) run();
    if (running_) schedule();
}

void AutoReLoginDaemon::schedule() { timer_->start(std::chrono::milliseconds(delayAfterAttempts(attempts_)), false); }

void AutoReLoginDaemon::stop() {
    if (timer_) timer_->stop();
    running_ = false;
}

void AutoReLoginDaemon::run() {
    if (excuting_) return;
    excuting_ = true;
    if (ClientCoreSDK::isAutoReLogin()) {
        const auto& hook = TransportEnvironment::current().currentLoginUserId;
        const QString uid = hook ? hook() : QString();
        const QString token = ClientCoreSDK::sharedInstance().currentLoginToken();
        // Without a user id or token nothing is sent or counted, so the next wait stays the same.
        if (!uid.isEmpty() && !token.isEmpty()) {
            if (attempts_ < 1000) ++attempts_;
            LocalUDPDataSender::sharedInstance().sendLogin(uid, token);
        }
    }
    excuting_ = false;
}
