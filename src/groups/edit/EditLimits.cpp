/*
 * Decides whether an edit is kept, refused or cut; contacts::cutToLimit does the cutting.
 */
#include "groups/edit/EditLimits.h"

#include "contacts/user/TextLimit.h"

namespace groups {

QString limitFieldEdit(const QString& previous, const QString& edited, bool composing, bool committing,
                       FieldLimits limits) {
    if (composing) return edited;
    // A text already past the limit may still shrink: with hard 30, going from 35 to 34 is cut,
    // not refused.
    if (!committing && edited.size() > limits.hard && edited.size() > previous.size()) return previous;
    return contacts::cutToLimit(edited, limits.kept);
}

QString cutAtCharacter(const QString& text, qsizetype limit) { return contacts::cutToLimit(text, limit); }

}  // namespace groups
