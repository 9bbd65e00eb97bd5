#pragma once
// The built-in stickers for screens outside the chat: the panel's stickers and where the tokens of
// a friend-circle text are. Provided by the chat screens, which own the sticker sets; null on a
// stack without them (texts then show their tokens as text).

#include <QList>
#include <QString>

class StickerCatalog {
public:
    virtual ~StickerCatalog() = default;

    struct Sticker {
        QString desc;    // the token's text without brackets
        QString source;  // the picture's address for an Image ("qrc:/stickers/<name>.png")
    };
    struct Token {
        qsizetype start = 0;
        qsizetype length = 0;  // brackets included
        QString source;
    };

    // The stickers of the first set, in file order (the comment panel's).
    virtual QList<Sticker> panelStickers() const = 0;
    // The built-in sticker tokens of the text, in order (only letters, digits and ideographs
    // make a token here).
    virtual QList<Token> tokensIn(const QString& text) const = 0;
};
