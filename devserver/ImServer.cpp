#include "devserver/ImServer.h"

#include <QHostAddress>
#include <QWebSocket>

namespace devserver {

ImServer::ImServer(ServerContext& context, QObject* parent)
    : QObject(parent), context_(context), server_(QStringLiteral("devserver"), QWebSocketServer::NonSecureMode) {
    connect(&server_, &QWebSocketServer::newConnection, this, &ImServer::onNewConnection);
}

ImServer::~ImServer() { server_.close(); }

quint16 ImServer::listen(quint16 port) {
    if (!server_.listen(QHostAddress::LocalHost, port)) return 0;
    return server_.serverPort();
}

void ImServer::onNewConnection() {
    while (QWebSocket* socket = server_.nextPendingConnection()) {
        sockets_.append(socket);
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, socket](const QByteArray& frame) { onBinaryFrame(socket, frame); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            sockets_.removeAll(socket);
            socket->deleteLater();
        });
    }
}

void ImServer::onBinaryFrame(QWebSocket* socket, const QByteArray& frame) {
    // Packets are not handled yet.
    Q_UNUSED(socket);
    Q_UNUSED(frame);
    Q_UNUSED(context_);
}

}  // namespace devserver
