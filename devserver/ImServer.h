#pragma once
// The IM side: the WebSocket server that the client's transport connects to, one JSON packet per
// binary frame. Sign-in with user id and token, keep-alive replies, a server receipt for every
// chat, action and read-receipt packet, relaying to every signed-in device of the receivers
// with per-conversation sequence numbers, storage for receivers that are offline, and sign-out.
// Users relay chat types only (see relayOf); their conversation operations reach their own other
// devices only; system notices come from the server (notifyGroup).
// Sequence numbers and the duplicate check are kept in memory (read from the store at first use,
// written with the batch); a relayed copy is the received text with the server's members put in
// (written anew only where the text does not split plainly into members).
// Writes are batched: the packets handled in one event-loop turn are stored in one transaction,
// and whatever is sent while it is open (receipts, relayed copies, replies) goes out in order
// once it is committed, so no receipt or copy of a message leaves before the message is kept.
// Should the commit fail, the receipts and copies of the batch are not sent (the senders send
// again, and each packet is then stored once). Frames and messages above
// kMaxFrameBytes close the link before they are read; a relayed copy may grow by what the relay
// adds up to kMaxRelayedFrameBytes (what clients accept), and a packet whose copy would grow
// beyond is refused. A link that has not signed in within the sign-in time-out is closed, and so
// is a signed-in link that sends nothing for the keep-alive time-out.
//
// One-to-one chats, actions and read receipts are relayed only between friends, never from a
// user the receiver blacklisted; a refused chat is answered with msgType 90 naming it (no
// receipt), so that it turns failed on the sender's device. The relayed copy names the pair's
// conversation ("<smaller id>_<larger id>") whatever the packet said.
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
#include <functional>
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
    // Time a signed-in link may stay without sending a frame (keep-alives included).
    void setKeepAliveTimeout(int ms) { keepAliveTimeoutMs_ = std::max(1, ms); }
    // A system notice from the server to every member of a group: numbered, kept and stored for
    // members without a device, as a chat is. The packet gets "type", "gId", "fp", "seq", "time".
    void notifyGroup(const QString& gid, QJsonObject packet);
    // A chat (route "2") of a user, as though one of their devices had sent it: relayed by the
    // same rules, to the receivers and to every device of the sender.
    void relayAs(qint64 from, const QJsonObject& packet);
    // A packet from the server to every signed-in device of a user (friend requests and answers,
    // removals, group changes that reach one user). The packet gets "fp" and "time" unless it has
    // them. With no device signed in it is kept (store true) and sent at the user's next sign-in.
    void notifyUser(qint64 uid, QJsonObject packet, bool store = true);
    // Whether the user has a signed-in device now.
    bool isOnline(qint64 uid) const { return devices_.contains(uid); }
    // The next sequence number of a stored conversation ("u:<lo>_<hi>" or "g:<gid>"); the demo
    // history numbers its messages so too.
    qint64 nextSeq(const QString& conversation);

    // What a signed-in user's packet of a route and message type becomes.
    enum class Relay { ToConversation, ToOwnDevices, Refused };
    static Relay relayOf(const QString& route, const QJsonValue& msgType);
    // A user held offline by a test: links dropped and refused (and, wired in main, REST refused).
    bool isHeldOffline(qint64 uid) const { return heldOffline_.contains(uid); }

    // Tests: asked before each batch commits. Fail rolls the batch back as a failed commit would;
    // Wait keeps it open (later packets join it) until resumeCommits(), unless another part of
    // the server needs the database first.
    enum class CommitGate { Commit, Fail, Wait };
    void setCommitGate(std::function<CommitGate()> gate) { commitGate_ = std::move(gate); }
    void resumeCommits() { commitBatch(false); }
    // Relayed packets handled into the open batch (0 when none is open).
    int packetsAwaitingCommit() const { return batchOpen_ ? batchPackets_ : 0; }

    // Sign-in reply codes.
    static constexpr int kSignedIn = 200;
    static constexpr int kAlreadySignedIn = 401;
    static constexpr int kBadToken = 403;
    static constexpr int kUnknownUser = 404;
    static constexpr quint64 kControlReply = 1000;
    // A batch is committed once it holds this many relayed packets, even within a turn.
    static constexpr int kMaxBatchPackets = 64;
    // Frames above this size are refused unread.
    static constexpr qsizetype kMaxFrameBytes = 1024 * 1024;
    // The most a relayed copy may hold: what a client accepts (its transport's limit), leaving
    // room for the sender's id, the sequence number and the rewritten conversation id.
    static constexpr qsizetype kMaxRelayedFrameBytes = kMaxFrameBytes + 64 * 1024;
    // The keep-alive interval the app config gives clients ("keepalive", seconds); a signed-in
    // link is closed after two of them and half a minute more without a frame.
    static constexpr int kClientKeepAliveSeconds = 60;
    static constexpr int kDefaultKeepAliveTimeoutMs = (2 * kClientKeepAliveSeconds + 30) * 1000;
    // msgType of the notice that refuses an own message ("sourceFp" names it).
    static constexpr int kRejected = 90;

