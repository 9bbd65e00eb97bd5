/*
 * Checks the texts and conversions that TimeTool makes from dates and stamps, in a pinned
 * environment: the Shanghai zone, Chinese as the language and a chosen "now". The fixture sets
 * these overrides before each test and takes them back afterwards, because they are static and
 * would otherwise reach later tests. Larger groups of cases are tables of rows run through one
 * loop, and single calls cover the remaining edges.
 */
#include "foundation/DateFormat.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/TimeTool.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Shanghai is at UTC+8 without daylight saving on the dates used here, so an expected hour is the
// UTC hour plus eight.
const QTimeZone kZone("Asia/Shanghai");

// Takes wall-clock parts in Shanghai, so a row means the same moment whatever zone the machine is
// set to.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), kZone);
}
QString millis(const QDateTime& d) { return QString::number(d.toMSecsSinceEpoch()); }

// Fixed time zone, Chinese texts and an injected "now" for every test here.
class TimeToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        DateFormat::setDeviceTimeZoneOverride(kZone);
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        setNow(local(2024, 7, 4, 10, 0));
    }
    void TearDown() override {
        TimeTool::setNowProvider(nullptr);
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
        DateFormat::setDeviceTimeZoneOverride(std::nullopt);
    }
    void setNow(const QDateTime& now) {
        // The provider is called after setNow has returned, so it holds its own copy of the
        // moment.
        TimeTool::setNowProvider([now] { return now; });
    }
    testsupport::ScopedDataDir dataDir_;
};

}  // namespace

