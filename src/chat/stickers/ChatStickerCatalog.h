#pragma once
// The sticker catalogue the chat screens provide to other screens (StickerCatalog), over the
// sticker sets and the built-in set's pictures.

#include "shell/services/StickerCatalog.h"

namespace chat {

class ChatStickerCatalog final : public StickerCatalog {
public:
    QList<Sticker> panelStickers() const override;
    QList<Token> tokensIn(const QString& text) const override;
    // The address of a built-in picture name for an Image.
    static QString sourceOf(const QString& image);
};

}  // namespace chat
