// The server's limits, met the way a client that does not play by the rules would: request
// bodies and WebSocket frames above the limit are refused from their headers, before they are
// read; a chunked or overlong stream is cut; connections that do not sign in, do not finish
// their request in time or, signed in, go silent beyond the keep-alive time-out are closed.
#include "support/DevServer.h"
#include "transport/RawImClient.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QUrl>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// A bare TCP connection that keeps what it receives.
class RawTcp {
public:
    RawTcp() {
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { received += socket_.readAll(); });
    }
    bool open(const QString& address) {
        const QUrl url(address);
        socket_.connectToHost(url.host(), quint16(url.port()));
        return RawImClient::spinUntil([this] { return socket_.state() == QAbstractSocket::ConnectedState; });
    }
    void write(const QByteArray& bytes) { socket_.write(bytes); }
    bool isOpen() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    // Waits until the server has closed the connection (bounded).
    bool waitClosed(int timeoutMs = 5000) {
        return RawImClient::spinUntil([this] { return socket_.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    }
    bool waitReceived(const QByteArray& text, int timeoutMs = 5000) {
        return RawImClient::spinUntil([&] { return received.contains(text); }, timeoutMs);
    }
    QByteArray statusLine() const { return received.left(received.indexOf("\r\n")); }
    // The status line of the last answer.
    QByteArray lastStatusLine() const {
        const qsizetype at = received.lastIndexOf("HTTP/1.1 ");
        return at < 0 ? QByteArray() : received.mid(at, received.indexOf("\r\n", at) - at);
    }
    qint64 unsent() const { return socket_.bytesToWrite(); }

    QByteArray received;

private:
    QTcpSocket socket_;
};

QByteArray post(const QByteArray& path, const QByteArray& headers) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + headers + "\r\n";
}

class ServerLimitsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new testsupport::DevServer(testsupport::DevServer::Options{
            .seedDemo = true, .smsCode = {}, .writeClientConfig = false, .testEndpoints = true, .extraArgs = {}});
        started_ = server_->start();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(started_) << server_->errorText().toStdString(); }

    static inline testsupport::DevServer* server_ = nullptr;
    static inline bool started_ = false;
};

