// Reliability under faults with two headless accounts: demo1 in this process and demo2 in a peer
// process (peer/reliability_peer.cpp; the transport and the configuration are process-wide).
// Both send texts one-to-one and in the demo group while the local server loses a share of the
// receipts and drops links at random moments of relaying, and demo2 is held offline for a
// stretch: what demo1 sends meanwhile waits at the server and comes back through the offline
// catch-up, what demo2 writes meanwhile goes out when it is back. At the end each side stores
// every text once, in its conversation, in the order it was sent, and every own text is delivered.
#include "ChatHistoryReader.h"
#include "EngineFixture.h"

#include "engine/ConversationManager.h"
#include "engine/LostMessageRepair.h"
#include "engine/OfflineMessageSync.h"
#include "foundation/Log.h"
#include "transport/LocalUDPSocketProvider.h"
#include "transport/QoS4SendDaemon.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QWebSocket>
#include <cstdio>
#include <tuple>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_reliability {

using namespace enginetest;

namespace {

// The peer process: one JSON line per command and one back, each wait bounded.
class PeerProcess {
public:
    bool start() {
        process_.setProgram(QStringLiteral(RELIABILITY_PEER_PATH));
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        return process_.waitForStarted(10000);
    }
    ~PeerProcess() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.closeWriteChannel();  // the peer signs out and ends
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    QJsonObject call(const QJsonObject& command, int timeoutMs = 30000) {
        return callRaw(QJsonDocument(command).toJson(QJsonDocument::Compact), timeoutMs);
    }
    QJsonObject callRaw(const QByteArray& line, int timeoutMs = 30000) {
        process_.write(line + '\n');
        const bool answered = testsupport::waitUntil(
            [&] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; }, timeoutMs);
        if (!answered || !process_.canReadLine())
            return {{"ok", false}, {"error", answered ? "the peer ended" : "no reply in time"}};
        const QJsonDocument doc = QJsonDocument::fromJson(process_.readLine());
        return doc.isObject() ? doc.object() : QJsonObject{{"ok", false}, {"error", "reply is not JSON"}};
    }

