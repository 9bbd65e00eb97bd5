#pragma once
// The single WebSocket link to the IM server (the name is historical: there is no UDP). Opens and
// closes the link, runs the link callback on every open (the account signs in there), writes
// packets as binary frames, reconnects after a drop while a token is configured (one second,
// growing while drops repeat without a sign-in), and
// turns every incoming binary frame into a packet that it receipts, filters for duplicates and
// dispatches. Lives on the main thread; writes may come from any thread.

#include "transport/MessageFactory.h"
#include "transport/SharedInstance.h"

#include "foundation/Timer.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWebSocket;
class SharedContext;

class LocalUDPSocketProvider : public QObject {
    Q_OBJECT
public:
    // The first reconnect after a drop; each further drop before a sign-in doubles it, up to
    // the maximum.
    static constexpr int kReconnectDelayMs = 1000;
    static constexpr int kMaxReconnectDelayMs = 60000;
    static int reconnectDelayMs(int failures);

    static LocalUDPSocketProvider& sharedInstance();
    ~LocalUDPSocketProvider() override;

    // The application's context; its IPServer's IM_SERVER_IP is the IM address. The account sets
    // it at creation and clears it at sign-out; the context outlives the provider's use of it.
    void setSharedContext(SharedContext* context) { sharedContext_ = context; }
    SharedContext* sharedContext() const { return sharedContext_; }

    // (token, user id), run each time the link opens.
    using LinkServerBlock = std::function<void(const QString& token, const QString& uid)>;
    void setLinkServerBlock(LinkServerBlock block) { linkServerBlock_ = std::move(block); }

    // Stores the sign-in and rebuilds the link: connects when a token is set.
    void configLoginUid(const QString& uid, const QString& token);
    void initMain();
    void sockectToconnect();
    void dissockectToconnect();
    // Writes one binary frame; dropped while the link is not open.
    void websocketwriteData(const QByteArray& bytes);
    // The provider's part when the device network returns.
    void reConnectToServer();

    // Handles one received frame (the binary-frame entry point).
    void handleFrame(const QByteArray& bytes);
    void handleMessage(const ChatMessagePtr& packet);

    QString uid() const { return uid_; }
    QString token() const { return token_; }
    QString loginFp() const { return loginFp_; }
    bool isConnected() const;
    QWebSocket* socket() const { return socket_; }

signals:
    // Every frame handed over for writing; sent is false when it was dropped (link not open).
    // For diagnostics and tests.
    void frameWritten(const QByteArray& bytes, bool sent);

private:
    friend class SharedInstance<LocalUDPSocketProvider>;
    LocalUDPSocketProvider();

    void onConnected();
    void onStateChanged(QAbstractSocket::SocketState state);
    void imLoginSuccess(const ChatMessagePtr& reply);
    void sendRecievedBack(const ChatMessagePtr& packet);
    void writeOnMain(const QByteArray& bytes);
    void dropSocket();

    SharedContext* sharedContext_ = nullptr;
    QString uid_;
    QString token_;
    LinkServerBlock linkServerBlock_;
    QWebSocket* socket_ = nullptr;
    QString loginFp_;
    bool wasOpen_ = false;
    int reconnectsWithoutSignIn_ = 0;
    std::unique_ptr<Timer> reconnectTimer_;
};
