#pragma once
// Length limits of the user screens' inputs, counted in UTF-16 code units as the platform counts
// text. A text over the limit is cut before the composed character (grapheme) that reaches past
// the limit, so that no emoji or combined letter is split.

#include <QString>

namespace contacts {

QString cutToLimit(const QString& text, qsizetype limit);

// What an input holds after a change: unchanged while an input method is composing, else cut.
inline QString limitedInput(const QString& text, qsizetype limit, bool composing) {
    return composing ? text : cutToLimit(text, limit);
}

}  // namespace contacts
