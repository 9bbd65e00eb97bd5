/*
 * Formats and parses date texts by Unicode patterns in one chosen time zone. walk splits a pattern
 * into fields and literal text and is shared by both directions: format writes each field itself,
 * while parse translates the pattern into Qt's format language and lets QDateTime read the text.
 * Both get their zone from deviceTimeZone, which prefers the override and otherwise keeps the
 * system's zone after its first reading. A mutex guards the two stored zones, so they can be
 * changed from another thread.
 */
#include "foundation/DateFormat.h"

#include "foundation/SystemTimeEvents.h"

#include <QLocale>
#include <mutex>

namespace {
// Guards zoneOverride and systemZone; hold it for each read or write of them.
std::mutex zoneMutex;
std::optional<QTimeZone> zoneOverride;
// Reading the system's zone costs a file read and a parse of the zone data each time.
std::optional<QTimeZone> systemZone;

// Fills up with zeros but never cuts: 5 at width 2 gives "05", 2024 at width 1 stays "2024".
QString pad(qint64 value, int width) { return QString::number(value).rightJustified(width, QLatin1Char('0')); }

// Splits the pattern into runs of one letter and literal pieces; calls field(letter, count) or
// literal(text) for each.
template <class Field, class Literal>
void walk(const QString& pattern, Field field, Literal literal) {
    const qsizetype n = pattern.size();
    // The header has no step: each branch moves i past what it has consumed.
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // Two apostrophes outside a quoted part stand for one apostrophe and open no quote.
            if (i + 1 < n && pattern.at(i + 1) == QLatin1Char('\'')) {
                literal(QStringLiteral("'"));
                i += 2;
                continue;
            }
            qsizetype j = i + 1;
            QString text;
            while (j < n) {
                if (pattern.at(j) == QLatin1Char('\'')) {
                    // Inside a quoted part a doubled apostrophe is one character of the text:
                    // 'o''clock' gives o'clock.
                    if (j + 1 < n && pattern.at(j + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += pattern.at(j++);
            }
            literal(text);
            // Skips the closing apostrophe. Without one, the quoted part runs to the end of the
            // pattern and i passes n, which ends the loop.
            i = j + 1;
            continue;
        }
        // Only ASCII letters are fields, so 年 or a hyphen falls through to the literal case, and
        // toLatin1 below loses nothing.
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) {
            qsizetype j = i;
            while (j < n && pattern.at(j) == c)
                ++j;
            field(c.toLatin1(), int(j - i));
            i = j;
            continue;
        }
        literal(QString(c));
        ++i;
    }
}
}  // namespace

