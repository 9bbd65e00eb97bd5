// The sender's log of long packets and the keep-alive interval at the ends of its range.
#include "TransportFixture.h"

#include "server/ServerConfigFlow.h"
#include "transport/KeepAliveDaemon.h"
#include "transport/LocalUDPDataSender.h"

#include <limits>

namespace {

class SenderLimitsTest : public TransportTest {};

TEST_F(SenderLimitsTest, LongPacketIsCutInTheLogButSentWhole) {
    const QString txt = QStringLiteral("长").repeated(300000);  // 900,000 bytes of UTF-8
    auto m = std::make_shared<ChatMessage>();
    MessageFactory::initWithTxt(*m, txt, 0, "n", "1", "9", "9", {});
    // The capture has to exist before the send, or the entry would go past it.
    testsupport::LogCapture log;
    EXPECT_EQ(LocalUDPDataSender::sharedInstance().sendCommonData(m), LocalUDPDataSender::kOk);
    QString entry;
    for (const QString& e : log.entries())
        if (e.contains(QStringLiteral("----发送的消息--"))) entry = e;
    ASSERT_FALSE(entry.isEmpty());
    // size() counts UTF-16 units, of which the text alone has 300,000, so staying below 5000
    // proves the cut.
    EXPECT_LT(entry.size(), 5000);
    EXPECT_TRUE(entry.contains(QStringLiteral(" bytes)")));
    EXPECT_FALSE(entry.contains(u'\uFFFD'));  // no character cut in two
    ASSERT_EQ(frames.size(), 1);
    // The frame carries the full text, so the shortening must work on a copy made for the log.
    EXPECT_EQ(frames.first().value("txt").toString(), txt);
}

TEST_F(SenderLimitsTest, KeepAliveIntervalBeyondTheIntRangeIsClamped) {
    // Plain narrowing would keep only the low 32 bits: 2^32 and the smallest qint64 would become
    // 0, and the largest would become -1. Each must stop at the nearer end of int instead, while
    // 45000 passes unchanged.
    const struct {
        qint64 ms;
        int stored;
    } cases[] = {
        {std::numeric_limits<qint64>::max(), std::numeric_limits<int>::max()},
        {qint64(1) << 32, std::numeric_limits<int>::max()},
        {std::numeric_limits<qint64>::min(), std::numeric_limits<int>::min()},
        {45000, 45000},
    };
    for (const auto& c : cases) {
        KeepAliveDaemon::setKEEP_ALIVE_INTERVAL(c.ms);
        EXPECT_EQ(KeepAliveDaemon::getKEEP_ALIVE_INTERVAL(), c.stored) << c.ms;
        KeepAliveDaemon::setNETWORK_CONNECTION_TIME_OUT(c.ms);
        EXPECT_EQ(KeepAliveDaemon::getNETWORK_CONNECTION_TIME_OUT(), c.stored) << c.ms;
    }
}

TEST_F(SenderLimitsTest, HugeKeepAliveFromTheAppConfigDoesNotTickEverySecond) {
    // "keepalive" beyond 64 bits once became a negative interval, which ticks every second.
    const auto ms = ServerConfigFlow::keepAliveInterval({{"keepalive", "99999999999999999999"}});
    ASSERT_TRUE(ms);
    KeepAliveDaemon::setKEEP_ALIVE_INTERVAL(*ms);
    KeepAliveDaemon::sharedInstance().start(false);
    // In ten minutes a one-second tick would have sent keep-alive frames of route "1".
    clock->advance(600000);
    EXPECT_TRUE(framesOfRoute("1").isEmpty());
    // The daemon is a shared instance that outlives this test, so its timer is stopped here.
    KeepAliveDaemon::sharedInstance().stop();
}

}  // namespace
