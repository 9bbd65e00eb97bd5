#include "devserver/TimeServer.h"

#include "foundation/SntpClient.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtEndian>

namespace devserver {

namespace {

constexpr int kPacketBytes = 48;

void putTimestamp(QByteArray& out, int offset, quint64 ntp) {
    qToBigEndian<quint64>(ntp, reinterpret_cast<uchar*>(out.data() + offset));
}

}  // namespace

TimeServer::TimeServer(std::function<qint64()> now, QObject* parent)
    : QObject(parent), now_(std::move(now)), socket_(new QUdpSocket(this)) {
    connect(socket_, &QUdpSocket::readyRead, this, &TimeServer::readRequests);
}

quint16 TimeServer::listen(quint16 port) {
    if (!socket_->bind(QHostAddress::LocalHost, port)) return 0;
    return socket_->localPort();
}

QByteArray TimeServer::answer(const QByteArray& request, qint64 receivedMs, qint64 sentMs) {
    if (request.size() < kPacketBytes) return {};
    const auto first = static_cast<quint8>(request.at(0));
    const int version = (first >> 3) & 0x7;
    const int mode = first & 0x7;
    if (mode != 3 || version < 1 || version > 4) return {};
    QByteArray out(kPacketBytes, '\0');
    // No leap warning, the client's version, mode 4 (server); stratum 1 with a local reference.
    out[0] = char((version << 3) | 4);
    out[1] = 1;
    out[2] = request.at(2);  // the client's poll interval
    out[3] = char(-20);      // precision, about a microsecond
    out.replace(12, 4, QByteArrayLiteral("LOCL"));
    putTimestamp(out, 16, Sntp::toNtpTimestamp(receivedMs));  // reference time
    // The originate time stamp is the request's transmit time stamp.
    out.replace(24, 8, request.mid(40, 8));
    putTimestamp(out, 32, Sntp::toNtpTimestamp(receivedMs));
    putTimestamp(out, 40, Sntp::toNtpTimestamp(sentMs));
    return out;
}

void TimeServer::readRequests() {
    while (socket_->hasPendingDatagrams()) {
        const QNetworkDatagram request = socket_->receiveDatagram(512);
        const qint64 received = now_();
        // Loopback only: the socket is bound there, and nothing else is answered.
        if (!request.senderAddress().isLoopback()) continue;
        const QByteArray reply = answer(request.data(), received, now_());
        if (!reply.isEmpty()) socket_->writeDatagram(reply, request.senderAddress(), quint16(request.senderPort()));
    }
}

}  // namespace devserver
