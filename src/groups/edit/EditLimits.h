#pragma once
// Length limits of the group editors, counted in UTF-16 code units as the platform counts text.
//
// A one-line field has a hard limit and a kept limit: an edit (typing, a paste) after which the
// text would pass the hard limit is refused whole; a text that passes the kept limit is cut to
// it. Nothing is refused or cut while an input method is composing: the composition may run
// past the limits and is cut once it is committed. Cuts fall before the composed character
// (grapheme) that reaches past the limit, so that no emoji or combined letter is split.

#include <QString>

namespace groups {

struct FieldLimits {
    qsizetype hard = 30;
    qsizetype kept = 30;
};

// What a field holds after an edit from `previous` to `edited`. `composing`: an input method is
// still composing; `committing`: this edit ends a composition (its text is cut, never refused).
QString limitFieldEdit(const QString& previous, const QString& edited, bool composing, bool committing,
                       FieldLimits limits);

// The announcement's text cut to `limit` units at a whole character.
QString cutAtCharacter(const QString& text, qsizetype limit);

}  // namespace groups