TEST_F(ServerLimitsTest, ADeclaredBodyAboveTheLimitIsRefusedBeforeItArrives) {
    const struct {
        const char* name;
        QByteArray path;
        qint64 length;
    } cases[] = {
        {"a REST request of 256 MiB", "/api/dev/echo", 256 * kMiB},
        {"a REST request a byte above 8 MiB", "/api/dev/echo", 8 * kMiB + 1},
        {"an unknown path", "/nothing/here", 16 * kMiB},
        {"an upload a byte above 64 MiB", "/api/files/fileUpload/a/b", 64 * kMiB + 1},
        {"an upload of 2 GiB", "/api/files/saveUpload/a/b/c/1", 2048 * kMiB},
        {"a length beyond 64 bits", "/api/dev/echo", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawTcp link;
        ASSERT_TRUE(link.open(server_->httpBase()));
        const QByteArray length = c.length < 0 ? QByteArray("99999999999999999999999") : QByteArray::number(c.length);
        link.write(post(c.path, "Content-Length: " + length + "\r\n") + "{\"first\":\"bytes\"");
        EXPECT_TRUE(link.waitClosed());
        EXPECT_EQ(link.statusLine(), c.length < 0 ? "HTTP/1.1 400 Bad Request" : "HTTP/1.1 413 Payload Too Large");
    }
}

TEST_F(ServerLimitsTest, BodiesWithinTheLimitAreServed) {
    // 8 MiB to a REST endpoint (answered, though not JSON): the connection stays for the next.
    RawTcp link;
    ASSERT_TRUE(link.open(server_->httpBase()));
    link.write(post("/api/dev/echo", "Content-Length: " + QByteArray::number(8 * kMiB) + "\r\n") + QByteArray(8 * kMiB, 'x'));
    ASSERT_TRUE(link.waitReceived("\r\n\r\n", 20000));
    EXPECT_EQ(link.statusLine(), "HTTP/1.1 200 OK");
    EXPECT_TRUE(link.isOpen()) << "the connection stays for the next request";

    // 9 MiB to an upload address under wrong keys: refused from the head, the body unread.
    RawTcp upload;
    ASSERT_TRUE(upload.open(server_->httpBase()));
    upload.write(post("/api/files/fileUpload/not/keys", "Content-Length: " + QByteArray::number(9 * kMiB) + "\r\n"));
    ASSERT_TRUE(upload.waitReceived("\r\n\r\n", 20000));
    EXPECT_EQ(upload.statusLine(), "HTTP/1.1 404 Not Found");
    EXPECT_TRUE(upload.waitClosed());
}

TEST_F(ServerLimitsTest, AStreamThatGoesOnBeyondTheLimitIsCut) {
    QByteArray chunked = post("/api/dev/echo", "Transfer-Encoding: chunked\r\n");
    const QByteArray mib(kMiB, 'x');
    for (int i = 0; i < 16; ++i) chunked += QByteArray::number(kMiB, 16) + "\r\n" + mib + "\r\n";
    chunked += "0\r\n\r\n";
    // Bodies that keep going after their declared length: the rest reads as the next request.
    const QByteArray lying = post("/api/dev/echo", "Content-Length: 2\r\n") + "{}POST /x HTTP/1.1\r\nX: " +
                             QByteArray(4 * kMiB, 'y');
    const QByteArray garbage = post("/api/dev/echo", "Content-Length: 2\r\n") + "{}" + QByteArray(100, '\x01');
    const QByteArray both = post("/api/dev/echo", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n") + "0\r\n\r\n";
    const QByteArray badChunk = post("/api/dev/echo", "Transfer-Encoding: chunked\r\n") + "zz\r\nabc\r\n";
    const QByteArray hugeChunk = post("/api/dev/echo", "Transfer-Encoding: chunked\r\n") + "7fffffffffff\r\nabc";
    const QByteArray upgrade =
        "GET /api/dev/echo HTTP/1.1\r\nHost: x\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray status;
    } cases[] = {
        {"16 MiB in chunks", chunked, "HTTP/1.1 413 Payload Too Large"},
        {"more than declared", lying, "HTTP/1.1 431 Request Header Fields Too Large"},
        {"garbage after the body", garbage, "HTTP/1.1 400 Bad Request"},
        // What only QHttpServer's parser refuses: it closes without an answer.
        {"a request line it cannot read", "POST /api/dev/echo HTTTP/1.1\r\nContent-Length: 0\r\n\r\n", ""},
        {"a head without end", "POST /api/dev/echo HTTP/1.1\r\nX: " + QByteArray(kMiB, 'h'),
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"length and chunks", both, "HTTP/1.1 400 Bad Request"},
        {"a chunk size that is no number", badChunk, "HTTP/1.1 400 Bad Request"},
        {"a chunk above the limit", hugeChunk, "HTTP/1.1 413 Payload Too Large"},
        {"an upgrade to a WebSocket", upgrade, "HTTP/1.1 400 Bad Request"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawTcp link;
        ASSERT_TRUE(link.open(server_->httpBase()));
        link.write(c.bytes);
        EXPECT_TRUE(link.waitClosed(20000));
        EXPECT_EQ(link.lastStatusLine(), c.status);
    }
}

// A WebSocket handshake by hand, then frame headers as given.
class RawWebSocket : public RawTcp {
public:
    bool handshake(const QString& address) {
        if (!open(address)) return false;
        write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        return waitReceived("\r\n\r\n") && received.startsWith("HTTP/1.1 101");
    }
    // A masked binary frame header declaring `length` payload bytes, and the first of them.
    void frameHeader(quint64 length, const QByteArray& firstBytes) {
        QByteArray h("\x82\xff", 2);
        char size[8];
        qToBigEndian(length, size);
        h += QByteArray(size, 8);
        h += QByteArray("\0\0\0\0", 4);  // the zero mask leaves the payload as it is
        write(h + firstBytes);
    }
    // The code of the server's close frame; 0 when none came.
    int closeCode() const {
        const QByteArray frames = received.mid(received.indexOf("\r\n\r\n") + 4);
        if (frames.size() < 4 || quint8(frames[0]) != 0x88) return 0;
        return quint8(frames[2]) << 8 | quint8(frames[3]);
    }
};

TEST_F(ServerLimitsTest, AnIncomingFrameAboveOneMiBClosesTheLinkFromItsHeader) {
    for (const quint64 length : {quint64(512 * kMiB), quint64(kMiB + 1)}) {
        SCOPED_TRACE(length);
        RawWebSocket link;
        ASSERT_TRUE(link.handshake(server_->imAddress()));
        link.frameHeader(length, R"({"route":"1","tid":"0"})");
        // At once, not when the rest of the frame fails to come.
        EXPECT_TRUE(link.waitClosed(2000));
        EXPECT_EQ(link.closeCode(), 1009) << "too much data";
    }
}

TEST_F(ServerLimitsTest, AMessageAboveOneMiBClosesTheLinkWhileOneBelowIsServed) {
    RawImClient control;
    ASSERT_TRUE(control.open(server_->imAddress()));
    const QJsonObject s = control.control({{"session", "demo2"}});
    const QString uid = s.value("uid").toString();
    const auto packet = [&uid](const QString& fp, qsizetype textBytes) {
        return QJsonObject{{"route", "2"}, {"type", 0}, {"msgType", 5}, {"tid", uid}, {"fp", fp},
                           {"txt", QString(textBytes, u'z')}};
    };
    RawImClient link;
    ASSERT_TRUE(link.open(server_->imAddress()));
    ASSERT_EQ(link.signIn(uid, s.value("token").toString()), 200);
    link.send(packet("below", 900 * 1024));
    EXPECT_TRUE(link.waitFor([](const QJsonObject& p) { return p.value("ack").toString() == "below"; }));
    // Sent in frames of 512 KiB: each frame is allowed, the message is not.
    link.send(packet("above", 2 * kMiB));
    EXPECT_TRUE(RawImClient::spinUntil([&] { return !link.isOpen(); }));
    EXPECT_FALSE(link.waitFor([](const QJsonObject& p) { return p.value("ack").toString() == "above"; }, 100));
}

// With short time-outs.
class ServerTimeoutsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.errorText().toStdString(); }

    testsupport::DevServer server{testsupport::DevServer::Options{
        .seedDemo = true, .smsCode = {}, .writeClientConfig = false, .testEndpoints = true,
        .extraArgs = {"--im-sign-in-timeout", "300", "--http-request-timeout", "300", "--http-idle-timeout", "400"}}};
};

