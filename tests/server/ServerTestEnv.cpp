/*
 * Keeps the test program's secrets in memory, and gives the tests their shared local server, the
 * configuration that points at it and a small HTTP server that keeps what it is sent.
 * installServerConfig() takes its file path from server(), so asking for the configuration also
 * brings the shared server up. CapturingServer works through Qt signals, so a request is read and
 * answered only while the test runs an event loop.
 */
#include "ServerTestEnv.h"

#include "storage/SecretStore.h"

#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>

namespace servertest {
namespace {

class Env : public ::testing::Environment {
public:
    void SetUp() override {
        // Secrets stay in memory: no keychain and no file outside the test's folders.
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
    }
    void TearDown() override { SecretStore::setShared(nullptr); }
};

[[maybe_unused]] Env* const g_env = static_cast<Env*>(::testing::AddGlobalTestEnvironment(new Env));

}  // namespace

testsupport::DevServer& server() {
    testsupport::DevServer::Options o;
    o.seedDemo = true;
    return testsupport::suiteDevServer(o);
}

ClientConfig installServerConfig() {
    const auto loaded = ClientConfig::load(server().clientConfigPath());
    // EXPECT lets the function go on to return a value; after a failed load nothing is installed
    // and the caller gets a default configuration.
    EXPECT_TRUE(loaded.config.has_value()) << loaded.error.toStdString();
    if (loaded.config) ClientConfig::install(*loaded.config);
    return loaded.config.value_or(ClientConfig());
}

CapturingServer::CapturingServer(QByteArray body) : body_(std::move(body)) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        QTcpSocket* s = server_.nextPendingConnection();
        // A request may arrive in several pieces, so each connection gathers its own bytes, kept
        // alive by the connected lambda.
        auto pending = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::readyRead, [this, s, pending] {
            *pending += s->readAll();
            const qsizetype end = pending->indexOf("\r\n\r\n");
            if (end < 0) return;
            qsizetype length = 0;
            for (const QByteArray& line : pending->left(end).split('\n'))
                if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
            // Waits for the body too: with the header ending at 30 and a length of 5, 39 bytes are
            // needed.
            if (pending->size() < end + 4 + length) return;
            requests_ += *pending;
            pending->clear();
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                     QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
            s->disconnectFromHost();
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    });
}

QString CapturingServer::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

}  // namespace servertest
