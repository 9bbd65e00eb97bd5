/*
 * Measures round-trip times by sending ICMP echo requests through a socket client and turning its
 * callbacks into reports. Starting opens the socket, and the client's didStart then creates the
 * repeating timer whose ticks send the pings. Each ping that goes out adds a pending item and a
 * 1.5 second timeout; a reply or that timeout removes the item, and either one leads to a report.
 * Replies arrive through a socket notifier and host names through an asynchronous lookup, so the
 * owning thread has to run a Qt event loop.
 */
#include "foundation/PingTester.h"

#include "foundation/Log.h"
#include "foundation/Queue.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QtEndian>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Adds the data up as big-endian 16-bit words, folds the carries back in and returns the
// complement. The bytes 08 00 00 01 give 0x0800 + 0x0001 = 0x0801, so the result is 0xF7FE.
quint16 checksum(const QByteArray& data) {
    quint32 sum = 0;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        sum += quint32(p[i] << 8 | p[i + 1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (data.size() % 2)
        sum += quint32(p[data.size() - 1] << 8);
    // One fold can itself carry, hence the loop: 0x1FFFF becomes 0xFFFF + 1 = 0x10000, and the
    // second pass makes that 1.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

// The error number is a parameter because errno may be overwritten by any call made between the
// failure and this one.
PingError posixError(const QString& what, int err) {
    return {QStringLiteral("NSPOSIXErrorDomain"), err, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err))};
}

class LinuxIcmpEchoClient final : public QObject, public IcmpEchoClient {
public:
    explicit LinuxIcmpEchoClient(const QString& host) : host_(host) {
        identifier_ = quint16(QRandomGenerator::global()->generate());
    }
    ~LinuxIcmpEchoClient() override { stop(); }

    void start() override {
        active_ = true;
        QHostAddress literal;
        // A literal address needs no lookup, so the delegate can be called before start() returns;
        // it has to be set beforehand.
        if (literal.setAddress(host_)) {
            open(literal);
            return;
        }
        // The lookup finishes later from the event loop, possibly after this client is gone, so
        // the callback goes through a guarded pointer instead of a bare this.
        QPointer<LinuxIcmpEchoClient> self(this);
        QHostInfo::lookupHost(host_, this, [self](const QHostInfo& info) {
            if (!self)
                return;
            if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
                if (self->delegate_)
                    self->delegate_->didFail({QStringLiteral("kCFErrorDomainCFNetwork"), 2, info.errorString()});
                return;
            }
            self->open(info.addresses().constFirst());
        });
    }

    void sendPing() override {
        if (fd_ < 0)
            return;
        // The number is used up even when the send fails, and it wraps from 65535 to 0.
        const quint16 seq = nextSequence_++;
        // An 8-byte header and 56 bytes of payload, 64 in all. The zero fill also sets the code
        // and checksum fields, and the checksum field must be zero while the sum is taken.
        QByteArray packet(8 + 56, '\0');
        packet[0] = char(ipv6_ ? 128 : 8);  // echo request
        qToBigEndian<quint16>(identifier_, packet.data() + 4);
        qToBigEndian<quint16>(seq, packet.data() + 6);
        for (int i = 8; i < packet.size(); ++i)
            packet[i] = char(i);
        if (!ipv6_)
            qToBigEndian<quint16>(checksum(packet), packet.data() + 2);  // the kernel does it for IPv6
        const ssize_t n = ipv6_ ? ::sendto(fd_, packet.constData(), size_t(packet.size()), 0,
                                           reinterpret_cast<const sockaddr*>(&addr6_), sizeof addr6_)
                                : ::sendto(fd_, packet.constData(), size_t(packet.size()), 0,
                                           reinterpret_cast<const sockaddr*>(&addr4_), sizeof addr4_);
        if (!delegate_)
            return;
        // A short send sets no errno, so it is reported as EIO.
        if (n == packet.size())
            delegate_->didSendPacket(seq);
        else
            delegate_->didFailToSendPacket(seq, posixError(QStringLiteral("sendto"), n < 0 ? errno : EIO));
    }

    void stop() override {
        active_ = false;
        // The notifier goes before the descriptor is closed, so it never watches a closed or
        // reused number. A second call finds null and -1 and changes nothing.
        delete notifier_;
        notifier_ = nullptr;
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    void open(const QHostAddress& address) {
        if (!active_ || fd_ >= 0)
            return;  // stopped while the name was being resolved, or already open
        ipv6_ = address.protocol() == QAbstractSocket::IPv6Protocol;
        // Non-blocking mode is what lets the loop in readReplies end once the queue is empty
        // instead of hanging the thread.
        fd_ = ::socket(ipv6_ ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC,
                       ipv6_ ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP));
        if (fd_ < 0) {
            // Saved first, since the delegate test and the string building below come before its
            // use.
            const int err = errno;
            if (delegate_)
                delegate_->didFail(posixError(
                    QStringLiteral("unprivileged ICMP socket refused (see net.ipv4.ping_group_range)"), err));
            return;
        }
        if (ipv6_) {
            std::memset(&addr6_, 0, sizeof addr6_);
            addr6_.sin6_family = AF_INET6;
            const Q_IPV6ADDR raw = address.toIPv6Address();
            std::memcpy(&addr6_.sin6_addr, raw.c, 16);
        } else {
            std::memset(&addr4_, 0, sizeof addr4_);
            addr4_.sin_family = AF_INET;
            // Qt returns the IPv4 address in host byte order, while the socket structure holds it
            // in network order.
            addr4_.sin_addr.s_addr = htonl(address.toIPv4Address());
        }
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { readReplies(); });
        if (delegate_)
            delegate_->didStart();
    }

    // Drains the waiting datagrams in one go; recv fails when none is left, and that ends the
    // loop, as does any other error.
    void readReplies() {
        char buffer[2048];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n < 0)
                return;
            // A datagram ICMP socket hands over the ICMP message without the IP header; the kernel
            // has replaced our identifier with its own, so the sequence number is what matches.
            const auto* p = reinterpret_cast<const uchar*>(buffer);
            const int replyType = ipv6_ ? 129 : 0;
            // Without a delegate the packets are still read, so they do not pile up in the socket.
            if (!delegate_)
                continue;
            // An echo reply has type 0 for IPv4 or 129 for IPv6, with code 0. The sequence number
            // is in bytes 6 and 7, high byte first: 01 02 is 258.
            if (n >= 8 && p[0] == replyType && p[1] == 0)
                delegate_->didReceivePingResponse(qFromBigEndian<quint16>(p + 6));
            else
                delegate_->didReceiveUnexpectedPacket();
        }
    }

    QString host_;
    quint16 identifier_ = 0;
    quint16 nextSequence_ = 0;
    // Set by start() and cleared by stop(), so that a lookup finishing after stop() does not open
    // a socket.
    bool active_ = false;
    bool ipv6_ = false;
    // -1 means no open socket; sendPing and open both decide by it.
    int fd_ = -1;
    sockaddr_in addr4_{};
    sockaddr_in6 addr6_{};
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace

