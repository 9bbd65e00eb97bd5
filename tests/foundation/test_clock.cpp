/*
 * Tests a clock that corrects the device time by asking a time server, and the checks on the
 * server's answers. ClockHarness supplies a fake clock, reachability, system events and server
 * associations; a test builds the util from its config, feeds it answers and moves time, then
 * reads realDate. Offsets are device minus server, so the corrected time is the device time minus
 * the offset. Without a network the last recorded time is carried forward by uptime. One suite
 * runs a real exchange over loopback, and the last tests pass hand-made packets straight to Sntp.
 */
#include "foundation/DateFormat.h"
#include "foundation/GRealTimeUtil.h"
#include "support/FakeClock.h"
#include "support/FakeNetwork.h"
#include "support/TestSupport.h"
#include "support/Wait.h"

#include <QHostAddress>
#include <QUdpSocket>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

constexpr qint64 kDeviceMs = 1'700'000'000'000LL;  // 2023-11-14 22:13:20 UTC

// An SNTP server on 127.0.0.1 whose clock is the device's fake clock moved by a fixed amount.
class LoopbackSntpServer {
public:
    LoopbackSntpServer(std::shared_ptr<Clock> clock, double serverMinusDeviceSeconds)
        : clock_(std::move(clock)), shift_(serverMinusDeviceSeconds) {
        // Port 0 lets the system pick a free port, so the test must ask port() for the number
        // before it builds the util's config.
        socket_.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&socket_, &QUdpSocket::readyRead, [this] { answer(); });
    }
    quint16 port() const { return socket_.localPort(); }
    int answered = 0;

private:
    void answer() {
        // One readyRead signal can stand for several datagrams, so the queue is emptied before
        // returning.
        while (socket_.hasPendingDatagrams()) {
            QHostAddress from;
            quint16 fromPort = 0;
            QByteArray request(int(socket_.pendingDatagramSize()), '\0');
            socket_.readDatagram(request.data(), request.size(), &from, &fromPort);
            // The client's transmit time occupies bytes 40 to 47, so a shorter request could not
            // be read below.
            if (request.size() < 48)
                continue;
            // Reading the device's own fake clock makes the difference exact: with a shift of -30
            // the server is 30,000 ms behind.
            const qint64 serverMs = clock_->nowMs() + qint64(shift_ * 1000.0);
            QByteArray reply(48, '\0');
            reply[0] = char((0 << 6) | (4 << 3) | 4);  // version 4, server
            reply[1] = 2;                              // stratum
            // The client's transmit time is sent back as the originate time, which is how the
            // client matches an answer to its query; see the "another query" row in AnswerChecks.
            const quint64 originate = qFromBigEndian<quint64>(request.constData() + 40);
            qToBigEndian<quint64>(originate, reply.data() + 24);
            // Receive and transmit times are equal, and the fake clock stands still during the
            // exchange, so the round trip counts as zero and the offset comes out exact.
            qToBigEndian<quint64>(Sntp::toNtpTimestamp(serverMs), reply.data() + 32);
            qToBigEndian<quint64>(Sntp::toNtpTimestamp(serverMs), reply.data() + 40);
            socket_.writeDatagram(reply, from, fromPort);
            ++answered;
        }
    }

    std::shared_ptr<Clock> clock_;
    double shift_;
    QUdpSocket socket_;
};

// Shared fakes for the tests. A test that wants another reachability replaces the pointer before
// calling config(), since the config takes its copy there. The harness is declared ahead of the
// util in each test, so it outlives it.
struct ClockHarness {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kDeviceMs, 1000.0);
    std::shared_ptr<FakeReachability> reachability = std::make_shared<FakeReachability>();
    std::shared_ptr<SystemTimeEvents> events = std::make_shared<SystemTimeEvents>();
    FakeAssociations associations;

    // Passing false leaves the factory unset, and the util then talks to a real server over UDP.
    GRealTimeUtil::Config config(bool fakeAssociation = true) {
        GRealTimeUtil::Config c;
        c.host = QStringLiteral("time.test");
        c.port = 123;
        c.clock = clock;
        // The same object serves as clock and timer source, so advance() both moves the time and
        // fires the timers that fall due.
        c.timers = clock;
        c.reachability = reachability;
        c.timeEvents = events;
        if (fakeAssociation)
            c.makeAssociation = associations.factory();
        return c;
    }
};

