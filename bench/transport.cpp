// The IM transport on loopback: two transports signed in to devserver, one sending text packets
// to the other, measured from the write of each packet to its server receipt. Beside it, in the
// same run: the same transport against a trivial peer that only signs in and receipts (the
// client's own cost), and the same frames through a bare QWebSocket to an echo server.
//
// The baseline is a lean client (a blocking socket writing frames in batches and reading replies
// in place, no event loop) against the same echo server: the QWebSocket client is slower than the
// echo server it talks to, so a ratio to it would flatter the server. The same lean client then
// sends through devserver to a lean receiver on a thread of its own: the server's own cost, which
// the goal compares with the lean echo (at least half of it, p99 under 5 ms). The closing lines
// give every figure as a share of the lean echo.
//
// The program runs itself three more times as child processes: "--peer" (the receiving
// transport), "--echo" (the echo server) and "--receipts" (the trivial peer). devserver is found
// beside the build (../devserver/devserver) or through IMCLIENT_DEVSERVER. IMBENCH_PACKETS
// overrides the 10,000 packets; IMBENCH_WINDOW the number of packets in flight (64).

#include "foundation/Log.h"
#include "transport/ClientCoreSDK.h"
#include "transport/LocalUDPDataSender.h"
#include "transport/LocalUDPSocketProvider.h"
#include "transport/AutoReLoginDaemon.h"
#include "transport/MessageFactory.h"
#include "transport/TransportEnvironment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QDateTime>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v ? std::max(1, std::atoi(v)) : fallback;
}

bool spinUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Signs the transport in the way the account does and waits for the accepted reply.
bool signInTransport(const QString& address, const QString& uid, const QString& token) {
    TransportEnvironment env;
    // The device clock: the shared network clock would ask a time server on the internet.
    env.networkClock = ::Clock::system();
    env.imServerAddress = [address] { return address; };
    env.currentLoginUserId = [uid] { return uid; };
    TransportEnvironment::install(env);
    LocalUDPSocketProvider& provider = LocalUDPSocketProvider::sharedInstance();
    provider.setLinkServerBlock([](const QString& t, const QString& u) {
        LocalUDPDataSender::sharedInstance().sendLogin(u, t);
        AutoReLoginDaemon::sharedInstance().start(true);
    });
    provider.configLoginUid(uid, token);
    return spinUntil([] { return ClientCoreSDK::sharedInstance().connectedToServer(); }, 10000);
}

// ---- the receiving transport (child process) ----------------------------------------------------

class CountingReceiver : public ChatTransDataEvent {
public:
    qint64 count = 0;
    void processCommonMsg(const ChatMessagePtr&) override {
        if (++count % 1000 == 0) {
            std::printf("peer count %lld\n", static_cast<long long>(count));
            std::fflush(stdout);
        }
    }
    void updateContactOnline(bool, const QString&) override {}
    void processACKMsg(const ChatMessagePtr&) override {}
    void processSystemMsg(const ChatMessagePtr&) override {}
    void processAddFriendMsg(const ChatMessagePtr&) override {}
    void processAgreeFriendRequest(const ChatMessagePtr&) override {}
    void processActionMsg(const ChatMessagePtr&) override {}
    void processDidReadMsg(const ChatMessagePtr&) override {}
    void processConversationMsg(const ChatMessagePtr&) override {}
    void onErrorResponse(int, const QString&) override {}
    void recordOffLineMsgTime() override {}
    void imLoginSuccess() override {}
};

int runPeer(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 5) return 2;
    Log::setEnabled(false);
    ClientCoreSDK::sharedInstance().setChatTransDataEvent(std::make_shared<CountingReceiver>());
    if (!signInTransport(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]))) return 3;
    std::printf("peer ready\n");
    std::fflush(stdout);
    return app.exec();
}

// ---- the echo server (child process) ------------------------------------------------------------

