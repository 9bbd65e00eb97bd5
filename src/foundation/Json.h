#pragma once
// JSON text and bytes to and from maps, lists and records.
//
// Records have no run-time reflection in C++: each record publishes a field table (member name,
// JSON key, kind) and every conversion between a record and a map goes through it. A record type
// opts in with a static member:
//
//     struct AreaModel {
//         QString code; QString name;
//         static const FieldTable<AreaModel>& fieldTable();
//     };
//     const FieldTable<AreaModel>& AreaModel::fieldTable() {
//         static const FieldTable<AreaModel> t{IM_FIELD(AreaModel, code), IM_FIELD(AreaModel, name)};
//         return t;
//     }
//
// Conversion rules when filling a record from a map: only keys present with a non-null value are
// set; numbers become decimal texts for text fields; texts and numbers become integers and flags
// (a number beyond the field's range gives the nearest end of the range, see Numbers::clampTo);
// a value of an unsuitable kind (a map for a text, say) leaves the field as it was.

#include "foundation/Numbers.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Json {

// True when the value can be written as JSON (texts, numbers but not NaN or infinity, flags,
// null, and maps and lists of such values).
bool isRepresentable(const QVariant& v);

// Decimal text of a number value: integers without a point, other numbers in shortest form,
// flags as "1" and "0".
QString numberText(const QVariant& v);

// Parses JSON bytes of any top level (object, array or a fragment); nullopt when not JSON.
std::optional<QVariant> parse(const QByteArray& bytes);

// Integer value of a text the way the platform reads it: leading blanks, optional sign, leading
// digits; 0 when the text does not start with a number.
qint64 leadingInteger(const QString& text);

// Numeric value at the start of a text as a C reader sees it in the "C" locale, whatever the
// process locale: blanks, an optional sign, digits with "." as the point and an exponent, a hex
// form ("0x1.8p3"), "inf" and "nan"; 0 when the text does not start with a number. Beyond the
// range of a double: infinity or 0.
double leadingNumber(const QString& text);

// Flag value of a text: true when it starts (after blanks and zeros) with Y, y, T, t or a digit 1-9.
bool textFlag(const QString& text);
// Flag value of a reply's value: a boolean as it is, a text by textFlag, a number when not zero.
bool flagValue(const QVariant& v);

}  // namespace Json

namespace Json::detail {
bool isInteger(const QVariant& v);
bool isNumber(const QVariant& v);
bool isNull(const QVariant& v);
}  // namespace Json::detail

namespace Json {

// The value of a number (flags count as 0 and 1) as an integer of type I, truncated toward zero
// and clamped to I's range; nullopt when the value is not a number (texts included).
template <Numbers::Integer I>
std::optional<I> integerOf(const QVariant& v) {
    if (!detail::isNumber(v)) return std::nullopt;
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return Numbers::clampTo<I>(v.toDouble());
        case QMetaType::ULongLong:
        case QMetaType::ULong:
        case QMetaType::UInt:
        case QMetaType::UShort:
            return Numbers::clampTo<I>(v.toULongLong());
        default:
            return Numbers::clampTo<I>(v.toLongLong());
    }
}

// A number, or a text holding a whole number, as an integer of type I (clamped); the fallback
// for anything else.
template <Numbers::Integer I>
I integerValue(const QVariant& v, I fallback = 0) {
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? Numbers::clampTo<I>(n) : fallback;
    }
    return integerOf<I>(v).value_or(fallback);
}

}  // namespace Json

// ---- field conversion ------------------------------------------------------------------------

enum class FieldKind { Text, Integer, Real, Flag, Map, List, TextList, Record, RecordList };

template <class R>
class FieldTable;

template <class T>
concept JsonRecord = requires {
    { T::fieldTable() } -> std::same_as<const FieldTable<T>&>;
};

template <class T, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<QString> {
    static constexpr FieldKind kind = FieldKind::Text;
    static QVariant encode(const QString& v) { return v; }
    static void decode(QString& out, const QVariant& v);
};

template <class I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static constexpr FieldKind kind = FieldKind::Integer;
    static QVariant encode(I v) { return QVariant::fromValue(static_cast<qint64>(v)); }
    static void decode(I& out, const QVariant& v) {
        if (v.typeId() == QMetaType::QString) {
            out = Numbers::clampTo<I>(Json::leadingInteger(v.toString()));
        } else if (const std::optional<I> n = Json::integerOf<I>(v)) {
            out = *n;
        }
    }
};

