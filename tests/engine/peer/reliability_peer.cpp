// A second headless account for the reliability test, in a process of its own (the engine's
// transport, configuration and paths are process-wide). The test drives it over standard input,
// one JSON object per line, and reads one JSON object per line back; the peer exits when its
// input closes. Every reply carries "ok"; a failed command carries "error" instead.
//
//   {"cmd":"start","http":..,"im":..,"config":..,"uid":..,"token":..,"name":..,"peer":..}
//        signs in and waits for the link, the peer in the roster and the group list -> "group"
//   {"cmd":"send","to":..,"gid":..,"chatType":0|2,"texts":[..]}
//        sends each text, the clock moving 1 ms after each -> "refused" (texts the transport refused)
//   {"cmd":"advance","ms":N}                     moves the fake clock, firing due timers
//   {"cmd":"counts","gid":..,"chatType":..}      -> "own", "delivered", "others"
//   {"cmd":"history","gid":..,"chatType":..}     -> "messages": [{fid,txt,fp,gId,status}] oldest first
//        (counts and history read the history as the chat screen scrolls it)
//   {"cmd":"status"} -> "signIns", "resends", "repairRequests", "repaired", "pageRequests"
//   {"cmd":"link"} -> "closed": whether the link is closed (it reopens only as the clock moves)
//   {"cmd":"flood","to":..,"gid":..,"chatType":..,"prefix":..,"count":N,"window":W}
//        replies at once, then sends "<prefix>-0" .. "<prefix>-<N-1>", one per turn of the event
//        loop and at most W awaiting their receipt, each followed by the event
//        {"event":"sent","txt":..,"time":..}, and ends with {"event":"flooded"}. From the first
//        flood on, every message received is reported as {"event":"got","txt":..}. Event lines
//        carry "event" instead of "ok".
// "start" takes an optional "clock": the first reading of the peer's fake clock (ms since the
// epoch; now by default). Started with "--data-dir DIR", the peer keeps its data in DIR (the crash
// test kills it and starts it again on the same folder), else in a temporary folder.
#include "../ChatHistoryReader.h"
#include "../EngineTestContext.h"
#include "engine/Account.h"
#include "engine/ContactManager.h"
#include "engine/ConversationManager.h"
#include "engine/LostMessageRepair.h"
#include "engine/OfflineMessageSync.h"
#include "engine/QunProvider.h"
#include "foundation/AppPaths.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "server/ClientConfig.h"
#include "server/HttpServiceManager.h"
#include "server/SharedContext.h"
#include "server/ToastWindow.h"
#include "storage/MyDataBase.h"
#include "storage/SecretStore.h"
#include "support/FakeClock.h"
#include "support/Wait.h"
#include "transport/ClientCoreSDK.h"
#include "transport/LocalUDPSocketProvider.h"
#include "transport/QoS4SendDaemon.h"
#include "transport/TransportEnvironment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QWebSocket>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace {

using enginetest::FakeNetwork;
using enginetest::TestContext;

constexpr int kStartTimeoutMs = 20000;

void event(const QJsonObject& o);

class Peer {
public:
    QJsonObject handle(const QJsonObject& c) {
        const QString cmd = c.value("cmd").toString();
        if (cmd == QLatin1String("start")) return start(c);
        if (!account_) return fail(QStringLiteral("not started"));
        if (cmd == QLatin1String("send")) return send(c);
        if (cmd == QLatin1String("advance")) {
            const qint64 ms = c.value("ms").toInteger(-1);
            if (ms < 0) return fail(QStringLiteral("bad ms"));
            clock_->advance(ms);
            return ok();
        }
        if (cmd == QLatin1String("counts")) return counts(c);
        if (cmd == QLatin1String("history")) return history(c);
        if (cmd == QLatin1String("status")) return status();
        if (cmd == QLatin1String("link")) return ok({{"closed", linkClosed()}});
        if (cmd == QLatin1String("flood")) return flood(c);
        return fail(QStringLiteral("unknown command"));
    }

    static bool linkClosed() {
        const QWebSocket* socket = LocalUDPSocketProvider::sharedInstance().socket();
        return !socket || socket->state() == QAbstractSocket::UnconnectedState;
    }

    void stop() {
        keep_.clear();
        if (account_ && !account_->isSignedOut()) account_->logoutnext();
        Account::setCurrent(nullptr);
        account_.reset();
        ClientCoreSDK::resetTransportForTests();
        TransportEnvironment::reset();
        SecretStore::setShared(nullptr);
    }