int runEcho(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QWebSocketServer server(QStringLiteral("echo"), QWebSocketServer::NonSecureMode);
    if (!server.listen(QHostAddress::LocalHost, 0)) return 3;
    QObject::connect(&server, &QWebSocketServer::newConnection, [&server] {
        while (QWebSocket* s = server.nextPendingConnection())
            QObject::connect(s, &QWebSocket::binaryMessageReceived, s,
                             [s](const QByteArray& frame) { s->sendBinaryMessage(frame); });
    });
    std::printf("echo ready ws://127.0.0.1:%u\n", server.serverPort());
    std::fflush(stdout);
    return app.exec();
}

// ---- the trivial receipt-sending peer (child process) -------------------------------------------

// Accepts any sign-in, answers keep-alives, and receipts every other packet at once.
int runReceipts(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QWebSocketServer server(QStringLiteral("receipts"), QWebSocketServer::NonSecureMode);
    if (!server.listen(QHostAddress::LocalHost, 0)) return 3;
    quint64 counter = 0;
    QObject::connect(&server, &QWebSocketServer::newConnection, [&server, &counter] {
        while (QWebSocket* s = server.nextPendingConnection())
            QObject::connect(s, &QWebSocket::binaryMessageReceived, s, [s, &counter](const QByteArray& frame) {
                const QJsonObject p = QJsonDocument::fromJson(frame).object();
                const QString route = p.value("route").toString();
                const QString fp = QStringLiteral("R-%1").arg(++counter);
                QJsonObject reply;
                if (route == QLatin1String("0"))
                    reply = {{"msgType", 0}, {"fp", fp}, {"tid", p.value("fid")}, {"signIn", 200}};
                else if (route == QLatin1String("1"))
                    reply = {{"msgType", 4}, {"tid", "0"}};
                else if (p.contains("fp") && route != QLatin1String("4"))
                    reply = {{"msgType", 3}, {"fp", fp}, {"ack", p.value("fp")}, {"tid", p.value("tid")},
                             {"type", p.value("type")}};
                if (!reply.isEmpty()) s->sendBinaryMessage(QJsonDocument(reply).toJson(QJsonDocument::Compact));
            });
    });
    std::printf("receipts ready ws://127.0.0.1:%u\n", server.serverPort());
    std::fflush(stdout);
    return app.exec();
}

// ---- the measuring side ---------------------------------------------------------------------------

