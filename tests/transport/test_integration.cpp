// The transport against the real local server on loopback. Timers and the network clock are fake
// (the test moves them); the link, the server and its replies are real.
#include "RawImClient.h"
#include "TransportFixture.h"

#include "server/SharedContext.h"
#include "support/DevServer.h"
#include "transport/AutoReLoginDaemon.h"
#include "transport/LocalUDPDataSender.h"
#include "transport/QoS4SendDaemon.h"

#include <QJsonArray>

namespace {

// The application's context as far as the transport reads it: the IM address.
class AddressOnlyContext : public SharedContext {
public:
    std::shared_ptr<IPServer> ip = std::make_shared<IPServer>();
    std::shared_ptr<IPServer> ipServer() override { return ip; }
    QX_HttpRestHelper* httpHelper() override { return nullptr; }
    HttpServiceManager* httpManager() override { return nullptr; }
    ToastWindow* window() override { return nullptr; }
    void setServerInfo(const std::optional<ServerConfigInfo>&) override {}
    void getConfigJson() override {}
    void appVersionUpdate() override {}
};

struct Session {
    QString uid;
    QString token;
};

class TransportIntegrationTest : public TransportTest {
protected:
    static void SetUpTestSuite() {
        server = new testsupport::DevServer(testsupport::DevServer::Options{.seedDemo = true, .smsCode = {}, .writeClientConfig = true,
                                                                         .testEndpoints = true, .extraArgs = {}});
        started = server->start();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(started) << server->errorText().toStdString();
        TransportTest::SetUp();
        imAddress = server->imAddress();
        context.ip->IM_SERVER_IP = imAddress;
        LocalUDPSocketProvider::sharedInstance().setSharedContext(&context);
        ASSERT_TRUE(control.open(imAddress));
        control.control({{"receiptDelayMs", 0}, {"receiptLossPercent", 0}, {"relayTwice", false}});
        a = session("demo1");
        b = session("demo2");
        ASSERT_FALSE(a.uid.isEmpty());
        ASSERT_FALSE(b.uid.isEmpty());
        currentUid = a.uid;
        imAddress.clear();  // the provider takes the address from the context
    }

    Session session(const QString& account) {
        const QJsonObject r = control.control({{"session", account}});
        return {r.value("uid").toString(), r.value("token").toString()};
    }

    // Signs the transport in as A the way the account does: sign-in on every open link,
    // followed by the re-login daemon's immediate attempt.
    void signInTransport() {
        LocalUDPSocketProvider& provider = LocalUDPSocketProvider::sharedInstance();
        provider.setLinkServerBlock([](const QString& token, const QString& uid) {
            LocalUDPDataSender::sharedInstance().sendLogin(uid, token);
            AutoReLoginDaemon::sharedInstance().start(true);
        });
        provider.configLoginUid(a.uid, a.token);
        ASSERT_TRUE(RawImClient::spinUntil([this] { return ClientCoreSDK::sharedInstance().connectedToServer(); }));
    }

    void signInPeer() { ASSERT_EQ(peer.signIn(b.uid, b.token), 200); }
    void signInTransportAndPeer() {
        signInTransport();
        ASSERT_TRUE(peer.open(server->imAddress()));
        signInPeer();
    }

    ChatMessagePtr textTo(const QString& to, const QString& txt) {
        auto m = std::make_shared<ChatMessage>();
        MessageFactory::initWithTxt(*m, txt, 0, "Demo One", "1", to, to, {});
        return m;
    }

    QJsonObject peerChatTo(const QString& to, const QString& fp, const QString& txt) {
        return {{"route", "2"}, {"msgType", 5}, {"type", 0}, {"tid", to}, {"gId", b.uid}, {"fp", fp},
                {"txt", txt},   {"time", 1},    {"isBot", false}};
    }

    int clientReceiptsAtServer(const QString& fp) {
        return int(control.control({{"clientReceiptsFor", fp}}).value("count").toInteger());
    }

    static testsupport::DevServer* server;
    static bool started;
    AddressOnlyContext context;
    RawImClient control{false};
    RawImClient peer;
    Session a, b;
};

testsupport::DevServer* TransportIntegrationTest::server = nullptr;
bool TransportIntegrationTest::started = false;

}  // namespace