TEST_F(ServerTimeoutsTest, AnImLinkWithoutSignInIsClosedAfterTheTimeOut) {
    RawImClient control;
    ASSERT_TRUE(control.open(server.imAddress()));
    const QJsonObject s = control.control({{"session", "demo1"}});
    RawImClient signedIn, signedOut, silent, keptAlive;
    for (RawImClient* c : {&signedIn, &signedOut, &silent, &keptAlive}) ASSERT_TRUE(c->open(server.imAddress()));
    ASSERT_EQ(signedIn.signIn(s.value("uid").toString(), s.value("token").toString()), 200);
    ASSERT_EQ(signedOut.signIn(s.value("uid").toString(), s.value("token").toString()), 200);
    signedOut.send({{"route", "3"}, {"tid", "0"}, {"msgType", 13}});
    keptAlive.send({{"route", "1"}, {"tid", "0"}});
    EXPECT_TRUE(keptAlive.waitFor([](const QJsonObject& p) { return p.value("msgType").toInteger() == 4; }));
    keptAlive.send({{"route", "0"}, {"fid", s.value("uid")}, {"token", "wrong"}});

    ASSERT_TRUE(RawImClient::spinUntil([&] { return !silent.isOpen() && !signedOut.isOpen() && !keptAlive.isOpen(); }));
    EXPECT_TRUE(signedIn.isOpen()) << "a signed-in link stays";
    EXPECT_TRUE(control.isOpen()) << "so does a test's control link";

    // A connection that never finishes the WebSocket handshake goes the same way.
    RawTcp handshake;
    ASSERT_TRUE(handshake.open(server.imAddress()));
    handshake.write("GET / HTTP/1.1\r\nHost: x\r\n");
    EXPECT_TRUE(handshake.waitClosed(5000));
}

