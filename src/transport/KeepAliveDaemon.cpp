#include "transport/KeepAliveDaemon.h"

#include "foundation/Log.h"
#include "transport/LocalUDPDataSender.h"
#include "transport/ToolKits.h"
#include "transport/TransportEnvironment.h"

#include <algorithm>

namespace {
// The timer runs in whole seconds; an interval under one second still ticks every second.
std::chrono::milliseconds wholeSeconds(int ms) {
    return std::chrono::milliseconds(std::max(1, ms / 1000) * 1000);
}
}  // namespace

KeepAliveDaemon& KeepAliveDaemon::sharedInstance() { return SharedInstance<KeepAliveDaemon>::get(); }

KeepAliveDaemon::~KeepAliveDaemon() {
    if (timer_) timer_->stop();
}

void KeepAliveDaemon::start(bool immediately) {
    stop();
    // The timer is kept, only stopped, so that a tick may stop its own daemon.
    if (!timer_) timer_ = TransportEnvironment::current().timers->createTimer([this] { run(); });
    timer_->start(wholeSeconds(getKEEP_ALIVE_INTERVAL()), true);
    running_ = true;
    if (immediately) run();
}

void KeepAliveDaemon::stop() {
    if (timer_) timer_->stop();
    running_ = false;
    lastResponse_ = 0;
}

void KeepAliveDaemon::run() {
    if (excuting_) return;
    excuting_ = true;
    LocalUDPDataSender::sharedInstance().sendKeepAlive();
    const qint64 now = ToolKits::getTimeStampWithMillisecond_l();
    if (lastResponse_ == 0) {
        lastResponse_ = now;
    } else if (now - lastResponse_ >= getNETWORK_CONNECTION_TIME_OUT()) {
        IMLOG(QStringLiteral("【ZIZEDO】心跳超时，与服务器的连接已断开"));
        stop();
        const auto observer = lostObserver_;
        if (observer) observer();
        stop();
    }
    excuting_ = false;
}

void KeepAliveDaemon::updateGetKeepAliveResponseFromServerTimstamp() {
    lastResponse_ = ToolKits::getTimeStampWithMillisecond_l();
}