private:
    struct Link {
        QWebSocket* socket = nullptr;
        qint64 uid = 0;         // 0 until signed in
        bool control = false;   // a test's control link (route "99"): no time-outs
        // The sign-in time-out while no user is signed in, then the keep-alive time-out.
        QTimer* watchdog = nullptr;
        bool awaitingSignIn = false;  // which of the two the watchdog runs
    };
    struct Switches {
        int receiptDelayMs = 0;
        int receiptLossPercent = 0;
        bool relayTwice = false;
        int dropLinkPercent = 0;  // chance per relayed packet that a link drops while it is relayed
    };
    // Where a random drop hits a relayed packet.
    enum class DropMoment { BeforeReceipt, RelayInFlight, BeforeRelay };
    // A frame waiting for the batch's commit.
    struct Outgoing {
        QPointer<QWebSocket> socket;
        QByteArray bytes;
        bool needsCommit = false;  // dropped when the batch rolls back
        int delayMs = 0;
    };

    void onNewConnection();
    void onBinaryFrame(QWebSocket* socket, const QByteArray& frame);
    void onDisconnected(QWebSocket* socket);

    void handleSignIn(Link& link, const QJsonObject& p);
    // frame: the packet's text as received (empty: written anew from p).
    void handleRelayed(Link& link, const QJsonObject& p, const QString& route, QByteArrayView frame = {});
    // The sequence number of a sender's earlier packet of that fingerprint (null: none), from
    // memory: a sender's fingerprints are read from the store at its first packet, then kept.
    std::optional<qint64> seenSeq(qint64 from, const QString& fp);
    // Records a packet just stored, for seenSeq.
    void remember(qint64 from, const QString& fp, qint64 seq);
    // Gives back the number nextSeq just handed out (a packet refused after numbering).
    void releaseSeq(const QString& conversation, qint64 seq);
    void handleControl(QWebSocket* socket, const QJsonObject& p);

    // After each frame: a link without a user runs the sign-in time-out (from its first frame
    // without one); a signed-in link starts its keep-alive time-out again; control links none.
    void watchLink(Link& link);
    // Whether `from` may write to `to` one-to-one: friends, and `to` has not blacklisted `from`.
    bool mayWrite(qint64 from, qint64 to);
    // Refuses a user's chat: msgType 90 naming it to the sending link, in place of a receipt.
    void reject(QWebSocket* socket, const QJsonObject& original, const QString& conversationId, const QString& why);
    // Presence: msgType 1 (a user's first device signed in) or 2 (their last one left) with "uid",
    // to each of their friends' devices; not kept for friends without one.
    void announcePresence(qint64 uid, bool online);
    // Sends what notifyUser kept for the user while none of their devices was signed in.
    void flushKept(QWebSocket* socket, qint64 uid);
    // Takes a link's user off the link (first to last device presence).
    void forgetDevice(qint64 uid, QWebSocket* socket);
    void send(QWebSocket* socket, const QJsonObject& packet);
    // Writes now, or queues behind the open batch's commit.
    void sendBytes(QWebSocket* socket, const QByteArray& bytes, int delayMs = 0);
    void write(const Outgoing& frame);
    void sendReceipt(QWebSocket* socket, const QJsonObject& original, qint64 seq = 0);
    // lostTo: a device whose copy is lost in flight (the server counts it as delivered). A copy
    // to a device of its own sender (senderUid) is no offline receiver's.
    void deliver(qint64 uid, QWebSocket* except, const QByteArray& packet, qint64 senderUid,
                 std::optional<qint64> storedId, QWebSocket* lostTo = nullptr);
    // Opens the batch for this event-loop turn unless open; false when there can be none.
    bool beginBatch();
    // Commits (or, as the gate says, rolls back or keeps) the batch and sends what waited for it.
    // forced: another part of the server needs the database, so the batch ends whatever the gate says.
    void commitBatch(bool forced);
    bool userExists(qint64 uid);
    // Takes the link out of service at once and closes it from the event loop.
    void dropLink(QWebSocket* socket);
    QString newFp();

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
    // Users are never removed: one found stays known.
    QSet<qint64> knownUsers_;
    // Sequence numbers and fingerprints in memory, written through: the last number of each
    // conversation met (read from "im_seq" at first use), and each sender's stored fingerprints
    // with their numbers. What the open batch changed is written before its commit, or undone
    // when it rolls back.
    struct SeenKey {
        qint64 from;
        QString fp;
        bool operator==(const SeenKey&) const = default;
    };
    friend size_t qHash(const SeenKey& k, size_t seed) { return qHashMulti(seed, k.from, k.fp); }
    QHash<QString, qint64> seqs_;
    QHash<QString, qint64> seqsBeforeBatch_;
    QSet<qint64> sendersLoaded_;
    QHash<SeenKey, qint64> seen_;
    QList<SeenKey> seenInBatch_;
    bool batchOpen_ = false;
    int batchPackets_ = 0;
    bool relaying_ = false;  // sends depend on the batch's writes
    QList<Outgoing> outgoing_;
    std::function<CommitGate()> commitGate_;
    quint64 fpCounter_ = 0;
    int signInTimeoutMs_ = 30000;
    int keepAliveTimeoutMs_ = kDefaultKeepAliveTimeoutMs;
};

}  // namespace devserver