TEST_F(ServerTimeoutsTest, AnHttpRequestNotFinishedInTimeAndAnIdleConnectionAreClosed) {
    RawTcp partialHead, partialBody, idle;
    for (RawTcp* c : {&partialHead, &partialBody, &idle}) ASSERT_TRUE(c->open(server.httpBase()));
    partialHead.write("POST /api/dev/echo HTTP/1.1\r\nHost: x\r\n");
    partialBody.write(post("/api/dev/echo", "Content-Length: 100\r\n") + "{\"a\":");
    idle.write(post("/api/dev/echo", "Content-Length: 2\r\n") + "{}");
    ASSERT_TRUE(idle.waitReceived("\r\n\r\n"));
    EXPECT_EQ(idle.statusLine(), "HTTP/1.1 200 OK");

    for (RawTcp* c : {&partialHead, &partialBody}) {
        EXPECT_TRUE(c->waitClosed());
        EXPECT_EQ(c->statusLine(), "HTTP/1.1 408 Request Timeout");
    }
    EXPECT_TRUE(idle.waitClosed());

    RawTcp silent;
    ASSERT_TRUE(silent.open(server.httpBase()));
    EXPECT_TRUE(silent.waitClosed());
}

// A signed-in link is kept open by any frame, keep-alives included, and closed once it has sent
// nothing for the time-out (1.5 s here, 15 keep-alive intervals of the test: a wide margin for a
// loaded machine).
TEST(ImKeepAliveTest, ASignedInLinkThatGoesSilentIsClosed) {
    testsupport::DevServer server{testsupport::DevServer::Options{
        .seedDemo = true, .smsCode = {}, .writeClientConfig = false, .testEndpoints = true,
        .extraArgs = {"--im-keep-alive-timeout", "1500"}}};
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    RawImClient control;
    ASSERT_TRUE(control.open(server.imAddress()));
    const QJsonObject s = control.control({{"session", "demo1"}});
    RawImClient silent, kept;
    for (RawImClient* c : {&silent, &kept}) {
        ASSERT_TRUE(c->open(server.imAddress()));
        ASSERT_EQ(c->signIn(s.value("uid").toString(), s.value("token").toString()), 200);
    }
    QElapsedTimer sinceKeepAlive;
    sinceKeepAlive.start();
    ASSERT_TRUE(RawImClient::spinUntil(
        [&] {
            if (sinceKeepAlive.elapsed() >= 100) {
                kept.send({{"route", "1"}, {"tid", "0"}});
                sinceKeepAlive.restart();
            }
            return !silent.isOpen();
        },
        20000));
    EXPECT_TRUE(kept.isOpen()) << "a link that keeps sending stays";
    EXPECT_TRUE(control.isOpen()) << "so does a test's control link";
    EXPECT_EQ(control.control({{"devicesOf", s.value("uid")}}).value("count").toInt(), 1);
    // Silent in turn, it goes too.
    EXPECT_TRUE(RawImClient::spinUntil([&] { return !kept.isOpen(); }, 20000));
}

}  // namespace