TEST_F(TransportIntegrationTest, TwoUsersExchangeMessagesWithReceipts) {
    signInTransportAndPeer();
    EXPECT_EQ(account->imLoginSuccesses, 1);

    auto m = textTo(b.uid, QStringLiteral("你好 B"));
    ASSERT_EQ(LocalUDPDataSender::sharedInstance().sendCommonData(m), 0);
    ASSERT_TRUE(RawImClient::spinUntil([&] { return account->wasReceived(m->fp); }));
    EXPECT_EQ(QoS4SendDaemon::sharedInstance().size(), 0);
    const auto atPeer = peer.waitFor([&](const QJsonObject& p) { return p.value("fp").toString() == m->fp; });
    ASSERT_TRUE(atPeer);
    EXPECT_EQ(atPeer->value("fid").toString(), a.uid);
    EXPECT_EQ(atPeer->value("txt").toString(), QStringLiteral("你好 B"));
    const qint64 firstSeq = atPeer->value("seq").toInteger();
    EXPECT_GE(firstSeq, 1);

    peer.send(peerChatTo(a.uid, "b-1", "hello A"));
    ASSERT_TRUE(peer.waitFor([](const QJsonObject& p) {
        return p.value("msgType").toInteger() == 3 && p.value("ack").toString() == "b-1";
    }));
    ASSERT_TRUE(RawImClient::spinUntil([&] { return account->common.size() == 1; }));
    const ChatMessagePtr got = account->common.first();
    EXPECT_EQ(got->txt, "hello A");
    EXPECT_EQ(got->fid, b.uid);
    EXPECT_EQ(got->sendStatus, 3);
    EXPECT_EQ(got->seq, firstSeq + 1) << "one sequence per conversation";
    EXPECT_TRUE(RawImClient::spinUntil([&] { return clientReceiptsAtServer("b-1") == 1; }));
}

TEST_F(TransportIntegrationTest, DuplicatedFrameIsReceiptedTwiceAndDispatchedOnce) {
    signInTransportAndPeer();
    control.control({{"relayTwice", true}});
    peer.send(peerChatTo(a.uid, "dup-1", "twice"));
    ASSERT_TRUE(RawImClient::spinUntil([&] { return clientReceiptsAtServer("dup-1") == 2; }));
    EXPECT_EQ(account->common.size(), 1);
}

TEST_F(TransportIntegrationTest, AfterADroppedLinkTheUnacknowledgedPacketIsResentAndDeliveredOnce) {
    signInTransportAndPeer();
    const int signInsBefore = account->loginMessages.size();

    control.control({{"receiptLossPercent", 100}});
    auto m = textTo(b.uid, "survives a drop");
    LocalUDPDataSender::sharedInstance().sendCommonData(m);
    ASSERT_TRUE(peer.waitFor([&](const QJsonObject& p) { return p.value("fp").toString() == m->fp; }));
    EXPECT_TRUE(QoS4SendDaemon::sharedInstance().exist(m->fp));

    control.control({{"receiptLossPercent", 0}, {"dropLinksOf", a.uid}});
    LocalUDPSocketProvider& provider = LocalUDPSocketProvider::sharedInstance();
    ASSERT_TRUE(RawImClient::spinUntil([&] { return !provider.isConnected(); }));
    EXPECT_FALSE(ClientCoreSDK::sharedInstance().connectedToServer());

    clock->advance(LocalUDPSocketProvider::kReconnectDelayMs);
    ASSERT_TRUE(RawImClient::spinUntil([&] { return account->loginMessages.size() > signInsBefore; }));
    EXPECT_TRUE(ClientCoreSDK::sharedInstance().connectedToServer());

    clock->advance(QoS4SendDaemon::kTickMs);  // the next resend tick writes it again
    ASSERT_TRUE(RawImClient::spinUntil([&] { return account->wasReceived(m->fp); }));
    EXPECT_EQ(m->retryCount, 1);
    peer.control({});  // everything relayed to the peer before this answer has arrived
    EXPECT_EQ(peer.countFp(m->fp), 1);
}

TEST_F(TransportIntegrationTest, MalformedFramesAreIgnoredAndTheLinkStaysUp) {
    signInTransportAndPeer();
    LocalUDPSocketProvider& provider = LocalUDPSocketProvider::sharedInstance();
    QWebSocket* socket = provider.socket();
    testsupport::LogCapture log;

    const QJsonObject raw[] = {
        {{"rawFrameTo", a.uid}, {"rawFrame", "just text"}, {"rawAsText", true}},
        {{"rawFrameTo", a.uid}, {"rawFrame", "{\"msgType\": 5,"}},
        {{"rawFrameTo", a.uid}, {"rawFrame", "[1, 2, 3]"}},
        {{"rawFrameTo", a.uid}, {"rawFrame", "{\"fp\": \"no-type\", \"txt\": \"x\"}"}},
        {{"rawFrameTo", a.uid}, {"rawFrame", "{\"msgType\": 5, \"fp\": \"huge\", \"time\": 1e300}"}},
        {{"rawFrameTo", a.uid}, {"rawFrame", "{\"msgType\": 1e30, \"fp\": \"huge-type\"}"}},
    };
    for (const auto& r : raw) control.control(r);
    peer.send(peerChatTo(a.uid, "after-junk", "still here"));
    ASSERT_TRUE(RawImClient::spinUntil([&] { return account->common.size() == 1; }));
    EXPECT_EQ(account->common.first()->fp, "after-junk");
    EXPECT_TRUE(provider.isConnected());
    EXPECT_EQ(provider.socket(), socket);
    EXPECT_EQ(clientReceiptsAtServer("huge"), 0);
    // A text frame is noticed by its size; what it says is no business of the default log.
    EXPECT_TRUE(log.contains("Received text: 9 chars, ignored"));
    EXPECT_FALSE(log.contains("just text"));
    EXPECT_GE(log.all().count(QStringLiteral("无法解析")), 5);
}