    static QJsonObject fail(const QString& why) { return {{"ok", false}, {"error", why}}; }
    static QJsonObject ok(QJsonObject o = {}) {
        o.insert("ok", true);
        return o;
    }

private:
    QJsonObject start(const QJsonObject& c) {
        if (account_) return fail(QStringLiteral("already started"));
        const QString uid = c.value("uid").toString(), token = c.value("token").toString();
        peer_ = c.value("peer").toString();
        name_ = c.value("name").toString();
        if (uid.isEmpty() || token.isEmpty() || peer_.isEmpty()) return fail(QStringLiteral("uid, token and peer needed"));
        const auto loaded = ClientConfig::load(c.value("config").toString());
        if (!loaded.config) return fail(QStringLiteral("no client configuration"));
        ClientConfig::install(*loaded.config);
        SecretStore::setShared(std::make_shared<MemorySecretStore>());

        clock_ = std::make_shared<testsupport::FakeClock>(c.value("clock").toInteger(QDateTime::currentMSecsSinceEpoch()));
        TransportEnvironment env;
        env.networkClock = clock_;
        env.timers = clock_;
        env.currentLoginUserId = [] { return Account::currentLoginUserIdOfApp(); };
        env.clientLanguage = [] { return QStringLiteral("zh-CN"); };
        env.makeReachability = [] { return std::make_unique<FakeNetwork>(); };
        TransportEnvironment::install(env);
        context_ = std::make_unique<TestContext>(c.value("http").toString(), c.value("im").toString());

        auto user = std::make_shared<IMLoginUser>();
        user->userUid = uid.toLongLong();
        user->accessToken = token;
        user->nickname = name_;
        context_->user = user;
        if (!Account::archiveNetworkModel(*user)) return fail(QStringLiteral("cannot archive the user"));
        account_ = Account::create(context_.get(), *user);
        Account::setCurrent(account_);
        auto signIns = signIns_;
        keep_.push_back(account_->serverLinkStateChanged().start([signIns](const IMNetworkContext& s) {
            if (s.state() == 1) ++*signIns;
        }));
        const bool ready = testsupport::waitUntil(
            [this] {
                return *signIns_ > 0 && account_->contactMgr()->rosterById(peer_) && account_->qunProvider()->size() > 0;
            },
            kStartTimeoutMs);
        if (!ready) return fail(QStringLiteral("sign-in, roster or groups did not arrive"));
        return ok({{"group", account_->qunProvider()->getGroupsListData().get(0)->g_id}});
    }

    QJsonObject send(const QJsonObject& c) {
        auto cm = account_->conversationManager();
        const QString to = c.value("to").toString(), gid = c.value("gid").toString();
        const qint64 type = c.value("chatType").toInteger(-1);
        if (!cm || to.isEmpty() || gid.isEmpty() || (type != 0 && type != 2)) return fail(QStringLiteral("bad send"));
        int refused = 0;
        for (const QJsonValue& t : c.value("texts").toArray()) {
            cm->sendPlainText(to, name_, t.toString(), gid, {}, quint64(type), [&refused](int code) { refused += code != 0; });
            clock_->advance(1);  // the history orders by time: one text per millisecond
        }
        return ok({{"refused", refused}});
    }

