#include "transport/AutoReLoginDaemon.h"

#include "transport/ClientCoreSDK.h"
#include "transport/LocalUDPDataSender.h"
#include "transport/TransportEnvironment.h"

#include <algorithm>

AutoReLoginDaemon& AutoReLoginDaemon::sharedInstance() { return SharedInstance<AutoReLoginDaemon>::get(); }

AutoReLoginDaemon::~AutoReLoginDaemon() {
    if (timer_) timer_->stop();
}

void AutoReLoginDaemon::start(bool immediately) {
    stop();
    // The timer is kept, only stopped, so that a tick may stop its own daemon.
    if (!timer_) timer_ = TransportEnvironment::current().timers->createTimer([this] { run(); });
    const int seconds = std::max(1, getAUTO_RE_LOGIN_INTERVAL() / 1000);
    timer_->start(std::chrono::milliseconds(seconds * 1000), true);
    running_ = true;
    if (immediately) run();
}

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
        if (!uid.isEmpty() && !token.isEmpty()) LocalUDPDataSender::sharedInstance().sendLogin(uid, token);
    }
    excuting_ = false;
}
