#pragma once
// Collection safety: server data is untrusted in shape. A missing value, a JSON null where an
// object was expected or an index one past the end must never bring the client down.
//
// The "dictionary" of the client is QVariantMap and the "list" is QVariantList (or QList<T>);
// an absent value is an invalid or null QVariant.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

namespace Collections {

// True when the value is absent: invalid, null or a JSON null.
bool isAbsent(const QVariant& v);

// A map built from literal pairs; every pair whose value is absent (or whose key is empty) is dropped.
QVariantMap safeMap(std::initializer_list<std::pair<QString, QVariant>> pairs);

// A list built from literal elements; absent elements are dropped, the others keep their order.
QVariantList safeList(std::initializer_list<QVariant> elements);

// Guarded list operations: an absent object or an index out of range changes nothing.
void safeAdd(QVariantList& list, const QVariant& v);
void safeInsert(QVariantList& list, qsizetype index, const QVariant& v);
void safeRemoveAt(QVariantList& list, qsizetype index);
void safeRemove(QVariantList& list, const QVariant& v);

// Element at the index, or the default value when the index is out of range.
template <class T>
T safeAt(const QList<T>& list, qsizetype index, const T& fallback = T{}) {
    if (index < 0 || index >= list.size()) return fallback;
    return list.at(index);
}

// Mutable-dictionary key test: true when the map holds a value for the key.
bool containsKey(const QVariantMap& map, const QString& key);

// Reads a value that may be missing or JSON null as text ("" when absent, decimal text for numbers).
QString stringValue(const QVariantMap& map, const QString& key);
// The value as a map or a list, empty when absent or of another kind (JSON-null tolerance).
QVariantMap mapValue(const QVariantMap& map, const QString& key);
QVariantList listValue(const QVariantMap& map, const QString& key);

// The value for the key when it is a text, its decimal text when it is a number, else nullopt.
std::optional<QString> jsonString(const QVariantMap& map, const QString& key);

// The map as compact JSON text; nullopt (and a log line) when it cannot be written as JSON.
std::optional<QString> jsonString(const QVariantMap& map);

// The list as JSON text with map keys sorted; nullopt when it cannot be written.
std::optional<QString> toJSONString(const QVariantList& list);

// Calls fn for every element in order (element, index, stop flag); keeps every non-absent result.
QVariantList map(const QVariantList& list,
                 const std::function<QVariant(const QVariant&, qsizetype, bool& stop)>& fn);

// The readable text form of lists, sets and maps used in diagnostic output.
// Lists: "\t(\n" ... ")"; maps: "\t{\n" ... "}"; texts quoted and unescaped.
QString describe(const QVariant& value, int depth = 0);
// A set is described as "{(" ... ")}".
QString describeSet(const QVariantList& elements, int depth = 0);

}  // namespace Collections