TEST_F(TransportIntegrationTest, OversizedFrameClosesTheLinkUnreadAndTheClientSignsInAgain) {
    signInTransportAndPeer();
    LocalUDPSocketProvider& provider = LocalUDPSocketProvider::sharedInstance();
    QWebSocket* socket = provider.socket();
    testsupport::LogCapture log;
    bool closed = false;
    QObject watch;
    QObject::connect(socket, &QWebSocket::disconnected, &watch, [&] { closed = true; });

    // 1.1 MB in one binary frame: refused by its length before the payload is buffered.
    control.control({{"rawFrameTo", a.uid}, {"rawFrame", QString(1024, 'x')}, {"rawRepeat", 1100}});
    ASSERT_TRUE(RawImClient::spinUntil([&] { return closed; }));
    EXPECT_EQ(socket->closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    EXPECT_FALSE(log.contains("xxxxxxxx"));

    // The provider reconnects after its delay and signs in again; chats flow as before.
    clock->advance(LocalUDPSocketProvider::kReconnectDelayMs);
    ASSERT_TRUE(RawImClient::spinUntil([&] { return ClientCoreSDK::sharedInstance().connectedToServer(); }));
    peer.send(peerChatTo(a.uid, "after-oversized", "still here"));
    ASSERT_TRUE(RawImClient::spinUntil([&] { return account->common.size() == 1; }));
    EXPECT_EQ(account->common.first()->fp, "after-oversized");
}

TEST_F(TransportIntegrationTest, ServerRefusesBadSignInsAndAnswersKeepAlives) {
    ASSERT_TRUE(peer.open(server->imAddress()));
    EXPECT_EQ(peer.signIn(b.uid, "not-the-token"), 403);
    EXPECT_EQ(peer.signIn("99999999", b.token), 404);
    EXPECT_EQ(peer.signIn(b.uid, b.token), 200);
    EXPECT_EQ(peer.signIn(b.uid, b.token), 401);
    peer.send({{"route", "1"}, {"tid", "0"}});
    EXPECT_TRUE(peer.waitFor([](const QJsonObject& p) { return p.value("msgType").toInteger() == 4; }));
}

TEST_F(TransportIntegrationTest, ServerRelaysGroupChatsAndStoresForOfflineUsers) {
    signInTransport();
    const QJsonArray groups = control.control({{"groupsOf", a.uid}}).value("groups").toArray();
    ASSERT_FALSE(groups.isEmpty());
    const QString gid = groups.first().toString();

    // B has no device signed in: the chat waits for B.
    const qint64 offlineBefore = control.control({{"offlineCountFor", b.uid}}).value("count").toInteger();
    auto toGroup = std::make_shared<ChatMessage>();
    MessageFactory::initWithTxt(*toGroup, "to the group", 2, "Demo One", "1", gid, gid, {b.uid});
    LocalUDPDataSender::sharedInstance().sendCommonData(toGroup);
    ASSERT_TRUE(RawImClient::spinUntil([&] { return account->wasReceived(toGroup->fp); }));
    EXPECT_EQ(control.control({{"offlineCountFor", b.uid}}).value("count").toInteger(), offlineBefore + 1);

    ASSERT_TRUE(peer.open(server->imAddress()));
    signInPeer();
    peer.send({{"route", "2"}, {"msgType", 5}, {"type", 2}, {"gId", gid}, {"tid", gid}, {"fp", "g-b-1"},
               {"txt", "from B"}, {"time", 1}});
    ASSERT_TRUE(RawImClient::spinUntil([&] { return account->common.size() == 1; }));
    EXPECT_EQ(account->common.first()->gId, gid);
    EXPECT_EQ(account->common.first()->type, 2u);
    EXPECT_GE(account->common.first()->seq, 2);
}

TEST_F(TransportIntegrationTest, SignOutLeavesNoLinkAndNoReconnect) {
    signInTransport();
    auto devices = [this] { return control.control({{"devicesOf", a.uid}}).value("count").toInteger(); };
    EXPECT_EQ(devices(), 1);
    ASSERT_EQ(LocalUDPDataSender::sharedInstance().sendLoginout(), 0);
    ASSERT_EQ(framesOfRoute("3").size(), 1);
    EXPECT_EQ(framesOfRoute("3").first().value("msgType").toInteger(), 13);
    LocalUDPSocketProvider& provider = LocalUDPSocketProvider::sharedInstance();
    provider.configLoginUid(QString(), QString());
    EXPECT_FALSE(ClientCoreSDK::sharedInstance().isInitialed());
    EXPECT_TRUE(RawImClient::spinUntil([&] { return devices() == 0; }));
    clock->advance(60000);  // a reconnect would have started opening by now
    ASSERT_TRUE(provider.socket());
    EXPECT_EQ(provider.socket()->state(), QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(framesOfRoute("0").size() <= 2) << "no sign-in after sign-out";
}
