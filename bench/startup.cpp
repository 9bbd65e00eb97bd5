// Cold start: the client started on a prepared data folder (a signed-in account with 1,000
// conversations and 1,000,000 messages) until the first frame of the main tabs with the
// conversation list, beside the bare process start of `imclient --version`, both in the same run.
//
//     bench_startup [--benchmark_repetitions=N]
//
// The program is found beside the build's src/app (IMBENCH_IMCLIENT names another). The data
// folder is built once per run in a temporary folder (IMBENCH_STARTUP_DIR keeps it in that folder
// and reuses it when it is there; IMBENCH_MESSAGES changes the message count). The account's
// server is an address nobody listens on, so nothing but the client itself is measured.
//
// Counters: client_ms and bare_ms (medians of the runs, wall time from the spawn to the "first
// frame" line, resp. to the exit), ratio = client_ms / bare_ms, in_process_ms (the client's own
// figure from main() on) and avatar_downloads (the avatar downloads begun by then).

#include "foundation/AppPaths.h"
#include "foundation/UserDefaults.h"
#include "storage/GroupEntity.h"
#include "storage/IMLoginUser.h"
#include "storage/LoginUserArchive.h"
#include "storage/MyDataBase.h"
#include "storage/RosterElementEntity.h"
#include "storage/SecretStore.h"

#include "RandomText.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace {

const QString kUid = QStringLiteral("10001");
const QString kToken = QStringLiteral("bench-token");
constexpr int kConversations = 1000;

qint64 messageCount() {
    const char* env = std::getenv("IMBENCH_MESSAGES");
    return env ? std::max<qint64>(kConversations, std::atoll(env)) : 1'000'000;
}

QString imclientPath() {
    const QByteArray env = qgetenv("IMBENCH_IMCLIENT");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../src/app/imclient"));
}

// A loopback port with nobody listening on it.
quint16 closedPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost)) return 9;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

using benchtext::randomText;

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The configuration and server list of an estate at an address nobody answers.
bool writeConfig(const QString& dir) {
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    const QString list = QDir(dir).filePath(QStringLiteral("server_list.json"));
    const QByteArray listJson = QStringLiteral(
        R"({"name":"bench","version":1,"defaultApiUrl":"%1","server":[{"name":"bench","zhname":"本地","enname":"Local",)"
        R"("idname":"Lokal","viname":"Cục bộ","apiUrl":"%1","imAddr":"127.0.0.1","imPort":"%2","uploadUrl":"%1"}]})")
                                    .arg(base)
                                    .arg(closedPort())
                                    .toUtf8();
    const QString conf = QStringLiteral("[estate]\nsigningKey=%1\ncipherIv=12345678\nuploadPathKey1=%2\n"
                                        "uploadPathKey2=%2\nuploadToken=123456789012345\nrouteFileUrl=%3/route.json\n"
                                        "avatarBaseUrl=%3/avatar/\ndefaultServerList=%4\n")
                             .arg(QStringLiteral("A").repeated(32), QStringLiteral("B").repeated(18), base, list);
    return writeFile(list, listJson) && writeFile(QDir(dir).filePath(QStringLiteral("imclient.conf")), conf.toUtf8());
}

// The signed-in account with its friends, groups, conversations and messages.
bool prepare(const QString& dir) {
    AppPaths::setDataDir(dir);
    UserDefaults::reload();
    if (!writeConfig(dir)) return false;
    IMLoginUser user;
    user.userUid = kUid.toLongLong();
    user.accessToken = kToken;
    user.nickname = QStringLiteral("Bench User");
    if (!LoginUserArchive::write(user, *SecretStore::shared())) return false;
    // A returning user: the roster was loaded before.
    UserDefaults::setValue(QStringLiteral("contact_list_load_complete"), true);

    MyDataBase db(kUid, kToken);
    if (!db.isOpen()) return false;
    const qint64 messages = messageCount();
    const qint64 firstTime = 1'700'000'000'000;
    std::mt19937 rng(11);
    QList<RosterElementEntityPtr> friends;
    QList<GroupEntityPtr> groups;
    for (int c = 0; c < kConversations; ++c) {
        const QString peer = QString::number(20000 + c);
        if (c % 4 == 0) {
            auto g = std::make_shared<GroupEntity>();
            g->g_id = QStringLiteral("g%1").arg(c);
            g->g_name = QStringLiteral("Group %1").arg(c);
            g->g_status = QStringLiteral("1");
            g->imIsInGroup = QStringLiteral("1");
            g->groupNotExist = QStringLiteral("1");
            g->groupAvatarVersion = QString::number(firstTime + c);
            groups << g;
        } else {
            auto f = std::make_shared<RosterElementEntity>();
            f->user_uid = peer;
            f->nickname = QStringLiteral("Friend %1").arg(c);
            f->avatarVersion = firstTime + c;
            f->isFriend = QStringLiteral("1");
            f->gId = peer;
            friends << f;
        }
    }
    if (!db.friendsListTable()->refill(friends) || !db.groupsListTable()->refill(groups)) return false;

    ChatMessageList batch;
    for (qint64 n = 0; n < messages; ++n) {
        const int c = static_cast<int>(n % kConversations);
        auto m = std::make_shared<ChatMessage>();
        const bool group = c % 4 == 0;
        m->type = group ? 2 : 0;
        m->gId = group ? QStringLiteral("g%1").arg(c) : QString::number(20000 + c);
        m->fid = n % 2 ? kUid : QString::number(20000 + c);
        m->tid = n % 2 ? QString::number(20000 + c) : kUid;
        m->name = QStringLiteral("Friend %1").arg(c);
        m->route = QStringLiteral("2");
        m->msgType = 5;
        m->txt = randomText(rng);
        m->time = firstTime + n * 10;
        m->fp = QStringLiteral("bench-%1").arg(n);
        m->seq = group ? n : 0;
        m->sendStatus = 3;
        batch << m;
        if (batch.size() == 10000) {
            if (!db.chatMsgHistoryTable()->insertMessages(batch)) return false;
            batch.clear();
        }
    }
    if (!batch.isEmpty() && !db.chatMsgHistoryTable()->insertMessages(batch)) return false;
    for (int c = 0; c < kConversations; ++c) {
        const bool group = c % 4 == 0;
        MessageDto d;
        d.type = group ? 2 : 0;
        d.gId = group ? QStringLiteral("g%1").arg(c) : QString::number(20000 + c);
        d.tid = group ? QString() : QString::number(20000 + c);
        d.fid = d.tid;
        d.name = group ? QStringLiteral("Group %1").arg(c) : QStringLiteral("Friend %1").arg(c);
        d.msg = randomText(rng);
        d.msgType = 5;
        d.time = firstTime + (messages - kConversations + c) * 10;
        d.isTop = c % 50 == 0;
        d.num = c % 7;
        if (!db.chatListTable()->insertAlarmHistory(&d)) return false;
    }
    db.db()->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return QFile::exists(QDir(dir).filePath(QStringLiteral("imclient.conf")));
}

