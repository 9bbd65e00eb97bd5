#pragma once
// The IM side: the WebSocket server that the client's transport connects to, one JSON packet per
// binary frame. Sign-in with user id and token, keep-alive replies, a server receipt for every
// chat, action and read-receipt packet, relaying to every signed-in device of the receivers
// with per-conversation sequence numbers, storage for receivers that are offline, and sign-out.
// Users relay chat types only (see relayOf); their conversation operations reach their own other
// devices only; system notices come from the server (notifyGroup). Frames and messages above
// kMaxFrameBytes close the link before they are read, and a link that has not signed in within
// the sign-in time-out is closed.
//
// With test endpoints on, route "99" packets drive it from tests (no sign-in needed): a session
// for a seeded account, dropping a user's links, delaying or losing a share of the receipts,
// relaying every frame twice, dropping links at random moments of relaying (seeded), holding a
// user offline, sending a raw frame to a user, and counting the client receipts of a fingerprint,
// the packets stored for an offline user, a user's signed-in devices and the random drops, and
// listing a user's groups. Each control packet is answered with msgType 1000; a link that sends
// one is not closed for want of a sign-in.

#include "devserver/ServerContext.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QWebSocketServer>
#include <optional>

class QTimer;
class QWebSocket;

namespace devserver {

class ImServer : public QObject {
    Q_OBJECT
public:
    explicit ImServer(ServerContext& context, QObject* parent = nullptr);
    ~ImServer() override;

    // Listens on 127.0.0.1; the port taken (0 on failure).
    quint16 listen(quint16 port);
    // Time a link may stay without a signed-in user (and the WebSocket handshake, at most 10 s).
    void setSignInTimeout(int ms);
    // A system notice from the server to every member of a group: numbered, kept and stored for
    // members without a device, as a chat is. The packet gets "type", "gId", "fp", "seq", "time".
    void notifyGroup(const QString& gid, QJsonObject packet);

    // What a signed-in user's packet of a route and message type becomes.
    enum class Relay { ToConversation, ToOwnDevices, Refused };
    static Relay relayOf(const QString& route, const QJsonValue& msgType);
    // A user held offline by a test: links dropped and refused (and, wired in main, REST refused).
    bool isHeldOffline(qint64 uid) const { return heldOffline_.contains(uid); }

    // Sign-in reply codes.
    static constexpr int kSignedIn = 200;
    static constexpr int kAlreadySignedIn = 401;
    static constexpr int kBadToken = 403;
    static constexpr int kUnknownUser = 404;
    static constexpr quint64 kControlReply = 1000;
    // Frames above this size are refused unread.
    static constexpr qsizetype kMaxFrameBytes = 1024 * 1024;

private:
    struct Link {
        QWebSocket* socket = nullptr;
        qint64 uid = 0;         // 0 until signed in
        bool control = false;   // a test's control link (route "99"): no sign-in time-out
        QTimer* signInTimer = nullptr;
    };
    struct Switches {
        int receiptDelayMs = 0;
        int receiptLossPercent = 0;
        bool relayTwice = false;
        int dropLinkPercent = 0;  // chance per relayed packet that a link drops while it is relayed
    };
    // Where a random drop hits a relayed packet.
    enum class DropMoment { BeforeReceipt, RelayInFlight, BeforeRelay };

    void onNewConnection();
    void onBinaryFrame(QWebSocket* socket, const QByteArray& frame);
    void onDisconnected(QWebSocket* socket);

    void handleSignIn(Link& link, const QJsonObject& p);
    void handleRelayed(Link& link, const QJsonObject& p, const QString& route);
    void handleControl(QWebSocket* socket, const QJsonObject& p);

    // Starts the sign-in time-out of a link without a user, stops it once it has one.
    void watchSignIn(Link& link);
    void send(QWebSocket* socket, const QJsonObject& packet);
    void sendReceipt(QWebSocket* socket, const QJsonObject& original);
    // lostTo: a device whose copy is lost in flight (the server counts it as delivered).
    void deliver(qint64 uid, QWebSocket* except, const QJsonObject& packet, std::optional<qint64> storedId,
                 QWebSocket* lostTo = nullptr);
    // Takes the link out of service at once and closes it from the event loop.
    void dropLink(QWebSocket* socket);
    QString newFp();
    qint64 nextSeq(const QString& conversation);

    ServerContext& context_;
    QWebSocketServer server_;
    QHash<QWebSocket*, Link> links_;
    QMultiHash<qint64, QWebSocket*> devices_;
    Switches switches_;
    int lossAccumulator_ = 0;
    QRandomGenerator dropRandom_{1};
    int randomDrops_ = 0;
    QSet<QWebSocket*> dropping_;
    QSet<qint64> heldOffline_;
    QHash<QString, int> clientReceipts_;
    quint64 fpCounter_ = 0;
    int signInTimeoutMs_ = 30000;
};

}  // namespace devserver
