#pragma once
// Field kinds shared by the records of the local store that the foundation's JSON mechanism
// does not cover by itself.
//
// OptionalNumber: a server number that may be absent. The signed-in user record keeps every field
// "as the server sent it": absent until set, and absent again in its archive. A text that holds
// a whole number is read as that number; any other text leaves the field as it was. A number
// beyond the 64-bit range gives the nearest end of the range.

#include "foundation/Json.h"

#include <QString>
#include <QVariant>
#include <optional>

using OptionalNumber = std::optional<qint64>;

template <>
struct FieldCodec<OptionalNumber> {
    static constexpr FieldKind kind = FieldKind::Integer;
    static QVariant encode(const OptionalNumber& v) { return v ? QVariant::fromValue(*v) : QVariant(); }
    static void decode(OptionalNumber& out, const QVariant& v) {
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const qint64 n = v.toString().trimmed().toLongLong(&ok);
            if (ok) out = n;
        } else if (const OptionalNumber n = Json::integerOf<qint64>(v)) {
            out = n;
        }
    }
};

namespace RecordFields {

// Decimal text of a number; a null text when it is absent.
inline QString numberText(const OptionalNumber& n) { return n ? QString::number(*n) : QString(); }

// The map without absent values (invalid variants and null texts): what an archive keeps.
inline QVariantMap withoutAbsent(const QVariantMap& map) {
    QVariantMap out;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QVariant& v = it.value();
        if (Json::detail::isNull(v)) continue;
        if (v.typeId() == QMetaType::QString && v.toString().isNull()) continue;
        out.insert(it.key(), v);
    }
    return out;
}

}  // namespace RecordFields
