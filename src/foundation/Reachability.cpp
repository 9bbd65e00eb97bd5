/*
 * Turns Qt's reachability and transport medium into one status number and announces changes.
 * startNotifier() moves to the main queue, loads the back end once and routes both Qt signals into
 * update(), which stores the result in an atomic that currentStatus() can read from other threads.
 * Until the first update() the status is Unknown.
 */
#include "foundation/Reachability.h"

#include "foundation/Log.h"
#include "foundation/Queue.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <atomic>

namespace {

class QtReachability final : public Reachability {
public:
    int currentStatus() const override { return status_.load(); }

    void startNotifier() override {
        Queue::main()->dispatch([this] {
            if (started_)
                return;
            // Set before the load, so a failed load is not tried again by a later call.
            started_ = true;
            if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
                IMLOG(QStringLiteral("no network information back end: reachability unknown"));
                return;
            }
            QNetworkInformation* info = QNetworkInformation::instance();
            if (!info)
                return;
            auto refresh = [this] { update(); };
            connect(info, &QNetworkInformation::reachabilityChanged, this, refresh);
            connect(info, &QNetworkInformation::transportMediumChanged, this, refresh);
            update();
        });
    }

private:
    void update() {
        QNetworkInformation* info = QNetworkInformation::instance();
        int status = Unknown;
        if (info) {
            switch (info->reachability()) {
            case QNetworkInformation::Reachability::Unknown:
                status = Unknown;
                break;
            case QNetworkInformation::Reachability::Disconnected:
                status = NotReachable;
                break;
            default:  // Local, Site, Online: a link is up
                // With a link up, anything but Cellular counts as Wi-Fi, an unknown medium
                // included.
                status = info->transportMedium() == QNetworkInformation::TransportMedium::Cellular
                             ? ReachableViaWWAN
                             : ReachableViaWiFi;
                break;
            }
        }
        // exchange() returns the old status, so going from Site to Online over Wi-Fi (2 to 2)
        // emits nothing.
        if (status_.exchange(status) != status)
            emit statusChanged(status);
    }

    std::atomic<int> status_{Unknown};
    bool started_ = false;
};

}  // namespace

std::shared_ptr<Reachability> Reachability::shared() {
    static const std::shared_ptr<Reachability> instance = [] {
        // Kept to the end of the process (never destroyed after the application object).
        std::shared_ptr<Reachability> r(new QtReachability, [](Reachability*) {});
        // The first caller may be on a worker thread; the move makes update() run on the
        // application's thread.
        if (QCoreApplication::instance())
            r->moveToThread(QCoreApplication::instance()->thread());
        return r;
    }();
    return instance;
}
