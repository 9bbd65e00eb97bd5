/*
 * Converts between the two marks for an absent value: the invalid QVariant kept inside a tuple and
 * the null object that allObjects() hands out.
 */
#include "foundation/SignalExtras.h"

bool Tuple::isNullObject(const QVariant& v) { return v.isValid() && v.metaType() == QMetaType::fromType<std::nullptr_t>(); }

Tuple Tuple::tupleWithObjectsFromArray(const QVariantList& list, bool convertNullsToNils) {
    if (!convertNullsToNils)
        return Tuple(list);
    QVariantList converted;
    converted.reserve(list.size());
    // Without the conversion a null object stays a value of its own, which objectAtIndex() returns
    // as it is.
    for (const QVariant& v : list)
        converted << (isNullObject(v) ? tupleNil() : v);
    return Tuple(converted);
}

QVariant Tuple::objectAtIndex(int index) const {
    if (index < 0 || index >= count())
        return QVariant();
    return backing_.at(index);  // TupleNil is the invalid QVariant: nothing
}

QVariantList Tuple::allObjects() const {
    QVariantList out;
    out.reserve(backing_.size());
    for (const QVariant& v : backing_)
        out << (v.isValid() ? v : nullObject());
    return out;
}

Tuple Tuple::tupleByAddingObject(const QVariant& object) const {
    QVariantList next = backing_;
    next << object;
    return Tuple(next);
}

QString Tuple::description() const {
    QStringList parts;
    // Goes through allObjects(), so a TupleNil prints as <null> too.
    for (const QVariant& v : allObjects())
        parts << (isNullObject(v) ? QStringLiteral("<null>") : v.toString());
    return QStringLiteral("<Tuple: %1> (%2)")
        .arg(QString::number(reinterpret_cast<quintptr>(this), 16), parts.join(QStringLiteral(", ")));
}
