#include "transport/TransportEnvironment.h"

#include "foundation/GRealTimeUtil.h"
#include "foundation/Log.h"
#include "server/AppConfig.h"

#include <QNetworkInformation>
#include <QObject>

namespace {

class PlatformReachability final : public ReachabilityMonitor {
public:
    PlatformReachability() {
        if (!QNetworkInformation::instance())
            QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    }
    ~PlatformReachability() override { stopNotifier(); }

    int status() const override {
        const QNetworkInformation* info = QNetworkInformation::instance();
        if (!info) return 1;
        // Only a known disconnection counts as no network; an unknown state must not take a
        // working link down.
        if (info->reachability() == QNetworkInformation::Reachability::Disconnected) return 0;
        return info->transportMedium() == QNetworkInformation::TransportMedium::Cellular ? 2 : 1;
    }

    void startNotifier(std::function<void(int)> onChange) override {
        stopNotifier();
        QNetworkInformation* info = QNetworkInformation::instance();
        if (!info) return;
        connection_ = QObject::connect(info, &QNetworkInformation::reachabilityChanged, info,
                                       [this, onChange](QNetworkInformation::Reachability) {
                                           if (onChange) onChange(status());
                                       });
    }

    void stopNotifier() override { QObject::disconnect(connection_); }

private:
    QMetaObject::Connection connection_;
};

// The application's network clock (the shared GRealTimeUtil, which the application creates on
// the main thread at launch).
class NetworkClock final : public Clock {
public:
    qint64 nowMs() const override { return qint64(GRealTimeUtil::shareInstance()->realDateSeconds() * 1000.0); }
    double uptime() const override { return GRealTimeUtil::shareInstance()->uptime(); }
};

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
    TransportEnvironment d = defaults();
    if (!environment.networkClock) environment.networkClock = d.networkClock;
    if (!environment.timers) environment.timers = d.timers;
    if (!environment.currentLoginUserId) environment.currentLoginUserId = d.currentLoginUserId;
    if (!environment.imServerAddress) environment.imServerAddress = d.imServerAddress;
    if (!environment.clientLanguage) environment.clientLanguage = d.clientLanguage;
    if (environment.deviceType.isEmpty()) environment.deviceType = d.deviceType;
    if (!environment.makeReachability) environment.makeReachability = d.makeReachability;
    storage() = std::move(environment);
}

void TransportEnvironment::reset() { storage() = defaults(); }
