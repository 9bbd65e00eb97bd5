// The local server as a process: command line, ready line, settings kept across starts.
#include "devserver/TimeServer.h"
#include "foundation/SntpClient.h"
#include "server/ClientConfig.h"
#include "support/DevServer.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Runs the local server as a child process and checks it from outside, by the addresses it
// reports, the client config and ports file it writes, and its exit code and error text. Stopping
// and starting the same DevServer object plays the part of a restart, so values read in the first
// run are held in locals and compared with those of the next. Addresses have to be read again
// after each start, because a port may have changed. The last test also talks to the time port
// over UDP and calls the packet handler directly for requests that get no reply.
TEST(DevServerProcess, PrintsTheReadyLineAndKeepsItsSettings) {
    testsupport::DevServer server;
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    EXPECT_TRUE(QRegularExpression("^http://127\\.0\\.0\\.1:\\d+$").match(server.httpBase()).hasMatch());
    EXPECT_TRUE(QRegularExpression("^ws://127\\.0\\.0\\.1:\\d+$").match(server.imAddress()).hasMatch());
    const auto first = ClientConfig::load(server.clientConfigPath());
    ASSERT_TRUE(first.config) << first.error.toStdString();
    EXPECT_TRUE(first.config->routeFileUrl.startsWith(server.httpBase()));

    server.stop();
    EXPECT_FALSE(server.isRunning());
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    const auto second = ClientConfig::load(server.clientConfigPath());
    ASSERT_TRUE(second.config);
    // An equal key and IV show that the second start reused the stored values instead of making
    // new ones.
    EXPECT_EQ(second.config->signingKey, first.config->signingKey);
    EXPECT_EQ(second.config->cipherIv, first.config->cipherIv);
    // Compared with the address of the current run, not the first one, so this test does not
    // depend on the port staying the same.
    EXPECT_TRUE(second.config->routeFileUrl.startsWith(server.httpBase()));
}

TEST(DevServerProcess, RefusesABadCommandLine) {
    // Each row has one thing wrong, so the message can be tied to it: 70000 is above the highest
    // port, 65535, and 99999999999 does not fit in 32 bits. A timeout of 0 is refused, although
    // other tests here pass 0 as a time port.
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{}, "--data DIR is required"},
        {{"--data", "/tmp/x-devserver-unused", "--http-port", "70000"}, "bad --http-port"},
        {{"--data", "/tmp/x-devserver-unused", "--im-port", "x"}, "bad --im-port"},
        {{"--data", "/tmp/x-devserver-unused", "--time-port", "-1"}, "bad --time-port"},
        {{"--data", "/tmp/x-devserver-unused", "--im-sign-in-timeout", "0"}, "bad --im-sign-in-timeout"},
        {{"--data", "/tmp/x-devserver-unused", "--http-request-timeout", "x"}, "bad --http-request-timeout"},
        {{"--data", "/tmp/x-devserver-unused", "--http-idle-timeout", "99999999999"}, "bad --http-idle-timeout"},
    };
    for (const auto& c : cases) {
        QProcess p;
        p.start(testsupport::DevServer::executablePath(), c.args);
        // A server that accepted the arguments would keep running, so the wait would time out and
        // fail the row here.
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_TRUE(p.readAllStandardError().contains(c.says)) << c.says;
        EXPECT_FALSE(p.readAllStandardOutput().contains("devserver ready"));
    }
}


