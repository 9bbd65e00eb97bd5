#pragma once
// A small SNTP client (RFC 4330) over UDP: one association per time server. The offset means
// how many seconds the device clock is ahead of the server's clock (device minus server); it is
// +infinity until a usable answer has arrived.

#include "foundation/Timer.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QUdpSocket;

class TimeAssociation {
public:
    virtual ~TimeAssociation() = default;
    // Sends one time query (nothing happens while the server address is unknown).
    virtual void sendTimeQuery() = 0;
    // Device minus server, seconds; +infinity until a usable answer. Safe on any thread.
    virtual double offset() const = 0;

    // Asked on the main thread with the offset of each usable answer; false drops the answer.
    std::function<bool(double candidateOffset)> acceptAnswer;
};

namespace Sntp {

constexpr quint32 kSecondsFrom1900To1970 = 2208988800u;

// An NTP time stamp (seconds since 1900 in the high 32 bits, fraction in the low 32 bits).
quint64 toNtpTimestamp(qint64 unixMs);
double ntpTimestampToUnixSeconds(quint64 ntp);

// The 48-byte client request carrying the transmit time stamp.
QByteArray buildRequest(quint64 transmitTimestamp);

// Checks a server answer and computes the offset (device minus server, seconds), given the
// transmit time stamp we sent and the device times of sending (t1) and receiving (t4).
// Returns nothing for an answer that is too short, not from a server (mode 4), of an unknown
// version, unsynchronised (leap indicator 3), a kiss-of-death or of an invalid stratum, that does
// not echo our time stamp, or that carries no transmit time.
std::optional<double> offsetFromReply(const QByteArray& reply, quint64 sentTransmitTimestamp,
                                      qint64 t1UnixMs, qint64 t4UnixMs, QString* whyRejected = nullptr);

}  // namespace Sntp

// The real association: resolves the host name, then sends queries from a UDP socket on the
// main thread. Replies from any other address or port, or that do not answer our latest query,
// are ignored.
class SntpAssociation final : public QObject, public TimeAssociation {
    Q_OBJECT
public:
    SntpAssociation(const QString& host, quint16 port, std::shared_ptr<Clock> clock);
    ~SntpAssociation() override;

    void sendTimeQuery() override;
    double offset() const override { return offset_.load(); }

signals:
    // A usable answer was taken (main thread).
    void offsetChanged(double offset);

private:
    void resolved(const QHostAddress& address);
    void sendNow();
    void readReplies();

    QString host_;
    quint16 port_;
    std::shared_ptr<Clock> clock_;
    QHostAddress address_;
    bool resolving_ = false;
    bool queryPending_ = false;
    QUdpSocket* socket_ = nullptr;
    quint64 sentTransmit_ = 0;
    qint64 sentAtMs_ = 0;
    std::atomic<double> offset_;
};
