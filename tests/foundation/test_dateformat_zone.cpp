// The device's time zone is read once and kept until a time-zone change is reported; a zone set
// for tests wins over it.
#include "foundation/DateFormat.h"
#include "foundation/SystemTimeEvents.h"

#include <QByteArray>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace {

class DeviceZoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // qgetenv gives an empty array both for an unset and for an empty TZ, so the flag is
        // needed to put back the right one of the two.
        hadTz_ = qEnvironmentVariableIsSet("TZ");
        oldTz_ = qgetenv("TZ");
        // A zone left set would win over the system zone, and the expected system ids would never
        // show up.
        DateFormat::setDeviceTimeZoneOverride(std::nullopt);
    }
    void TearDown() override {
        if (hadTz_) qputenv("TZ", oldTz_);
        else qunsetenv("TZ");
        // The order counts: the C library must reread the restored TZ before DateFormat is told to
        // let go of the zone it kept from the test.
        tzset();
        DateFormat::setDeviceTimeZoneOverride(std::nullopt);
        DateFormat::systemTimeZoneChanged();
    }
    // Changes the zone as the process sees it but tells DateFormat nothing, which lets a test
    // separate the change from the report of it.
    static void setSystemZone(const char* id) {
        qputenv("TZ", id);
        tzset();
    }

private:
    bool hadTz_ = false;
    QByteArray oldTz_;
};

TEST_F(DeviceZoneTest, SystemZoneIsKeptUntilAChangeIsReported) {
    setSystemZone("Asia/Tokyo");
    DateFormat::systemTimeZoneChanged();
    EXPECT_EQ(DateFormat::deviceTimeZone().id(), QByteArray("Asia/Tokyo"));

    // The system moves on; the kept zone stays until someone says so.
    setSystemZone("America/New_York");
    EXPECT_EQ(DateFormat::deviceTimeZone().id(), QByteArray("Asia/Tokyo"));

    SystemTimeEvents events;
    DateFormat::followTimeZoneChanges(events);
    emit events.timeZoneChanged();
    EXPECT_EQ(DateFormat::deviceTimeZone().id(), QByteArray("America/New_York"));
    // A clock change is no zone change.
    setSystemZone("Europe/Berlin");
    emit events.significantTimeChange();
    EXPECT_EQ(DateFormat::deviceTimeZone().id(), QByteArray("America/New_York"));
    emit events.timeZoneChanged();
    EXPECT_EQ(DateFormat::deviceTimeZone().id(), QByteArray("Europe/Berlin"));
}

TEST_F(DeviceZoneTest, ZoneSetForTestsWinsAndTheSystemZoneComesBackAfterIt) {
    setSystemZone("Asia/Tokyo");
    DateFormat::systemTimeZoneChanged();
    DateFormat::setDeviceTimeZoneOverride(QTimeZone("Asia/Shanghai"));
    EXPECT_EQ(DateFormat::deviceTimeZone().id(), QByteArray("Asia/Shanghai"));
    // The epoch is 00:00 UTC, so the text shows the zone's offset directly: 08:00 in Shanghai
    // (+8), 09:00 in Tokyo (+9).
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
    EXPECT_EQ(DateFormat::format(moment, QStringLiteral("HH:mm")), QStringLiteral("08:00"));
    DateFormat::setDeviceTimeZoneOverride(std::nullopt);
    // No change was reported since the override was set, so clearing it alone must bring the
    // system zone back.
    EXPECT_EQ(DateFormat::deviceTimeZone().id(), QByteArray("Asia/Tokyo"));
    EXPECT_EQ(DateFormat::format(moment, QStringLiteral("HH:mm")), QStringLiteral("09:00"));
}

}  // namespace
