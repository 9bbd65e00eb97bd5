#pragma once
// The IM side: the WebSocket server that the client's transport connects to. One JSON packet per
// binary frame. This first part only accepts links; sign-in, receipts, keep-alive replies,
// relaying and offline storage are added here as the transport and engine are built.

#include "devserver/ServerContext.h"

#include <QList>
#include <QObject>
#include <QWebSocketServer>

class QWebSocket;

namespace devserver {

class ImServer : public QObject {
    Q_OBJECT
public:
    explicit ImServer(ServerContext& context, QObject* parent = nullptr);
    ~ImServer() override;

    // Listens on 127.0.0.1; the port taken (0 on failure).
    quint16 listen(quint16 port);

private:
    void onNewConnection();
    void onBinaryFrame(QWebSocket* socket, const QByteArray& frame);

    ServerContext& context_;
    QWebSocketServer server_;
    QList<QWebSocket*> sockets_;
};

}  // namespace devserver
