/*
 * Checks DateFormat in both directions, from a moment to text by pattern and back, with the device
 * zone overridden for each test and released afterwards. One fixed moment serves as the input for
 * formatting and as the reference for parsing.
 */
#include "foundation/DateFormat.h"

#include <gtest/gtest.h>

namespace {
class DateFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        DateFormat::setDeviceTimeZoneOverride(QTimeZone("Asia/Shanghai"));
    }
    void TearDown() override { DateFormat::setDeviceTimeZoneOverride(std::nullopt); }
    // 2024-03-05 14:07:09.045 in Shanghai.
    const QDateTime moment = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45), QTimeZone("Asia/Shanghai"));
};
}  // namespace

// Single quotes enclose literal text, and a doubled quote stands for one quote, inside or outside
// such text.
TEST_F(DateFormatTest, Patterns) {
    struct Row {
        const char* pattern;
        QString expected;
    } rows[] = {
        {"yyyy-MM-dd HH:mm:ss", "2024-03-05 14:07:09"},
        {"yy-M-d", "24-3-5"},
        {"M-d", "3-5"},
        {" HH:mm", " 14:07"},
        {"yyyy年MM月dd日 HH:mm", "2024年03月05日 14:07"},
        {"yyyy-MM-dd HH:mm:ss SS", "2024-03-05 14:07:09 04"},  // fractions are cut, not rounded
        {"ss.SSS", "09.045"},
        {"h:mm", "2:07"},
        {"'at' HH 'o''clock'", "at 14 o'clock"},
        {"''yy''", "'24'"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(DateFormat::format(moment, QString::fromUtf8(r.pattern)), r.expected) << r.pattern;
    EXPECT_TRUE(DateFormat::format(QDateTime(), "yyyy").isEmpty());
}

TEST_F(DateFormatTest, TheSameMomentInAnotherZone) {
    DateFormat::setDeviceTimeZoneOverride(QTimeZone("America/New_York"));
    // 14:07 in Shanghai is 06:07 UTC; New York is still on winter time on 5 March, five hours
    // behind UTC, hence 01:07.
    EXPECT_EQ(DateFormat::format(moment, "yyyy-MM-dd HH:mm"), "2024-03-05 01:07");
}

TEST_F(DateFormatTest, ParsingIsInTheDeviceZone) {
    // Fields missing from the pattern count as zero: without seconds the result is 9 s before the
    // moment, and with the hour alone 7 min 9 s before it.
    struct Row {
        const char* text;
        const char* pattern;
        qint64 expectedSecs;  // -1: no date
    } rows[] = {
        {"2024-03-05 14:07:09", "yyyy-MM-dd HH:mm:ss", moment.toSecsSinceEpoch()},
        {"2024年03月05日 14:07", "yyyy年MM月dd日 HH:mm", moment.toSecsSinceEpoch() - 9},
        {"2024-03-05 - 14", "yyyy-MM-dd - HH", moment.toSecsSinceEpoch() - 7 * 60 - 9},
        {"not a date", "yyyy-MM-dd", -1},
        {"2024-13-40", "yyyy-MM-dd", -1},
    };
    for (const auto& r : rows) {
        const QDateTime d = DateFormat::parse(QString::fromUtf8(r.text), QString::fromUtf8(r.pattern));
        if (r.expectedSecs < 0) {
            EXPECT_FALSE(d.isValid()) << r.text;
        } else {
            EXPECT_EQ(d.toSecsSinceEpoch(), r.expectedSecs) << r.text;
        }
    }
}