qint64 ms(const QDateTime& d) { return d.toMSecsSinceEpoch(); }

}  // namespace

// The offset's sign against a real SNTP exchange over loopback.
struct SignCase {
    // In seconds, positive when the server is ahead. Zero cannot be used, because the test takes
    // an offset of 0 to mean that no answer has come.
    double serverMinusDevice;
};
class NetworkClockSignTest : public ::testing::TestWithParam<SignCase> {};

TEST_P(NetworkClockSignTest, RealDateIsTheServersTime) {
    ClockHarness h;
    LoopbackSntpServer server(h.clock, GetParam().serverMinusDevice);
    auto config = h.config(false);
    config.host = QStringLiteral("127.0.0.1");
    config.port = server.port();
    GRealTimeUtil util(config);
    // The answer arrives through the real event loop, so the test has to wait although the fake
    // clock stands still.
    ASSERT_TRUE(waitUntil([&] { return util.networkOffset() != 0; })) << "no answer from the loopback server";
    EXPECT_DOUBLE_EQ(util.networkOffset(), -GetParam().serverMinusDevice);  // device minus server
    // With the server 45.5 s ahead, the offset is -45.5 and the date is the device time plus
    // 45,500 ms; the half second must survive.
    EXPECT_EQ(ms(util.realDate()), kDeviceMs + qint64(GetParam().serverMinusDevice * 1000));
    EXPECT_EQ(server.answered, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkClockSignTest,
                         ::testing::Values(SignCase{-30.0},     // server 30 s behind the device
                                           SignCase{45.5},      // server ahead
                                           SignCase{-3600.0}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(NetworkClockTest, WithoutNetworkTheClockAdvancesByUptimeOnlyEvenWhenTheDeviceClockJumps) {
    ClockHarness h;
    h.reachability = std::make_shared<FakeReachability>(Reachability::NotReachable);
    GRealTimeUtil util(h.config());
    const qint64 first = ms(util.realDate());
    EXPECT_EQ(first, kDeviceMs);  // nothing recorded: the device time, recorded
    EXPECT_DOUBLE_EQ(util.newestNetTime().netTime, kDeviceMs / 1000.0);

    // setNowMs moves the device clock but not the uptime, while advance moves both. The date is
    // the recorded time plus the uptime passed since, so the jump must not show.
    h.clock->setNowMs(kDeviceMs + 5 * 3600 * 1000);  // the user moves the clock 5 h ahead
    h.clock->advance(10'000);                       // 10 s pass
    EXPECT_EQ(ms(util.realDate()), first + 10'000);
    h.clock->setNowMs(kDeviceMs - 86400 * 1000);     // and back a day
    h.clock->advance(2'500);
    // Uptime has grown by 10,000 + 2,500 ms since the recording, whatever the device clock says.
    EXPECT_EQ(ms(util.realDate()), first + 12'500);
    EXPECT_DOUBLE_EQ(util.newestNetTime().netTime, kDeviceMs / 1000.0);  // fallback records nothing
}

TEST(NetworkClockTest, ACorrectedTimeIsCarriedForwardWhenTheNetworkGoes) {
    ClockHarness h;
    GRealTimeUtil util(h.config());
    EXPECT_EQ(util.networkOffset(), 0);  // no usable answer yet
    // answer() delivers an offset and returns whether the util accepted it. Here the device is 30
    // s fast.
    ASSERT_TRUE(h.associations.answer(30.0));
    EXPECT_EQ(util.networkOffset(), 30.0);
    EXPECT_EQ(ms(util.realDate()), kDeviceMs - 30'000);
    h.clock->advance(1000);
    EXPECT_EQ(ms(util.realDate()), kDeviceMs + 1000 - 30'000);  // re-recorded on every call

    h.reachability->setStatus(Reachability::NotReachable);
    // The last recording was made at device time +1 s, corrected by -30 s. This jump is ignored
    // and the next 4 s of uptime are added, giving +5 s - 30 s.
    h.clock->setNowMs(kDeviceMs + 999'999);
    h.clock->advance(4000);
    EXPECT_EQ(ms(util.realDate()), kDeviceMs + 5000 - 30'000);
}

TEST(NetworkClockTest, UnknownReachabilityCountsAsReachable) {
    ClockHarness h;
    h.reachability = std::make_shared<FakeReachability>(Reachability::Unknown);
    GRealTimeUtil util(h.config());
    ASSERT_TRUE(h.associations.answer(-12.0));
    EXPECT_TRUE(util.networkReachable());
    // The offset of -12 s is applied, which adds 12 s. Had Unknown counted as offline, the plain
    // device time would have come back.
    EXPECT_EQ(ms(util.realDate()), kDeviceMs + 12'000);
}

TEST(NetworkClockTest, AnUnreadableBootTimeAddsNothing) {
    ClockHarness h;
    h.clock->setUptimeUnavailable(true);
    h.reachability = std::make_shared<FakeReachability>(Reachability::NotReachable);
    GRealTimeUtil util(h.config());
    // -1 marks an unreadable uptime and must not enter the sum as a reading.
    EXPECT_EQ(util.uptime(), -1);
    const qint64 first = ms(util.realDate());
    h.clock->advance(7000);
    // With no uptime to measure by, elapsed time counts as zero, so the offline date stands still
    // although 7 s have passed.
    EXPECT_EQ(ms(util.realDate()), first);
}

// An offset offered to a fresh util, and whether it should be accepted.
struct MoveCase {
    double offset;
    bool taken;
};
class NetworkClockAnswerLimitTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(NetworkClockAnswerLimitTest, AnAnswerMovingTheClockByMoreThanADayIsIgnored) {
    ClockHarness h;
    GRealTimeUtil util(h.config());
    EXPECT_EQ(h.associations.answer(GetParam().offset), GetParam().taken);
    // A refused answer leaves the offset at its initial 0, so the date stays the device time.
    EXPECT_EQ(util.networkOffset(), GetParam().taken ? GetParam().offset : 0.0);
    EXPECT_EQ(ms(util.realDate()), GetParam().taken ? kDeviceMs - qint64(GetParam().offset * 1000) : kDeviceMs);
}

// The limit is inclusive and works in both directions: exactly 86,400 s is accepted, half a second
// more is refused.
INSTANTIATE_TEST_SUITE_P(Cases, NetworkClockAnswerLimitTest,
                         ::testing::Values(MoveCase{30.0, true}, MoveCase{-86400.0, true},
                                           MoveCase{86400.5, false}, MoveCase{-86401.0, false},
                                           MoveCase{3 * 86400.0, false}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(NetworkClockTest, TheDayLimitIsMeasuredFromTheClocksCurrentTime) {
    // After a correction of 20 h, a further answer of 40 h is only 20 h away from the clock.
    ClockHarness h;
    GRealTimeUtil util(h.config());
    ASSERT_TRUE(h.associations.answer(20 * 3600.0));
    // Measured from the uncorrected device time, 40 h would exceed the limit; measured from the
    // current 20 h correction it is a move of 20 h.
    ASSERT_TRUE(h.associations.answer(40 * 3600.0));
    EXPECT_FALSE(h.associations.answer(-10 * 3600.0));  // 50 h from the current 40 h correction
}

TEST(NetworkClockTest, QueriesGoOutNoMoreOftenThanEvery64Seconds) {
    ClockHarness h;
    GRealTimeUtil util(h.config());
    EXPECT_EQ(h.associations.totalQueries(), 1);  // at creation
    // Explicit calls, a reachability change and a clock change all fall within 64 s of the query
    // at creation, so none of them may send another.
    util.beginCheckTime();
    util.updateRealTime();
    h.clock->advance(30'000);
    h.reachability->setStatus(Reachability::ReachableViaWiFi);
    h.events->significantTimeChange();
    EXPECT_EQ(h.associations.totalQueries(), 1);
    h.clock->advance(34'000);  // 64 s: the periodic poll while there is no answer
    EXPECT_EQ(h.associations.totalQueries(), 2);
    // The poll just sent a query, so the 64 s wait has started again and this call is held back
    // too.
    util.updateRealTime();
    EXPECT_EQ(h.associations.totalQueries(), 2);
    h.clock->advance(64'000);
    EXPECT_EQ(h.associations.totalQueries(), 3);
}

TEST(NetworkClockTest, AfterAnAnswerThePollSlowsDown) {
    ClockHarness h;
    GRealTimeUtil util(h.config());
    // The first poll runs out with no answer, so the timer is armed once more at the short
    // interval.
    h.clock->advance(64'000);  // poll with no answer yet
    ASSERT_EQ(h.associations.totalQueries(), 2);
    ASSERT_TRUE(h.associations.answer(1.0));
    // The answer alone does not change a timer that is already running; it still fires at 128 s,
    // and that poll picks the long interval.
    h.clock->advance(64'000);  // this poll re-arms the timer at the long interval
    const int afterSwitch = h.associations.totalQueries();
    h.clock->advance(1000'000);
    EXPECT_EQ(h.associations.totalQueries(), afterSwitch);
    // 1,000 s + 24 s makes 1,024 s, the poll interval once an answer is in.
    h.clock->advance(24'000);
    EXPECT_EQ(h.associations.totalQueries(), afterSwitch + 1);
}

struct RefreshCase {
    const char* name;
    // Passed as a raw number so that a value outside the known states, 7, can be tried as well.
    int status;
    bool refreshes;
};
class NetworkClockRefreshTest : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(NetworkClockRefreshTest, ReachabilityChangeRefreshesOnlyWhenReachable) {
    ClockHarness h;
    auto config = h.config();
    // A very long interval keeps the periodic poll out of the count, so a second query can come
    // only from the status change.
    config.pollWhileUnsetSeconds = 100000;
    GRealTimeUtil util(config);
    util.setNoNetToNetNeedUpdateTime(true);
    int reported = -99;
    util.networkStatusChange([&](int s) { reported = s; });
    // Gets past the 64 s limit between queries; otherwise the refresh would be held back and the
    // reachable cases would fail.
    h.clock->advance(100'000);
    h.reachability->setStatus(GetParam().status);
    // The listener hears of the change even when the status does not lead to a refresh.
    EXPECT_EQ(reported, GetParam().status);
    EXPECT_EQ(h.associations.totalQueries(), GetParam().refreshes ? 2 : 1) << GetParam().name;
    // With noNetToNetNeedUpdateTime every refresh builds a new association.
    EXPECT_EQ(int(h.associations.made.size()), GetParam().refreshes ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkClockRefreshTest,
                         ::testing::Values(RefreshCase{"not reachable", 0, false},
                                           RefreshCase{"cellular", 1, true},
                                           RefreshCase{"wifi", 2, true},
                                           RefreshCase{"other", 7, false}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(NetworkClockTest, ClockAndTimeZoneChangesRefresh) {
    ClockHarness h;
    auto config = h.config();
    config.pollWhileUnsetSeconds = 100000;
    GRealTimeUtil util(config);
    // Exactly 64 s after the last query is already enough for the next one to go out.
    h.clock->advance(64'000);
    h.events->timeZoneChanged();
    EXPECT_EQ(h.associations.totalQueries(), 2);
    h.clock->advance(64'000);
    h.events->significantTimeChange();
    EXPECT_EQ(h.associations.totalQueries(), 3);
}

TEST(NetworkClockTest, RealDateOriginAndTexts) {
    // The override is global to the process, so it is taken back at the end of the test for the
    // sake of later tests.
    DateFormat::setDeviceTimeZoneOverride(QTimeZone("Asia/Shanghai"));
    ClockHarness h;
    // 2023-07-04 00:00:00 in Shanghai.
    const qint64 midnight = QDateTime(QDate(2023, 7, 4), QTime(0, 0), QTimeZone("Asia/Shanghai")).toMSecsSinceEpoch();
    h.clock->setNowMs(midnight);
    h.reachability = std::make_shared<FakeReachability>(Reachability::NotReachable);
    GRealTimeUtil util(h.config());
    EXPECT_EQ(util.realDateOrigin(), midnight / 1000);
    h.clock->advance((23 * 3600 + 59 * 60 + 59) * 1000LL);
    // The device is now at 23:59:59, which is 86,399 s after midnight, and the origin is still the
    // start of that same day in Shanghai.
    EXPECT_EQ(util.realDateOrigin(), midnight / 1000);
    EXPECT_EQ(util.realDateStr(), "2023-07-04 23:59:59");
    EXPECT_EQ(GRealTimeUtil::timeStrFromLongDate(midnight / 1000), "2023-07-04 00:00:00");
    EXPECT_EQ(GRealTimeUtil::timeStrToLongLongWithStr("2023-07-04 00:00:00", "yyyy-MM-dd HH:mm:ss"),
              double(midnight / 1000));
    DateFormat::setDeviceTimeZoneOverride(std::nullopt);
}

TEST(NetworkClockTest, TimeServerSettings) {
    struct Row {
        QString setting;
        QString host;
        quint16 port;
    } rows[] = {
        {"", "pool.ntp.org", 123},           {"time.test", "time.test", 123},
        {"time.test:1123", "time.test", 1123}, {"127.0.0.1:9", "127.0.0.1", 9},
        {"::1", "::1", 123},                 {"[::1]:4123", "::1", 4123},
        {"time.test:notaport", "time.test:notaport", 123},
    };
    // The part after a colon is a port only if it is a number; otherwise the whole text stays the
    // host. A bare IPv6 address keeps its colons, so it needs square brackets to carry a port.
    for (const auto& r : rows) {
        GRealTimeUtil::Config c;
        GRealTimeUtil::applyTimeServerSetting(c, r.setting);
        EXPECT_EQ(c.host, r.host) << r.setting.toStdString();
        EXPECT_EQ(c.port, r.port) << r.setting.toStdString();
        // Choosing a server must not install an association factory.
        EXPECT_FALSE(c.makeAssociation);
    }
    for (const char* setting : {"", "time.test"}) {
        GRealTimeUtil::Config c;
        GRealTimeUtil::applyTimeServerSetting(c, setting);
        EXPECT_FALSE(c.off) << setting;
    }
    // The word is recognised in any mix of case and with blanks around it, and the host keeps its
    // default.
    for (const char* setting : {"off", "OFF", " Off "}) {
        GRealTimeUtil::Config off;
        GRealTimeUtil::applyTimeServerSetting(off, setting);
        EXPECT_TRUE(off.off) << setting;
        EXPECT_EQ(off.host, QStringLiteral("pool.ntp.org"));
    }
}

TEST(NetworkClockTest, ASwitchedOffTimeServerAsksNothingAndLogsNothing) {
    ClockHarness h;
    // The fake factory stays in the config, so an association made in spite of the setting would
    // appear in h.associations.made.
    auto config = h.config();
    GRealTimeUtil::applyTimeServerSetting(config, QStringLiteral("off"));
    // Capturing starts before the util is built, so messages from its creation are caught too.
    testsupport::LogCapture log;
    GRealTimeUtil util(config);
    int reported = -99;
    util.networkStatusChange([&](int s) { reported = s; });
    util.beginCheckTime();
    util.updateRealTime();
    h.reachability->setStatus(Reachability::NotReachable);
    h.reachability->setStatus(Reachability::ReachableViaWiFi);
    h.events->significantTimeChange();
    h.events->timeZoneChanged();
    // 3,000 s is longer than both poll intervals, so a timer left running would have fired.
    h.clock->advance(3'000'000);
    util.updateRealTime();
    EXPECT_TRUE(h.associations.made.empty());
    EXPECT_EQ(reported, Reachability::ReachableViaWiFi);  // network changes still reach their listener
    EXPECT_EQ(ms(util.realDate()), h.clock->nowMs());    // the device's time
    EXPECT_EQ(log.entries(), QStringList());
}

// The SNTP answer checks -------------------------------------------------------------------------

namespace {
// Builds a server answer with the three timestamps at bytes 24, 32 and 40. A smaller size cuts off
// the end to imitate a short packet.
QByteArray reply(int leap, int version, int mode, int stratum, quint64 originate, quint64 receive, quint64 transmit,
                 int size = 48) {
    QByteArray r(48, '\0');
    // Leap takes the top two bits, version the next three and mode the low three: 0, 4 and 4 give
    // 32 + 4 = 36.
    r[0] = char((leap << 6) | (version << 3) | mode);
    r[1] = char(stratum);
    qToBigEndian<quint64>(originate, r.data() + 24);
    qToBigEndian<quint64>(receive, r.data() + 32);
    qToBigEndian<quint64>(transmit, r.data() + 40);
    return r.left(size);
}
}  // namespace

TEST(SntpTest, AnswerChecks) {
    // The added low bits keep the stamp from being a plain millisecond value, so the comparison
    // has to cover the full 64 bits; "another query" is off by just 1.
    const quint64 sent = Sntp::toNtpTimestamp(kDeviceMs) | 0x5;
    // The server is 30 s behind the device, which makes the expected offset +30.
    const quint64 server = Sntp::toNtpTimestamp(kDeviceMs - 30'000);
    // The two good rows differ from the refused ones in a single field, so a failing row names the
    // check that broke. Strata 1 and 2 pass, while 0 and 16 do not.
    struct Row {
        const char* name;
        QByteArray data;
        std::optional<double> offset;
    } rows[] = {
        {"good", reply(0, 4, 4, 2, sent, server, server), 30.0},
        {"version 3", reply(0, 3, 4, 1, sent, server, server), 30.0},
        {"short", reply(0, 4, 4, 2, sent, server, server, 47), std::nullopt},
        {"client mode", reply(0, 4, 3, 2, sent, server, server), std::nullopt},
        {"version 1", reply(0, 1, 4, 2, sent, server, server), std::nullopt},
        {"unsynchronised", reply(3, 4, 4, 2, sent, server, server), std::nullopt},
        {"kiss of death", reply(0, 4, 4, 0, sent, server, server), std::nullopt},
        {"stratum 16", reply(0, 4, 4, 16, sent, server, server), std::nullopt},
        {"another query", reply(0, 4, 4, 2, sent + 1, server, server), std::nullopt},
        {"no transmit time", reply(0, 4, 4, 2, sent, server, 0), std::nullopt},
    };
    for (const auto& row : rows) {
        const auto got = Sntp::offsetFromReply(row.data, sent, kDeviceMs, kDeviceMs);
        // Stops at the first disagreement on acceptance; a refused row has no offset to compare.
        ASSERT_EQ(got.has_value(), row.offset.has_value()) << row.name;
        if (got) {
            EXPECT_NEAR(*got, *row.offset, 1e-3) << row.name;
        }
    }
}

TEST(SntpTest, OffsetAllowsForTheRoundTrip) {
    // Sent at 0, server received at 10.1 and answered at 10.2 (server clock), back at 0.3: the
    // device is 10 s behind the server.
    const quint64 sent = Sntp::toNtpTimestamp(kDeviceMs);
    // The two differences, 10.1 - 0 and 10.2 - 0.3, average to 10.0, so the 0.1 s delay each way
    // cancels out. As the offset is device minus server, the sign is negative.
    const auto got = Sntp::offsetFromReply(
        reply(0, 4, 4, 2, sent, Sntp::toNtpTimestamp(kDeviceMs + 10'100), Sntp::toNtpTimestamp(kDeviceMs + 10'200)),
        sent, kDeviceMs, kDeviceMs + 300);
    ASSERT_TRUE(got);
    EXPECT_NEAR(*got, -10.0, 1e-3);
}
