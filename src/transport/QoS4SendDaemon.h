#pragma once
// Delivery guarantee of chat, action and read-receipt packets: registered after sending, removed
// by the server receipt, written again every 5 s once 3 s have passed since registration, and
// given up (reported lost) once created more than 300 s ago. The table is safe to use from the
// message queue and the main thread at once; the timer runs on the main thread.

#include "transport/MessageFactory.h"
#include "transport/SharedInstance.h"

#include "foundation/Timer.h"

#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

class QoS4SendDaemon {
public:
    static constexpr qint64 kTickMs = 5000;
    static constexpr qint64 kResendAfterMs = 3000;
    static constexpr qint64 kLostAfterMs = 300000;

    static QoS4SendDaemon& sharedInstance();
    ~QoS4SendDaemon();

    void put(const MessagePtr& packet);
    void remove(const QString& fp);
    bool exist(const QString& fp) const;
    MessagePtr fetchMsg(const QString& fp) const;
    int size() const;
    void clear();

    void startup(bool immediately);
    void stop();
    bool isRunning() const;
    // One tick.
    void run();
    void notifyMessageLost(const QList<MessagePtr>& lost);
    // Packets written again by the ticks since the process started (diagnostics and tests).
    int resendCount() const { return resends_; }

private:
    friend class SharedInstance<QoS4SendDaemon>;
    QoS4SendDaemon() = default;

    mutable std::mutex mutex_;
    QHash<QString, MessagePtr> sentMessages_;
    QHash<QString, qint64> sendMessagesTimestamp_;
    bool running_ = false;
    bool excuting_ = false;
    std::atomic<int> resends_{0};
    std::unique_ptr<Timer> timer_;
};
