#pragma once
// Web pages on the loopback address for tests: each request's path goes to `answer`, which gives
// the whole HTTP reply (PageServer::ok() builds a 200 one); the connection closes after it.
// Header only: the test links Qt Network.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <functional>

namespace testsupport {

class PageServer : public QObject {
public:
    using Answer = std::function<QByteArray(const QByteArray& path)>;

    explicit PageServer(Answer answer) : answer_(std::move(answer)) {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray path = socket->readAll().split('\n').value(0).split(' ').value(1);
                    socket->write(answer_(path));
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // The address of a path on this server ("/news/en").
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }

    static QByteArray ok(const QByteArray& body, const QByteArray& type = "text/html; charset=utf-8") {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nConnection: close\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }
    // A reply without a body: "302 Found" with "Location: /1", "404 Not Found".
    static QByteArray empty(const QByteArray& status, const QByteArray& header = {}) {
        return "HTTP/1.1 " + status + "\r\n" + (header.isEmpty() ? QByteArray() : header + "\r\n") +
               "Connection: close\r\nContent-Length: 0\r\n\r\n";
    }

private:
    Answer answer_;
    QTcpServer server_;
};

}  // namespace testsupport