struct Child {
    std::unique_ptr<QProcess> process;
    QString output;
    bool waitFor(const QString& text, int timeoutMs = 20000) {
        return spinUntil(
            [this, &text] {
                output += QString::fromUtf8(process->readAllStandardOutput());
                return output.contains(text);
            },
            timeoutMs);
    }
    QString lineAfter(const QString& prefix) const {
        const int at = output.lastIndexOf(prefix);
        if (at < 0) return QString();
        const int end = output.indexOf(QLatin1Char('\n'), at);
        return output.mid(at + prefix.size(), end - at - prefix.size()).trimmed();
    }
    ~Child() {
        if (process) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
};

// Packets per second and p99 of one measurement, for the closing comparison.
struct Figures {
    double packetsPerSecond = 0;
    double p99Us = 0;
};

struct Setup {
    QTemporaryDir dataDir;
    Child server, peer, echo, receipts;
    QString imAddress, echoAddress, receiptsAddress;
    Figures viaServer, viaTrivialPeer, echoFigures, leanEcho, leanServer;
    QString aUid, aToken, bUid;
    qint64 peerExpected = 0;
    QString error;
};
Setup* setup = nullptr;

void startChild(Child& c, const QString& program, const QStringList& args) {
    c.process = std::make_unique<QProcess>();
    c.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    c.process->start(program, args);
}

QString devserverPath() {
    if (const char* env = std::getenv("IMCLIENT_DEVSERVER")) return QString::fromUtf8(env);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../devserver/devserver"));
}

// A session for a seeded account through the server's test switch.
std::pair<QString, QString> session(const QString& address, const QString& account) {
    QWebSocket ws;
    QJsonObject reply;
    QObject::connect(&ws, &QWebSocket::binaryMessageReceived,
                     [&reply](const QByteArray& b) { reply = QJsonDocument::fromJson(b).object(); });
    ws.open(QUrl(address));
    if (!spinUntil([&ws] { return ws.state() == QAbstractSocket::ConnectedState; }, 10000)) return {};
    ws.sendBinaryMessage(QJsonDocument(QJsonObject{{"route", "99"}, {"fp", "s"}, {"session", account}}).toJson());
    spinUntil([&reply] { return !reply.isEmpty(); }, 10000);
    return {reply.value("uid").toString(), reply.value("token").toString()};
}

bool prepare() {
    Setup& s = *setup;
    startChild(s.server, devserverPath(), {"--data", s.dataDir.path(), "--seed-demo", "--test-endpoints"});
    if (!s.server.waitFor(QStringLiteral("devserver ready"))) {
        s.error = QStringLiteral("devserver did not start (%1)").arg(devserverPath());
        return false;
    }
    s.imAddress = s.server.lineAfter(QStringLiteral("im="));
    const auto [aUid, aToken] = session(s.imAddress, QStringLiteral("demo1"));
    const auto [bUid, bToken] = session(s.imAddress, QStringLiteral("demo2"));
    s.aUid = aUid;
    s.aToken = aToken;
    s.bUid = bUid;
    const QString self = QCoreApplication::applicationFilePath();
    startChild(s.peer, self, {"--peer", s.imAddress, bUid, bToken});
    startChild(s.echo, self, {"--echo"});
    startChild(s.receipts, self, {"--receipts"});
    if (!s.peer.waitFor(QStringLiteral("peer ready")) || !s.echo.waitFor(QStringLiteral("echo ready")) ||
        !s.receipts.waitFor(QStringLiteral("receipts ready"))) {
        s.error = QStringLiteral("peer, echo or receipt process did not start");
        return false;
    }
    s.echoAddress = s.echo.lineAfter(QStringLiteral("echo ready"));
    s.receiptsAddress = s.receipts.lineAfter(QStringLiteral("receipts ready"));
    if (!signInTransport(s.imAddress, s.aUid, s.aToken)) {
        s.error = QStringLiteral("the transport did not sign in");
        return false;
    }
    return true;
}

Figures report(benchmark::State& state, std::vector<double> latenciesUs, double seconds, int packets) {
    std::sort(latenciesUs.begin(), latenciesUs.end());
    auto pick = [&](double q) {
        return latenciesUs.empty() ? 0.0 : latenciesUs[std::min(latenciesUs.size() - 1, size_t(q * latenciesUs.size()))];
    };
    const Figures figures{seconds > 0 ? packets / seconds : 0, pick(0.99)};
    state.counters["packets_per_s"] = figures.packetsPerSecond;
    state.counters["median_us"] = pick(0.5);
    state.counters["p99_us"] = figures.p99Us;
    state.SetItemsProcessed(state.items_processed() + packets);
    return figures;
}

class ReceiptClock : public MessageQoSEvent {
public:
    QHash<QString, Clock::time_point> sentAt;
    std::vector<double> latenciesUs;
    void messagesLost(const QList<MessagePtr>&) override {}
    void messagesBeReceived(const MessagePtr&, const QString& fp) override {
        auto it = sentAt.find(fp);
        if (it == sentAt.end()) return;
        latenciesUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - *it).count());
        sentAt.erase(it);
    }
};

