// Crash safety: demo2 runs as a headless client in a process of its own (peer/reliability_peer.cpp)
// on a data folder of the test's. It keeps sending numbered texts to demo1 (this process), which
// answers, and is killed with SIGKILL in the middle of that traffic, a few times; demo1 writes
// more while it is down. After each kill its database passes
// "PRAGMA integrity_check"; started again on the same folder it sends what it had not got through
// and catches up on what it missed. At the end each side stores every text once and every own
// text is delivered; nothing the killed client showed as sent is gone, but for the last one of a
// killed run, which may be gone from both sides (the two disabled tests below show what does not
// hold yet).
#include "ChatHistoryReader.h"
#include "EngineFixture.h"

#include "engine/ConversationManager.h"
#include "foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <signal.h>
#include <sqlite3.h>
#include <sys/types.h>

using namespace enginetest;

namespace {

// The client that is killed: one JSON line per command and one reply back; the event lines of a
// flood ("sent", "got", "flooded") are collected as they come.
class KilledClient {
public:
    explicit KilledClient(QString dataDir) : dataDir_(std::move(dataDir)) {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { readLines(); });
    }
    ~KilledClient() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    bool start() {
        replies_.clear();
        process_.setProgram(QStringLiteral(RELIABILITY_PEER_PATH));
        process_.setArguments({QStringLiteral("--data-dir"), dataDir_});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        return process_.waitForStarted(10000);
    }
    QJsonObject call(const QJsonObject& command, int timeoutMs = 30000) {
        process_.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        const bool answered = testsupport::waitUntil(
            [&] { return !replies_.isEmpty() || process_.state() == QProcess::NotRunning; }, timeoutMs);
        if (replies_.isEmpty()) return {{"ok", false}, {"error", answered ? "the client ended" : "no reply in time"}};
        return replies_.takeFirst();
    }
    // SIGKILL, as a crash or the system ending the application would.
    bool killNow() {
        if (process_.state() != QProcess::Running) return false;
        ::kill(pid_t(process_.processId()), SIGKILL);
        return process_.waitForFinished(10000) && process_.exitStatus() == QProcess::CrashExit;
    }
    // Closes the input; true when the client then signs out and ends by itself.
    bool finish(int timeoutMs = 10000) {
        process_.closeWriteChannel();
        return testsupport::waitUntil([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs) &&
               process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

    QStringList sent, got;  // every run's flood texts, and what it reported received
    bool flooded = false;
    qint64 lastTime = 0;    // the time of the last text sent

private:
    void readLines() {
        while (process_.canReadLine()) {
            const QJsonObject o = QJsonDocument::fromJson(process_.readLine()).object();
            const QString event = o.value("event").toString();
            if (event.isEmpty()) {
                replies_.append(o);
            } else if (event == QLatin1String("sent")) {
                sent << o.value("txt").toString();
                lastTime = std::max(lastTime, o.value("time").toInteger());
            } else if (event == QLatin1String("got")) {
                got << o.value("txt").toString();
            } else if (event == QLatin1String("flooded")) {
                flooded = true;
            }
        }
    }

    QString dataDir_;
    QProcess process_;
    QList<QJsonObject> replies_;
};

// "ok" for a sound database, else what the check found. Runs on a copy of the database and its
// write-ahead log: opening the file itself would recover and fold the log in, so that the
// restarted client would no longer meet the state the kill left.
std::string integrityOf(const QString& dbPath) {
    QTemporaryDir copy;
    if (!copy.isValid()) return "no scratch folder";
    const QString target = copy.filePath(QStringLiteral("im_message.db"));
    if (!QFile::copy(dbPath, target)) return "no database at " + dbPath.toStdString();
    if (QFile::exists(dbPath + "-wal") && !QFile::copy(dbPath + "-wal", target + "-wal")) return "cannot copy the log";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(target.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        return why;
    }
    std::string out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
        out = sqlite3_errmsg(db);
    } else {
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (!out.empty()) out += "; ";
            out += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        if (rc != SQLITE_DONE) out += std::string(out.empty() ? "" : "; ") + sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

struct Stored {
    QString fid, txt;
    qint64 status = 0;
};

class CrashSafetyTest : public EngineTest {
protected:
    static constexpr int kWindow = 8;        // texts of the killed client awaiting their receipt
    static constexpr int kFloodCap = 5000;   // a bound only: the kill comes long before
    static constexpr int kWhileDown = 5;     // texts demo1 writes while the client is down

    QString conversation() const {
        const qint64 a = demo1.uid.toLongLong(), b = demo2.uid.toLongLong();
        return QStringLiteral("%1_%2").arg(std::min(a, b)).arg(std::max(a, b));
    }
    QString clientDir() const { return dataDir.file(QStringLiteral("killed")); }
    QString clientDb() const { return QDir(clientDir()).filePath(QStringLiteral("Documents/im_message.db")); }

    void startClient(qint64 clockMs) {
        ASSERT_TRUE(QDir().mkpath(clientDir()));
        ASSERT_TRUE(client.start());
        const QJsonObject r = client.call({{"cmd", "start"}, {"http", server->httpBase()}, {"im", server->imAddress()},
                                           {"config", server->clientConfigPath()}, {"uid", demo2.uid},
                                           {"token", demo2.token}, {"name", "Demo Two"}, {"peer", demo1.uid},
                                           {"clock", clockMs}});
        ASSERT_TRUE(r.value("ok").toBool()) << r.value("error").toString().toStdString();
    }
    void sendMine(const QString& text) {
        account->conversationManager()->sendPlainText(demo2.uid, "Demo One", text, conversation(), {}, 0,
                                                      [this](int c) { refused += c != 0; });
        clock->advance(1);
        mine << text;
    }
    void advanceBoth(qint64 ms) {
        clock->advance(ms);
        const QJsonObject r = client.call({{"cmd", "advance"}, {"ms", ms}});
        ASSERT_TRUE(r.value("ok").toBool()) << r.value("error").toString().toStdString();
    }
    QList<Stored> history() {
        QList<Stored> out;
        for (const ChatMessagePtr& m : scrollHistory(*account, conversation(), 0)) out.append({m->fid, m->txt, qint64(m->sendStatus)});
        return out;
    }
    QList<Stored> clientHistory() {
        const QJsonObject r = client.call({{"cmd", "history"}, {"gid", conversation()}, {"chatType", 0}});
        EXPECT_TRUE(r.value("ok").toBool()) << r.value("error").toString().toStdString();
        QList<Stored> out;
        for (const QJsonValue& v : r.value("messages").toArray()) {
            const QJsonObject m = v.toObject();
            out.append({m.value("fid").toString(), m.value("txt").toString(), m.value("status").toInteger()});
        }
        return out;
    }

    // Texts that are not stored exactly once: "<text> x<copies>".
    static QStringList notOnce(const QStringList& stored, const QStringList& expected) {
        QHash<QString, int> copies;
        for (const QString& t : stored) ++copies[t];
        QStringList out;
        for (const QString& t : expected)
            if (copies.value(t) != 1) out << QStringLiteral("%1 x%2").arg(t).arg(copies.value(t));
        return out.mid(0, 10);
    }
    static QStringList strays(const QStringList& stored, const QStringList& expected) {
        QStringList out;
        for (const QString& t : stored)
            if (!expected.contains(t)) out << t;
        return out.mid(0, 10);
    }
    static std::string str(const QStringList& l) { return l.join(' ').toStdString(); }

    struct Traffic {
        int kills = 0;
        int seen = 0;     // the client's texts demo1 stores in a run before the kill ...
        int answers = 0;  // ... then demo1 sends this many, and the kill comes once half are in
        int answerEach = 0;  // instead, demo1 answers each text of the client with this many as it arrives
    };

    // Kills the client mid-traffic as the traffic says, starts it again each time, and checks
    // every history at the end.
    void killAndRestart(const Traffic& t) {
        struct QuietLog {
            QuietLog() { Log::setEnabled(!qEnvironmentVariableIsEmpty("RELIABILITY_PEER_LOG")); }
            ~QuietLog() { Log::setEnabled(true); }
        } quiet;
        signIn();
        ASSERT_NO_FATAL_FAILURE(startClient(clock->nowMs()));

        // Texts demo1 stores from the client, as they arrive.
        keep.push_back(account->conversationManager()->updateMessages([this](const ChatMessagePtr& m, const QString& replaced) {
            if (m && m->fid == demo2.uid && replaced.isEmpty()) arrived << m->txt;
        }));

        // A lost text is noticed as a hole below a later one: the conversation opens with one text
        // each way on a quiet link.
        sendMine(QStringLiteral("mine-open"));
        ASSERT_TRUE(client.call({{"cmd", "send"}, {"to", demo1.uid}, {"gid", conversation()}, {"chatType", 0},
                                 {"texts", QJsonArray{"their-open"}}}).value("ok").toBool());
        ASSERT_TRUE(testsupport::waitUntil([&] { return history().size() == 2; }));

        int killedMidFlood = 0;
        for (int kill = 0; kill < t.kills; ++kill) {
            const QString prefix = QStringLiteral("k%1").arg(kill), answer = QStringLiteral("mine-%1-").arg(kill);
            const QJsonObject r = client.call({{"cmd", "flood"}, {"to", demo1.uid}, {"gid", conversation()}, {"chatType", 0},
                                              {"prefix", prefix}, {"count", kFloodCap}, {"window", kWindow}});
            ASSERT_TRUE(r.value("ok").toBool()) << r.value("error").toString().toStdString();
            // The kill comes once texts have gone both ways and more are on their way: demo1 answers
            // the client's texts, and the client has reported some of the answers.
            const int before = int(arrived.size());
            int answered = 0;
            const auto midTraffic = [&] {
                const int come = int(arrived.size()) - before;
                const int toAnswer = t.answerEach > 0 ? come * t.answerEach : (come >= t.seen ? t.answers : 0);
                for (; answered < toAnswer; ++answered) sendMine(answer + QString::number(answered));
                int gotHere = 0;
                for (const QString& x : client.got) gotHere += x.startsWith(answer);
                return come >= t.seen && answered > 0 && gotHere >= t.answers / 2;
            };
            ASSERT_TRUE(testsupport::waitUntil(midTraffic)) << "kill " << kill << ": traffic stalled";
            killedMidFlood += !client.flooded;
            ASSERT_TRUE(client.killNow()) << "kill " << kill;
            EXPECT_EQ(integrityOf(clientDb()), "ok") << "after kill " << kill;

            for (int k = 0; k < kWhileDown; ++k) sendMine(QStringLiteral("mine-%1-down-%2").arg(kill).arg(k));
            // Started again a second after its last text.
            const qint64 restart = std::max(clock->nowMs(), client.lastTime) + 1000;
            clock->advance(restart - clock->nowMs());
            ASSERT_NO_FATAL_FAILURE(startClient(restart));
        }
        EXPECT_EQ(killedMidFlood, t.kills);

        // A text lost on the link is noticed when a later one arrives: one closing text each way.
        sendMine(QStringLiteral("mine-close"));
        ASSERT_TRUE(client.call({{"cmd", "send"}, {"to", demo1.uid}, {"gid", conversation()}, {"chatType", 0},
                                 {"texts", QJsonArray{"their-close"}}}).value("ok").toBool());

        // Resends, the offline catch-up and the repair of holes finish within a bounded number of
        // ticks (the lost-sequence query runs every 60 s).
        const auto settled = [&] {
            int delivered = 0, others = 0;
            for (const Stored& m : history()) {
                if (m.fid == demo1.uid) delivered += m.status == 1;
                else ++others;
            }
            const QJsonObject p = client.call({{"cmd", "counts"}, {"gid", conversation()}, {"chatType", 0}});
            return delivered == mine.size() && others == p.value("own").toInt() &&
                   p.value("delivered").toInt() == p.value("own").toInt() && p.value("others").toInt() == mine.size();
        };
        for (int tick = 0; tick < 40 && !settled(); ++tick) {
            ASSERT_NO_FATAL_FAILURE(advanceBoth(5000));
            testsupport::waitUntil(settled, 300);
        }
        EXPECT_TRUE(settled());
        EXPECT_EQ(refused, 0);

        // The killed client: every text it showed as sent is stored once and delivered, and every
        // text of demo1 once.
        QStringList clientOwn, clientOthers;
        int undelivered = 0;
        for (const Stored& m : clientHistory()) {
            if (m.fid == demo2.uid) {
                clientOwn << m.txt;
                undelivered += m.status != 1;
            } else {
                clientOthers << m.txt;
            }
        }
        QStringList shownSent = client.sent;
        shownSent << "their-open" << "their-close";
        // The text being sent when the kill came may be stored (and go out) without having been
        // shown as sent: it may be there, once.
        QStringList mayBeThere = shownSent;
        for (int kill = 0; kill < t.kills; ++kill) {
            const QString prefix = QStringLiteral("k%1-").arg(kill);
            const qsizetype shown = std::count_if(client.sent.cbegin(), client.sent.cend(),
                                                  [&](const QString& x) { return x.startsWith(prefix); });
            mayBeThere << prefix + QString::number(shown);
        }
        EXPECT_EQ(undelivered, 0);
        EXPECT_EQ(str(notOnce(clientOwn, shownSent)), "") << "killed client: own texts not stored once";
        EXPECT_EQ(str(strays(clientOwn, mayBeThere)), "") << "killed client: own texts never sent";
        EXPECT_EQ(clientOwn.size(), QSet<QString>(clientOwn.cbegin(), clientOwn.cend()).size()) << "killed client: a text twice";
        EXPECT_EQ(str(notOnce(clientOthers, mine)), "") << "killed client: demo1's texts not stored once";
        EXPECT_EQ(str(strays(clientOthers, mine)), "") << "killed client: texts demo1 never sent";

        // demo1: each of the client's texts once (a text written but not yet shown as sent when the
        // kill came may have gone out: it counts as long as the client keeps it too), its own
        // delivered.
        QStringList received;
        int mineUndelivered = 0;
        for (const Stored& m : history()) {
            if (m.fid == demo2.uid) received << m.txt;
            else mineUndelivered += m.status != 1;
        }
        EXPECT_EQ(mineUndelivered, 0);
        EXPECT_EQ(str(notOnce(received, clientOwn)), "") << "demo1: the client's texts not stored once";
        EXPECT_EQ(str(strays(received, clientOwn)), "") << "demo1: texts the killed client does not have";

        // What the last run did to catch up after its start.
        const QJsonObject status = client.call({{"cmd", "status"}});
        ASSERT_TRUE(client.finish());
        EXPECT_EQ(integrityOf(clientDb()), "ok") << "after the last run";
        std::printf("crash safety: kills=%d sent=%lld received=%lld; last run: repaired=%d offline_pages=%d\n", t.kills,
                    qlonglong(clientOwn.size()), qlonglong(clientOthers.size()), status.value("repaired").toInt(),
                    status.value("pageRequests").toInt());
    }

    KilledClient client{clientDir()};
    QStringList mine;     // demo1's texts
    QStringList arrived;  // the client's texts as they reach demo1
    int refused = 0;
};

TEST_F(CrashSafetyTest, AClientKilledThriceWhileSendingAndReceivingKeepsASoundDatabaseAndEveryTextOnce) {
    killAndRestart({.kills = 3, .seen = 10, .answers = 10});
}

// Many received texts wait on the database queue at the kill (demo1 answers each text with
// three); the server counts them delivered, so they come back only through the lost-sequence
// repair, across the gap the restart leaves.
TEST_F(CrashSafetyTest, TextsShownButNotYetStoredWhenKilledAreFoundAgain) {
    killAndRestart({.kills = 1, .seen = 40, .answers = 20, .answerEach = 3});
}

}  // namespace
