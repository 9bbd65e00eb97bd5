// The IM transport on loopback: two transports signed in to devserver, one sending text packets
// to the other, measured from the write of each packet to its server receipt. Beside it, in the
// same run: the same transport against a trivial peer that only signs in and receipts (the
// client's own cost), and the same frames through a bare QWebSocket to an echo server (the cost
// of WebSocket and loopback alone). The closing lines give each as a share of the echo.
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
#include <algorithm>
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
    Figures viaServer, viaTrivialPeer, echoFigures;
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

// The figures beside the echo, and whether devserver meets its goal (half the echo, p99 under 5 ms).
void printComparison(const Setup& s) {
    const double echo = s.echoFigures.packetsPerSecond;
    if (echo <= 0 || s.viaServer.packetsPerSecond <= 0) return;
    const int window = envInt("IMBENCH_WINDOW", 64);
    std::printf("\nwindow %d packets in flight; raw QWebSocket echo %.0f packets/s, p99 %.2f ms\n", window, echo,
                s.echoFigures.p99Us / 1000);
    std::printf("through devserver:  %.0f packets/s = %.2f of the echo, p99 send-to-receipt %.2f ms\n",
                s.viaServer.packetsPerSecond, s.viaServer.packetsPerSecond / echo, s.viaServer.p99Us / 1000);
    if (s.viaTrivialPeer.packetsPerSecond > 0)
        std::printf("trivial peer:       %.0f packets/s = %.2f of the echo, p99 send-to-receipt %.2f ms\n",
                    s.viaTrivialPeer.packetsPerSecond, s.viaTrivialPeer.packetsPerSecond / echo,
                    s.viaTrivialPeer.p99Us / 1000);
    const bool met = s.viaServer.packetsPerSecond >= 0.5 * echo && s.viaServer.p99Us < 5000;
    std::printf("goal (devserver at least 0.5 of the echo, p99 under 5 ms): %s\n", met ? "met" : "not met");
}

}  // namespace

BENCHMARK(BM_TransportTextPackets)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TransportToTrivialPeer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RawWebSocketEcho)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
