/*
 * Converts between stamps, dates and the time texts shown to the user. Functions that need the
 * current time take it from getIOSDefaultDate, which asks an injected provider or else the network
 * clock. Numeric texts go through leadingNumber and become UTC dates; the day comparisons and
 * clock texts built here first convert to local time, so they follow the user's calendar. The only
 * shared state is the provider, guarded by a mutex.
 */
#include "foundation/TimeTool.h"

#include "foundation/DateFormat.h"
#include "foundation/GRealTimeUtil.h"
#include "foundation/Json.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/Numbers.h"

#include <cmath>
#include <mutex>

namespace {

std::mutex providerMutex;
std::function<QDateTime()> nowProvider;

// The numeric value at the start of a text, as a C number reader sees it in the "C" locale
// (leading blanks, a sign, digits, a fraction and an exponent); 0 when the text does not start
// with a finite number.
double leadingNumber(const QString& text) {
    const double v = Json::leadingNumber(text);
    return std::isfinite(v) ? v : 0;
}

QDateTime fromSeconds(double seconds) {
    // Rounds to the nearest millisecond, with halves going to the later one: 1.5004 s becomes
    // floor(1500.4 + 0.5) = 1500 ms.
    return QDateTime::fromMSecsSinceEpoch(Numbers::clampTo<qint64>(std::floor(seconds * 1000.0 + 0.5)), Qt::UTC);
}

QDateTime fromWholeSeconds(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

QString two(qint64 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

QString hourMinute(const QDateTime& local) { return two(local.time().hour()) + QLatin1Char(':') + two(local.time().minute()); }

}  // namespace

void TimeTool::setNowProvider(std::function<QDateTime()> provider) {
    std::lock_guard<std::mutex> lock(providerMutex);
    nowProvider = std::move(provider);
}

// Stamps from the network clock --------------------------------------------------------------

QDateTime TimeTool::getIOSDefaultDate() {
    std::function<QDateTime()> provider;
    {
        std::lock_guard<std::mutex> lock(providerMutex);
        // Copied under the lock but called after it is released, so a provider may itself call
        // setNowProvider without a deadlock.
        provider = nowProvider;
    }
    return provider ? provider() : GRealTimeUtil::shareInstance()->realDate();
}

QString TimeTool::getMillisecondSince1970() { return QString::number(getIOSMillTimeStamp_l(getIOSDefaultDate())); }

double TimeTool::getIOSDefaultTimeStamp() { return getIOSTimeStamp(getIOSDefaultDate()); }

qint64 TimeTool::getIOSDefaultTimeStamp_l() { return getIOSTimeStamp_l(getIOSDefaultDate()); }

QString TimeTool::getCurrentDatePartStr() { return DateFormat::format(getIOSDefaultDate(), QStringLiteral("yyyy-MM-dd")); }

QString TimeTool::getCurrentTimePartStr() { return DateFormat::format(getIOSDefaultDate(), QStringLiteral("HH:mm")); }

// Stamps of a given date -----------------------------------------------------------------------

double TimeTool::getIOSTimeStamp(const QDateTime& date) {
    return date.isValid() ? double(date.toMSecsSinceEpoch()) / 1000.0 : 0.0;
}

// Truncates towards zero: 1999 ms gives 1 and -1500 ms gives -1. An invalid date gives 0, the same
// as 1970 itself.
qint64 TimeTool::getIOSTimeStamp_l(const QDateTime& date) { return qint64(std::trunc(getIOSTimeStamp(date))); }

qint64 TimeTool::getIOSMillTimeStamp_l(const QDateTime& date) { return date.isValid() ? date.toMSecsSinceEpoch() : 0; }

double TimeTool::millisecondOrSecond(const QDateTime& date) {
    const double seconds = getIOSTimeStamp(date);
    // Corrects a date that was built by reading milliseconds as seconds: 1700000000000 becomes
    // 1700000000. Exactly 2000000000 still counts as seconds.
    return seconds > 2000000000.0 ? seconds / 1000.0 : seconds;
}

// Tells whether one is later than another, down to the millisecond and without regard to calendar
// days; equal or earlier gives 0. Only the first date goes through the milliseconds correction.
int TimeTool::compareOneDay(const QDateTime& one, const QDateTime& another) {
    return millisecondOrSecond(one) > getIOSTimeStamp(another) ? 1 : 0;
}

QDateTime TimeTool::dateToDate(const QDateTime& date) {
    if (!date.isValid())
        return getIOSDefaultDate();
    // Rounds to the nearest whole second, unlike getIOSTimeStamp_l: 1.5 s becomes 2 s. The current
    // time returned above for an invalid date keeps its milliseconds.
    return fromWholeSeconds(qint64(std::llround(millisecondOrSecond(date))));
}

// Reading stamps and texts -----------------------------------------------------------------------

QDateTime TimeTool::convertIOSTimestampToiOSDate(qint64 seconds) { return fromWholeSeconds(seconds); }

QDateTime TimeTool::convertIOSTimestampStrToiOSDate(const QString& seconds) {
    // Only a null text means no date. Text without a leading number is read as 0 and gives the
    // start of 1970.
    if (seconds.isNull())
        return QDateTime();
    return fromWholeSeconds(Numbers::clampTo<qint64>(leadingNumber(seconds)));
}

QDateTime TimeTool::convertJavaTimestampToiOSDate(const QString& milliseconds) {
    if (milliseconds.isNull())
        return QDateTime();
    // The result has whole seconds only; callers that need the milliseconds use fromSeconds
    // instead.
    return fromWholeSeconds(Numbers::clampTo<qint64>(leadingNumber(milliseconds) / 1000.0));
}

QString TimeTool::convertJavaTimestampToiOSTimeStr(const QString& milliseconds, const QString& format) {
    if (milliseconds.isNull())
        return QString();
    return DateFormat::format(convertJavaTimestampToiOSDate(milliseconds), format);
}

QDateTime TimeTool::stringToDate(const QString& secondsOrMilliseconds) {
    // Ten characters is the length of a stamp in seconds from September 2001 on; anything shorter
    // is not taken as a stamp. The count covers all characters, not just digits.
    if (secondsOrMilliseconds.isNull() || secondsOrMilliseconds.size() <= 9)
        return QDateTime();
    double value = leadingNumber(secondsOrMilliseconds);
    // "1700000000123" becomes 1700000000.123 s, and fromSeconds keeps the 123 ms.
    if (value > 2000000000.0)
        value /= 1000.0;
    return fromSeconds(value);
}

QDateTime TimeTool::dateFromString(const QString& text, const QString& format) { return DateFormat::parse(text, format); }

// Time texts ---------------------------------------------------------------------------------------

QString TimeTool::getTimeString(const QDateTime& date, const QString& format) {
    return DateFormat::format(date.isValid() ? date : getIOSDefaultDate(), format);
}

QString TimeTool::getTimeStringAutoShort2(const QDateTime& date, bool mustIncludeTime) {
    const QDateTime now = getIOSDefaultDate();
    const QDate today = DateFormat::toLocal(now).date();
    const QDate day = DateFormat::toLocal(date).date();
    QString text;
    // The calendar day decides, not the age: at 00:00:05 a date from 23:59:50 already shows as
    // month and day. On the same day the result is returned directly, so mustIncludeTime has no
    // effect there. A date later today gives a negative difference and therefore reads as 刚刚.
    if (day.year() != today.year())
        text = DateFormat::format(date, QStringLiteral("yy-M-d"));
    else if (day.month() != today.month() || day.day() != today.day())
        text = DateFormat::format(date, QStringLiteral("M-d"));
    else
        return getIOSTimeStamp_l(now) - getIOSTimeStamp_l(date) > 59 ? DateFormat::format(date, QStringLiteral("HH:mm"))
                                                                     : mlxTr(QStringLiteral("刚刚"));
    if (mustIncludeTime)
        text += DateFormat::format(date, QStringLiteral(" HH:mm"));
    return text;
}

QString TimeTool::compareCurrentTime(const QString& milliseconds) {
    if (milliseconds.isEmpty())
        return QStringLiteral("");
    const QDateTime d = convertJavaTimestampToiOSDate(milliseconds);
    const QDateTime now = getIOSDefaultDate();
    const double x = double(now.toMSecsSinceEpoch() - d.toMSecsSinceEpoch()) / 1000.0;
    const QDateTime localD = DateFormat::toLocal(d);
    const QDate today = DateFormat::toLocal(now).date();
    const qint64 daysBefore = localD.date().daysTo(today);  // calendar days from d to today

    const QString yesterday = mlxTr(QStringLiteral("昨天"));
    const QString dayBefore = mlxTr(QStringLiteral("前天"));
    auto withTime = [&](const QString& word) { return word + QLatin1Char(' ') + hourMinute(localD); };
    auto monthForm = [&] {
        return two(localD.date().month()) + QLatin1Char('-') + two(localD.date().day()) + QStringLiteral("  ") +
               hourMinute(localD);
    };

    // A stamp ahead of the current time makes x negative and ends here as well.
    if (x < 60)
        return mlxTr(QStringLiteral("刚刚"));
    // Whole minutes, rounded down: 125 s shows 2.
    if (x < 1800)
        return QString::number(qint64(x) / 60) + mlxTr(QStringLiteral("分钟前"));
    // Less than a day old can still mean the previous date: at 01:00 a stamp from 23:00 is two
    // hours old and shows 昨天 23:00.
    if (x < 86400)
        return daysBefore == 0 ? hourMinute(localD) : withTime(yesterday);
    // Between 24 and 48 hours the age alone cannot name the day. On Wednesday at 10:00, Tuesday
    // 09:00 is one date back and gets 昨天, while Monday 23:00 is two back and gets 前天.
    if (x < 2 * 86400)
        return withTime(daysBefore == 1 ? yesterday : dayBefore);
    // Seen from Wednesday 10:00, Monday 09:00 is still 前天, but Sunday 23:00 is three dates back
    // and takes the month form. That form carries no year, even across New Year.
    if (x < 3 * 86400)
        return daysBefore == 2 ? withTime(dayBefore) : monthForm();
    // Reached only from 72 hours on; both years are local ones, so the zone decides near midnight
    // on 31 December.
    if (localD.date().year() != DateFormat::toLocal(now).date().year())
        return QString::number(localD.date().year()) + QLatin1Char('-') + two(localD.date().month()) +
               QLatin1Char('-') + two(localD.date().day()) + QStringLiteral("  ") + hourMinute(localD);
    return monthForm();
}

QString TimeTool::messageTimeString(double milliseconds) {
    return hourMinute(DateFormat::toLocal(fromSeconds(milliseconds / 1000.0)));
}

QString TimeTool::getTitleStringWithTimeStr(const QString& milliseconds) {
    return DateFormat::format(fromSeconds(leadingNumber(milliseconds) / 1000.0), QStringLiteral("yyyy年MM月dd日 HH:mm"));
}

bool TimeTool::isSameDay(double milliseconds1, double milliseconds2) {
    // Compares local dates, not the distance in time: 23:59 and 00:01 are two minutes apart but on
    // different days.
    return DateFormat::toLocal(fromSeconds(milliseconds1 / 1000.0)).date() ==
           DateFormat::toLocal(fromSeconds(milliseconds2 / 1000.0)).date();
}

QString TimeTool::getDateStringWithTimeStr(const QString& milliseconds) const {
    return DateFormat::format(fromSeconds(leadingNumber(milliseconds) / 1000.0), QStringLiteral("yyyy-MM-dd HH:mm:ss SS"));
}

QString TimeTool::getVoiceDurationHuman(int seconds) {
    // Negative durations show as 0'', and 75 shows as 75'' without a split into minutes.
    return QString::number(seconds <= 0 ? 0 : seconds) + QStringLiteral("''");
}

int TimeTool::getDurationFromVoiceFileName(const QString& fileName) {
    if (fileName.isNull())
        return 0;
    const qsizetype underscore = fileName.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return 0;
    // The part before the first underscore is a length in milliseconds, cut to whole seconds:
    // "5400_a" gives 5 and "900_a" gives 0. A part without a leading number also gives 0.
    return int(qint64(leadingNumber(fileName.left(underscore))) / 1000);
}
