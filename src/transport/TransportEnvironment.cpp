/*
 * Holds the one environment through which the transport reaches clocks, timers, the network
 * monitor and application data. storage() builds it from defaults() on first use, and install()
 * and reset() assign into that same object. A reference from current() therefore stays valid and
 * sees later changes. Nothing here locks, so replace the environment before other threads use it.
 */
#include "transport/TransportEnvironment.h"

#include "foundation/GRealTimeUtil.h"
#include "foundation/Log.h"
#include "foundation/Reachability.h"
#include "server/AppConfig.h"

#include <QObject>

namespace {

// The process-wide reachability monitor, in this protocol's numbering (0 none, 1 Wi-Fi or any
// other medium, 2 cellular); an unknown state counts as reachable so that it never takes a
// working link down.
class PlatformReachability final : public ReachabilityMonitor {
public:
    PlatformReachability() : shared_(Reachability::shared()) {}
    ~PlatformReachability() override { stopNotifier(); }

    int status() const override { return map(shared_->currentStatus()); }

    void startNotifier(std::function<void(int)> onChange) override {
        // Dropping the earlier connection first keeps at most one per monitor, so a change is not
        // reported twice.
        stopNotifier();
        shared_->startNotifier();
        // The lambda captures only the callback, not this. The shared object is the connection's
        // context, so it can outlive this monitor, and the destructor has to disconnect.
        connection_ = QObject::connect(shared_.get(), &Reachability::statusChanged, shared_.get(),
                                       [onChange](int status) {
                                           if (onChange) onChange(map(status));
                                       });
    }

    // Ends only this monitor's connection; the shared Reachability is not told to stop. Before any
    // start the connection is empty and disconnecting it does nothing.
    void stopNotifier() override { QObject::disconnect(connection_); }

private:
    static int map(int status) {
        switch (status) {
        case Reachability::NotReachable: return 0;
        case Reachability::ReachableViaWWAN: return 2;
        default: return 1;
        }
    }

    std::shared_ptr<Reachability> shared_;
    QMetaObject::Connection connection_;
};

// The application's network clock (the shared GRealTimeUtil, which the application creates on
// the main thread at launch).
class NetworkClock final : public Clock {
public:
    // The cast drops any fraction of a millisecond: 1.2345 s becomes 1234.
    qint64 nowMs() const override { return qint64(GRealTimeUtil::shareInstance()->realDateSeconds() * 1000.0); }
    double uptime() const override { return GRealTimeUtil::shareInstance()->uptime(); }
};

// loginCheck and toAliAuth stay unset, so users must test them before calling. The language is
// asked for at each call, while the device type is read once here.
TransportEnvironment defaults() {
    TransportEnvironment e;
    e.networkClock = std::make_shared<NetworkClock>();
    e.timers = TimerFactory::defaultFactory();
    e.currentLoginUserId = [] { return QString(); };
    e.imServerAddress = [] { return QString(); };
    e.clientLanguage = [] { return AppConfig::languages(); };
    e.deviceType = AppConfig::modleType();
    e.makeReachability = [] { return ReachabilityMonitor::platform(); };
    return e;
}

TransportEnvironment& storage() {
    static TransportEnvironment env = defaults();
    return env;
}

}  // namespace

std::unique_ptr<ReachabilityMonitor> ReachabilityMonitor::platform() {
    return std::make_unique<PlatformReachability>();
}

TransportEnvironment& TransportEnvironment::current() { return storage(); }

void TransportEnvironment::install(TransportEnvironment environment) {
    // Gaps are filled from the defaults, not from the environment being replaced: installing a
    // clock and later only a timer factory brings back the default clock. Daemons that already
    // created their timer keep it.
    TransportEnvironment d = defaults();
    if (!environment.networkClock) environment.networkClock = d.networkClock;
    if (!environment.timers) environment.timers = d.timers;
    if (!environment.currentLoginUserId) environment.currentLoginUserId = d.currentLoginUserId;
    if (!environment.imServerAddress) environment.imServerAddress = d.imServerAddress;
    if (!environment.clientLanguage) environment.clientLanguage = d.clientLanguage;
    // The struct starts with a device type, so this applies only when the caller has emptied it.
    if (environment.deviceType.isEmpty()) environment.deviceType = d.deviceType;
    if (!environment.makeReachability) environment.makeReachability = d.makeReachability;
    storage() = std::move(environment);
}

void TransportEnvironment::reset() { storage() = defaults(); }