struct Folder {
    std::unique_ptr<QTemporaryDir> temp;
    QString path;
    bool ok = false;
    Folder() {
        const QByteArray keep = qgetenv("IMBENCH_STARTUP_DIR");
        if (!keep.isEmpty()) {
            path = QString::fromLocal8Bit(keep);
            if (QFileInfo::exists(QDir(path).filePath(QStringLiteral("imclient.conf")))) {
                ok = true;
                return;
            }
            QDir().mkpath(path);
        } else {
            temp = std::make_unique<QTemporaryDir>();
            path = temp->path();
        }
        QElapsedTimer t;
        t.start();
        ok = prepare(path);
        std::fprintf(stderr, "startup bench: data folder %s %s in %.1f s\n", qPrintable(path),
                     ok ? "prepared" : "could NOT be prepared", t.elapsed() / 1000.0);
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

QProcessEnvironment childEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("IMCLIENT_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    env.insert(QStringLiteral("IMCLIENT_NTP_SERVER"), QStringLiteral("off"));
    // The secret store's file, as the data folder was prepared.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

// Wall time from the spawn until the line starting with `marker` (or the exit, for an empty
// marker), with every line printed before it. Nothing on failure.
struct Run {
    double ms = 0;
    QList<QByteArray> lines;
    // The number after "<label>" on a line, 0 when there is none.
    double value(const QByteArray& label) const {
        for (const QByteArray& line : lines)
            if (line.startsWith(label)) return line.mid(label.size()).trimmed().toDouble();
        return 0;
    }
};

std::optional<Run> timeRun(const QStringList& args, const QByteArray& marker) {
    QProcess p;
    p.setProcessEnvironment(childEnvironment());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(imclientPath(), args);
    if (!p.waitForStarted(10000)) return std::nullopt;
    Run run;
    bool seen = false;
    while (!seen) {
        if (marker.isEmpty()) {
            if (!p.waitForFinished(30000)) break;
            run.ms = t.nsecsElapsed() / 1e6;
            seen = true;
            break;
        }
        if (p.canReadLine() || p.waitForReadyRead(30000)) {
            while (p.canReadLine()) {
                const QByteArray line = p.readLine().trimmed();
                run.lines << line;
                if (line.startsWith(marker)) {
                    run.ms = t.nsecsElapsed() / 1e6;
                    seen = true;
                }
            }
        } else if (p.state() != QProcess::Running) {
            break;
        }
    }
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return std::nullopt;
    }
    if (!seen || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_ColdStart(benchmark::State& state) {
    Folder& f = folder();
    if (!f.ok) {
        state.SkipWithError("the data folder could not be prepared");
        return;
    }
    if (!QFileInfo(imclientPath()).isExecutable()) {
        state.SkipWithError("imclient not found (build it, or set IMBENCH_IMCLIENT)");
        return;
    }
    const QStringList clientArgs{QStringLiteral("--data-dir"), f.path};
    // One unmeasured run of each: the files in the page cache, as for any start after the first.
    timeRun({QStringLiteral("--version")}, {});
    timeRun(clientArgs, "first frame:");
    std::vector<double> bare, client, inside, avatars;
    for (auto _ : state) {
        const auto b = timeRun({QStringLiteral("--version")}, {});
        const auto c = timeRun(clientArgs, "first frame:");
        if (!b || !c) {
            state.SkipWithError(!b ? "imclient --version failed" : "the client did not reach its first frame");
            return;
        }
        bare.push_back(b->ms);
        client.push_back(c->ms);
        inside.push_back(c->value("first frame:"));
        avatars.push_back(c->value("avatar downloads started:"));
        state.SetIterationTime(c->ms / 1000.0);
    }
    const double b = median(bare), c = median(client);
    state.counters["bare_ms"] = b;
    state.counters["client_ms"] = c;
    state.counters["in_process_ms"] = median(inside);
    state.counters["avatar_downloads"] = median(avatars);
    state.counters["ratio"] = b > 0 ? c / b : 0;
    std::printf("cold start to the main tabs: %.0f ms (goal < 500 ms), bare process start: %.0f ms, ratio %.2f "
                "(goal < 2)\n",
                c, b, b > 0 ? c / b : 0.0);
}
BENCHMARK(BM_ColdStart)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The data folder's secret store is the file one, as the client's will be.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
