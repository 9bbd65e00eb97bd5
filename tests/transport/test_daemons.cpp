// Timer-driven behaviour on a fake clock: resending and loss, keep-alive watch, re-login, the
// receive-side memory, and the sender's rules.
#include "TransportFixture.h"

#include "foundation/Queue.h"
#include "foundation/UserDefaults.h"
#include "support/Wait.h"
#include "transport/AutoReLoginDaemon.h"
#include "transport/ConfigEntity.h"
#include "transport/KeepAliveDaemon.h"
#include "transport/LocalUDPDataSender.h"
#include "transport/QoS4ReciveDaemon.h"
#include "transport/QoS4SendDaemon.h"

namespace {

class DaemonTest : public TransportTest {
protected:
    ChatMessagePtr textPacket(const QString& txt = QStringLiteral("hi")) {
        auto m = std::make_shared<ChatMessage>();
        MessageFactory::initWithTxt(*m, txt, 0, "n", "1", "9", "9", {});
        return m;
    }
};

}  // namespace

TEST_F(DaemonTest, ResendWaitsMoreThanThreeSecondsFromRegistration) {
    const struct {
        qint64 registeredBeforeTick;
        bool resent;
    } cases[] = {{2000, false}, {3000, false}, {3001, true}, {4999, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.registeredBeforeTick);
        QoS4SendDaemon& qos = QoS4SendDaemon::sharedInstance();
        qos.clear();
        qos.startup(false);
        clock->advance(QoS4SendDaemon::kTickMs - c.registeredBeforeTick);
        auto m = textPacket();
        ASSERT_EQ(LocalUDPDataSender::sharedInstance().sendCommonData(m), 0);
        frames.clear();
        clock->advance(c.registeredBeforeTick);
        EXPECT_EQ(framesOfRoute("2").size(), c.resent ? 1 : 0);
        EXPECT_EQ(m->retryCount, c.resent ? 1 : 0);
    }
}

TEST_F(DaemonTest, UnacknowledgedPacketIsResentOnEveryTickUntilItsReceipt) {
    QoS4SendDaemon& qos = QoS4SendDaemon::sharedInstance();
    qos.startup(false);
    clock->advance(3000);
    auto m = textPacket();
    LocalUDPDataSender::sharedInstance().sendCommonData(m);
    frames.clear();
    clock->advance(2000);  // tick at 5 s: registered 2 s ago
    EXPECT_TRUE(framesOfRoute("2").isEmpty());
    clock->advance(5000);  // tick at 10 s
    clock->advance(5000);  // tick at 15 s
    EXPECT_EQ(framesOfRoute("2").size(), 2);
    qos.remove(m->fp);
    clock->advance(5000);
    EXPECT_EQ(framesOfRoute("2").size(), 2);
}

