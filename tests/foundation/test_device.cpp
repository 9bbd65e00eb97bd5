/*
 * Checks hardware, battery, network and ping readings against inputs the tests control, plus a few
 * live readings of the machine. Files under /proc and /sys come from a temporary folder that
 * FixtureRoot installs, while batteries, interfaces and echo clients are replaced by fakes handed
 * to the managers. Timers run on a FakeClock, so polls and timeouts happen when a test advances it
 * and not by waiting. Results come back through small delegates that count or record calls, and
 * these must be set before the action under test. The loopback ping uses a real client and
 * therefore accepts two outcomes.
 */
#include "foundation/DeviceInfo.h"
#include "foundation/PingTester.h"
#include "support/FakeClock.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::FakeClock;

namespace {
// Maps an absolute path into the fixture folder: "/proc/stat" becomes root + "/proc/stat". The
// leading slash has to go, because QDir::filePath returns an absolute argument unchanged and the
// write would then aim at the real file. A failed ASSERT here leaves this helper, not the calling
// test.
void writeFile(const QString& root, const QString& absolute, const QByteArray& content) {
    const QString path = QDir(root).filePath(absolute.mid(1));
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Points /proc and /sys at a folder of fixtures for the life of the object.
struct FixtureRoot {
    QTemporaryDir dir;
    FixtureRoot() { SystemFiles::setRoot(dir.path()); }
    // The root is shared by the whole process, so it is reset here for the tests that follow. The
    // destructor body runs before dir is destroyed, so the root never points at a deleted folder.
    ~FixtureRoot() { SystemFiles::setRoot(QString()); }
    void write(const QString& absolute, const QByteArray& content) { writeFile(dir.path(), absolute, content); }
};
}  // namespace

// The identifier picks a row number, and the row then gives the name. Several identifiers may
// share a row (iPhone11,4 and iPhone11,6 both give 28), and one without a row of its own, such as
// aarch64, falls to 93.
TEST(DeviceDataLibreryTest, MachineIdentifiersMapToTheirRows) {
    struct Row {
        const char* machine;
        unsigned row;
        const char* name;
    } rows[] = {
        {"iPhone1,1", 0, "iPhone 1G"},         {"iPhone10,3", 23, "国行/日版 iPhone X"},
        {"iPhone10,6", 26, "美版/台版 iPhone X"}, {"iPhone11,4", 28, "iPhone XS Max"},
        {"iPhone11,6", 28, "iPhone XS Max"},   {"iPad2,5", 71, "iPad Mini (WiFi)"},
        {"AppleTV5,3", 90, "appleTV4"},        {"i386", 91, "i386Simulator"},
        {"x86_64", 92, "x86_64Simulator"},     {"aarch64", 93, "Unknown"},
    };
    DeviceDataLibrery lib;
    for (const auto& r : rows) {
        EXPECT_EQ(DeviceDataLibrery::transformMachineToIdevice(r.machine), r.row) << r.machine;
        lib.setIDevice(r.row);
        EXPECT_EQ(lib.getDiviceName(), QString::fromUtf8(r.name)) << r.machine;
    }
    lib.setIDevice(0);
    EXPECT_EQ(lib.getInitialVersion(), "1.0");
    EXPECT_EQ(lib.getLatestVersion(), "3.1.3");
    EXPECT_EQ(lib.getBatteryCapacity(), 1400u);
    EXPECT_DOUBLE_EQ(lib.getBatterVolocity(), 3.7);
    EXPECT_EQ(lib.getCPUProcessor(), "ARM 1176JZ");
    // A row may lack a value: here the voltage reads as 0.0 while capacity and processor are
    // filled in.
    lib.setIDevice(29);
    EXPECT_EQ(lib.getBatteryCapacity(), 2942u);
    EXPECT_DOUBLE_EQ(lib.getBatterVolocity(), 0.0);
    EXPECT_EQ(lib.getCPUProcessor(), "A12 Bionic");
    lib.setIDevice(500);  // out of the table: the unknown row
    EXPECT_EQ(lib.iDevice(), 93u);
}

TEST(DeviceInfoManagerTest, ReadingsFromProcAndSys) {
    FixtureRoot root;
    // The rows cpu0 and cpu1 each add up to 100 ticks, which makes the shares easy to read. The
    // aggregate "cpu" row and the "intr" row must not be counted as cores, hence two entries
    // below.
    root.write("/proc/stat",
               "cpu  40 0 20 140 0 0 0 0 0 0\n"
               "cpu0 30 0 10 60 0 0 0 0 0 0\n"
               "cpu1 5 5 0 90 0 0 0 0 0 0\n"
               "intr 1 2 3\n");
    root.write("/proc/meminfo",
               "MemTotal:       16000 kB\nMemFree:         4000 kB\nActive:          6000 kB\n"
               "Inactive:        3000 kB\nUnevictable:      100 kB\nSReclaimable:    500 kB\n");
    root.write("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "2400000\n");
    DeviceInfoManager info;
    const QList<double> per = info.getPerCPUUsage();
    ASSERT_EQ(per.size(), 2);
    // Busy time is the first three columns over the sum of the row: (30 + 0 + 10) / 100 for cpu0,
    // and (5 + 5 + 0) / 100 for cpu1.
    EXPECT_DOUBLE_EQ(per[0], 0.4);
    EXPECT_DOUBLE_EQ(per[1], 0.1);
    // The total is the sum of the cores, 0.4 + 0.1, not their mean. Two fully busy cores would
    // therefore give 2.0, and the aggregate row's own share, 60 / 200 = 0.3, is not what is
    // reported.
    EXPECT_DOUBLE_EQ(info.getCPUUsage(), 0.5);
    EXPECT_EQ(info.getTotalMemory(), 16000 * 1024);
    EXPECT_EQ(info.getFreeMemory(), 4000 * 1024);
    // Used memory is Active + Inactive + Unevictable, 9100 kB here. Total minus free would give
    // 12000 kB.
    EXPECT_EQ(info.getUsedMemory(), (6000 + 3000 + 100) * 1024);
    EXPECT_EQ(info.getPurgableMemory(), 500 * 1024);
    // The cpufreq file holds kHz and the result is in Hz: 2400000 * 1000.
    EXPECT_EQ(info.getCPUFrequency(), 2400000000LL);
    EXPECT_EQ(info.getDeviceColor(), "unKnown");
}

// Failure looks different by reading: an empty list for the cores, -1 for total usage and memory,
// 0 for the frequency and a null string for the hardware address. Callers have to test for the
// matching one.
TEST(DeviceInfoManagerTest, MissingReadingsReportFailure) {
    FixtureRoot root;  // empty: no /proc, no /sys
    DeviceInfoManager info;
    EXPECT_TRUE(info.getPerCPUUsage().isEmpty());
    EXPECT_EQ(info.getCPUUsage(), -1);
    EXPECT_EQ(info.getTotalMemory(), -1);
    EXPECT_EQ(info.getUsedMemory(), -1);
    EXPECT_EQ(info.getCPUFrequency(), 0);
    EXPECT_TRUE(info.getMacAddress("no-such-interface").isNull());
}

// Runs without a FixtureRoot, so the values depend on the machine and can only be checked for
// plausible ranges.
TEST(DeviceInfoManagerTest, LiveReadingsOnThisMachine) {
    DeviceInfoManager info;
    EXPECT_GT(info.getCPUCount(), 0);
    EXPECT_GT(info.getTotalDiskSpace(), 0);
    EXPECT_GE(info.getUsedDiskSpace(), 0);
    EXPECT_FALSE(info.getDeviceModel().isEmpty());
    // Despite its name the result is compared as a point in time, which must lie before now, and
    // not as a duration.
    EXPECT_LT(info.getSystemUptime(), QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(info.getApplicationSize().isEmpty());
}

// Battery ------------------------------------------------------------------------------------------

namespace {
// Starts out as a battery that knows nothing, level -1 and state Unknown. Tests change the fields
// directly, and the manager sees the new values the next time it asks.
struct FakeBattery final : BatterySource {
    float lvl = -1;
    State st = Unknown;
    float level() const override { return lvl; }
    State state() const override { return st; }
};
struct CountingDelegate final : BatteryInfoDelegate {
    int updates = 0;
    void batteryStatusUpdated() override { ++updates; }
};
}  // namespace

// A level of 1.0 turns Charging into "Fully charged", while 0.42 stays "Charging". The negative
// level of an unknown battery must become 0 percent, since the percentage is unsigned.
TEST(BatteryInfoManagerTest, LevelAndStatus) {
    struct Row {
        float level;
        BatterySource::State state;
        unsigned percent;
        QString status;
    } rows[] = {
        {1.0f, BatterySource::Charging, 100, "Fully charged"},
        {0.42f, BatterySource::Charging, 42, "Charging"},
        {0.5f, BatterySource::Unplugged, 50, "Unplugged"},
        {1.0f, BatterySource::Full, 100, "Fully charged"},
        {-1.0f, BatterySource::Unknown, 0, "Unknown"},
    };
    for (const auto& r : rows) {
        auto battery = std::make_shared<FakeBattery>();
        battery->lvl = r.level;
        battery->st = r.state;
        BatteryInfoManager manager(battery, std::make_shared<FakeClock>());
        CountingDelegate delegate;
        manager.setDelegate(&delegate);
        manager.batteryStatusChanged();
        EXPECT_EQ(manager.levelPercent(), r.percent) << r.status.toStdString();
        EXPECT_EQ(manager.status(), r.status);
        EXPECT_EQ(delegate.updates, 1);
    }
}

TEST(BatteryInfoManagerTest, MonitoringStartsOnceAndReportsChanges) {
    auto clock = std::make_shared<FakeClock>();
    auto battery = std::make_shared<FakeBattery>();
    battery->lvl = 0.5f;
    battery->st = BatterySource::Unplugged;
    // The interval is in seconds and the clock advances in milliseconds, so a step of 60'000
    // covers one poll.
    BatteryInfoManager manager(battery, clock, 60);
    CountingDelegate delegate;
    manager.setDelegate(&delegate);
    manager.startBatteryMonitoring();
    // The second start must not add another poll or another first update; both counts below stay
    // at 1.
    manager.startBatteryMonitoring();
    EXPECT_EQ(manager.pollsStarted(), 1);
    EXPECT_EQ(delegate.updates, 1);  // a known state: updated at once
    clock->advance(60'000);
    EXPECT_EQ(delegate.updates, 1);  // nothing changed
    battery->st = BatterySource::Charging;
    // The level is still 0.5, so the change of state alone has to trigger the update.
    clock->advance(60'000);
    EXPECT_EQ(delegate.updates, 2);
    EXPECT_EQ(manager.status(), "Charging");
    manager.stopBatteryMonitoring();
    EXPECT_FALSE(manager.batteryMonitoringEnabled());
    // A timer left behind would go on polling after the stop.
    EXPECT_EQ(clock->activeTimerCount(), 0);
}

// Supplies are told apart by their type file: AC says Mains and is passed over, BAT0 is used. Its
// capacity of 87 percent becomes the fraction 0.87, and "Discharging" maps to Unplugged.
TEST(BatteryInfoManagerTest, SysfsBatteryIsFound) {
    FixtureRoot root;
    root.write("/sys/class/power_supply/AC/type", "Mains\n");
    root.write("/sys/class/power_supply/BAT0/type", "Battery\n");
    root.write("/sys/class/power_supply/BAT0/capacity", "87\n");
    root.write("/sys/class/power_supply/BAT0/status", "Discharging\n");
    auto source = BatterySource::system();
    EXPECT_FLOAT_EQ(source->level(), 0.87f);
    EXPECT_EQ(source->state(), BatterySource::Unplugged);
}

// Network interfaces -----------------------------------------------------------------------------

namespace {
struct FakeInterfaces final : InterfaceAddressSource {
    QList<InterfaceAddress> list;
    QList<InterfaceAddress> addresses() const override { return list; }
};
}  // namespace

TEST(NetWorkInfoManagerTest, AddressesByInterface) {
    auto source = std::make_shared<FakeInterfaces>();
    // The order of the rows matters. The lookup by name takes the first match and the general
    // lookup the last interface that is up, so swapping the two wlp2s0 rows would change the
    // expected address to 192.168.1.20.
    source->list = {
        {"lo", true, true, false, false, "127.0.0.1"},
        {"wlp2s0", true, false, true, true, "fe80::1"},
        {"wlp2s0", true, false, true, false, "192.168.1.20"},
        {"eth0", false, false, false, false, "10.0.0.5"},  // down
        {"wwan0", true, false, false, false, "100.64.0.9"},
    };
    NetWorkInfoManager net(source);
    EXPECT_EQ(net.getDeviceIPAddresses(), "100.64.0.9");  // the last one up
    EXPECT_EQ(net.ipAddressWithIfaName("wlp2s0"), "fe80::1");  // the first of either family
    EXPECT_EQ(net.getIpAddressWIFI(), "fe80::1");
    EXPECT_EQ(net.getIpAddressCell(), "100.64.0.9");
    // An unknown name gives a message for display in place of an address, whereas an empty name
    // gives a null string.
    EXPECT_EQ(net.ipAddressWithIfaName("nope0"), "该设备不存在该ip地址");
    EXPECT_TRUE(net.ipAddressWithIfaName("").isNull());

    NetWorkInfoManager none(std::make_shared<FakeInterfaces>());
    EXPECT_EQ(none.getDeviceIPAddresses(), "");
    // A null QString compares equal to "", so the check above cannot tell them apart; this one
    // pins down an empty string that is not null.
    EXPECT_FALSE(none.getDeviceIPAddresses().isNull());
}

TEST(NetWorkInfoManagerTest, TheSystemListHasTheLoopback) {
    NetWorkInfoManager net;
    EXPECT_EQ(net.ipAddressWithIfaName("lo"), "127.0.0.1");
}

// Ping tester --------------------------------------------------------------------------------------

namespace {
// Answers through the delegate at once, inside sendPing, and numbers requests from 0. Failed sends
// use up a number too. start() merely counts, so a test must call started() itself to report that
// the client is ready, and reply() to play the host.
struct FakeEcho final : IcmpEchoClient {
    int starts = 0, stops = 0;
    quint16 next = 0;
    bool failSend = false;
    void start() override { ++starts; }
    void stop() override { ++stops; }
    void sendPing() override {
        if (failSend)
            delegate_->didFailToSendPacket(next++, {"NSPOSIXErrorDomain", 1, "refused"});
        else
            delegate_->didSendPacket(next++);
    }
    void started() { delegate_->didStart(); }
    void reply(quint16 seq) { delegate_->didReceivePingResponse(seq); }
};
struct Results final : PingDelegate {
    std::vector<std::pair<float, int>> got;  // time, error code (0: none)
    void didPingSucccessWithTime(float ms, const std::optional<PingError>& error) override {
        got.emplace_back(ms, error ? error->code : 0);
    }
};
// Wires a PingTester to one FakeClock, passed for both clock arguments, and catches the fake
// client its factory makes. The tester owns that client; echo is a borrowed pointer, null until
// the factory has run. The factory captures this, so a harness must stay where it was built.
struct PingHarness {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    FakeEcho* echo = nullptr;
    Results results;
    // Declared last and so destroyed first, while the results, its delegate, still exist.
    std::unique_ptr<PingTester> tester;
    PingHarness() {
        tester = std::make_unique<PingTester>("example.test", clock, clock, [this](const QString&) {
            auto e = std::make_unique<FakeEcho>();
            echo = e.get();
            return e;
        });
        tester->setDelegate(&results);
    }
};
}  // namespace

// Requests go out one second apart, the first a second after the client has started, and each
// times out 1.5 s after its own send. Request 0 leaves at 1.0 s and is reported at 2.5 s with time
// 0 and code 111.
TEST(PingTesterTest, AHostThatNeverAnswersGivesOneTimeoutPerRequest) {
    PingHarness h;
    h.tester->startPing();
    h.echo->started();
    h.clock->advance(1000);  // request 0
    h.clock->advance(1000);  // request 1
    EXPECT_TRUE(h.results.got.empty());
    h.clock->advance(499);   // 1.499 s after request 0
    EXPECT_TRUE(h.results.got.empty());
    h.clock->advance(1);
    ASSERT_EQ(h.results.got.size(), 1u);
    EXPECT_EQ(h.results.got[0], std::make_pair(0.0f, 111));
    // Stopped at 2.5 s, before request 2 would leave at 3.0 s. Request 1 left at 2.0 s and is
    // still reported at 3.5 s, which makes two results in all.
    h.tester->stopPing();
    h.clock->advance(10'000);
    EXPECT_EQ(h.results.got.size(), 2u);  // request 1's timeout still comes; no new requests
    EXPECT_EQ(h.results.got[1].second, 111);
}

TEST(PingTesterTest, RepliesAreTimedFromTheMostRecentSend) {
    PingHarness h;
    h.tester->startPing();
    h.echo->started();
    h.clock->advance(1000);  // request 0
    h.clock->advance(300);
    h.echo->reply(0);
    ASSERT_EQ(h.results.got.size(), 1u);
    EXPECT_FLOAT_EQ(h.results.got[0].first, 300);
    EXPECT_EQ(h.results.got[0].second, 0);
    h.clock->advance(700);   // request 1 at 2.0 s
    h.clock->advance(1000);  // request 2 at 3.0 s
    h.clock->advance(200);
    // The clock stands at 3.2 s. Request 1 left at 2.0 s, so its own round trip would be 1200 ms,
    // but the send at 3.0 s has replaced the start time. Its timeout at 3.5 s has not come yet, so
    // the reply still counts.
    h.echo->reply(1);        // late reply: measured from request 2
    EXPECT_FLOAT_EQ(h.results.got.back().first, 200);
    h.clock->advance(10'000);
    h.tester->stopPing();
    // The clock stood at 13.2 s at the stop, and the last request left at 13.0 s. It times out at
    // 14.5 s, within these two seconds.
    h.clock->advance(2000);  // the last requests time out too
    // Request 1 was answered: no timeout for it. Request 2 and the later ones time out.
    int timeouts = 0;
    for (const auto& r : h.results.got)
        timeouts += r.second == 111;
    // The two replies and the timeouts must account for all results; a timeout is recognised by
    // code 111.
    EXPECT_EQ(h.results.got.size(), 2u + timeouts);
    EXPECT_EQ(h.tester->pendingItems(), 0u);
}

TEST(PingTesterTest, SendFailuresAreReportedAndStopBeforeStartLeavesNoTimer) {
    PingHarness h;
    h.tester->startPing();
    // The client never reported that it started, so stopping in this state must leave the request
    // timer off.
    h.tester->stopPing();
    EXPECT_FALSE(h.tester->isTimerRunning());
    EXPECT_EQ(h.clock->activeTimerCount(), 0);

    PingHarness f;
    f.tester->startPing();
    // Set after startPing, once the factory has made the client, and before the clock reaches the
    // first send at 1.0 s.
    f.echo->failSend = true;
    f.echo->started();
    f.clock->advance(1000);
    ASSERT_EQ(f.results.got.size(), 1u);
    // The error of the failed send, code 1, arrives at the moment of sending and not as a timeout
    // 1.5 s later.
    EXPECT_EQ(f.results.got[0], std::make_pair(0.0f, 1));
}

namespace {
// Keeps the latest error with the flags, so a failed check can print the client's own message.
struct EchoRecorder final : IcmpEchoDelegate {
    bool started = false, failed = false, replied = false, sendFailed = false;
    PingError error;
    void didStart() override { started = true; }
    void didFail(const PingError& e) override {
        failed = true;
        error = e;
    }
    void didSendPacket(quint16) override {}
    void didFailToSendPacket(quint16, const PingError& e) override {
        sendFailed = true;
        error = e;
    }
    void didReceivePingResponse(quint16) override { replied = true; }
    void didReceiveUnexpectedPacket() override {}
};
}  // namespace

TEST(IcmpEchoClientTest, PingsTheLoopbackOrReportsAClearFailure) {
    auto client = IcmpEchoClient::create("127.0.0.1");
    EchoRecorder rec;
    client->setDelegate(&rec);
    client->start();
    // Checked without waiting: start() has to report success or failure before it returns.
    ASSERT_TRUE(rec.started || rec.failed);
    if (rec.failed) {
        // The kernel's ping_group_range does not include us: a failure that says so.
        EXPECT_TRUE(rec.error.message.contains("ping_group_range")) << rec.error.message.toStdString();
        return;
    }
    client->sendPing();
    // A failed send ends the wait as well, so the check below can show its message and need not
    // sit out the five seconds.
    ASSERT_TRUE(testsupport::waitUntil([&] { return rec.replied || rec.sendFailed; }, 5000));
    EXPECT_TRUE(rec.replied) << rec.error.message.toStdString();
    client->stop();
}