template <>
struct FieldCodec<bool> {
    static constexpr FieldKind kind = FieldKind::Flag;
    static QVariant encode(bool v) { return v; }
    static void decode(bool& out, const QVariant& v);
};

template <>
struct FieldCodec<double> {
    static constexpr FieldKind kind = FieldKind::Real;
    static QVariant encode(double v) { return v; }
    static void decode(double& out, const QVariant& v);
};

template <>
struct FieldCodec<QVariantMap> {
    static constexpr FieldKind kind = FieldKind::Map;
    static QVariant encode(const QVariantMap& v) { return v; }
    static void decode(QVariantMap& out, const QVariant& v);
};

template <>
struct FieldCodec<QVariantList> {
    static constexpr FieldKind kind = FieldKind::List;
    static QVariant encode(const QVariantList& v) { return v; }
    static void decode(QVariantList& out, const QVariant& v);
};

template <>
struct FieldCodec<QStringList> {
    static constexpr FieldKind kind = FieldKind::TextList;
    static QVariant encode(const QStringList& v) { return QVariant(QVariant(v).toList()); }
    static void decode(QStringList& out, const QVariant& v);
};

template <class R>
class FieldTable {
public:
    struct Field {
        QString name;
        QString key;
        FieldKind kind;
        std::function<QVariant(const R&)> get;
        std::function<void(R&, const QVariant&)> set;
    };

    FieldTable(std::initializer_list<Field> fields) : fields_(fields) {}

    template <class M>
    static Field field(const char* name, M R::*member, const char* key = nullptr) {
        return Field{QString::fromLatin1(name), QString::fromLatin1(key ? key : name), FieldCodec<M>::kind,
                     [member](const R& r) { return FieldCodec<M>::encode(r.*member); },
                     [member](R& r, const QVariant& v) { FieldCodec<M>::decode(r.*member, v); }};
    }

    // The record as a map keyed by the JSON keys.
    QVariantMap toMap(const R& record) const {
        QVariantMap m;
        for (const Field& f : fields_) m.insert(f.key, f.get(record));
        return m;
    }

    // Sets every field whose JSON key is present with a non-null value.
    void fill(R& record, const QVariantMap& map) const {
        for (const Field& f : fields_) {
            auto it = map.constFind(f.key);
            if (it == map.constEnd() || Json::detail::isNull(*it)) continue;
            f.set(record, *it);
        }
    }

    const std::vector<Field>& fields() const { return fields_; }

    const Field* byName(const QString& name) const {
        for (const Field& f : fields_)
            if (f.name == name) return &f;
        return nullptr;
    }

private:
    std::vector<Field> fields_;
};

#define IM_FIELD(Record, member) FieldTable<Record>::field(#member, &Record::member)
#define IM_FIELD_KEY(Record, member, key) FieldTable<Record>::field(#member, &Record::member, key)

// Nested records and lists of records.
template <JsonRecord T>
struct FieldCodec<T> {
    static constexpr FieldKind kind = FieldKind::Record;
    static QVariant encode(const T& v) { return T::fieldTable().toMap(v); }
    static void decode(T& out, const QVariant& v) {
        if (v.typeId() == QMetaType::QVariantMap) T::fieldTable().fill(out, v.toMap());
    }
};

template <JsonRecord T>
struct FieldCodec<std::shared_ptr<T>> {
    static constexpr FieldKind kind = FieldKind::Record;
    static QVariant encode(const std::shared_ptr<T>& v) {
        return v ? QVariant(T::fieldTable().toMap(*v)) : QVariant();
    }
    static void decode(std::shared_ptr<T>& out, const QVariant& v) {
        if (v.typeId() != QMetaType::QVariantMap) return;
        if (!out) out = std::make_shared<T>();
        T::fieldTable().fill(*out, v.toMap());
    }
};

template <JsonRecord T>
struct FieldCodec<QList<T>> {
    static constexpr FieldKind kind = FieldKind::RecordList;
    static QVariant encode(const QList<T>& v) {
        QVariantList l;
        for (const T& e : v) l.append(T::fieldTable().toMap(e));
        return l;
    }
    static void decode(QList<T>& out, const QVariant& v) {
        if (v.typeId() != QMetaType::QVariantList) return;
        out.clear();
        for (const QVariant& e : v.toList()) {
            if (e.typeId() != QMetaType::QVariantMap) continue;
            T t{};
            T::fieldTable().fill(t, e.toMap());
            out.append(t);
        }
    }
};

