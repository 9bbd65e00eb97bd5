#pragma once
// Post and comment texts as rich-text markup for the friend-circle screens: every character of the
// server's text HTML-escaped, sticker tokens ("[name]") the catalog knows shown as their pictures,
// line breaks kept. The only place these screens turn server text into markup.

#include "shell/services/StickerCatalog.h"

#include <QString>

namespace moments {

inline QString stickerMarkup(const QString& text, const StickerCatalog* stickers, int size) {
    const auto escaped = [](const QString& t) { return t.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")); };
    if (!stickers) return escaped(text);
    QString out;
    qsizetype at = 0;
    for (const StickerCatalog::Token& t : stickers->tokensIn(text)) {
        out += escaped(text.mid(at, t.start - at));
        out += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%2\">").arg(t.source.toHtmlEscaped()).arg(size);
        at = t.start + t.length;
    }
    return out + escaped(text.mid(at));
}

}  // namespace moments