TEST_F(TimeToolTest, RelativeTimeTexts) {
    // Under a minute, or in the future, gives "刚刚"; under 30 minutes gives whole minutes, cut down
    // (29:59 is 29); from exactly 30 minutes the clock time is shown. Earlier days are counted by
    // calendar date, not by hours: 46 h and 50 h are both "前天", while 59 h falls three dates back
    // and shows the date. The year is added only when such a date lies in another year.
    struct Row {
        QDateTime now;
        QDateTime then;
        QString expected;
    } rows[] = {
        {local(2024, 7, 4, 10, 0), local(2024, 7, 4, 9, 59, 1), "刚刚"},
        {local(2024, 7, 4, 10, 0), local(2024, 7, 4, 10, 5), "刚刚"},  // later than now
        {local(2024, 7, 4, 10, 0), local(2024, 7, 4, 9, 30, 1), "29分钟前"},
        {local(2024, 7, 4, 10, 0), local(2024, 7, 4, 9, 55), "5分钟前"},
        {local(2024, 7, 4, 10, 0), local(2024, 7, 4, 9, 30), "09:30"},
        {local(2024, 7, 4, 1, 0), local(2024, 7, 3, 23, 50), "昨天 23:50"},
        {local(2023, 3, 1, 10, 0), local(2023, 2, 28, 8, 0), "昨天 08:00"},  // 26 h, across the month
        {local(2024, 7, 4, 10, 0), local(2024, 7, 2, 12, 0), "前天 12:00"},  // 46 h, two days back
        {local(2024, 7, 4, 10, 0), local(2024, 7, 2, 8, 0), "前天 08:00"},   // 50 h
        {local(2024, 7, 4, 10, 0), local(2024, 7, 1, 23, 0), "07-01  23:00"},  // 59 h, three days back
        {local(2024, 7, 8, 10, 0), local(2024, 7, 4, 9, 5), "07-04  09:05"},
        {local(2024, 1, 2, 10, 0), local(2023, 12, 28, 9, 5), "2023-12-28  09:05"},
        {local(2024, 1, 1, 0, 30), local(2023, 12, 31, 23, 0), "昨天 23:00"},  // across the year
    };
    for (const auto& row : rows) {
        // Replaces the fixture's "now", as the rows need different ones to cross a day, month or
        // year.
        setNow(row.now);
        EXPECT_EQ(TimeTool::compareCurrentTime(millis(row.then)), row.expected)
            << row.now.toString(Qt::ISODate).toStdString() << " / " << row.then.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(TimeTool::compareCurrentTime(QString()), "");
    EXPECT_EQ(TimeTool::compareCurrentTime(""), "");
}

TEST_F(TimeToolTest, ListTimeTexts) {
    // All rows are measured from the fixture's 10:00 on 4 July 2024. Here there is no "minutes
    // ago" step: 59 seconds is "刚刚", 60 seconds is already "09:59". The flag adds the time to
    // other days only; today shows the time either way.
    struct Row {
        QDateTime then;
        bool withTime;
        QString expected;
    } rows[] = {
        {local(2024, 7, 4, 9, 59, 1), false, "刚刚"},
        {local(2024, 7, 4, 9, 59, 0), false, "09:59"},
        {local(2024, 7, 4, 11, 0), false, "刚刚"},  // later today
        {local(2024, 7, 3, 9, 5), false, "7-3"},
        {local(2024, 7, 3, 9, 5), true, "7-3 09:05"},
        {local(2023, 12, 31, 18, 0), false, "23-12-31"},
        {local(2023, 12, 31, 18, 0), true, "23-12-31 18:00"},
        {local(2024, 7, 4, 8, 0), true, "08:00"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TimeTool::getTimeStringAutoShort2(row.then, row.withTime), row.expected)
            << row.then.toString(Qt::ISODate).toStdString();
}

TEST_F(TimeToolTest, StampsFromTheClockAreMillisecondTexts) {
    // This moment is 22:13:20.123 UTC on 14 November, so both the date and the hour below depend
    // on the device zone being used.
    setNow(QDateTime::fromMSecsSinceEpoch(1700000000123LL, Qt::UTC));
    EXPECT_EQ(TimeTool::getMillisecondSince1970(), "1700000000123");
    EXPECT_DOUBLE_EQ(TimeTool::getIOSDefaultTimeStamp(), 1700000000.123);
    EXPECT_EQ(TimeTool::getIOSDefaultTimeStamp_l(), 1700000000);
    EXPECT_EQ(TimeTool::getCurrentDatePartStr(), "2023-11-15");  // 06:13 in Shanghai
    EXPECT_EQ(TimeTool::getCurrentTimePartStr(), "06:13");
}

TEST_F(TimeToolTest, ReadingStampTexts) {
    // The length of the text decides the unit: ten characters are seconds, thirteen are
    // milliseconds, and the nine-character and null texts give an invalid date.
    struct Row {
        QString text;
        qint64 expectedMs;  // -1: no date
    } rows[] = {
        {"1700000000", 1700000000000LL},
        {"1700000000123", 1700000000123LL},
        {"170000000", -1},  // nine characters
        {QString(), -1},
    };
    for (const auto& row : rows) {
        const QDateTime d = TimeTool::stringToDate(row.text);
        if (row.expectedMs < 0) {
            EXPECT_FALSE(d.isValid()) << row.text.toStdString();
        } else {
            EXPECT_EQ(d.toMSecsSinceEpoch(), row.expectedMs) << row.text.toStdString();
        }
    }
    // The milliseconds are dropped, not rounded: 999 does not carry into the next second.
    EXPECT_EQ(TimeTool::convertJavaTimestampToiOSDate("1700000000999").toMSecsSinceEpoch(), 1700000000000LL);
    EXPECT_FALSE(TimeTool::convertJavaTimestampToiOSDate(QString()).isValid());
    EXPECT_EQ(TimeTool::convertIOSTimestampStrToiOSDate("1700000000.9").toSecsSinceEpoch(), 1700000000);
    EXPECT_EQ(TimeTool::convertJavaTimestampToiOSTimeStr("1700000000123", "yyyy-MM-dd HH:mm:ss"), "2023-11-15 06:13:20");
    EXPECT_EQ(TimeTool::dateFromString("2024-07-04 10:00", "yyyy-MM-dd HH:mm"), local(2024, 7, 4, 10, 0));
}

TEST_F(TimeToolTest, MillisecondOrSecond) {
    // The limit is inclusive: 2000000000 comes back unchanged, while one second more is taken as
    // milliseconds and divided by 1000, giving 2000000.001.
    EXPECT_DOUBLE_EQ(TimeTool::millisecondOrSecond(QDateTime::fromSecsSinceEpoch(2000000000LL, Qt::UTC)), 2000000000.0);
    EXPECT_DOUBLE_EQ(TimeTool::millisecondOrSecond(QDateTime::fromSecsSinceEpoch(2000000001LL, Qt::UTC)), 2000000.001);
    EXPECT_EQ(TimeTool::compareOneDay(QDateTime::fromSecsSinceEpoch(20, Qt::UTC), QDateTime::fromSecsSinceEpoch(10, Qt::UTC)), 1);
    EXPECT_EQ(TimeTool::compareOneDay(QDateTime::fromSecsSinceEpoch(10, Qt::UTC), QDateTime::fromSecsSinceEpoch(10, Qt::UTC)), 0);
    // An invalid date is replaced by the current "now", here the fixture's 10:00.
    EXPECT_EQ(TimeTool::dateToDate(QDateTime()), local(2024, 7, 4, 10, 0));
}

TEST_F(TimeToolTest, ChatAndDetailTexts) {
    const QDateTime d = local(2024, 7, 4, 9, 5, 7, 891);
    EXPECT_EQ(TimeTool::messageTimeString(double(d.toMSecsSinceEpoch())), "09:05");
    EXPECT_EQ(TimeTool::getTitleStringWithTimeStr(millis(d)), "2024年07月04日 09:05");
    // The two last digits are the fraction cut to hundredths: 891 ms gives 89.
    EXPECT_EQ(TimeTool().getDateStringWithTimeStr(millis(d)), "2024-07-04 09:05:07 89");
    EXPECT_EQ(TimeTool::getTimeString(QDateTime(), "HH:mm"), "10:00");
    // 23:30 and 00:30 in Shanghai are the same day in UTC but not on the device.
    EXPECT_FALSE(TimeTool::isSameDay(double(local(2024, 7, 4, 23, 30).toMSecsSinceEpoch()),
                                     double(local(2024, 7, 5, 0, 30).toMSecsSinceEpoch())));
    // In UTC these two moments fall on 3 and 4 July, so this holds only when days are compared in
    // the device zone.
    EXPECT_TRUE(TimeTool::isSameDay(double(local(2024, 7, 4, 0, 0).toMSecsSinceEpoch()),
                                    double(local(2024, 7, 4, 23, 59).toMSecsSinceEpoch())));
}

TEST_F(TimeToolTest, VoiceDurations) {
    EXPECT_EQ(TimeTool::getVoiceDurationHuman(-2), "0''");
    EXPECT_EQ(TimeTool::getVoiceDurationHuman(0), "0''");
    EXPECT_EQ(TimeTool::getVoiceDurationHuman(12), "12''");
    // The number before the underscore is in milliseconds and is cut to whole seconds: 3500 gives
    // 3. Without a leading number or without an underscore the result is 0.
    EXPECT_EQ(TimeTool::getDurationFromVoiceFileName("3500_0cc175b9c0f1b6a831c399e269772661.amr"), 3);
    EXPECT_EQ(TimeTool::getDurationFromVoiceFileName("voice_3500.amr"), 0);
    EXPECT_EQ(TimeTool::getDurationFromVoiceFileName("3500.amr"), 0);
    EXPECT_EQ(TimeTool::getDurationFromVoiceFileName(QString()), 0);
}

TEST_F(TimeToolTest, TextsFollowTheChosenLanguage) {
    MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("en-US")});
    // The expected text is looked up with the same key after the switch, so the test does not
    // depend on the English wording.
    const QString justNow = MLXBundle::localizedStringForKey(QStringLiteral("刚刚"));
    EXPECT_EQ(TimeTool::compareCurrentTime(millis(local(2024, 7, 4, 9, 59, 30))), justNow);
}
