#include "devserver/ImServer.h"

#include "devserver/Numbers.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTimer>
#include <QWebSocket>
#include <cstdio>
#include <sqlite3.h>
#include <utility>

namespace devserver {
namespace {

const char* const kSchema[] = {
    // Every chat and read receipt relayed, by conversation and sequence; (sender, fp) is unique
    // so that a resent packet is receipted again but relayed once.
    "CREATE TABLE IF NOT EXISTS im_messages (id INTEGER PRIMARY KEY AUTOINCREMENT, conv TEXT NOT NULL,"
    " seq INTEGER, from_uid INTEGER NOT NULL, fp TEXT NOT NULL, route TEXT, json TEXT NOT NULL,"
    " time INTEGER, UNIQUE (from_uid, fp))",
    "CREATE TABLE IF NOT EXISTS im_seq (conv TEXT PRIMARY KEY, seq INTEGER NOT NULL)",
    // A conversation's messages by number (queryMsgBySeq, the lost-sequence repair, password
    // texts) and by fingerprint (recalls).
    "CREATE INDEX IF NOT EXISTS im_messages_conv_seq ON im_messages (conv, seq)",
    "CREATE INDEX IF NOT EXISTS im_messages_conv_fp ON im_messages (conv, fp)",
    // Packets waiting for a receiver that had no device signed in.
    "CREATE TABLE IF NOT EXISTS im_offline (uid INTEGER NOT NULL, message_id INTEGER NOT NULL,"
    " PRIMARY KEY (uid, message_id))",
    // Server notices to one user kept while the user had no device signed in (notifyUser).
    "CREATE TABLE IF NOT EXISTS im_user_kept (id INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER NOT NULL,"
    " json TEXT NOT NULL)",
};

void logLine(const QString& text) {
    std::fprintf(stderr, "devserver im: %s\n", text.toUtf8().constData());
}

// A user id in a packet: decimal text or a whole number.
std::optional<qint64> uidOf(const QJsonValue& v) { return wholeNumber(v, 1, kMaxWhole); }

QString textOf(const QJsonValue& v) { return scalarText(v); }

// A value as JSON text for the log, cut short.
QString shortJson(const QJsonValue& v) {
    const QByteArray json = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2)).left(40);
}

