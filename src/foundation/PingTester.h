#pragma once
// Round-trip times to a host with ICMP echo requests, one a second, reported to a delegate.
// The echo client sits behind an interface; the Linux one uses an unprivileged ICMP socket
// (SOCK_DGRAM/IPPROTO_ICMP), which the kernel refuses unless the user's group is inside
// net.ipv4.ping_group_range: that is reported as a failure, never as a time.

#include "foundation/Timer.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

struct PingError {
    QString domain;
    int code = 0;
    QString message;
};

// The echo client's reports.
class IcmpEchoDelegate {
public:
    virtual ~IcmpEchoDelegate() = default;
    virtual void didStart() = 0;
    virtual void didFail(const PingError& error) = 0;
    virtual void didSendPacket(quint16 sequence) = 0;
    virtual void didFailToSendPacket(quint16 sequence, const PingError& error) = 0;
    virtual void didReceivePingResponse(quint16 sequence) = 0;
    virtual void didReceiveUnexpectedPacket() = 0;
};

class IcmpEchoClient {
public:
    virtual ~IcmpEchoClient() = default;
    void setDelegate(IcmpEchoDelegate* delegate) { delegate_ = delegate; }  // not owned
    // Resolves the host and opens the socket; reports didStart or didFail.
    virtual void start() = 0;
    // Sends one echo request with the next sequence number.
    virtual void sendPing() = 0;
    virtual void stop() = 0;

    // The Linux client for a host name (IPv4 or IPv6, whichever the name resolves to first).
    static std::unique_ptr<IcmpEchoClient> create(const QString& hostName);

protected:
    IcmpEchoDelegate* delegate_ = nullptr;
};

class PingDelegate {
public:
    virtual ~PingDelegate() = default;
    // Time in milliseconds (0 with an error).
    virtual void didPingSucccessWithTime(float milliseconds, const std::optional<PingError>& error) = 0;
};

struct PingItem {
    quint16 sequence = 0;
};

class PingTester final : private IcmpEchoDelegate {
public:
    using EchoClientFactory = std::function<std::unique_ptr<IcmpEchoClient>(const QString& host)>;

    explicit PingTester(const QString& hostName, std::shared_ptr<Clock> clock = nullptr,
                        std::shared_ptr<TimerFactory> timers = nullptr, EchoClientFactory makeClient = nullptr);
    ~PingTester() override;

    void setDelegate(PingDelegate* delegate) { delegate_ = delegate; }  // not owned
    PingDelegate* delegate() const { return delegate_; }

    void startPing();
    void stopPing();
    void actionTimer();
    void sendPingData();
    bool isTimerRunning() const { return timer_ != nullptr; }
    size_t pendingItems() const { return pingItems_.size(); }

private:
    void didStart() override;
    void didFail(const PingError& error) override;
    void didSendPacket(quint16 sequence) override;
    void didFailToSendPacket(quint16 sequence, const PingError& error) override;
    void didReceivePingResponse(quint16 sequence) override;
    void didReceiveUnexpectedPacket() override {}

    void report(float milliseconds, const std::optional<PingError>& error);

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<TimerFactory> timers_;
    std::unique_ptr<IcmpEchoClient> simplePing_;
    std::unique_ptr<Timer> timer_;
    qint64 beginMs_ = 0;
    PingDelegate* delegate_ = nullptr;
    std::vector<std::shared_ptr<PingItem>> pingItems_;
    std::vector<std::unique_ptr<Timer>> timeouts_;
};