// Sends text packets to demo2 through the signed-in transport, `window` in flight; peerCounts:
// the receiving transport counts them (through devserver only).
void measureTransport(benchmark::State& state, Figures& figures, bool peerCounts) {
    const int packets = envInt("IMBENCH_PACKETS", 10000);
    const int window = envInt("IMBENCH_WINDOW", 64);
    auto receipts = std::make_shared<ReceiptClock>();
    ClientCoreSDK::sharedInstance().setMessageQoSEvent(receipts);
    for (auto _ : state) {
        receipts->latenciesUs.clear();
        const auto start = Clock::now();
        int sent = 0;
        while (int(receipts->latenciesUs.size()) < packets) {
            while (sent < packets && sent - int(receipts->latenciesUs.size()) < window) {
                auto m = std::make_shared<ChatMessage>();
                MessageFactory::initWithTxt(*m, QStringLiteral("benchmark packet %1 你好").arg(sent), 0, "Demo One", "1",
                                            setup->bUid, setup->bUid, {});
                receipts->sentAt.insert(m->fp, Clock::now());
                LocalUDPDataSender::sharedInstance().sendCommonData(m);
                ++sent;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (peerCounts) {
            setup->peerExpected += packets;
            const QString expect = QStringLiteral("peer count %1").arg(setup->peerExpected);
            if (!setup->peer.waitFor(expect, 60000)) state.SkipWithError("the peer did not receive every packet");
        }
        figures = report(state, receipts->latenciesUs, seconds, packets);
    }
    ClientCoreSDK::sharedInstance().setMessageQoSEvent(nullptr);
}

void BM_TransportTextPackets(benchmark::State& state) {
    if (!setup || !setup->error.isEmpty()) {
        state.SkipWithError(setup ? setup->error.toUtf8().constData() : "no setup");
        return;
    }
    measureTransport(state, setup->viaServer, true);
}

// The same transport against the trivial peer: the client's side alone.
void BM_TransportToTrivialPeer(benchmark::State& state) {
    if (!setup || !setup->error.isEmpty()) {
        state.SkipWithError(setup ? setup->error.toUtf8().constData() : "no setup");
        return;
    }
    ClientCoreSDK::resetTransportForTests();
    if (!signInTransport(setup->receiptsAddress, setup->aUid, QStringLiteral("any-token"))) {
        state.SkipWithError("the transport did not sign in to the trivial peer");
        return;
    }
    measureTransport(state, setup->viaTrivialPeer, false);
}

void BM_RawWebSocketEcho(benchmark::State& state) {
    if (!setup || !setup->error.isEmpty()) {
        state.SkipWithError(setup ? setup->error.toUtf8().constData() : "no setup");
        return;
    }
    const int packets = envInt("IMBENCH_PACKETS", 10000);
    const int window = envInt("IMBENCH_WINDOW", 64);
    QWebSocket ws;
    std::vector<Clock::time_point> sentAt(packets);
    std::vector<double> latenciesUs;
    int echoed = 0;
    QObject::connect(&ws, &QWebSocket::binaryMessageReceived, [&](const QByteArray&) {
        latenciesUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sentAt[echoed]).count());
        ++echoed;
    });
    ws.open(QUrl(setup->echoAddress));
    if (!spinUntil([&ws] { return ws.state() == QAbstractSocket::ConnectedState; }, 10000)) {
        state.SkipWithError("echo server unreachable");
        return;
    }
    for (auto _ : state) {
        latenciesUs.clear();
        echoed = 0;
        const auto start = Clock::now();
        int sent = 0;
        while (echoed < packets) {
            while (sent < packets && sent - echoed < window) {
                auto m = std::make_shared<ChatMessage>();
                MessageFactory::initWithTxt(*m, QStringLiteral("benchmark packet %1 你好").arg(sent), 0, "Demo One", "1",
                                            setup->bUid, setup->bUid, {});
                sentAt[sent] = Clock::now();
                ws.sendBinaryMessage(MessageFactory::toBytes(*m));
                ++sent;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        setup->echoFigures = report(state, latenciesUs, std::chrono::duration<double>(Clock::now() - start).count(), packets);
    }
}


// ---- a lean WebSocket client (blocking POSIX socket, no Qt event loop) --------------------------
// What a client costs at the least: frames written in batches straight to the socket (masked with
// a zero key, as the protocol allows), replies parsed in place. Against the echo server it gives
// the baseline that the server is compared with: the QWebSocket client above is slower than the
// echo server it talks to, so a ratio to it would flatter the server.

class LeanSocket {
public:
    ~LeanSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool open(const QString& address) {
        const QUrl url(address);
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) return false;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(quint16(url.port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const QByteArray path = url.path().isEmpty() ? QByteArray("/") : url.path().toUtf8();
        const QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(url.port()) +
                                   "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        if (!writeAll(request)) return false;
        // The handshake's answer, up to its blank line; frames after it stay in the buffer.
        for (;;) {
            const qsizetype end = in_.indexOf("\r\n\r\n");
            if (end >= 0) {
                const bool upgraded = in_.startsWith("HTTP/1.1 101");
                in_.remove(0, end + 4);
                return upgraded;
            }
            if (!readSome(5000)) return false;
        }
    }
    // A masked binary frame (zero mask) appended to `out`.
    static void appendFrame(QByteArray& out, const QByteArray& payload) {
        out.append(char(0x82));
        const qsizetype n = payload.size();
        if (n < 126) {
            out.append(char(0x80 | n));
        } else if (n < 65536) {
            out.append(char(0x80 | 126));
            out.append(char(n >> 8));
            out.append(char(n & 0xff));
        } else {
            out.append(char(0x80 | 127));
            for (int shift = 56; shift >= 0; shift -= 8) out.append(char((quint64(n) >> shift) & 0xff));
        }
        out.append(4, '\0');
        out.append(payload);
    }
    bool writeAll(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += n;
        }
        return true;
    }
    // Waits up to timeoutMs for bytes, then hands every whole data frame's payload to onFrame.
    template <class F>
    bool pump(int timeoutMs, F&& onFrame) {
        if (!readSome(timeoutMs)) return false;
        qsizetype at = 0;
        for (;;) {
            const qsizetype left = in_.size() - at;
            if (left < 2) break;
            const auto* b = reinterpret_cast<const uchar*>(in_.constData() + at);
            quint64 len = b[1] & 0x7f;
            qsizetype header = 2;
            if (len == 126) {
                if (left < 4) break;
                len = (quint64(b[2]) << 8) | b[3];
                header = 4;
            } else if (len == 127) {
                if (left < 10) break;
                len = 0;
                for (int i = 0; i < 8; ++i) len = (len << 8) | b[2 + i];
                header = 10;
            }
            if (quint64(left - header) < len) break;
            const int opcode = b[0] & 0x0f;
            if (opcode == 1 || opcode == 2) onFrame(QByteArrayView(in_.constData() + at + header, qsizetype(len)));
            at += header + qsizetype(len);
        }
        in_.remove(0, at);
        return true;
    }

private:
    bool readSome(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return true;  // nothing yet: not an error
        char buffer[65536];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        in_.append(buffer, n);
        return true;
    }
    int fd_ = -1;
    QByteArray in_;
};

// The text packets the benches send, made before the clock starts: fingerprints "<tag>-<i>".
std::vector<QByteArray> leanPackets(int count, const QString& tag) {
    std::vector<QByteArray> packets;
    packets.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        ChatMessage m;
        MessageFactory::initWithTxt(m, QStringLiteral("benchmark packet %1 你好").arg(i), 0, "Demo One", "1",
                                    setup->bUid, setup->bUid, {});
        m.fp = QStringLiteral("%1-%2").arg(tag).arg(i);
        packets.push_back(MessageFactory::toBytes(m));
    }
    return packets;
}

// Runs `packets` through a lean socket, `window` in flight; replyIndex names the packet a frame
// answers (-1: not an answer). Latencies from each packet's write to its answer.
template <class ReplyIndex>
bool leanRun(LeanSocket& socket, const std::vector<QByteArray>& packets, int window, ReplyIndex replyIndex,
             std::vector<double>& latenciesUs, double& seconds) {
    const int count = int(packets.size());
    std::vector<Clock::time_point> sentAt(packets.size());
    latenciesUs.clear();
    latenciesUs.reserve(size_t(count));
    int sent = 0, answered = 0;
    QByteArray batch;
    const auto start = Clock::now();
    QDeadlineTimer deadline(60000);
    while (answered < count) {
        if (deadline.hasExpired()) return false;
        batch.clear();
        const auto now = Clock::now();
        while (sent < count && sent - answered < window) {
            LeanSocket::appendFrame(batch, packets[size_t(sent)]);
            sentAt[size_t(sent)] = now;
            ++sent;
        }
        if (!batch.isEmpty() && !socket.writeAll(batch)) return false;
        const bool ok = socket.pump(100, [&](QByteArrayView frame) {
            const int i = replyIndex(frame);
            if (i < 0 || i >= count) return;
            latenciesUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sentAt[size_t(i)]).count());
            ++answered;
        });
        if (!ok) return false;
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return true;
}