namespace DateFormat {

QTimeZone deviceTimeZone() {
    std::lock_guard<std::mutex> lock(zoneMutex);
    if (zoneOverride) return *zoneOverride;
    // Read on first use and after systemTimeZoneChanged has emptied it.
    if (!systemZone) systemZone = QTimeZone::systemTimeZone();
    return *systemZone;
}

void systemTimeZoneChanged() {
    std::lock_guard<std::mutex> lock(zoneMutex);
    // An override stays in force; only the kept system zone is dropped.
    systemZone.reset();
}

void followTimeZoneChanges(SystemTimeEvents& events) {
    // The events object is also the context, so the connection ends with it. Each call adds
    // another connection, so one call per object is enough.
    QObject::connect(&events, &SystemTimeEvents::timeZoneChanged, &events, [] { systemTimeZoneChanged(); });
}

void setDeviceTimeZoneOverride(const std::optional<QTimeZone>& zone) {
    std::lock_guard<std::mutex> lock(zoneMutex);
    zoneOverride = zone;
}

QDateTime toLocal(const QDateTime& moment) { return moment.toTimeZone(deviceTimeZone()); }

QString format(const QDateTime& moment, const QString& pattern) {
    if (!moment.isValid())
        return QString();
    // Converted once, so the date and time fields belong to the same moment and zone.
    const QDateTime local = toLocal(moment);
    const QDate date = local.date();
    const QTime time = local.time();
    const QLocale locale = QLocale::system();
    QString out;
    walk(
        pattern,
        [&](char letter, int count) {
            switch (letter) {
            case 'y':
                // Two letters give the last two digits, 2005 as "05"; other counts give the whole
                // year, padded to that width.
                out += count == 2 ? pad(date.year() % 100, 2) : pad(date.year(), count);
                break;
            case 'M':
                if (count >= 4)
                    out += locale.standaloneMonthName(date.month(), QLocale::LongFormat);
                else if (count == 3)
                    out += locale.standaloneMonthName(date.month(), QLocale::ShortFormat);
                else
                    out += pad(date.month(), count);
                break;
            case 'd':
                out += pad(date.day(), count);
                break;
            case 'H':
                out += pad(time.hour(), count);
                break;
            case 'h': {
                const int h = time.hour() % 12;
                // Hours 0 and 12 are both written as 12, and 13 as 1.
                out += pad(h == 0 ? 12 : h, count);
                break;
            }
            case 'm':
                out += pad(time.minute(), count);
                break;
            case 's':
                out += pad(time.second(), count);
                break;
            case 'S': {
                // Milliseconds cut (not rounded) to the number of digits asked for.
                QString digits = pad(time.msec(), 3);
                // 45 ms is "045" first, so S gives "0", SS "04", SSS "045" and SSSS "0450".
                out += count <= 3 ? digits.left(count) : digits + QString(count - 3, QLatin1Char('0'));
                break;
            }
            case 'a':
                out += time.hour() < 12 ? locale.amText() : locale.pmText();
                break;
            case 'E':
                out += locale.dayName(date.dayOfWeek(), count >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
                break;
            default:
                // A letter with no meaning here is written as it stands, as often as it occurs.
                out += QString(count, QLatin1Char(letter));
                break;
            }
        },
        [&](const QString& text) { out += text; });
    return out;
}

QDateTime parse(const QString& text, const QString& pattern) {
    // Translate to Qt's format language, quoting every run of literal text once.
    QString qtFormat;
    // Neighbouring literals are collected before quoting: two quoted pieces side by side, 'a''b',
    // would be read by Qt as one piece with an apostrophe in it.
    QString pendingLiteral;
    auto flush = [&] {
        if (pendingLiteral.isEmpty())
            return;
        QString quoted = pendingLiteral;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        qtFormat += QLatin1Char('\'') + quoted + QLatin1Char('\'');
        pendingLiteral.clear();
    };
    walk(
        pattern,
        [&](char letter, int count) {
            switch (letter) {
            case 'y':
                flush();
                qtFormat += count == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
                break;
            case 'M': case 'd': case 'H': case 'h': case 'm': case 's':
                flush();
                // Qt knows at most four M and two of the others, so longer runs are shortened.
                // Without an AM/PM field in the pattern Qt reads h as an hour from 0 to 23.
                qtFormat += QString(qMin(count, letter == 'M' ? 4 : 2), QLatin1Char(letter));
                break;
            case 'S':
                flush();
                qtFormat += count >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
                break;
            case 'a':
                flush();
                qtFormat += QStringLiteral("AP");
                break;
            case 'E':
                flush();
                qtFormat += count >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
                break;
            default:
                // Goes into the quoted text, so that Qt does not take the letter for a field of
                // its own, such as t for the zone.
                pendingLiteral += QString(count, QLatin1Char(letter));
                break;
            }
        },
        [&](const QString& literal) { pendingLiteral += literal; });
    // Literal text at the end of the pattern, such as 日, has no later field to flush it.
    flush();
    QDateTime parsed = QDateTime::fromString(text, qtFormat);
    if (!parsed.isValid())
        return QDateTime();
    // Keeps the date and clock time as read and attaches the device's zone: 08:00 in the text is
    // 08:00 there, with no conversion from the zone fromString assumed.
    return QDateTime(parsed.date(), parsed.time(), deviceTimeZone());
}

}  // namespace DateFormat
