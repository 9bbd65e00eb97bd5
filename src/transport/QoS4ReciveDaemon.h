#pragma once
// The receiving side's duplicate filter: fingerprints of received packets (kept 600 s, at most
// kMaxEntries of them) and source fingerprints of handled system messages (at most
// kMaxSourceFps). Both are emptied at sign-out. Safe from any thread.

#include "transport/SharedInstance.h"

#include "foundation/Timer.h"
#include "storage/ChatMessage.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <deque>
#include <memory>
#include <mutex>

class QoS4ReciveDaemon {
public:
    static constexpr qint64 kPurgeIntervalMs = 300000;
    static constexpr qint64 kKeepMs = 600000;
    static constexpr int kMaxEntries = 20000;
    static constexpr int kMaxSourceFps = 5000;

    static QoS4ReciveDaemon& sharedInstance();
    ~QoS4ReciveDaemon();

    bool hasRecieved(const QString& fp) const;
    void addRecieved(const std::shared_ptr<Message>& packet);
    void addRecievedWithFingerPrint(const QString& fp);
    bool hasRecievedSourceFp(const QString& sourceFp) const;
    void addRecievedWithSourceFp(const QString& sourceFp);
    void removeSourceFp(const QString& sourceFp);
    // Empties both collections.
    void clear();
    int size() const;
    int sourceFpCount() const;

    // The purge timer.
    void startup(bool immediately);
    void stop();
    bool isRunning() const;
    // One purge: drops fingerprints recorded more than kKeepMs ago.
    void run();

private:
    friend class SharedInstance<QoS4ReciveDaemon>;
    QoS4ReciveDaemon() = default;
    void putImpl(const QString& fp, qint64 now);

    mutable std::mutex mutex_;
    QHash<QString, qint64> recievedMessages_;
    std::deque<QString> order_;  // fingerprints in recording order, for the size limit
    QSet<QString> sourceFpSet_;
    std::deque<QString> sourceFps_;
    bool running_ = false;
    bool excuting_ = false;
    std::unique_ptr<Timer> timer_;
};