// The number after "<key>":"<tag>- in a reply, or -1.
int taggedIndex(QByteArrayView frame, const QByteArray& needle) {
    const qsizetype at = frame.indexOf(needle);
    if (at < 0) return -1;
    int value = 0;
    for (qsizetype i = at + needle.size(); i < frame.size() && frame[i] >= '0' && frame[i] <= '9'; ++i)
        value = value * 10 + (frame[i] - '0');
    return value;
}


// The honest baseline: the lean client against the echo server.
void BM_LeanClientEcho(benchmark::State& state) {
    if (!setup || !setup->error.isEmpty()) {
        state.SkipWithError(setup ? setup->error.toUtf8().constData() : "no setup");
        return;
    }
    const int window = envInt("IMBENCH_WINDOW", 64);
    LeanSocket socket;
    if (!socket.open(setup->echoAddress)) {
        state.SkipWithError("echo server unreachable");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        const QByteArray tag = "E" + QByteArray::number(++run);
        const auto packets = leanPackets(envInt("IMBENCH_PACKETS", 10000), QString::fromLatin1(tag));
        // The fingerprint's text wherever it stands (the client's packets may hold spaces).
        const QByteArray needle = "\"" + tag + "-";
        std::vector<double> latenciesUs;
        double seconds = 0;
        if (!leanRun(socket, packets, window, [&](QByteArrayView f) { return taggedIndex(f, needle); }, latenciesUs,
                     seconds)) {
            state.SkipWithError("the echo did not answer every packet");
            return;
        }
        setup->leanEcho = report(state, latenciesUs, seconds, int(packets.size()));
    }
}