std::unique_ptr<IcmpEchoClient> IcmpEchoClient::create(const QString& hostName) {
    return std::make_unique<LinuxIcmpEchoClient>(hostName);
}

PingTester::PingTester(const QString& hostName, std::shared_ptr<Clock> clock, std::shared_ptr<TimerFactory> timers,
                       EchoClientFactory makeClient)
    : clock_(clock ? std::move(clock) : Clock::system()),
      timers_(timers ? std::move(timers) : TimerFactory::defaultFactory()) {
    simplePing_ = makeClient ? makeClient(hostName) : IcmpEchoClient::create(hostName);
    simplePing_->setDelegate(this);
}

PingTester::~PingTester() {
    stopPing();
    simplePing_->setDelegate(nullptr);
}

void PingTester::startPing() { simplePing_->start(); }

void PingTester::stopPing() {
    // Only the sending stops here. Pending items and their timeouts stay, so a ping already sent
    // can still be reported as timed out.
    if (timer_) {
        timer_->stop();
        timer_.reset();
    }
    simplePing_->stop();
}

// Called once the socket is open. Assigning to timer_ destroys an earlier timer, so at most one is
// held.
void PingTester::actionTimer() {
    timer_ = timers_->createTimer([this] { sendPingData(); });
    timer_->startSeconds(1.0, true);
}

void PingTester::sendPingData() { simplePing_->sendPing(); }

void PingTester::report(float milliseconds, const std::optional<PingError>& error) {
    if (delegate_)
        delegate_->didPingSucccessWithTime(milliseconds, error);
}

void PingTester::didStart() { actionTimer(); }

void PingTester::didFail(const PingError& error) { IMLOG(QStringLiteral("ping失败--->%1").arg(error.message)); }

void PingTester::didSendPacket(quint16 sequence) {
    // The vector holds the lasting reference and the timeout only a weak one. Once a reply erases
    // the item, the timeout's lock() yields null and it reports nothing.
    auto item = std::make_shared<PingItem>(PingItem{sequence});
    pingItems_.push_back(item);
    beginMs_ = clock_->nowMs();
    // 1.5 s later: still unanswered means timed out.
    std::weak_ptr<PingItem> weakItem = item;
    auto timeout = timers_->createTimer([this, weakItem] {
        auto item = weakItem.lock();
        if (!item)
            return;
        // Compares pointers, not sequence numbers, so a number reused after wrapping cannot match
        // the wrong item.
        auto it = std::find(pingItems_.begin(), pingItems_.end(), item);
        if (it == pingItems_.end())
            return;
        IMLOG(QStringLiteral("超时---->"));
        pingItems_.erase(it);
        report(0, PingError{QStringLiteral("NSURLErrorDomain"), 111, QStringLiteral("timed out")});
    });
    timeout->start(std::chrono::milliseconds(1500), false);
    // Drop the finished timeouts (never the one that may be firing right now: it is kept).
    timeouts_.erase(std::remove_if(timeouts_.begin(), timeouts_.end(), [](const auto& t) { return !t->isActive(); }),
                    timeouts_.end());
    timeouts_.push_back(std::move(timeout));
}

// No item or timeout exists for a ping that never left, so the error is reported at once.
void PingTester::didFailToSendPacket(quint16 /*sequence*/, const PingError& error) {
    IMLOG(QStringLiteral("发包失败--->%1").arg(error.message));
    report(0, error);
}

void PingTester::didReceivePingResponse(quint16 sequence) {
    const qint64 elapsed = clock_->nowMs() - beginMs_;  // from the most recent send
    pingItems_.erase(std::remove_if(pingItems_.begin(), pingItems_.end(),
                                    [sequence](const auto& i) { return i->sequence == sequence; }),
                     pingItems_.end());
    report(float(elapsed), std::nullopt);
}
