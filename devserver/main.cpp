// devserver --data DIR [--http-port N] [--im-port M] [--time-port T] [--ports-file FILE]
//           [--seed-demo [--no-demo-history]] [--sms-code CODE]
//           [--write-client-config FILE] [--test-endpoints] [--im-sign-in-timeout MS]
//           [--http-request-timeout MS] [--http-idle-timeout MS] [--im-keep-alive-timeout MS]
//           [--http-request-work MILLIONS] [--seed-demo-moments N]
// Prints "devserver ready http=<REST base> im=<IM address>" when it listens (followed by
// " time=127.0.0.1:<port>" with a time server), then runs until terminated.
#include "devserver/CodeIssuer.h"
#include "devserver/DemoPictures.h"
#include "devserver/DemoStrangers.h"
#include "devserver/DemoBlacklist.h"
#include "devserver/DemoChatHistory.h"
#include "devserver/DemoFriends.h"
#include "devserver/DemoGroups.h"
#include "devserver/DemoProfiles.h"
#include "devserver/Endpoints.h"
#include "devserver/FileStore.h"
#include "devserver/ImServer.h"
#include "devserver/LastPorts.h"
#include "devserver/MessageSyncEndpoints.h"
#include "devserver/MomentEndpoints.h"
#include "devserver/MomentStore.h"
#include "devserver/RestServer.h"
#include "devserver/SessionEndpoints.h"
#include "devserver/DownloadAnswers.h"
#include "devserver/DownloadHold.h"
#include "devserver/Settings.h"
#include "devserver/StickerEndpoints.h"
#include "devserver/Store.h"
#include "devserver/TimeServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Prints the reason to standard error, which keeps standard output free for the ready line, and
// gives back 1 so that main can end with "return fail(...)" and that exit status.
int fail(const QString& message) {
    std::fprintf(stderr, "devserver: %s\n", message.toUtf8().constData());
    return 1;
}

// Reads into a wider type first, so a number that is too large is refused and not wrapped: "65536"
// is read as 65536 and fails, where a direct cast would have made it 0, the value that asks for a
// free port. Empty text and "-1" fail in toUInt. The port is written only on success.
bool parsePort(const QString& text, quint16& port) {
    bool ok = false;
    const uint v = text.toUInt(&ok);
    if (!ok || v > 65535) return false;
    port = static_cast<quint16>(v);
    return true;
}

// A time-out in milliseconds: 1 ms to a day.
bool parseMs(const QString& text, int& ms) {
    bool ok = false;
    const int v = text.toInt(&ok);
    // The upper bound is 86400000, which fits an int. On failure ms keeps the value it had.
    if (!ok || v < 1 || v > 24 * 60 * 60 * 1000) return false;
    ms = v;
    return true;
}

}  // namespace

