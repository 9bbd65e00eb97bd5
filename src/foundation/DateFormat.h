#pragma once
// Date texts with Unicode date patterns ("yyyy-MM-dd HH:mm:ss", "yy-M-d", "yyyy年MM月dd日 HH:mm",
// "yyyy-MM-dd HH:mm:ss SS"), in the device's time zone with the Gregorian calendar. Tests can
// fix the time zone. The system's zone is read once and kept until it is reported changed.

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

class SystemTimeEvents;

namespace DateFormat {

// The device's time zone, or the one set for tests.
QTimeZone deviceTimeZone();
// Fixes the time zone (tests); nullopt returns to the system's zone.
void setDeviceTimeZoneOverride(const std::optional<QTimeZone>& zone);
// Forgets the kept system zone: the next use reads it again.
void systemTimeZoneChanged();
// Forgets the kept system zone at each of the events' time-zone changes (the program passes
// SystemTimeEvents::system(), started).
void followTimeZoneChanges(SystemTimeEvents& events);

// The moment in the device's time zone.
QDateTime toLocal(const QDateTime& moment);

// Formats with a pattern of these fields: y yy yyyy, M MM MMM MMMM, d dd, H HH, h hh, m mm,
// s ss, S... (fraction of a second, truncated), a (AM/PM), E... (weekday), 'quoted text';
// any other character stands for itself.
QString format(const QDateTime& moment, const QString& pattern);

// Parses text written with such a pattern as a time in the device's time zone; an invalid
// QDateTime when it does not match.
QDateTime parse(const QString& text, const QString& pattern);

}  // namespace DateFormat
