/*
 * Measures how far the device clock differs from a time server by exchanging one UDP datagram each
 * way. The functions in Sntp hold the packet layout and the arithmetic and keep no state;
 * SntpAssociation adds the name lookup, the socket and the query under way. A query runs from
 * sendTimeQuery, through resolved when the address is not yet known, to sendNow, which stores the
 * stamp and send time that readReplies needs to match and evaluate the answer. That state belongs
 * to the main thread, while the offset is atomic so that other threads can read it.
 */
#include "foundation/SntpClient.h"

#include "foundation/Log.h"
#include "foundation/Queue.h"

#include <QHostInfo>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QtEndian>
#include <cmath>
#include <limits>

namespace Sntp {

// Splits the time into whole seconds counted from 1900 and a fraction in units of 1/2^32 second.
// For 1500 ms the high half is 2208988801 and the low half is (500 << 32) / 1000 = 2147483648,
// half a second.
quint64 toNtpTimestamp(qint64 unixMs) {
    const qint64 secs = unixMs / 1000 + kSecondsFrom1900To1970;
    const qint64 ms = unixMs % 1000;
    const quint64 fraction = (quint64(ms) << 32) / 1000;
    return (quint64(quint32(secs)) << 32) | (fraction & 0xffffffffu);
}

double ntpTimestampToUnixSeconds(quint64 ntp) {
    const double secs = double(ntp >> 32) - double(kSecondsFrom1900To1970);
    const double fraction = double(ntp & 0xffffffffu) / 4294967296.0;
    return secs + fraction;
}

QByteArray buildRequest(quint64 transmitTimestamp) {
    QByteArray packet(48, '\0');
    packet[0] = char((0 << 6) | (4 << 3) | 3);  // no leap warning, version 4, client
    // A server copies this field into bytes 24 to 31 of its answer, which is where offsetFromReply
    // looks for it.
    qToBigEndian<quint64>(transmitTimestamp, packet.data() + 40);
    return packet;
}

std::optional<double> offsetFromReply(const QByteArray& reply, quint64 sentTransmitTimestamp,
                                      qint64 t1UnixMs, qint64 t4UnixMs, QString* whyRejected) {
    auto reject = [&](const char* why) -> std::optional<double> {
        if (whyRejected)
            *whyRejected = QString::fromLatin1(why);
        return std::nullopt;
    };
    if (reply.size() < 48)
        return reject("short answer");
    const auto* p = reinterpret_cast<const uchar*>(reply.constData());
    const int leap = p[0] >> 6;
    const int version = (p[0] >> 3) & 7;
    const int mode = p[0] & 7;
    const int stratum = p[1];
    if (mode != 4)
        return reject("not a server answer");
    if (version < 3 || version > 4)
        return reject("unknown version");
    if (leap == 3)
        return reject("server not synchronised");
    if (stratum == 0 || stratum > 15)
        return reject("kiss-of-death or invalid stratum");
    const quint64 originate = qFromBigEndian<quint64>(p + 24);
    const quint64 receive = qFromBigEndian<quint64>(p + 32);
    const quint64 transmit = qFromBigEndian<quint64>(p + 40);
    if (originate != sentTransmitTimestamp)
        return reject("answer to another query");
    if (transmit == 0 || receive == 0)
        return reject("no server time");
    const double t1 = double(t1UnixMs) / 1000.0;
    const double t4 = double(t4UnixMs) / 1000.0;
    const double t2 = ntpTimestampToUnixSeconds(receive);
    const double t3 = ntpTimestampToUnixSeconds(transmit);
    // Averaging both directions cancels the network delay when it is equal each way. With the
    // device 5 s ahead and 0.1 s of delay, t1 = 105.0, t2 = t3 = 100.1 and t4 = 105.2 give (4.9 +
    // 5.1) / 2 = 5.
    const double offset = ((t1 - t2) + (t4 - t3)) / 2.0;
    if (!std::isfinite(offset))
        return reject("unusable times");
    return offset;
}

}  // namespace Sntp

SntpAssociation::SntpAssociation(const QString& host, quint16 port, std::shared_ptr<Clock> clock)
    : host_(host), port_(port), clock_(std::move(clock)),
      offset_(std::numeric_limits<double>::infinity()) {}

SntpAssociation::~SntpAssociation() = default;

void SntpAssociation::sendTimeQuery() {
    Queue::main()->dispatch([this] {
        // Remembers the wish to send while a lookup runs, so several calls during one lookup lead
        // to a single datagram. After a failed lookup address_ is still null, and the next call
        // starts a new one.
        queryPending_ = true;
        if (!address_.isNull()) {
            sendNow();
            return;
        }
        if (resolving_)
            return;
        QHostAddress literal;
        if (literal.setAddress(host_)) {
            resolved(literal);
            return;
        }
        resolving_ = true;
        QHostInfo::lookupHost(host_, this, [this](const QHostInfo& info) {
            resolving_ = false;
            if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
                IMLOG(QStringLiteral("time server %1 not resolved: %2").arg(host_, info.errorString()));
                return;
            }
            resolved(info.addresses().constFirst());
        });
    });
}

void SntpAssociation::resolved(const QHostAddress& address) {
    address_ = address;
    if (queryPending_)
        sendNow();
}

void SntpAssociation::sendNow() {
    queryPending_ = false;
    if (!socket_) {
        socket_ = new QUdpSocket(this);
        connect(socket_, &QUdpSocket::readyRead, this, &SntpAssociation::readReplies);
    }
    // Kept apart from the stamp because t1 must be the plain device time; the random bits alter
    // the stamp by less than a microsecond.
    sentAtMs_ = clock_->nowMs();
    // Random low bits make the time stamp we expect back hard to guess.
    sentTransmit_ = Sntp::toNtpTimestamp(sentAtMs_) ^ (QRandomGenerator::global()->generate() & 0xfffu);
    if (socket_->writeDatagram(Sntp::buildRequest(sentTransmit_), address_, port_) < 0)
        IMLOG(QStringLiteral("time query not sent: %1").arg(socket_->errorString()));
}

void SntpAssociation::readReplies() {
    while (socket_->hasPendingDatagrams()) {
        QHostAddress from;
        quint16 fromPort = 0;
        QByteArray data(int(qMax<qint64>(socket_->pendingDatagramSize(), 0)), '\0');
        const qint64 n = socket_->readDatagram(data.data(), data.size(), &from, &fromPort);
        const qint64 receivedAt = clock_->nowMs();
        if (n < 0)
            continue;
        data.truncate(int(n));
        // Zero means no query is open. The tolerant comparison lets an IPv4 server match when the
        // socket reports it as an IPv4-mapped IPv6 address.
        if (sentTransmit_ == 0 || !from.isEqual(address_, QHostAddress::TolerantConversion) ||
            fromPort != port_)
            continue;
        QString why;
        const auto candidate = Sntp::offsetFromReply(data, sentTransmit_, sentAtMs_, receivedAt, &why);
        if (!candidate) {
            IMLOG(QStringLiteral("time answer ignored: %1").arg(why));
            continue;
        }
        // A refused offset leaves the query open, so a later datagram echoing the same stamp can
        // still be taken.
        if (acceptAnswer && !acceptAnswer(*candidate))
            continue;
        sentTransmit_ = 0;  // one answer per query
        // Stored before the signal, so a slot that calls offset() already gets the new value.
        offset_.store(*candidate);
        emit offsetChanged(*candidate);
    }
}
