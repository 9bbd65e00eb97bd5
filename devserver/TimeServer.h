#pragma once
// A time server on the loopback address: answers SNTP client requests (RFC 4330) with the
// server's clock, so that a client run against the local server asks no public time server.

#include <QByteArray>
#include <QObject>
#include <functional>

class QUdpSocket;

namespace devserver {

class TimeServer : public QObject {
    Q_OBJECT
public:
    // `now` gives the time answered, in milliseconds since 1970.
    explicit TimeServer(std::function<qint64()> now, QObject* parent = nullptr);
    // Listens on 127.0.0.1 (0: a free port); the bound port, 0 when it cannot.
    quint16 listen(quint16 port);

    // The 48-byte answer to a client request received at `receivedMs` and sent at `sentMs`; empty
    // for anything that is not a client request (too short, not mode 3, an unknown version).
    static QByteArray answer(const QByteArray& request, qint64 receivedMs, qint64 sentMs);

private:
    void readRequests();

    std::function<qint64()> now_;
    QUdpSocket* socket_ = nullptr;
};

}  // namespace devserver