    QJsonObject flood(const QJsonObject& c) {
        auto cm = account_->conversationManager();
        const QString to = c.value("to").toString(), gid = c.value("gid").toString(), prefix = c.value("prefix").toString();
        const qint64 type = c.value("chatType").toInteger(-1), count = c.value("count").toInteger(0);
        const qint64 window = c.value("window").toInteger(0);
        if (!cm || to.isEmpty() || gid.isEmpty() || prefix.isEmpty() || count <= 0 || window <= 0 || (type != 0 && type != 2))
            return fail(QStringLiteral("bad flood"));
        if (flood_) return fail(QStringLiteral("a flood is running"));
        if (!watching_) {
            watching_ = true;
            const QString me = account_->currentLoginUserId();
            keep_.push_back(cm->updateMessages([me](const ChatMessagePtr& m, const QString& replaced) {
                if (m && m->fid != me && replaced.isEmpty()) event({{"event", "got"}, {"txt", m->txt}});
            }));
            // A receipt or a failure frees a place in the window (reported on any thread).
            keep_.push_back(cm->updateSendStautsMesssage([this](const ChatMessagePtr& m, bool) {
                if (!m || m->sendStatus == 0) return;
                const QString text = m->txt;
                QMetaObject::invokeMethod(QCoreApplication::instance(), [this, text] {
                    if (flood_ && flood_->waiting.remove(text)) step();
                }, Qt::QueuedConnection);
            }));
        }
        flood_ = std::make_unique<Flood>(Flood{cm, to, gid, prefix, type, count, window, 0, {}, false});
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { step(); }, Qt::QueuedConnection);
        return ok();
    }

    // Sends the next text of the flood while the window has room; one text per turn of the loop.
    void step() {
        if (!account_ || !flood_ || flood_->queued || flood_->waiting.size() >= flood_->window) return;
        Flood& f = *flood_;
        const QString text = QStringLiteral("%1-%2").arg(f.prefix).arg(f.next);
        const qint64 time = clock_->nowMs();
        f.waiting.insert(text);
        f.cm->sendPlainText(f.to, name_, text, f.gid, {}, quint64(f.type), {});
        clock_->advance(1);  // the history orders by time: one text per millisecond
        event({{"event", "sent"}, {"txt", text}, {"time", time}});
        if (++f.next == f.count) {
            event({{"event", "flooded"}});
            flood_.reset();
            return;
        }
        f.queued = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this] {
            if (!flood_) return;
            flood_->queued = false;
            step();
        }, Qt::QueuedConnection);
    }

    ChatMessageList stored(const QString& gid, qint64 type) { return enginetest::scrollHistory(*account_, gid, type); }

    QJsonObject counts(const QJsonObject& c) {
        int own = 0, delivered = 0, others = 0;
        const QString me = account_->currentLoginUserId();
        for (const ChatMessagePtr& m : stored(c.value("gid").toString(), c.value("chatType").toInteger())) {
            if (m->fid == me) {
                ++own;
                delivered += m->sendStatus == 1;
            } else {
                ++others;
            }
        }
        return ok({{"own", own}, {"delivered", delivered}, {"others", others}});
    }

    QJsonObject history(const QJsonObject& c) {
        QJsonArray out;
        for (const ChatMessagePtr& m : stored(c.value("gid").toString(), c.value("chatType").toInteger()))
            out.append(QJsonObject{{"fid", m->fid}, {"txt", m->txt}, {"fp", m->fp}, {"gId", m->gId},
                                   {"status", qint64(m->sendStatus)}});
        return ok({{"messages", out}});
    }

    QJsonObject status() {
        auto cm = account_->conversationManager();
        return ok({{"signIns", *signIns_},
                   {"resends", QoS4SendDaemon::sharedInstance().resendCount()},
                   {"repairRequests", cm ? cm->lostMessageRepair()->requestCount() : 0},
                   {"repaired", cm ? cm->lostMessageRepair()->repairedCount() : 0},
                   {"pageRequests", cm ? cm->offlineMessageSync()->pageRequestCount() : 0}});
    }

    std::shared_ptr<testsupport::FakeClock> clock_;
    std::unique_ptr<TestContext> context_;
    std::shared_ptr<Account> account_;
    std::shared_ptr<int> signIns_ = std::make_shared<int>(0);
    std::vector<DisposablePtr> keep_;
    QString peer_, name_;
    bool watching_ = false;
    struct Flood {
        std::shared_ptr<ConversationManager> cm;
        QString to, gid, prefix;
        qint64 type = 0, count = 0, window = 0, next = 0;
        QSet<QString> waiting;  // sent, neither delivered nor failed yet
        bool queued = false;    // the next step is posted
    };
    std::unique_ptr<Flood> flood_;
};

void reply(const QJsonObject& o) {
    const QByteArray line = QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}
void event(const QJsonObject& o) { reply(o); }

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("IMCLIENT_NTP_SERVER")) qputenv("IMCLIENT_NTP_SERVER", "off");
    QCoreApplication app(argc, argv);
    // Standard output carries the replies only.
    if (qEnvironmentVariableIsEmpty("RELIABILITY_PEER_LOG"))
        Log::setEnabled(false);
    else
        Log::setSink([](const QString& entry) { std::fprintf(stderr, "%s", entry.toUtf8().constData()); });
    const QStringList args = QCoreApplication::arguments();
    const qsizetype dirArg = args.indexOf(QStringLiteral("--data-dir"));
    std::optional<QTemporaryDir> temporaryDir;
    if (dirArg < 0) temporaryDir.emplace();
    const QString dataDir = temporaryDir ? (temporaryDir->isValid() ? temporaryDir->path() : QString())
                                         : args.value(dirArg + 1);
    if (dataDir.isEmpty()) return 1;
    AppPaths::setDataDir(dataDir);
    UserDefaults::reload();

    Peer peer;
    // Lines are read on a thread of their own and handled on the main thread one after the other:
    // a command that waits runs the event loop, and a line arriving meanwhile waits its turn.
    QList<std::optional<QByteArray>> pending;  // nothing: the input ended
    bool busy = false;
    std::function<void()> drain = [&] {
        if (busy) return;
        busy = true;
        while (!pending.isEmpty()) {
            const std::optional<QByteArray> line = pending.takeFirst();
            if (!line) {
                QCoreApplication::quit();
                break;
            }
            const QByteArray& bytes = *line;
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
            if (error.error != QJsonParseError::NoError || !doc.isObject())
                reply(Peer::fail(QStringLiteral("not a JSON object")));
            else
                reply(peer.handle(doc.object()));
        }
        busy = false;
    };
    auto post = [&](std::optional<QByteArray> line) {
        QMetaObject::invokeMethod(&app, [&, line] {
            pending.append(line);
            drain();
        }, Qt::QueuedConnection);
    };
    std::thread reader([&post] {
        std::string line;
        while (std::getline(std::cin, line)) post(QByteArray::fromStdString(line));
        post(std::nullopt);
    });
    const int code = app.exec();
    reader.join();
    peer.stop();
    AppPaths::setDataDir(QString());
    return code;
}
