#pragma once
// Time stamps from the network clock and every time text of the list and chat screens. The
// current time is always the network clock's realDate (tests may inject their own "now");
// texts use the device's time zone (DateFormat) and the Gregorian calendar. Stamps on the wire
// and in the database are milliseconds since 1970.
//
// Dates are QDateTime values; an invalid QDateTime stands for "no date". Texts: a null QString
// stands for "no text".

#include <QDateTime>
#include <QString>
#include <functional>

class TimeTool {
public:
    // Replaces where "now" comes from (tests); an empty function returns to the network clock.
    static void setNowProvider(std::function<QDateTime()> provider);

    // Stamps from the network clock.
    static QDateTime getIOSDefaultDate();
    static QString getMillisecondSince1970();  // "%ld" of the milliseconds, no decimal point
    static double getIOSDefaultTimeStamp();
    static qint64 getIOSDefaultTimeStamp_l();
    static QString getCurrentDatePartStr();  // "yyyy-MM-dd"
    static QString getCurrentTimePartStr();  // "HH:mm"

    // Stamps of a given date.
    static double getIOSTimeStamp(const QDateTime& date);
    static qint64 getIOSTimeStamp_l(const QDateTime& date);
    static qint64 getIOSMillTimeStamp_l(const QDateTime& date);
    // Seconds since 1970; a value above 2,000,000,000 is taken as milliseconds and divided by 1000.
    static double millisecondOrSecond(const QDateTime& date);
    static int compareOneDay(const QDateTime& one, const QDateTime& another);
    static QDateTime dateToDate(const QDateTime& date);

    // Reading stamps and texts.
    static QDateTime convertIOSTimestampToiOSDate(qint64 seconds);
    static QDateTime convertIOSTimestampStrToiOSDate(const QString& seconds);
    static QDateTime convertJavaTimestampToiOSDate(const QString& milliseconds);
    static QString convertJavaTimestampToiOSTimeStr(const QString& milliseconds, const QString& format);
    static QDateTime stringToDate(const QString& secondsOrMilliseconds);
    static QDateTime dateFromString(const QString& text, const QString& format);

    // Time texts.
    static QString getTimeString(const QDateTime& date, const QString& format);
    static QString getTimeStringAutoShort2(const QDateTime& date, bool mustIncludeTime);
    static QString compareCurrentTime(const QString& milliseconds);
    static QString messageTimeString(double milliseconds);
    static QString getTitleStringWithTimeStr(const QString& milliseconds);
    static bool isSameDay(double milliseconds1, double milliseconds2);
    QString getDateStringWithTimeStr(const QString& milliseconds) const;
    static QString getVoiceDurationHuman(int seconds);
    static int getDurationFromVoiceFileName(const QString& fileName);
};