template <JsonRecord T>
struct FieldCodec<QList<std::shared_ptr<T>>> {
    static constexpr FieldKind kind = FieldKind::RecordList;
    static QVariant encode(const QList<std::shared_ptr<T>>& v) {
        QVariantList l;
        for (const auto& e : v)
            if (e) l.append(T::fieldTable().toMap(*e));
        return l;
    }
    static void decode(QList<std::shared_ptr<T>>& out, const QVariant& v) {
        if (v.typeId() != QMetaType::QVariantList) return;
        out.clear();
        for (const QVariant& e : v.toList()) {
            if (e.typeId() != QMetaType::QVariantMap) continue;
            auto t = std::make_shared<T>();
            T::fieldTable().fill(*t, e.toMap());
            out.append(t);
        }
    }
};

// ---- the charset helper and the toolkit ------------------------------------------------------

class KTZCharsetHelper {
public:
    // The bytes read as UTF-8 text; nullopt when they are not valid UTF-8.
    static std::optional<QString> getString(const QByteArray& bytes);
    // The UTF-8 bytes of the text; a null array for a null text.
    static QByteArray getBytesWithString(const QString& text);
    // Compact JSON bytes; a null array (and a log line) when the value cannot be written as JSON.
    static QByteArray getJSONBytesWithDictionary(const QVariantMap& dict);
    static QByteArray getJSONBytesWithArray(const QVariantList& array);

    template <JsonRecord T>
    static QByteArray getJSONBytesWithObjectsArray(const QList<T>& objects) {
        return getJSONBytesWithArray(FieldCodec<QList<T>>::encode(objects).toList());
    }
    template <JsonRecord T>
    static QByteArray getJSONBytesWithObjectsArray(const QList<std::shared_ptr<T>>& objects) {
        return getJSONBytesWithArray(FieldCodec<QList<std::shared_ptr<T>>>::encode(objects).toList());
    }
};

class KTZToolKits {
public:
    // True when the lower-cased address begins with "https://".
    static bool isHttps(const QString& url);
    static bool isString(const QVariant& v);

    // A text is returned unchanged; a map or list is written as JSON text; bytes are read as
    // UTF-8 (taken to be JSON already). nullopt when nothing can be written.
    static std::optional<QString> toJSON(const QVariant& value);
    template <JsonRecord T>
    static std::optional<QString> toJSON(const T& record) {
        return toJSON(QVariant(toMutableDictionary(record)));
    }
    template <JsonRecord T>
    static std::optional<QString> toJSONForObjectsArray(const QList<T>& objects) {
        return KTZCharsetHelper::getString(KTZCharsetHelper::getJSONBytesWithObjectsArray(objects));
    }
    static std::optional<QString> toJSONString(const QByteArray& bytes) { return KTZCharsetHelper::getString(bytes); }
    static QByteArray toJSONBytesWithDictionary(const QVariantMap& d) {
        return KTZCharsetHelper::getJSONBytesWithDictionary(d);
    }
    static QByteArray toJSONBytesWithArray(const QVariantList& a) { return KTZCharsetHelper::getJSONBytesWithArray(a); }

    template <JsonRecord T>
    static QVariantMap toMutableDictionary(const T& record) {
        return T::fieldTable().toMap(record);
    }

    // The parsed object or array; nullopt when the bytes are not JSON.
    static std::optional<QVariant> fromJSONBytesToDictionary(const QByteArray& bytes);

    // A new record filled from the map; null when the value is not a map.
    template <JsonRecord T>
    static std::shared_ptr<T> fromDictionaryToObject(const QVariant& dict) {
        if (dict.typeId() != QMetaType::QVariantMap) return nullptr;
        auto r = std::make_shared<T>();
        T::fieldTable().fill(*r, dict.toMap());
        return r;
    }

    // JSON text or bytes to a record; null when not JSON or when the top level is not an object.
    template <JsonRecord T>
    static std::shared_ptr<T> fromJSON(const QByteArray& json) {
        auto parsed = Json::parse(json);
        if (!parsed) return nullptr;
        return fromDictionaryToObject<T>(*parsed);
    }
    template <JsonRecord T>
    static std::shared_ptr<T> fromJSON(const QString& json) {
        if (json.isNull()) return nullptr;
        return fromJSON<T>(json.toUtf8());
    }
};
