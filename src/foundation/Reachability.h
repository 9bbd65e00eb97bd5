#pragma once
// Network reachability behind an interface. The status numbers are the client's own:
// 0 not reachable, 1 reachable by a cellular network, 2 reachable by Wi-Fi (or a wired link),
// -1 unknown (treated as reachable by its users).

#include <QObject>
#include <memory>

class Reachability : public QObject {
    Q_OBJECT
public:
    enum Status { Unknown = -1, NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

    using QObject::QObject;
    // The current status; safe on any thread.
    virtual int currentStatus() const = 0;
    // Starts watching for changes (statusChanged is emitted on the main thread).
    virtual void startNotifier() = 0;

    // The process-wide monitor on Qt's network information (QNetworkInformation). Without a
    // usable back end (no NetworkManager on D-Bus, for example) the status stays Unknown.
    static std::shared_ptr<Reachability> shared();

signals:
    void statusChanged(int status);
};