// Marks the sends of a relayed packet as depending on the batch's writes.
class Relaying {
public:
    explicit Relaying(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~Relaying() { flag_ = before_; }
    Relaying(const Relaying&) = delete;
    Relaying& operator=(const Relaying&) = delete;

private:
    bool& flag_;
    bool before_;
};

QByteArray compact(const QJsonObject& packet) { return QJsonDocument(packet).toJson(QJsonDocument::Compact); }

// Text as a JSON string, as QJsonDocument writes it.
void appendJsonString(QByteArray& out, const QString& text) {
    out.append('"');
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out.append("\\u00");
                out.append("0123456789abcdef"[(c >> 4) & 0xf]);
                out.append("0123456789abcdef"[c & 0xf]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

// Skips one JSON value of text the parser has accepted; false past the end.
bool skipValue(QByteArrayView json, qsizetype& i) {
    const qsizetype n = json.size();
    if (i >= n) return false;
    const char first = json[i];
    if (first == '"') {
        for (++i; i < n; ++i) {
            if (json[i] == '\\') ++i;
            else if (json[i] == '"') return ++i, true;
        }
        return false;
    }
    if (first == '{' || first == '[') {
        int depth = 0;
        while (i < n) {
            const char c = json[i];
            if (c == '"') {
                if (!skipValue(json, i)) return false;
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            else if (c == '}' || c == ']') --depth;
            ++i;
            if (depth == 0) return true;
        }
        return false;
    }
    while (i < n && json[i] != ',' && json[i] != '}' && json[i] != ']' && json[i] != ' ' && json[i] != '\t' &&
           json[i] != '\n' && json[i] != '\r')
        ++i;
    return true;
}

// The packet's text as received, without the `drop` members and with `add` (members as JSON text)
// at its end: the relayed copy without writing the whole packet anew. Empty when the text does
// not split plainly into members (an escape in a key, a key twice): the caller writes it anew.
QByteArray withMembers(QByteArrayView json, std::initializer_list<const char*> drop, const QByteArray& add) {
    struct Member {
        QByteArrayView key, value;
    };
    QVarLengthArray<Member, 32> members;
    const qsizetype n = json.size();
    qsizetype i = 0;
    const auto space = [&] {
        while (i < n && (json[i] == ' ' || json[i] == '\t' || json[i] == '\n' || json[i] == '\r')) ++i;
    };
    space();
    if (i >= n || json[i] != '{') return {};
    ++i;
    space();
    if (i < n && json[i] == '}') {
        ++i;
    } else {
        for (;;) {
            space();
            if (i >= n || json[i] != '"') return {};
            const qsizetype keyStart = ++i;
            while (i < n && json[i] != '"') {
                if (json[i] == '\\') return {};
                ++i;
            }
            if (i >= n) return {};
            const QByteArrayView key = json.sliced(keyStart, i - keyStart);
            ++i;
            space();
            if (i >= n || json[i] != ':') return {};
            ++i;
            space();
            const qsizetype valueStart = i;
            if (!skipValue(json, i)) return {};
            for (const Member& m : members)
                if (m.key == key) return {};
            members.append({key, json.sliced(valueStart, i - valueStart)});
            space();
            if (i < n && json[i] == ',') {
                ++i;
                continue;
            }
            if (i < n && json[i] == '}') {
                ++i;
                break;
            }
            return {};
        }
    }
    space();
    if (i != n) return {};
    QByteArray out;
    out.reserve(json.size() + add.size() + 2);
    out.append('{');
    for (const Member& m : members) {
        bool dropped = false;
        for (const char* d : drop) dropped = dropped || m.key == QByteArrayView(d);
        if (dropped) continue;
        out.append('"').append(m.key).append("\":").append(m.value).append(',');
    }
    out.append(add);
    out.append('}');
    return out;
}

}  // namespace

ImServer::Relay ImServer::relayOf(const QString& route, const QJsonValue& msgType) {
    // Given as a JSON number only: text such as "5" is not a message type.
    const auto type = jsonInteger(msgType, 0, 1000);
    if (!type) return Relay::Refused;
    if (route == QLatin1String("2")) {
        switch (*type) {
        case 5:    // text
        case 6:    // image
        case 7:    // red packet
        case 14:   // file
        case 15:   // voice
        case 16:   // video
        case 98:   // recall, checked against the original below
            return Relay::ToConversation;
        case 19:   // conversation read
        case 20:   // pinned
        case 21:   // deleted
        case 22:   // muted
            return Relay::ToOwnDevices;
        default:
            return Relay::Refused;
        }
    }
    if (route == QLatin1String("7")) return *type == 17 ? Relay::ToConversation : Relay::Refused;
    if (route == QLatin1String("8")) return *type == 18 ? Relay::ToConversation : Relay::Refused;
    return Relay::Refused;
}

ImServer::ImServer(ServerContext& context, QObject* parent)
    : QObject(parent), context_(context), server_(QStringLiteral("devserver"), QWebSocketServer::NonSecureMode) {
    for (const char* sql : kSchema)
        if (!context_.store.exec(sql)) logLine(QStringLiteral("schema: %1").arg(context_.store.lastError()));
    // Each relayed chat is a write; a local test server need not wait for the disk on each.
    context_.store.exec("PRAGMA synchronous=NORMAL");
    connect(&server_, &QWebSocketServer::newConnection, this, &ImServer::onNewConnection);
}

ImServer::~ImServer() {
    commitBatch(true);
    // The links are this server's to delete (Qt's server hands each over as it accepts it): they go
    // with it, their signals cut off first, rather than waiting for a disconnect that would no
    // longer reach it.
    const QList<QWebSocket*> sockets = links_.keys();
    links_.clear();
    dropping_.clear();
    for (QWebSocket* socket : sockets) {
        socket->disconnect(this);
        delete socket;
    }
    server_.close();
}

quint16 ImServer::listen(quint16 port) {
    if (!server_.listen(QHostAddress::LocalHost, port)) return 0;
    return server_.serverPort();
}

void ImServer::setSignInTimeout(int ms) {
    signInTimeoutMs_ = std::max(1, ms);
    // The handshake gets no longer than Qt's own 10 s.
    server_.setHandshakeTimeout(std::min(signInTimeoutMs_, 10000));
}

void ImServer::onNewConnection() {
    while (QWebSocket* socket = server_.nextPendingConnection()) {
        // Qt refuses a larger frame or message from its header, before reading its payload.
        socket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
        socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, socket] {
            const auto it = links_.constFind(socket);
            if (it == links_.constEnd() || it->control) return;
            if (it->uid)
                logLine(QStringLiteral("link of %1 silent for %2 ms, closed").arg(it->uid).arg(keepAliveTimeoutMs_));
            else
                logLine(QStringLiteral("link without sign-in closed after %1 ms").arg(signInTimeoutMs_));
            dropLink(socket);
        });
        Link& link = *links_.insert(socket, Link{socket, 0, false, timer, false});
        watchLink(link);
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, socket](const QByteArray& frame) { onBinaryFrame(socket, frame); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
    }
}

void ImServer::watchLink(Link& link) {
    QTimer* timer = link.watchdog;
    if (!timer) return;
    if (link.control) {
        timer->stop();
    } else if (link.uid) {
        link.awaitingSignIn = false;
        timer->start(keepAliveTimeoutMs_);
    } else if (!link.awaitingSignIn || !timer->isActive()) {
        link.awaitingSignIn = true;
        timer->start(signInTimeoutMs_);
    }
}

void ImServer::onDisconnected(QWebSocket* socket) {
    auto it = links_.find(socket);
    if (it != links_.end()) {
        if (it->uid) forgetDevice(it->uid, socket);
        links_.erase(it);
    }
    dropping_.remove(socket);
    socket->deleteLater();
}

QString ImServer::newFp() {
    // Same shape as the clients' fingerprints: the creation time comes first.
    return QString::number(context_.now()) + QLatin1String("-0-S") + QString::number(++fpCounter_);
}

void ImServer::send(QWebSocket* socket, const QJsonObject& packet) { sendBytes(socket, compact(packet)); }

void ImServer::sendBytes(QWebSocket* socket, const QByteArray& bytes, int delayMs) {
    if (!socket || !links_.contains(socket) || dropping_.contains(socket)) return;
    Outgoing frame{socket, bytes, relaying_, delayMs};
    if (batchOpen_) outgoing_.append(std::move(frame));
    else write(frame);
}

void ImServer::write(const Outgoing& frame) {
    const auto live = [this](const QPointer<QWebSocket>& s) {
        return s && links_.contains(s.data()) && !dropping_.contains(s.data());
    };
    if (!live(frame.socket)) return;
    if (frame.delayMs <= 0) {
        frame.socket->sendBinaryMessage(frame.bytes);
        return;
    }
    QTimer::singleShot(frame.delayMs, this, [live, socket = frame.socket, bytes = frame.bytes] {
        if (live(socket)) socket->sendBinaryMessage(bytes);
    });
}

bool ImServer::beginBatch() {
    if (batchOpen_) return true;
    if (!context_.store.openBatch([this] { commitBatch(true); })) return false;
    batchOpen_ = true;
    QMetaObject::invokeMethod(this, [this] { commitBatch(false); }, Qt::QueuedConnection);
    return true;
}

void ImServer::commitBatch(bool forced) {
    if (!batchOpen_) return;
    const CommitGate gate = commitGate_ ? commitGate_() : CommitGate::Commit;
    if (gate == CommitGate::Wait && !forced) return;
    batchOpen_ = false;
    const int packets = std::exchange(batchPackets_, 0);
    const QHash<QString, qint64> seqsBefore = std::exchange(seqsBeforeBatch_, {});
    const QList<SeenKey> seenInBatch = std::exchange(seenInBatch_, {});
    if (gate != CommitGate::Fail) {
        const Store::BatchUse batchUse(context_.store);
        for (auto it = seqsBefore.constBegin(); it != seqsBefore.constEnd(); ++it)
            Statement(context_.store,
                      "INSERT INTO im_seq (conv, seq) VALUES (?, ?) ON CONFLICT(conv) DO UPDATE SET seq = excluded.seq",
                      {it.key(), seqs_.value(it.key())})
                .run();
    }
    const bool committed = context_.store.closeBatch(gate != CommitGate::Fail);
    if (!committed) {
        for (auto it = seqsBefore.constBegin(); it != seqsBefore.constEnd(); ++it) seqs_.insert(it.key(), it.value());
        for (const SeenKey& key : seenInBatch) seen_.remove(key);
    }
    const QList<Outgoing> frames = std::exchange(outgoing_, {});
    if (!committed)
        logLine(QStringLiteral("%1 packets not stored (%2): their receipts and copies are not sent")
                    .arg(packets)
                    .arg(gate == CommitGate::Fail ? QStringLiteral("failed on purpose") : context_.store.lastError()));
    QList<QWebSocket*> written;
    for (const Outgoing& frame : frames) {
        if (!committed && frame.needsCommit) continue;
        write(frame);
        if (frame.socket && !written.contains(frame.socket.data())) written.append(frame.socket.data());
    }
    // Out now rather than when the event loop next runs: the batch may end inside a burst's handling.
    for (QWebSocket* socket : written)
        if (links_.contains(socket)) socket->flush();
}

bool ImServer::userExists(qint64 uid) {
    if (knownUsers_.contains(uid)) return true;
    if (!context_.store.userById(uid)) return false;
    knownUsers_.insert(uid);
    return true;
}

void ImServer::onBinaryFrame(QWebSocket* socket, const QByteArray& frame) {
    auto it = links_.find(socket);
    if (it == links_.end()) return;
    if (frame.size() > kMaxFrameBytes) {
        logLine(QStringLiteral("frame of %1 bytes refused").arg(frame.size()));
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(frame, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        logLine(QStringLiteral("frame is not a JSON object, ignored"));
        return;
    }
    const QJsonObject p = doc.object();
    const QString route = textOf(p.value(QStringLiteral("route")));
    Link& link = *it;
    Store::BatchUse batchUse(context_.store);

    if (route == QLatin1String("0")) {
        handleSignIn(link, p);
    } else if (route == QLatin1String("1")) {
        send(socket, QJsonObject{{"msgType", 4}, {"tid", "0"}});
    } else if (route == QLatin1String("2") || route == QLatin1String("7") || route == QLatin1String("8")) {
        if (!link.uid) {
            logLine(QStringLiteral("packet of route %1 before sign-in, ignored").arg(route));
            return;
        }
        handleRelayed(link, p, route, frame);
        // A long burst is committed in parts, so that its first receipts go out while the rest is handled.
        if (batchOpen_ && batchPackets_ >= kMaxBatchPackets) commitBatch(false);
    } else if (route == QLatin1String("3")) {
        if (link.uid) forgetDevice(link.uid, socket);
        link.uid = 0;
    } else if (route == QLatin1String("4")) {
        const QString ack = textOf(p.value(QStringLiteral("ack")));
        if (!ack.isEmpty()) ++clientReceipts_[ack];
    } else if (route == QLatin1String("99") && context_.testEndpoints) {
        link.control = true;
        handleControl(socket, p);
    } else {
        logLine(QStringLiteral("unknown route \"%1\", ignored").arg(route.left(40)));
    }
    // The link may have gone while the packet was handled.
    if (auto again = links_.find(socket); again != links_.end()) watchLink(*again);
}

void ImServer::dropLink(QWebSocket* socket) {
    if (!socket || dropping_.contains(socket)) return;
    auto it = links_.find(socket);
    if (it != links_.end()) {
        if (it->uid) forgetDevice(it->uid, socket);
        it->uid = 0;
    }
    dropping_.insert(socket);
    // Not from inside the socket's own frame handler.
    QPointer<QWebSocket> guard(socket);
    QMetaObject::invokeMethod(this, [guard] { if (guard) guard->abort(); }, Qt::QueuedConnection);
}

void ImServer::handleSignIn(Link& link, const QJsonObject& p) {
    // A user held offline cannot reach the server: the link goes without a reply.
    if (const auto held = uidOf(p.value(QStringLiteral("fid"))); held && heldOffline_.contains(*held)) {
        dropLink(link.socket);
        return;
    }
    QJsonObject reply{{"msgType", 0}, {"fp", newFp()}, {"tid", textOf(p.value("fid"))}};
    const auto uid = uidOf(p.value(QStringLiteral("fid")));
    const QString token = textOf(p.value(QStringLiteral("token")));
    int code;
    if (!uid || !userExists(*uid)) {
        code = kUnknownUser;
        reply.insert("txt", QStringLiteral("用户不存在"));
    } else if (token.isEmpty() || !context_.store.sessionMatches(*uid, token)) {
        code = kBadToken;
        reply.insert("txt", QStringLiteral("登录凭证无效"));
    } else if (link.uid == *uid) {
        code = kAlreadySignedIn;
    } else {
        if (link.uid) forgetDevice(link.uid, link.socket);
        link.uid = *uid;
        const bool first = !devices_.contains(*uid);
        devices_.insert(*uid, link.socket);
        code = kSignedIn;
        if (first) announcePresence(*uid, true);
    }
    if (code != kSignedIn && code != kAlreadySignedIn && link.uid) {
        forgetDevice(link.uid, link.socket);
        link.uid = 0;
    }
    reply.insert("signIn", code);
    send(link.socket, reply);
    if (code == kSignedIn) flushKept(link.socket, link.uid);
}

void ImServer::forgetDevice(qint64 uid, QWebSocket* socket) {
    if (devices_.remove(uid, socket) > 0 && !devices_.contains(uid)) announcePresence(uid, false);
}

void ImServer::announcePresence(qint64 uid, bool online) {
    const Store::BatchUse batchUse(context_.store);
    QList<qint64> friends;
    Statement rows(context_.store, "SELECT friend_uid FROM friends WHERE uid = ?", {uid});
    while (rows.next()) friends.append(rows.integer(0));
    if (friends.isEmpty()) return;
    const QByteArray json = compact(QJsonObject{{"msgType", online ? 1 : 2},
                                                {"uid", QString::number(uid)},
                                                {"fp", newFp()},
                                                {"time", context_.now()}});
    for (qint64 f : friends)
        for (QWebSocket* s : devices_.values(f)) sendBytes(s, json);
}

void ImServer::notifyUser(qint64 uid, QJsonObject packet, bool store) {
    if (!packet.contains("fp")) packet.insert("fp", newFp());
    if (!packet.contains("time")) packet.insert("time", context_.now());
    const QByteArray json = compact(packet);
    const QList<QWebSocket*> sockets = devices_.values(uid);
    for (QWebSocket* s : sockets) sendBytes(s, json);
    if (sockets.isEmpty() && store) {
        const Store::BatchUse batchUse(context_.store);
        Statement(context_.store, "INSERT INTO im_user_kept (uid, json) VALUES (?, ?)", {uid, QString::fromUtf8(json)})
            .run();
    }
}

void ImServer::flushKept(QWebSocket* socket, qint64 uid) {
    const Store::BatchUse batchUse(context_.store);
    QList<QPair<qint64, QByteArray>> kept;
    Statement rows(context_.store, "SELECT id, json FROM im_user_kept WHERE uid = ? ORDER BY id", {uid});
    while (rows.next()) kept.append({rows.integer(0), rows.text(1).toUtf8()});
    for (const auto& [id, json] : kept) {
        sendBytes(socket, json);
        Statement(context_.store, "DELETE FROM im_user_kept WHERE id = ?", {id}).run();
    }
}

qint64 ImServer::nextSeq(const QString& conversation) {
    auto it = seqs_.find(conversation);
    if (it == seqs_.end()) {
        const Store::BatchUse batchUse(context_.store);
        Statement last(context_.store, "SELECT seq FROM im_seq WHERE conv = ?", {conversation});
        it = seqs_.insert(conversation, last.next() ? last.integer(0) : 0);
    }
    const qint64 seq = ++*it;
    if (batchOpen_) {
        // Written with the batch (commitBatch), undone should it roll back.
        if (!seqsBeforeBatch_.contains(conversation)) seqsBeforeBatch_.insert(conversation, seq - 1);
    } else {
        Statement(context_.store,
                  "INSERT INTO im_seq (conv, seq) VALUES (?, ?) ON CONFLICT(conv) DO UPDATE SET seq = excluded.seq",
                  {conversation, seq})
            .run();
    }
    return seq;
}

void ImServer::releaseSeq(const QString& conversation, qint64 seq) {
    auto it = seqs_.find(conversation);
    if (it == seqs_.end() || *it != seq) return;
    --*it;
    if (!batchOpen_)
        Statement(context_.store, "UPDATE im_seq SET seq = seq - 1 WHERE conv = ? AND seq = ?", {conversation, seq}).run();
}

void ImServer::remember(qint64 from, const QString& fp, qint64 seq) {
    if (!sendersLoaded_.contains(from)) return;  // read from the store at its first packet
    seen_.insert(SeenKey{from, fp}, seq);
    if (batchOpen_) seenInBatch_.append(SeenKey{from, fp});
}

std::optional<qint64> ImServer::seenSeq(qint64 from, const QString& fp) {
    if (!sendersLoaded_.contains(from)) {
        Statement rows(context_.store, "SELECT fp, seq FROM im_messages WHERE from_uid = ?", {from});
        while (rows.next()) seen_.insert(SeenKey{from, rows.text(0)}, rows.integer(1));
        sendersLoaded_.insert(from);
    }
    const auto it = seen_.constFind(SeenKey{from, fp});
    if (it == seen_.constEnd()) return std::nullopt;
    return *it;
}

bool ImServer::mayWrite(qint64 from, qint64 to) {
    if (!context_.store.areFriends(from, to)) return false;
    // The blacklist belongs to the social tables; without them nobody is blacklisted.
    Statement black(context_.store, "SELECT 1 FROM blacklist WHERE uid = ? AND black_uid = ?", {to, from});
    return !black.next();
}

void ImServer::reject(QWebSocket* socket, const QJsonObject& original, const QString& conversationId,
                      const QString& why) {
    const QString fp = textOf(original.value(QStringLiteral("fp")));
    logLine(QStringLiteral("packet %1 refused: %2").arg(fp.left(64), why));
    send(socket, QJsonObject{{"msgType", kRejected},
                             {"type", original.value(QStringLiteral("type")).toInteger()},
                             {"gId", conversationId},
                             {"tid", textOf(original.value(QStringLiteral("tid")))},
                             {"sourceFp", fp},
                             {"fp", newFp()},
                             {"time", context_.now()},
                             {"txt", QStringLiteral("消息已被拒收")}});
}

void ImServer::handleRelayed(Link& link, const QJsonObject& p, const QString& route, QByteArrayView frame) {
    const QString fp = textOf(p.value(QStringLiteral("fp")));
    if (fp.isEmpty()) {
        logLine(QStringLiteral("packet without fp, ignored"));
        return;
    }
    const qint64 from = link.uid;
    QWebSocket* socket = link.socket;
    if (!beginBatch()) logLine(QStringLiteral("no batch of writes could begin: %1").arg(context_.store.lastError()));
    ++batchPackets_;
    const Relaying relaying(relaying_);
    const auto chatType = jsonInteger(p.value(QStringLiteral("type")), 0, 2);
    const QString gid = textOf(p.value(QStringLiteral("gId")));

    // Resent packet: receipt again, relay once.
    if (const auto seq = seenSeq(from, fp)) {
        sendReceipt(socket, p, *seq);
        return;
    }

    // Control and system types come from the server only. The sender still gets its receipt, so
    // that it does not send the packet again and again.
    const Relay relay = relayOf(route, p.value(QStringLiteral("msgType")));
    if (relay == Relay::Refused) {
        logLine(QStringLiteral("packet %1 of route %2 with msgType %3 from %4 refused")
                    .arg(fp.left(64), route, shortJson(p.value(QStringLiteral("msgType"))))
                    .arg(from));
        sendReceipt(socket, p);
        return;
    }
    if (!chatType || *chatType == 1) {
        logLine(QStringLiteral("packet %1 of chat type %2, ignored").arg(fp.left(64), shortJson(p.value(QStringLiteral("type")))));
        return;
    }
    const qint64 type = *chatType;

    // Conversation operations (read, pin, delete, mute) are the user's own: they reach the
    // user's other devices and nobody else, and are not kept.
    if (relay == Relay::ToOwnDevices) {
        if (Statement(context_.store,
                      "INSERT INTO im_messages (conv, seq, from_uid, fp, route, json, time) VALUES (?, NULL, ?, ?, ?, '{}', ?)",
                      {QStringLiteral("self:%1").arg(from), from, fp, route, context_.now()})
                .run())
            remember(from, fp, 0);
        sendReceipt(socket, p);
        QByteArray bytes = withMembers(frame, {"fid", "bot", "isBot", "seq"},
                                       "\"fid\":\"" + QByteArray::number(from) + "\",\"bot\":false");
        if (bytes.isEmpty()) {
            QJsonObject out = p;
            out.insert("fid", QString::number(from));
            out.insert("bot", false);
            out.remove("isBot");
            out.remove("seq");
            bytes = compact(out);
        }
        for (QWebSocket* s : devices_.values(from))
            if (s != socket) sendBytes(s, bytes);
        return;
    }

    QList<qint64> receivers;
    QString conversation;
    QString conversationId = gid;  // as the clients name it
    if (type == 2) {
        receivers = context_.store.groupMembers(gid);
        if (!receivers.contains(from)) {
            logLine(QStringLiteral("user %1 is not a member of group %2, not relayed").arg(from).arg(gid));
            sendReceipt(socket, p);
            return;
        }
        conversation = QStringLiteral("g:") + gid;
        // A muted member's chat is not relayed; the sender hears why (msgType 91 naming the packet).
        if (route == QLatin1String("2") && !jsonInteger(p.value(QStringLiteral("msgType")), 98, 98)) {
            Statement who(context_.store,
                          "SELECT m.role, m.banned, COALESCE(s.all_banned, 0) FROM group_members m"
                          " LEFT JOIN group_settings s ON s.gid = m.gid WHERE m.gid = ? AND m.uid = ?",
                          {gid, from});
            if (who.next()) {
                const bool manager = who.text(0) == QLatin1String("0") || who.text(0) == QLatin1String("1");
                const bool memberMuted = who.integer(1) != 0;
                const bool allMuted = who.integer(2) != 0;
                if (!manager && (memberMuted || allMuted)) {
                    logLine(QStringLiteral("user %1 is muted in group %2, %3 not relayed").arg(from).arg(gid, fp.left(64)));
                    sendReceipt(socket, p);
                    notifyUser(from,
                               QJsonObject{{"msgType", 91}, {"type", 2}, {"gId", gid}, {"tid", gid},
                                           {"txt", allMuted ? QStringLiteral("全员禁言") : QStringLiteral("你已被禁言")},
                                           {"sourceFp", fp}},
                               false);
                    return;
                }
            }
        }
    } else {
        // Actions name the peer through the conversation id only.
        auto to = uidOf(p.value(QStringLiteral("tid")));
        if (!to) to = uidOf(p.value(QStringLiteral("gId")));
        if (!to || !userExists(*to)) {
            logLine(QStringLiteral("packet %1 to an unknown user, not relayed").arg(fp.left(64)));
            sendReceipt(socket, p);
            return;
        }
        receivers = {*to};
        if (*to != from) receivers.append(from);
        const qint64 lo = std::min(from, *to), hi = std::max(from, *to);
        conversationId = QStringLiteral("%1_%2").arg(lo).arg(hi);
        conversation = QStringLiteral("u:") + conversationId;
        if (*to != from && !mayWrite(from, *to)) {
            if (route == QLatin1String("2")) {
                reject(socket, p, conversationId, QStringLiteral("not a friend of %1, or blacklisted").arg(*to));
            } else {
                logLine(QStringLiteral("packet %1 of route %2 to %3, not a friend, not relayed").arg(fp.left(64), route).arg(*to));
                sendReceipt(socket, p);
            }
            return;
        }
    }

    // A recall names a message of the same conversation: its sender, or a group's owner or an
    // administrator, may recall it.
    if (route == QLatin1String("2") && jsonInteger(p.value(QStringLiteral("msgType")), 98, 98)) {
        const QString source = textOf(p.value(QStringLiteral("sourceFp")));
        bool allowed = false;
        bool found = false;
        Statement original(context_.store, "SELECT from_uid FROM im_messages WHERE conv = ? AND fp = ? AND route = '2'",
                           {conversation, source});
        while (original.next()) {
            found = true;
            if (original.integer(0) == from) allowed = true;
        }
        if (found && !allowed && type == 2) {
            Statement role(context_.store, "SELECT role FROM group_members WHERE gid = ? AND uid = ?", {gid, from});
            allowed = role.next() && (role.text(0) == QLatin1String("0") || role.text(0) == QLatin1String("1"));
        }
        if (!allowed) {
            logLine(QStringLiteral("recall %1 of %2 by %3 refused").arg(fp, source).arg(from));
            sendReceipt(socket, p);
            return;
        }
    }

    // The copy: the packet as received, with the sender, the conversation and (chats) the number
    // set by the server; written anew only where the received text cannot be kept.
    const bool numbered = route == QLatin1String("2");
    const qint64 seq = numbered ? nextSeq(conversation) : 0;
    QByteArray add = "\"fid\":\"" + QByteArray::number(from) + "\",\"bot\":false,\"gId\":";
    appendJsonString(add, conversationId);
    if (numbered) add.append(",\"seq\":").append(QByteArray::number(seq));
    QByteArray json = numbered ? withMembers(frame, {"fid", "bot", "isBot", "gId", "seq"}, add)
                               : withMembers(frame, {"fid", "bot", "isBot", "gId"}, add);
    if (json.isEmpty()) {
        QJsonObject out = p;
        out.insert("fid", QString::number(from));
        out.insert("bot", false);
        out.remove("isBot");
        // The conversation is the server's, not the sender's to name.
        out.insert("gId", conversationId);
        if (numbered) out.insert("seq", seq);
        json = compact(out);
    }
    // What the row keeps as the number: a chat's own, else whatever the packet said.
    const qint64 storedSeq = numbered ? seq : p.value(QStringLiteral("seq")).toInteger();
    std::optional<qint64> storedId;
    // Whatever is accepted must reach the receivers: a copy beyond what they take is refused.
    if (json.size() > kMaxRelayedFrameBytes) {
        if (numbered) releaseSeq(conversation, seq);
        reject(socket, p, conversationId, QStringLiteral("relayed copy of %1 bytes too large").arg(json.size()));
        return;
    }
    if (route != QLatin1String("7")) {
        Statement insert(context_.store,
                         "INSERT INTO im_messages (conv, seq, from_uid, fp, route, json, time) VALUES (?, ?, ?, ?, ?, ?, ?)",
                         {conversation, storedSeq, from, fp, route, QString::fromUtf8(json), context_.now()});
        if (insert.run()) {
            storedId = sqlite3_last_insert_rowid(context_.store.handle());
            remember(from, fp, storedSeq);
        }
    } else {
        // Actions are not stored, but a resent action is still relayed once.
        if (Statement(context_.store,
                      "INSERT INTO im_messages (conv, seq, from_uid, fp, route, json, time) VALUES (?, NULL, ?, ?, ?, '{}', ?)",
                      {conversation, from, fp, route, context_.now()})
                .run())
            remember(from, fp, 0);
    }

    // A random link drop while the packet is relayed: the sender's link before its receipt, a
    // receiver's link with the relayed copy in flight (lost, yet counted as delivered), or a
    // receiver's link just before the relay (the copy waits offline).
    QWebSocket* lostTo = nullptr;
    if (switches_.dropLinkPercent > 0 && int(dropRandom_.bounded(100)) < switches_.dropLinkPercent) {
        auto moment = DropMoment(dropRandom_.bounded(3));
        QWebSocket* target = nullptr;
        for (qint64 uid : receivers)
            for (QWebSocket* s : devices_.values(uid))
                if (s != socket && !target) target = s;
        if (!target) moment = DropMoment::BeforeReceipt;
        ++randomDrops_;
        switch (moment) {
        case DropMoment::BeforeReceipt:
            logLine(QStringLiteral("link of %1 dropped before the receipt of %2").arg(from).arg(fp));
            dropLink(socket);
            break;
        case DropMoment::RelayInFlight:
            logLine(QStringLiteral("link dropped with %1 in flight").arg(fp));
            lostTo = target;
            break;
        case DropMoment::BeforeRelay:
            logLine(QStringLiteral("link dropped before the relay of %1").arg(fp));
            dropLink(target);
            break;
        }
    }

    sendReceipt(socket, p, storedSeq);
    // A recall also goes back to the device that sent it: the client stores no recall of its own
    // and replaces the message when the server's copy arrives, as on the user's other devices.
    const bool recall = route == QLatin1String("2") && jsonInteger(p.value(QStringLiteral("msgType")), 98, 98);
    for (qint64 uid : receivers)
        deliver(uid, recall ? nullptr : socket, json, from, route == QLatin1String("7") ? std::nullopt : storedId,
                lostTo);
    if (lostTo) dropLink(lostTo);
}

void ImServer::relayAs(qint64 from, const QJsonObject& packet) {
    Link link;
    link.uid = from;  // no socket: the receipt goes nowhere, the copies to every device
    handleRelayed(link, packet, QStringLiteral("2"));
}

void ImServer::notifyGroup(const QString& gid, QJsonObject packet) {
    const QString conversation = QStringLiteral("g:") + gid;
    // Joins whatever the turn has gathered and commits it at once, before anything is sent.
    const Store::BatchUse batchUse(context_.store);
    const bool batched = beginBatch();
    const Relaying relaying(relaying_);
    const QList<qint64> receivers = context_.store.groupMembers(gid);
    packet.remove(QStringLiteral("fid"));  // from the server
    packet.insert("type", 2);
    packet.insert("gId", gid);
    packet.insert("tid", gid);
    packet.insert("fp", newFp());
    packet.insert("time", context_.now());
    packet.insert("seq", nextSeq(conversation));
    const QByteArray json = compact(packet);
    std::optional<qint64> storedId;
    if (Statement(context_.store,
                  "INSERT INTO im_messages (conv, seq, from_uid, fp, route, json, time) VALUES (?, ?, 0, ?, '2', ?, ?)",
                  {conversation, packet.value("seq").toInteger(), packet.value("fp").toString(),
                   QString::fromUtf8(json), context_.now()})
            .run())
        storedId = sqlite3_last_insert_rowid(context_.store.handle());
    for (qint64 uid : receivers) deliver(uid, nullptr, json, 0, storedId);
    if (batched) commitBatch(true);
}

void ImServer::deliver(qint64 uid, QWebSocket* except, const QByteArray& packet, qint64 senderUid,
                       std::optional<qint64> storedId, QWebSocket* lostTo) {
    const QList<QWebSocket*> sockets = devices_.values(uid);
    bool reached = false;
    for (QWebSocket* s : sockets) {
        if (s == except) continue;
        reached = true;
        if (s == lostTo) continue;
        sendBytes(s, packet);
        if (switches_.relayTwice) sendBytes(s, packet);
    }
    // The sender's own other devices are not "offline receivers" of their own packet.
    const bool isSender = senderUid == uid;
    if (!reached && !isSender && storedId)
        Statement(context_.store, "INSERT OR IGNORE INTO im_offline (uid, message_id) VALUES (?, ?)", {uid, *storedId})
            .run();
}

void ImServer::sendReceipt(QWebSocket* socket, const QJsonObject& original, qint64 seq) {
    if (switches_.receiptLossPercent > 0) {
        lossAccumulator_ += switches_.receiptLossPercent;
        if (lossAccumulator_ >= 100) {
            lossAccumulator_ -= 100;
            logLine(QStringLiteral("receipt of %1 lost on purpose").arg(textOf(original.value("fp"))));
            return;
        }
    }
    // {"ack","fp","msgType":3,"tid","type"}, written directly: one for every packet.
    QByteArray receipt;
    receipt.reserve(160);
    receipt.append("{\"ack\":");
    appendJsonString(receipt, textOf(original.value("fp")));
    receipt.append(",\"fp\":");
    appendJsonString(receipt, newFp());
    receipt.append(",\"msgType\":3,\"tid\":");
    appendJsonString(receipt, textOf(original.value("tid")));
    receipt.append(",\"type\":");
    receipt.append(QByteArray::number(original.value("type").toInteger()));
    // The sequence number the chat got, so that the sender can match the peer's read mark to it.
    if (seq > 0) {
        receipt.append(",\"seq\":");
        receipt.append(QByteArray::number(seq));
    }
    receipt.append('}');
    sendBytes(socket, receipt, switches_.receiptDelayMs);
}

void ImServer::handleControl(QWebSocket* socket, const QJsonObject& p) {
    // Controls read and change committed state only.
    commitBatch(true);
    QJsonObject reply{{"msgType", qint64(kControlReply)}, {"ack", textOf(p.value("fp"))}};
    if (p.contains("session")) {
        const auto user = context_.store.userByAccount(p.value("session").toString());
        if (user) {
            reply.insert("uid", QString::number(user->uid));
            reply.insert("token", context_.store.createSession(user->uid));
        }
    }
    if (p.contains("receiptDelayMs"))
        switches_.receiptDelayMs = int(wholeNumber(p.value("receiptDelayMs"), 0, 600000).value_or(0));
    if (p.contains("receiptLossPercent")) {
        switches_.receiptLossPercent = std::clamp(p.value("receiptLossPercent").toInt(), 0, 100);
        lossAccumulator_ = 0;
    }
    if (p.contains("relayTwice")) switches_.relayTwice = p.value("relayTwice").toBool();
    if (p.contains("dropLinkPercent"))
        switches_.dropLinkPercent = std::clamp(p.value("dropLinkPercent").toInt(), 0, 100);
    if (p.contains("dropSeed")) dropRandom_.seed(quint32(p.value("dropSeed").toInteger()));
    if (p.contains("randomDrops")) reply.insert("drops", randomDrops_);
    if (const auto held = uidOf(p.value("holdOffline"))) {
        heldOffline_.insert(*held);
        for (QWebSocket* s : devices_.values(*held)) dropLink(s);
    }
    if (const auto released = uidOf(p.value("releaseOffline"))) heldOffline_.remove(*released);
    if (p.contains("clientReceiptsFor"))
        reply.insert("count", clientReceipts_.value(p.value("clientReceiptsFor").toString()));
    if (p.contains("offlineCountFor")) {
        Statement count(context_.store, "SELECT COUNT(*) FROM im_offline WHERE uid = ?",
                        {uidOf(p.value("offlineCountFor")).value_or(0)});
        reply.insert("count", count.next() ? count.integer(0) : 0);
    }
    if (p.contains("devicesOf")) reply.insert("count", int(devices_.count(uidOf(p.value("devicesOf")).value_or(0))));
    if (p.contains("groupsOf")) {
        QJsonArray gids;
        Statement groups(context_.store, "SELECT gid FROM group_members WHERE uid = ? ORDER BY gid",
                         {uidOf(p.value("groupsOf")).value_or(0)});
        while (groups.next()) gids.append(groups.text(0));
        reply.insert("groups", gids);
    }
    // A member leaves a group without any notice (a test then sends the notice it wants).
    if (p.contains("leaveGroup")) {
        Statement(context_.store, "DELETE FROM group_members WHERE gid = ? AND uid = ?",
                  {textOf(p.value("leaveGroup")), uidOf(p.value("uid")).value_or(0)})
            .run();
    }
    send(socket, reply);
    // A frame as given, binary or text, to every device of a user (malformed input for clients).
    if (p.contains("rawFrameTo")) {
        const auto uid = uidOf(p.value("rawFrameTo"));
        const QString raw = p.value("rawFrame").toString();
        // At most kMaxFrameBytes * 64 bytes in all: big enough to test a client's own limits.
        const qint64 repeat =
            std::min(wholeNumber(p.value("rawRepeat"), 1, kMaxWhole).value_or(1),
                     std::max<qint64>(1, kMaxFrameBytes * 64 / std::max<qsizetype>(1, raw.toUtf8().size())));
        const QByteArray bytes = raw.toUtf8().repeated(repeat);
        if (uid)
            for (QWebSocket* s : devices_.values(*uid)) {
                if (p.value("rawAsText").toBool())
                    s->sendTextMessage(raw);
                else
                    s->sendBinaryMessage(bytes);
            }
    }
    if (p.contains("dropLinksOf")) {
        const auto uid = uidOf(p.value("dropLinksOf"));
        if (uid)
            for (QWebSocket* s : devices_.values(*uid)) s->abort();
    }
}

}  // namespace devserver