// Checks the options first, then prepares the data folder, settings and database, seeds the demo
// data, registers the endpoints, binds the ports and prints the ready line last. A failing step
// returns at once, so the ready line means that all steps before it succeeded. The servers and the
// context are locals of main that refer to each other, and they live until exec() returns.
int main(int argc, char** argv) {
    // Whatever the server writes (database, uploads, settings, the client's configuration) is
    // its user's only.
    ::umask(0077);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local server of the IM client, for tests and trying the client."));
    parser.addHelpOption();
    const QCommandLineOption dataOpt("data", "Folder of the server's data.", "DIR");
    const QCommandLineOption httpOpt("http-port", "REST port (0: a free port).", "N", "0");
    // The default "0" passes through parsePort like typed text, so leaving the option out and
    // giving 0 mean the same.
    const QCommandLineOption imOpt("im-port", "IM WebSocket port (0: a free port).", "M", "0");
    const QCommandLineOption seedOpt("seed-demo", "Create the demo users demo1 and demo2, friends, and a group.");
    const QCommandLineOption seedGroupsOpt("seed-demo-groups",
                                           "With --seed-demo: demo groups around demo1 and their members.");
    const QCommandLineOption smsOpt("sms-code", "Issue CODE as every SMS and image code.", "CODE");
    const QCommandLineOption configOpt("write-client-config", "Write an imclient.conf for this server.", "FILE");
    const QCommandLineOption testOpt("test-endpoints", "Serve the api/dev endpoints that tests use.");
    const QCommandLineOption signInTimeoutOpt("im-sign-in-timeout",
                                              "Close an IM link that has not signed in after MS milliseconds.", "MS",
                                              "30000");
    const QCommandLineOption requestTimeoutOpt(
        "http-request-timeout", "Close an HTTP connection whose request is not complete after MS milliseconds.", "MS",
        "30000");
    const QCommandLineOption idleTimeoutOpt("http-idle-timeout",
                                            "Close an HTTP connection idle between requests after MS milliseconds.",
                                            "MS", "120000");
    const QCommandLineOption keepAliveTimeoutOpt(
        "im-keep-alive-timeout", "Close a signed-in IM link that sends nothing for MS milliseconds.", "MS",
        QString::number(devserver::ImServer::kDefaultKeepAliveTimeoutMs));
    // The option counts in millions while the constant counts single steps, so the default is
    // divided here and the chosen value multiplied again before setWorkSteps.
    const QCommandLineOption workOpt(
        "http-request-work", "Database work one REST request may do, in millions of SQLite steps (0: unbounded).", "N",
        QString::number(devserver::RestServer::kDefaultWorkSteps / 1000000));
    parser.addOptions({dataOpt, httpOpt, imOpt, seedOpt, smsOpt, configOpt, testOpt, signInTimeoutOpt,
                       requestTimeoutOpt, idleTimeoutOpt, keepAliveTimeoutOpt, workOpt});
    parser.addOption(seedGroupsOpt);
    const QCommandLineOption seedFriendsOpt("seed-demo-friends",
                                            "With --seed-demo: demo1's demo friends, two pending friend requests and users to find.");
    parser.addOption(seedFriendsOpt);
    const QCommandLineOption noHistoryOpt("no-demo-history",
                                          "With --seed-demo: without demo1's chat history with demo2.");
    parser.addOption(noHistoryOpt);
    const QCommandLineOption timeOpt("time-port",
                                     "Answer SNTP time queries on 127.0.0.1 on this port (0: a free port).", "T");
    parser.addOption(timeOpt);
    const QCommandLineOption portsOpt(
        "ports-file",
        "Listen again on the ports of the last run written in FILE where a port option is 0 and they are free; "
        "write the ports used into it.",
        "FILE");
    parser.addOption(portsOpt);
    const QCommandLineOption seedMomentsOpt("seed-demo-moments",
                                            "With --seed-demo: N friend-circle posts of demo1 and demo2 with pictures.",
                                            "N");
    parser.addOption(seedMomentsOpt);
    // Ends the process itself on --help or an unknown option, so the code below sees only options
    // declared above. An option must therefore be added to the parser before this call.
    parser.process(app);

    if (!parser.isSet(dataOpt)) return fail(QStringLiteral("--data DIR is required"));
    quint16 httpPort = 0;
    quint16 imPort = 0;
    if (!parsePort(parser.value(httpOpt), httpPort)) return fail(QStringLiteral("bad --http-port"));
    if (!parsePort(parser.value(imOpt), imPort)) return fail(QStringLiteral("bad --im-port"));
    quint16 timePort = 0;
    // This option has no default, so its value is parsed only when it is given; the empty text of
    // an absent option would be refused as a bad port. Whether it was given also decides below if
    // the time server listens at all.
    if (parser.isSet(timeOpt) && !parsePort(parser.value(timeOpt), timePort)) return fail(QStringLiteral("bad --time-port"));
    int signInTimeoutMs = 0;
    devserver::HttpLimits limits;
    if (!parseMs(parser.value(signInTimeoutOpt), signInTimeoutMs)) return fail(QStringLiteral("bad --im-sign-in-timeout"));
    // The limits are filled in place and handed to the REST server once it exists.
    if (!parseMs(parser.value(requestTimeoutOpt), limits.requestTimeoutMs))
        return fail(QStringLiteral("bad --http-request-timeout"));
    if (!parseMs(parser.value(idleTimeoutOpt), limits.idleTimeoutMs)) return fail(QStringLiteral("bad --http-idle-timeout"));
    int keepAliveTimeoutMs = 0;
    if (!parseMs(parser.value(keepAliveTimeoutOpt), keepAliveTimeoutMs))
        return fail(QStringLiteral("bad --im-keep-alive-timeout"));
    bool workOk = false;
    const qint64 workMillions = parser.value(workOpt).toLongLong(&workOk);
    // Zero passes, as it stands for unbounded. The upper bound of 1000000 millions is 10^12 steps,
    // which still fits a qint64 after the multiplication below.
    if (!workOk || workMillions < 0 || workMillions > 1000000) return fail(QStringLiteral("bad --http-request-work"));
    // Made absolute, so the folder stays the same one even if the working directory changes later.
    const QString dataDir = QDir(parser.value(dataOpt)).absolutePath();
    if (!QDir().mkpath(dataDir)) return fail(QStringLiteral("cannot create %1").arg(dataDir));
    // The umask above limits only what is newly created; a folder that was already there keeps its
    // old mode until it is set here to read, write and enter for the owner alone.
    QFile::setPermissions(dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QString error;
    devserver::SharedSettings settings;
    if (!devserver::SharedSettings::loadOrCreate(dataDir, settings, error)) return fail(error);
    devserver::Store store;
    if (!store.open(QDir(dataDir).filePath(QStringLiteral("devserver.db")), error)) return fail(error);
    // The seeding up to the friend-circle posts runs before any port is bound, so no client can
    // connect while these records are being written. Each step is guarded by --seed-demo through
    // the short-circuit of &&, and the first failure ends the start.
    if (parser.isSet(seedOpt) && !store.seedDemo()) return fail(QStringLiteral("cannot seed: %1").arg(store.lastError()));
    if (parser.isSet(seedOpt) && !devserver::seedDemoProfiles(store))
        return fail(QStringLiteral("cannot seed the demo profiles: %1").arg(store.lastError()));
    if (parser.isSet(seedOpt) && !devserver::seedDemoStickers(store))
        return fail(QStringLiteral("cannot seed the demo stickers: %1").arg(store.lastError()));
    if (parser.isSet(seedOpt) && !devserver::seedDemoStrangers(store)) return fail(QStringLiteral("cannot seed the demo strangers"));
    // Needs both options: --seed-demo-friends without --seed-demo seeds nothing. The demo groups
    // below follow the same rule.
    if (parser.isSet(seedOpt) && parser.isSet(seedFriendsOpt) && !devserver::seedDemoFriends(store))
        return fail(QStringLiteral("cannot seed the demo friends"));
    if (parser.isSet(seedOpt) && !devserver::seedDemoBlacklist(store))
        return fail(QStringLiteral("cannot seed the demo blacklist: %1").arg(store.lastError()));
    if (parser.isSet(seedOpt) && !devserver::seedDemoPictures(store, dataDir))
        return fail(QStringLiteral("cannot seed the demo pictures: %1").arg(store.lastError()));
    if (parser.isSet(seedOpt) && parser.isSet(seedGroupsOpt) && !devserver::seedDemoGroups(store, dataDir))
        return fail(QStringLiteral("cannot seed the demo groups: %1").arg(store.lastError()));
    if (parser.isSet(seedOpt) && !devserver::seedDemoUserDetails(store, QDateTime::currentMSecsSinceEpoch()))
        return fail(QStringLiteral("cannot seed the demo users' details: %1").arg(store.lastError()));
    // The count is read only here, so without --seed-demo its value is not looked at. From 0 to
    // 100000 posts are accepted.
    if (parser.isSet(seedOpt) && parser.isSet(seedMomentsOpt)) {
        bool ok = false;
        const int posts = parser.value(seedMomentsOpt).toInt(&ok);
        if (!ok || posts < 0 || posts > 100000) return fail(QStringLiteral("bad --seed-demo-moments"));
        if (!devserver::seedDemoMoments(store, dataDir, posts))
            return fail(QStringLiteral("cannot seed the demo moments: %1").arg(store.lastError()));
    }

    devserver::CodeIssuer codes(parser.value(smsOpt));
    // The empty fields are filled further down: the callbacks once the IM server exists, the
    // addresses once the ports are bound. Code that runs before then must not rely on them.
    devserver::ServerContext context{store, settings, dataDir, codes, {}, parser.isSet(testOpt),
                                     [] { return QDateTime::currentMSecsSinceEpoch(); }, {}, {}, {}};

    devserver::RestServer rest(context);
    rest.setLimits(limits);
    // Turns millions back into steps: 5 on the command line becomes 5000000, and 0 stays 0.
    rest.setWorkSteps(workMillions * 1000000);
    devserver::registerConfigEndpoints(rest);
    devserver::registerAgreementPages(rest);
    devserver::registerFileEndpoints(rest);
    // This registration and the four further down that return a result also prepare database
    // tables, so they can fail and then end the start before a port is bound.
    if (!devserver::registerSocialEndpoints(rest))
        return fail(QStringLiteral("cannot prepare the social tables: %1").arg(store.lastError()));
    // Without --test-endpoints these four registrations are skipped, so the routes they add do not
    // exist in a normal run.
    if (context.testEndpoints) devserver::registerDevEndpoints(rest);
    if (context.testEndpoints) devserver::registerServedBytesEndpoint(rest);
    if (context.testEndpoints) devserver::registerDownloadHoldEndpoints(rest);
    if (context.testEndpoints) devserver::registerUploadCountEndpoint(rest);
    if (!devserver::registerMessageSyncEndpoints(rest))
        return fail(QStringLiteral("cannot prepare the sync table: %1").arg(store.lastError()));
    if (!devserver::registerSessionEndpoints(rest))
        return fail(QStringLiteral("cannot prepare the conversation settings: %1").arg(store.lastError()));
    if (!devserver::registerMomentEndpoints(rest))
        return fail(QStringLiteral("cannot prepare the friend-circle tables: %1").arg(store.lastError()));
    if (!devserver::registerStickerEndpoints(rest))
        return fail(QStringLiteral("cannot prepare the sticker tables: %1").arg(store.lastError()));
    // Created after the REST server but before either listens, so the links between the two below
    // are in place when the first request arrives.
    devserver::ImServer im(context);
    im.setSignInTimeout(signInTimeoutMs);
    im.setKeepAliveTimeout(keepAliveTimeoutMs);
    // This closure and the four below hold the IM server by reference and may be called only while
    // it lives. Through them the REST side asks whether a user can be reached or is online and has
    // packets delivered over the IM links, without knowing the IM server's type.
    rest.setUnreachable([&im](qint64 uid) { return im.isHeldOffline(uid); });
    context.notifyGroup = [&im](const QString& gid, const QJsonObject& packet) { im.notifyGroup(gid, packet); };
    context.notifyUser = [&im](qint64 uid, const QJsonObject& packet, bool store) { im.notifyUser(uid, packet, store); };
    context.isOnline = [&im](qint64 uid) { return im.isOnline(uid); };
    context.relayAs = [&im](qint64 from, const QJsonObject& packet) { im.relayAs(from, packet); };

    const QString portsFile = parser.value(portsOpt);
    devserver::LastPorts ports = devserver::LastPorts::read(portsFile);
    // The callback tries one port and the helper decides which to offer: with --http-port 0 and a
    // port of the last run in the ports file, that port is wanted again if it is free. The result
    // is the port really bound, with 0 meaning that none was.
    const quint16 httpBound = ports.listen(QStringLiteral("http"), httpPort, [&rest](quint16 p) { return rest.listen(p); });
    if (httpBound == 0) return fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(httpPort));
    const quint16 imBound = ports.listen(QStringLiteral("im"), imPort, [&im](quint16 p) { return im.listen(p); });
    if (imBound == 0) return fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(imPort));
    // Uses the same clock function as the context, so the time it answers and the time the
    // endpoints see come from one source. It stays idle unless --time-port is given.
    devserver::TimeServer timeServer(context.now);
    // Zero doubles as "no time server" for the ports file and the ready line below.
    quint16 timeBound = 0;
    if (parser.isSet(timeOpt)) {
        timeBound = ports.listen(QStringLiteral("time"), timePort, [&timeServer](quint16 p) { return timeServer.listen(p); });
        if (timeBound == 0) return fail(QStringLiteral("cannot listen on 127.0.0.1:%1 (udp)").arg(timePort));
    }
    // Written only after each wanted port is bound, so a start that fails to listen leaves the
    // file of the last run as it was.
    if (!portsFile.isEmpty()) {
        ports.set(QStringLiteral("http"), httpBound);
        ports.set(QStringLiteral("im"), imBound);
        if (timeBound) ports.set(QStringLiteral("time"), timeBound);
        if (!ports.write(portsFile)) return fail(QStringLiteral("cannot write %1").arg(portsFile));
    }
    context.addresses = {QStringLiteral("http://127.0.0.1:%1").arg(httpBound),
                         QStringLiteral("ws://127.0.0.1:%1").arg(imBound), imBound};
    // The demo history's media addresses name this server: seeded once it listens.
    if (parser.isSet(seedOpt) && !parser.isSet(noHistoryOpt) &&
        !devserver::seedDemoChatHistory(store, dataDir, context.addresses.httpBase,
                                        [&im](const QString& conversation) { return im.nextSeq(conversation); }))
        return fail(QStringLiteral("cannot seed the demo chat history: %1").arg(store.lastError()));

    // Comes after listening, so that the client's file names the real ports even where a free one
    // was asked for.
    if (parser.isSet(configOpt) &&
        !devserver::writeClientConfig(parser.value(configOpt), settings, context.addresses, error))
        return fail(error);

    // Carries its own leading space and is empty without a time server, so the ready line has no
    // trailing blank.
    const QString timeAddress = timeBound ? QStringLiteral(" time=127.0.0.1:%1").arg(timeBound) : QString();
    std::printf("devserver ready http=%s im=%s%s\n", context.addresses.httpBase.toUtf8().constData(),
                context.addresses.imAddress.toUtf8().constData(), timeAddress.toUtf8().constData());
    // Standard output is usually block-buffered when it goes to a pipe. Without the flush a
    // program waiting for the ready line might not see it, as exec() below does not return while
    // the server runs.
    std::fflush(stdout);
    return app.exec();
}