// scripts/run keeps the ports in a file: a restart listens where the clients already set up for
// the last run connect, unless a port was taken meanwhile.
TEST(DevServerProcess, ListensAgainOnTheLastRunsPortsWhileTheyAreFree) {
    // Declared before the server so that it is destroyed after it; the ports file must outlast
    // every start in this test.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString portsFile = dir.filePath(QStringLiteral("ports"));
    testsupport::DevServer::Options options;
    // The command line asks for time port 0, any free port, on every start. Getting the same port
    // again therefore shows that the remembered one is preferred to the 0.
    options.extraArgs = {QStringLiteral("--ports-file"), portsFile, QStringLiteral("--time-port"), QStringLiteral("0")};
    testsupport::DevServer server(options);
    auto portOf = [](const QString& address) { return address.section(QLatin1Char(':'), -1).toUShort(); };
    struct Ports {
        quint16 http, im, time;
    };
    auto current = [&] { return Ports{portOf(server.httpBase()), portOf(server.imAddress()), portOf(server.timeAddress())}; };

    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    const Ports first = current();
    ASSERT_NE(first.http, 0);
    ASSERT_NE(first.im, 0);
    ASSERT_NE(first.time, 0);
    QFile file(portsFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(file.readAll()),
              QStringLiteral("http=%1\nim=%2\ntime=%3\n").arg(first.http).arg(first.im).arg(first.time));
    // Closed so that the same QFile can be opened again after the third start and read from the
    // beginning.
    file.close();

    server.stop();
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    const Ports second = current();
    EXPECT_EQ(second.http, first.http);
    EXPECT_EQ(second.im, first.im);
    EXPECT_EQ(second.time, first.time);
    const auto config = ClientConfig::load(server.clientConfigPath());
    ASSERT_TRUE(config.config);
    EXPECT_TRUE(config.config->routeFileUrl.startsWith(QStringLiteral("http://127.0.0.1:%1").arg(first.http)));

    // The REST port taken by another program: a free one instead, the others kept, the file updated.
    server.stop();
    // Can listen only once the stopped server has released the port, and stays in scope to the end
    // of the test, so the port is still taken while the server starts.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, first.http));
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    const Ports third = current();
    EXPECT_NE(third.http, first.http);
    EXPECT_EQ(third.im, first.im);
    EXPECT_EQ(third.time, first.time);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith(QStringLiteral("http=%1\n").arg(third.http).toLatin1()));
}

TEST(DevServerProcess, AnswersTimeQueriesOnTheLoopbackAddress) {
    testsupport::DevServer::Options options;
    options.extraArgs = {QStringLiteral("--time-port"), QStringLiteral("0")};
    testsupport::DevServer server(options);
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    const quint16 port = server.timeAddress().section(QLatin1Char(':'), -1).toUShort();
    ASSERT_NE(port, 0);
    QUdpSocket socket;
    ASSERT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
    const qint64 t1 = QDateTime::currentMSecsSinceEpoch();
    // The same transmit stamp goes into the request and into the check of the reply, which ties
    // the reply to this request.
    const quint64 transmit = Sntp::toNtpTimestamp(t1);
    // An SNTP packet without optional fields is 48 bytes, so this also checks that the whole
    // request was sent.
    ASSERT_EQ(socket.writeDatagram(Sntp::buildRequest(transmit), QHostAddress::LocalHost, port), 48);
    ASSERT_TRUE(socket.waitForReadyRead(10000));
    const QByteArray reply = socket.receiveDatagram().data();
    const qint64 t4 = QDateTime::currentMSecsSinceEpoch();
    QString why;
    const auto offset = Sntp::offsetFromReply(reply, transmit, t1, t4, &why);
    ASSERT_TRUE(offset.has_value()) << why.toStdString();
    // The same clock on both sides.
    EXPECT_LT(std::abs(*offset), 1.0);

    // Anything but a client request goes unanswered.
    const struct {
        // The first byte holds the version in bits 3 to 5 and the mode in bits 0 to 2. 0x1b is 3 *
        // 8 + 3, version 3 and client mode 3, so the first packet is wrong only in its length. (4
        // << 3) | 4 is version 4 with mode 4, and 3 is client mode with version 0.
        const char* what;
        QByteArray request;
    } refused[] = {
        {"too short", QByteArray(20, '\x1b')},
        {"a server's packet (mode 4)", [] { QByteArray b(48, '\0'); b[0] = char((4 << 3) | 4); return b; }()},
        {"version 0", [] { QByteArray b(48, '\0'); b[0] = char(3); return b; }()},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        // Calling the handler directly makes silence visible as an empty result, with no need to
        // wait for a datagram that never comes.
        EXPECT_TRUE(devserver::TimeServer::answer(r.request, t1, t1).isEmpty());
    }
}

}  // namespace
