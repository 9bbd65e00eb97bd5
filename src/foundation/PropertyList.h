#pragma once
// XML property lists: the one reader and writer of the client's ".plist" files.
//
// Values map as: QVariantMap <-> dict, QVariantList/QStringList <-> array, text <-> string,
// whole numbers <-> integer, other numbers <-> real, bool <-> true/false, QByteArray <-> data,
// QDateTime <-> date. A null or invalid value has no property-list form; it is written as an
// empty string, so one missing value never makes a whole file unwritable.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace PropertyList {

QByteArray toXml(const QVariant& root);
// Nothing when the text is not a well-formed property list.
std::optional<QVariant> fromXml(const QByteArray& xml);

// Written atomically (a temporary file that replaces the old one); false when it cannot be.
bool writeFile(const QString& path, const QVariant& root);
// Nothing when the file is missing or not a property list.
std::optional<QVariant> readFile(const QString& path);

}  // namespace PropertyList