TEST_F(DaemonTest, PacketIsLostWhenCreatedMoreThan300SecondsBeforeTheTick) {
    const struct {
        qint64 age;
        bool lost;
    } cases[] = {{300000, false}, {300001, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        account->lost.clear();
        QoS4SendDaemon& qos = QoS4SendDaemon::sharedInstance();
        qos.clear();
        auto m = textPacket();
        m->sendStatus = 0;
        m->seq = 4;
        m->time = clock->nowMs() + QoS4SendDaemon::kTickMs - c.age;
        qos.put(m);
        qos.startup(false);
        clock->advance(QoS4SendDaemon::kTickMs);
        ASSERT_EQ(account->lost.size(), c.lost ? 1 : 0);
        EXPECT_EQ(qos.exist(m->fp), !c.lost);
        if (c.lost) {
            const MessagePtr clone = account->lost.first().first();
            EXPECT_NE(clone.get(), m.get());
            EXPECT_EQ(clone->fp, m->fp);
            EXPECT_EQ(clone->seq, 0);
        }
    }
}

TEST_F(DaemonTest, LostPacketsAreDroppedSilentlyWithoutReceiver) {
    ClientCoreSDK::sharedInstance().setMessageQoSEvent(nullptr);
    QoS4SendDaemon& qos = QoS4SendDaemon::sharedInstance();
    auto m = textPacket();
    m->time -= 400000;
    qos.put(m);
    qos.run();
    EXPECT_EQ(qos.size(), 0);
    EXPECT_TRUE(account->lost.isEmpty());
}

TEST_F(DaemonTest, ReadReceiptIsResentWithAllItsFields) {
    auto r = std::make_shared<ChatMessage>();
    r->fid = "42";
    r->tid = "9";
    r->route = "8";
    r->msgType = 18;
    r->seq = 7;
    r->time = clock->nowMs();
    r->fp = MessageFactory::genFingerPrint("42", double(r->time));
    QoS4SendDaemon::sharedInstance().startup(false);
    LocalUDPDataSender::sharedInstance().sendReadMessage(r);
    frames.clear();
    clock->advance(QoS4SendDaemon::kTickMs);
    const auto resent = framesOfRoute("8");
    ASSERT_EQ(resent.size(), 1);
    EXPECT_EQ(resent.first().value("fid").toString(), "42");
    EXPECT_EQ(resent.first().value("seq").toInteger(), 7);
}

TEST_F(DaemonTest, SenderRefusesNoPacketAndKeepsFirstRegistration) {
    LocalUDPDataSender& sender = LocalUDPDataSender::sharedInstance();
    EXPECT_EQ(sender.sendCommonData(nullptr), LocalUDPDataSender::kNoPacket);
    EXPECT_EQ(sender.sendReadMessage(nullptr), LocalUDPDataSender::kNoPacket);
    EXPECT_EQ(sender.sendAckMsgData(nullptr), LocalUDPDataSender::kNoPacket);
    EXPECT_EQ(QoS4SendDaemon::sharedInstance().size(), 0);

    QoS4SendDaemon::sharedInstance().startup(false);
    auto m = textPacket();
    EXPECT_EQ(sender.sendCommonData(m), 0);
    clock->advance(2000);
    EXPECT_EQ(sender.sendCommonData(m), 0);  // a second write does not move the registration
    frames.clear();
    clock->advance(3000);  // tick: 5 s since the first registration, 3 s since the second
    EXPECT_EQ(framesOfRoute("2").size(), 1);
}

TEST_F(DaemonTest, SignOutBeforeSignInSendsNothingAndReleases) {
    ClientCoreSDK& core = ClientCoreSDK::sharedInstance();
    core.initCore();
    EXPECT_EQ(LocalUDPDataSender::sharedInstance().sendLoginout(), 0);
    EXPECT_TRUE(framesOfRoute("3").isEmpty());
    EXPECT_FALSE(core.isInitialed());
}

TEST_F(DaemonTest, SignInPacketNeverLogsItsToken) {
    testsupport::LogCapture log;
    LocalUDPDataSender::sharedInstance().sendLogin("42", "SeCrEt-ToKeN-9876");
    ASSERT_EQ(framesOfRoute("0").size(), 1);
    EXPECT_EQ(framesOfRoute("0").first().value("token").toString(), "SeCrEt-ToKeN-9876");
    EXPECT_FALSE(log.contains("SeCrEt-ToKeN-9876"));
    EXPECT_TRUE(log.contains("发送的消息"));
    EXPECT_EQ(account->offlineTimeRecords, 1);
    EXPECT_EQ(ClientCoreSDK::sharedInstance().currentLoginToken(), "SeCrEt-ToKeN-9876");
}

TEST_F(DaemonTest, KeepAliveDeclaresLossAtTheFirstTickThreeHundredSecondsAfterArming) {
    KeepAliveDaemon& ka = KeepAliveDaemon::sharedInstance();
    int lost = 0;
    ka.setNetworkConnectionLostObserver([&lost] { ++lost; });
    ka.start(false);
    clock->advance(300000);  // ticks at 60..300 s: armed at 60 s, 240 s of silence
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(framesOfRoute("1").size(), 5);
    clock->advance(60000);  // tick at 360 s: 300 s since arming
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(framesOfRoute("1").size(), 6);  // that tick's keep-alive still went out
    EXPECT_FALSE(ka.isKeepAliveRunning());
    clock->advance(600000);
    EXPECT_EQ(lost, 1);
}

TEST_F(DaemonTest, KeepAliveRepliesKeepTheLinkAlive) {
    KeepAliveDaemon& ka = KeepAliveDaemon::sharedInstance();
    int lost = 0;
    ka.setNetworkConnectionLostObserver([&lost] { ++lost; });
    ka.start(false);
    for (int i = 0; i < 30; ++i) {
        clock->advance(60000);
        ka.updateGetKeepAliveResponseFromServerTimstamp();
    }
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(ka.isKeepAliveRunning());
}

TEST_F(DaemonTest, KeepAliveIntervalIsRoundedDownToWholeSeconds) {
    KeepAliveDaemon::setKEEP_ALIVE_INTERVAL(1500);
    KeepAliveDaemon::sharedInstance().start(false);
    clock->advance(999);
    EXPECT_TRUE(framesOfRoute("1").isEmpty());
    clock->advance(1);
    EXPECT_EQ(framesOfRoute("1").size(), 1);
}

TEST_F(DaemonTest, KeepAliveStopDisarmsTheWatch) {
    KeepAliveDaemon& ka = KeepAliveDaemon::sharedInstance();
    ka.start(true);
    EXPECT_NE(ka.lastGetKeepAliveResponseFromServerTimstamp(), 0);
    ka.stop();
    EXPECT_EQ(ka.lastGetKeepAliveResponseFromServerTimstamp(), 0);
}

TEST_F(DaemonTest, ReLoginSendsSignInAfterFiveSecondsThenWaitsLongerEachTime) {
    AutoReLoginDaemon& rl = AutoReLoginDaemon::sharedInstance();
    rl.start(true);
    clock->advance(5000);
    EXPECT_TRUE(framesOfRoute("0").isEmpty()) << "no token kept yet";

    ClientCoreSDK::sharedInstance().setCurrentLogin("42", "tok");
    clock->advance(4999);
    EXPECT_TRUE(framesOfRoute("0").isEmpty());
    clock->advance(1);
    EXPECT_EQ(framesOfRoute("0").size(), 1);
    clock->advance(5000);
    EXPECT_EQ(framesOfRoute("0").size(), 2);
    clock->advance(9999);
    EXPECT_EQ(framesOfRoute("0").size(), 2);
    clock->advance(1);
    EXPECT_EQ(framesOfRoute("0").size(), 3);
    rl.stop();
    clock->advance(100000);
    EXPECT_EQ(framesOfRoute("0").size(), 3);
}

TEST_F(DaemonTest, ReceiveMemoryKeepsFirstStampAndForgetsAfterTenMinutes) {
    QoS4ReciveDaemon& rd = QoS4ReciveDaemon::sharedInstance();
    rd.addRecievedWithFingerPrint("a");
    clock->advance(400000);
    rd.addRecievedWithFingerPrint("a");  // keeps the first stamp
    rd.addRecievedWithFingerPrint("b");
    clock->advance(199999);
    rd.run();
    EXPECT_TRUE(rd.hasRecieved("a"));
    clock->advance(1);
    rd.run();
    EXPECT_FALSE(rd.hasRecieved("a"));
    EXPECT_TRUE(rd.hasRecieved("b"));
}

TEST_F(DaemonTest, ReceiveMemoryIsBoundedAndClearedAtRelease) {
    QoS4ReciveDaemon& rd = QoS4ReciveDaemon::sharedInstance();
    for (int i = 0; i < QoS4ReciveDaemon::kMaxEntries + 10; ++i) rd.addRecievedWithFingerPrint(QString::number(i));
    EXPECT_EQ(rd.size(), QoS4ReciveDaemon::kMaxEntries);
    EXPECT_FALSE(rd.hasRecieved("0"));
    EXPECT_TRUE(rd.hasRecieved(QString::number(QoS4ReciveDaemon::kMaxEntries + 9)));
    for (int i = 0; i < QoS4ReciveDaemon::kMaxSourceFps + 1; ++i) rd.addRecievedWithSourceFp(QString::number(i));
    EXPECT_EQ(rd.sourceFpCount(), QoS4ReciveDaemon::kMaxSourceFps);
    rd.addRecievedWithSourceFp("");
    EXPECT_FALSE(rd.hasRecievedSourceFp(""));

    ClientCoreSDK::sharedInstance().initCore();
    EXPECT_TRUE(rd.isRunning());
    ClientCoreSDK::sharedInstance().releaseCore();
    EXPECT_EQ(rd.size(), 0);
    EXPECT_EQ(rd.sourceFpCount(), 0);
}

TEST_F(DaemonTest, ResendTableIsSafeFromTheMessageQueueAndTheMainThreadAtOnce) {
    auto queue = SerialQueue::create("com.im.message.queue");
    QoS4SendDaemon& qos = QoS4SendDaemon::sharedInstance();
    qos.startup(false);
    QStringList fps;
    std::mutex fpsMutex;
    queue->async([&] {
        for (int i = 0; i < 500; ++i) {
            auto m = textPacket(QString::number(i));
            LocalUDPDataSender::sharedInstance().sendCommonData(m);
            std::lock_guard<std::mutex> lock(fpsMutex);
            fps.append(m->fp);
        }
    });
    // Meanwhile the main thread ticks and takes receipts.
    bool done = false;
    queue->async([&done] { Queue::main()->async([&done] { done = true; }); });
    while (!done) {
        clock->advance(5000);
        QStringList snapshot;
        {
            std::lock_guard<std::mutex> lock(fpsMutex);
            snapshot = fps;
        }
        for (const QString& fp : snapshot) qos.remove(fp);
        QCoreApplication::processEvents();
    }
    testsupport::drainMainQueue();
    for (const QString& fp : fps) qos.remove(fp);
    EXPECT_EQ(fps.size(), 500);
    EXPECT_EQ(qos.size(), 0);
}

TEST_F(DaemonTest, SenseModesSetKeepAliveIntervalAndTimeOut) {
    const struct {
        int mode, interval, timeOut;
    } cases[] = {{0, 3000, 10000}, {2, 30000, 61000}, {4, 120000, 241000}, {5, 120000, 241000}, {-1, 120000, 241000}};
    for (const auto& c : cases) {
        ConfigEntity::setSenseMode(c.mode);
        EXPECT_EQ(KeepAliveDaemon::getKEEP_ALIVE_INTERVAL(), c.interval) << c.mode;
        EXPECT_EQ(KeepAliveDaemon::getNETWORK_CONNECTION_TIME_OUT(), c.timeOut) << c.mode;
    }
}