    // Closes the peer's input; true when it then ends by itself, with exit code 0.
    bool finish(int timeoutMs = 10000) {
        process_.closeWriteChannel();
        return testsupport::waitUntil([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs) &&
               process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

private:
    QProcess process_;
};

struct Stored {
    QString fid, txt, gId;
    qint64 status = 0;
};

class ReliabilityTest : public EngineTest {
protected:
    static constexpr int kRounds = 200;
    static constexpr int kPerKind = 5;              // texts per side and conversation in a round
    static constexpr int kReceiptLossPercent = 25;
    static constexpr int kDropLinkPercent = 5;      // per relayed packet
    static constexpr quint32 kSeed = 20261217;      // the server's drops: the same draws every run
    static constexpr int kOfflineFrom = 80;         // demo2 is held offline from this round ...
    static constexpr int kOfflineRounds = 15;       // ... for this many rounds
    // A text lost on the link is noticed when later texts of its conversation arrive: the run
    // ends with a few texts on a quiet link.
    static constexpr int kClosing = 2;

    QString conversation() const {
        const qint64 a = demo1.uid.toLongLong(), b = demo2.uid.toLongLong();
        return QStringLiteral("%1_%2").arg(std::min(a, b)).arg(std::max(a, b));
    }

    QList<Stored> history(const QString& gid, qint64 type) {
        QList<Stored> out;
        for (const ChatMessagePtr& m : scrollHistory(*account, gid, type))
            out.append({m->fid, m->txt, m->gId, qint64(m->sendStatus)});
        return out;
    }
    QList<Stored> peerHistory(const QString& gid, qint64 type) {
        const QJsonObject r = peer.call({{"cmd", "history"}, {"gid", gid}, {"chatType", type}});
        EXPECT_TRUE(r.value("ok").toBool()) << r.value("error").toString().toStdString();
        QList<Stored> out;
        for (const QJsonValue& v : r.value("messages").toArray()) {
            const QJsonObject m = v.toObject();
            out.append({m.value("fid").toString(), m.value("txt").toString(), m.value("gId").toString(),
                        m.value("status").toInteger()});
        }
        return out;
    }

    void advanceBoth(qint64 ms) {
        clock->advance(ms);
        const QJsonObject r = peer.call({{"cmd", "advance"}, {"ms", ms}});
        ASSERT_TRUE(r.value("ok").toBool()) << r.value("error").toString().toStdString();
    }
    int devices(const Session& s) { return control.control({{"devicesOf", s.uid}}).value("count").toInt(); }
    // A closed link reopens a second after the drop, later after repeated drops (at most the
    // longest reconnect wait): moves both clocks a second at a time, each time a link is closed,
    // until every account not held offline is signed in again.
    bool linksUp(bool demo2Offline) {
        for (int attempt = 0; attempt < LocalUDPSocketProvider::kMaxReconnectDelayMs / 1000 + 30; ++attempt) {
            bool up = false;
            const auto upOrClosed = [&] {
                up = devices(demo1) == 1 && (demo2Offline || devices(demo2) == 1);
                const QWebSocket* mine = LocalUDPSocketProvider::sharedInstance().socket();
                return up || !mine || mine->state() == QAbstractSocket::UnconnectedState ||
                       (!demo2Offline && peer.call({{"cmd", "link"}}).value("closed").toBool());
            };
            if (!testsupport::waitUntil(upOrClosed, 10000)) return false;
            if (up) return true;
            advanceBoth(1000);
        }
        return false;
    }

    void sendMine(const QString& prefix, int count, QStringList& one, QStringList& grp, const QString& group) {
        auto cm = account->conversationManager();
        for (int k = 0; k < count; ++k) {
            const QString a = QStringLiteral("%1-1-%2").arg(prefix).arg(k), g = QStringLiteral("%1-g-%2").arg(prefix).arg(k);
            cm->sendPlainText(demo2.uid, "Demo One", a, conversation(), {}, 0, [&](int c) { refused += c != 0; });
            clock->advance(1);  // the history orders by time: one text per millisecond
            cm->sendPlainText(group, "Demo One", g, group, {}, 2, [&](int c) { refused += c != 0; });
            clock->advance(1);
            one << a;
            grp << g;
        }
    }
    void sendTheirs(const QString& prefix, int count, QStringList& one, QStringList& grp, const QString& group) {
        QJsonArray a, g;
        for (int k = 0; k < count; ++k) {
            a.append(QStringLiteral("%1-1-%2").arg(prefix).arg(k));
            g.append(QStringLiteral("%1-g-%2").arg(prefix).arg(k));
            one << a.last().toString();
            grp << g.last().toString();
        }
        for (const auto& [gid, type, texts] : {std::tuple{conversation(), 0, a}, std::tuple{group, 2, g}}) {
            const QJsonObject r =
                peer.call({{"cmd", "send"}, {"to", type == 0 ? demo1.uid : gid}, {"gid", gid}, {"chatType", type}, {"texts", texts}});
            ASSERT_TRUE(r.value("ok").toBool()) << r.value("error").toString().toStdString();
            refused += r.value("refused").toInt();
        }
    }

    // Own and others' texts of a side's conversation, checked against what was sent: each once,
    // in the order sent, all in this conversation, every own text delivered.
    static void verify(const char* side, const QList<Stored>& stored, const QString& gid, const QString& me,
                       const QStringList& mine, const QStringList& theirs) {
        QStringList mineSeen, theirsSeen;
        int undelivered = 0;
        for (const Stored& m : stored) {
            EXPECT_EQ(m.gId, gid) << side << " " << m.txt.toStdString();
            if (m.fid == me) {
                mineSeen << m.txt;
                if (m.status != 1 && ++undelivered <= 5) ADD_FAILURE() << side << " not delivered: " << m.txt.toStdString();
            } else {
                theirsSeen << m.txt;
            }
        }
        EXPECT_EQ(undelivered, 0) << side;
        EXPECT_EQ(difference(mineSeen, mine), "") << side << " " << gid.toStdString() << ": own texts";
        EXPECT_EQ(difference(theirsSeen, theirs), "") << side << " " << gid.toStdString() << ": received texts";
    }
    // Empty when the stored texts are the sent ones, each once, in order; else what differs.
    static std::string difference(const QStringList& stored, const QStringList& sent) {
        QHash<QString, int> copies;
        for (const QString& t : stored) ++copies[t];
        QStringList missing, twice, stray;
        for (const QString& t : sent)
            if (!copies.contains(t)) missing << t;
        for (auto it = copies.constBegin(); it != copies.constEnd(); ++it) {
            if (it.value() > 1) twice << it.key();
            if (!sent.contains(it.key())) stray << it.key();
        }
        QString out;
        const auto list = [&out](const char* what, const QStringList& l) {
            if (!l.isEmpty()) out += QStringLiteral("%1 %2 (%3); ").arg(what).arg(l.size()).arg(l.mid(0, 8).join(' '));
        };
        list("missing", missing);
        list("stored twice", twice);
        list("not sent", stray);
        if (out.isEmpty() && stored != sent)
            for (qsizetype i = 0; i < stored.size(); ++i)
                if (stored[i] != sent[i]) {
                    out = QStringLiteral("out of order at %1: %2 stored where %3 was sent")
                              .arg(i).arg(stored.mid(i, 4).join(' '), sent.mid(i, 4).join(' '));
                    break;
                }
        return out.toStdString();
    }

    PeerProcess peer;
    int refused = 0;
};

TEST(ReliabilityPeer, AnswersEveryLineAndEndsWhenItsInputCloses) {
    PeerProcess peer;
    ASSERT_TRUE(peer.start());
    const struct {
        QByteArray line;
        const char* error;
    } cases[] = {
        {"not json", "not a JSON object"},
        {"[1, 2]", "not a JSON object"},
        {"", "not a JSON object"},
        {R"({"cmd":"send","to":"1","gid":"1_2","chatType":0,"texts":["x"]})", "not started"},
        {R"({"cmd":"start","uid":"1"})", "uid, token and peer needed"},
        {R"({"cmd":"start","uid":"1","token":"t","peer":"2","config":"/nonexistent/imclient.conf"})",
         "no client configuration"},
    };
    for (const auto& c : cases) {
        const QJsonObject r = peer.callRaw(c.line, 10000);
        EXPECT_FALSE(r.value("ok").toBool()) << c.line.toStdString();
        EXPECT_EQ(r.value("error").toString(), c.error) << c.line.toStdString();
    }
    EXPECT_TRUE(peer.finish());
}

TEST_F(ReliabilityTest, TwoAccountsStoreEveryTextOnceInOrderAndDeliveredUnderDropsLostReceiptsAndOffline) {
    QElapsedTimer elapsed;
    elapsed.start();
    // Thousands of packets: the diagnostic output only when asked for (RELIABILITY_PEER_LOG, as for the peer).
    struct QuietLog {
        QuietLog() { Log::setEnabled(!qEnvironmentVariableIsEmpty("RELIABILITY_PEER_LOG")); }
        ~QuietLog() { Log::setEnabled(true); }
    } quiet;
    const int resendsBefore = QoS4SendDaemon::sharedInstance().resendCount();
    signIn();
    const QString group = demoGroup();
    ASSERT_TRUE(peer.start());
    const QJsonObject started = peer.call({{"cmd", "start"}, {"http", server->httpBase()}, {"im", server->imAddress()},
                                           {"config", server->clientConfigPath()}, {"uid", demo2.uid},
                                           {"token", demo2.token}, {"name", "Demo Two"}, {"peer", demo1.uid}});
    ASSERT_TRUE(started.value("ok").toBool()) << started.value("error").toString().toStdString();
    ASSERT_EQ(started.value("group").toString(), group);

    QStringList mineOne, mineGroup, theirsOne, theirsGroup;
    // A hole is looked for between stored sequence numbers: a conversation's first received text
    // lost on the link could never be noticed. The run opens with one text each way on a quiet link.
    sendMine(QStringLiteral("mine-open"), 1, mineOne, mineGroup, group);
    sendTheirs(QStringLiteral("their-open"), 1, theirsOne, theirsGroup, group);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (const auto& [gid, type] : {std::pair{conversation(), 0}, std::pair{group, 2}}) {
            if (history(gid, type).size() != 2) return false;
            if (peer.call({{"cmd", "counts"}, {"gid", gid}, {"chatType", type}}).value("others").toInt() != 1) return false;
        }
        return true;
    }));

    control.control({{"receiptLossPercent", kReceiptLossPercent}, {"dropLinkPercent", kDropLinkPercent}, {"dropSeed", qint64(kSeed)}});
    bool offline = false;
    qint64 offlineSince = 0, offlineMs = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (round == kOfflineFrom) {
            control.control({{"holdOffline", demo2.uid}});
            offline = true;
            offlineSince = clock->nowMs();
        } else if (round == kOfflineFrom + kOfflineRounds) {
            control.control({{"releaseOffline", demo2.uid}});
            offline = false;
            offlineMs += clock->nowMs() - offlineSince;
        }
        sendMine(QStringLiteral("mine-%1").arg(round), kPerKind, mineOne, mineGroup, group);
        // While held offline demo2 writes into a closed link; its texts go out when it is back.
        sendTheirs(QStringLiteral("their-%1").arg(round), kPerKind, theirsOne, theirsGroup, group);
        advanceBoth(1000);
        ASSERT_TRUE(linksUp(offline)) << "round " << round;
        advanceBoth(5000);  // resend tick
        if (HasFatalFailure()) return;
    }

    // Quiet link: the closing texts, then resends, catch-up and repair finish within a bounded
    // number of ticks (the lost-sequence query runs every 60 s).
    control.control({{"receiptLossPercent", 0}, {"dropLinkPercent", 0}});
    ASSERT_TRUE(linksUp(false));
    sendMine(QStringLiteral("mine-end"), kClosing, mineOne, mineGroup, group);
    sendTheirs(QStringLiteral("their-end"), kClosing, theirsOne, theirsGroup, group);

    const struct Conversation {
        QString gid;
        qint64 type;
        const QStringList& mine;
        const QStringList& theirs;
    } conversations[] = {{conversation(), 0, mineOne, theirsOne}, {group, 2, mineGroup, theirsGroup}};
    // Every history is read each time: reading is what fetches the offline pages left for it.
    const auto settled = [&] {
        bool done = true;
        for (const Conversation& c : conversations) {
            int delivered = 0, others = 0;
            for (const Stored& m : history(c.gid, c.type)) {
                if (m.fid == demo1.uid) delivered += m.status == 1;
                else ++others;
            }
            done = done && delivered == c.mine.size() && others == c.theirs.size();
            const QJsonObject p = peer.call({{"cmd", "counts"}, {"gid", c.gid}, {"chatType", c.type}});
            done = done && p.value("delivered").toInt() == c.theirs.size() && p.value("others").toInt() == c.mine.size();
        }
        return done;
    };
    for (int tick = 0; tick < 60 && !settled(); ++tick) {
        advanceBoth(5000);
        testsupport::waitUntil(settled, 300);
    }
    EXPECT_TRUE(settled());
    EXPECT_EQ(refused, 0);

    for (const Conversation& c : conversations) {
        verify("demo1", history(c.gid, c.type), c.gid, demo1.uid, c.mine, c.theirs);
        verify("demo2", peerHistory(c.gid, c.type), c.gid, demo2.uid, c.theirs, c.mine);
    }

    const QJsonObject peerStatus = peer.call({{"cmd", "status"}});
    ASSERT_TRUE(peerStatus.value("ok").toBool());
    const int drops = control.control({{"randomDrops", true}}).value("drops").toInt();
    const int resends = QoS4SendDaemon::sharedInstance().resendCount() - resendsBefore + peerStatus.value("resends").toInt();
    const int repairs = account->conversationManager()->lostMessageRepair()->repairedCount() +
                        peerStatus.value("repaired").toInt();
    // Every fault took place: links dropped, packets resent, texts lost on the link repaired and
    // demo2's waiting texts fetched through the offline catch-up.
    EXPECT_GT(drops, 0);
    EXPECT_GT(resends, 0);
    EXPECT_GT(repairs, 0);
    EXPECT_GT(peerStatus.value("pageRequests").toInt(), 0);
    std::printf("reliability: messages=%lld drops=%d resends=%d repairs=%d offline_stretch=%llds elapsed=%llds\n",
                qlonglong(mineOne.size() + mineGroup.size() + theirsOne.size() + theirsGroup.size()), drops, resends,
                repairs, qlonglong(offlineMs / 1000), qlonglong(elapsed.elapsed() / 1000));
}

}  // namespace

}  // namespace test_reliability