// Signs a lean socket in; true on the server's accepting reply.
bool leanSignIn(LeanSocket& socket, const QString& uid, const QString& token) {
    if (!socket.open(setup->imAddress)) return false;
    const QByteArray login = QJsonDocument(QJsonObject{{"route", "0"}, {"fid", uid}, {"tid", "0"}, {"token", token}})
                                 .toJson(QJsonDocument::Compact);
    QByteArray frame;
    LeanSocket::appendFrame(frame, login);
    if (!socket.writeAll(frame)) return false;
    bool accepted = false;
    QDeadlineTimer deadline(10000);
    while (!accepted && !deadline.hasExpired())
        if (!socket.pump(100, [&](QByteArrayView f) { accepted = accepted || f.contains("\"signIn\":200"); })) return false;
    return accepted;
}

// The server's own cost: the lean client sends to demo2 through devserver and a lean receiver
// reads the relayed copies on a thread of its own; measured from each write to its receipt. The
// transports of the benches above leave first, so that each packet is relayed to one device.
void BM_LeanClientThroughDevserver(benchmark::State& state) {
    if (!setup || !setup->error.isEmpty()) {
        state.SkipWithError(setup ? setup->error.toUtf8().constData() : "no setup");
        return;
    }
    ClientCoreSDK::resetTransportForTests();
    if (setup->peer.process) {
        setup->peer.process->kill();
        setup->peer.process->waitForFinished(5000);
    }
    const int window = envInt("IMBENCH_WINDOW", 64);
    const auto [bUid, bToken] = session(setup->imAddress, QStringLiteral("demo2"));
    const auto [aUid, aToken] = session(setup->imAddress, QStringLiteral("demo1"));
    LeanSocket sender, receiver;
    if (!leanSignIn(receiver, bUid, bToken) || !leanSignIn(sender, aUid, aToken)) {
        state.SkipWithError("the lean client did not sign in to devserver");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        const QByteArray tag = "L" + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + "x" +
                               QByteArray::number(++run);
        const auto packets = leanPackets(envInt("IMBENCH_PACKETS", 10000), QString::fromLatin1(tag));
        const int count = int(packets.size());
        std::atomic<int> relayed{0};
        std::atomic<bool> stop{false};
        const QByteArray copyNeedle = "\"fp\":\"" + tag + "-";
        std::thread reader([&] {
            while (!stop && relayed < count)
                if (!receiver.pump(100, [&](QByteArrayView f) {
                        if (f.contains(copyNeedle)) ++relayed;
                    }))
                    break;
        });
        const QByteArray ackNeedle = "\"ack\":\"" + tag + "-";
        std::vector<double> latenciesUs;
        double seconds = 0;
        const bool ok = leanRun(sender, packets, window, [&](QByteArrayView f) { return taggedIndex(f, ackNeedle); },
                                latenciesUs, seconds);
        QDeadlineTimer deadline(30000);
        while (relayed < count && !deadline.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stop = true;
        reader.join();
        if (!ok || relayed < count) {
            state.SkipWithError("devserver did not receipt and relay every packet");
            return;
        }
        setup->leanServer = report(state, latenciesUs, seconds, count);
    }
}

// The figures beside the echo, and whether devserver meets its goal: with the lean client, at
// least half the lean echo, p99 under 5 ms.
void printComparison(const Setup& s) {
    const int window = envInt("IMBENCH_WINDOW", 64);
    std::printf("\nwindow %d packets in flight\n", window);
    const double lean = s.leanEcho.packetsPerSecond;
    if (lean > 0) {
        std::printf("lean client, echo:            %8.0f packets/s, p99 %.2f ms (the baseline)\n", lean,
                    s.leanEcho.p99Us / 1000);
        if (s.leanServer.packetsPerSecond > 0)
            std::printf("lean client, devserver:       %8.0f packets/s = %.2f of the echo, p99 send-to-receipt %.2f ms\n",
                        s.leanServer.packetsPerSecond, s.leanServer.packetsPerSecond / lean, s.leanServer.p99Us / 1000);
    }
    const double base = lean > 0 ? lean : s.echoFigures.packetsPerSecond;
    if (base <= 0) return;
    if (s.echoFigures.packetsPerSecond > 0)
        std::printf("QWebSocket client, echo:      %8.0f packets/s = %.2f of the echo, p99 %.2f ms\n",
                    s.echoFigures.packetsPerSecond, s.echoFigures.packetsPerSecond / base, s.echoFigures.p99Us / 1000);
    if (s.viaServer.packetsPerSecond > 0)
        std::printf("transport, devserver:         %8.0f packets/s = %.2f of the echo, p99 send-to-receipt %.2f ms\n",
                    s.viaServer.packetsPerSecond, s.viaServer.packetsPerSecond / base, s.viaServer.p99Us / 1000);
    if (s.viaTrivialPeer.packetsPerSecond > 0)
        std::printf("transport, trivial peer:      %8.0f packets/s = %.2f of the echo, p99 send-to-receipt %.2f ms\n",
                    s.viaTrivialPeer.packetsPerSecond, s.viaTrivialPeer.packetsPerSecond / base,
                    s.viaTrivialPeer.p99Us / 1000);
    if (lean > 0 && s.leanServer.packetsPerSecond > 0) {
        const bool met = s.leanServer.packetsPerSecond >= 0.5 * lean && s.leanServer.p99Us < 5000;
        std::printf("goal (devserver at least 0.5 of the lean echo, p99 under 5 ms): %s\n", met ? "met" : "not met");
    }
}

}  // namespace

BENCHMARK(BM_TransportTextPackets)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TransportToTrivialPeer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RawWebSocketEcho)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LeanClientEcho)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// Last: it takes the transports above off devserver.
BENCHMARK(BM_LeanClientThroughDevserver)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--peer") return runPeer(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--echo") return runEcho(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--receipts") return runReceipts(argc, argv);
    QCoreApplication app(argc, argv);
    Log::setEnabled(false);
    Setup s;
    setup = &s;
    if (!prepare()) std::fprintf(stderr, "bench_transport: %s\n", s.error.toUtf8().constData());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printComparison(s);
    ClientCoreSDK::resetTransportForTests();
    setup = nullptr;
    return 0;
}
