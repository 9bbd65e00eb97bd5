/*
 * Serves sticker data to other screens: the panel comes from the first set in the sticker file,
 * the tokens from the built-in set, and pictures go out as qrc addresses.
 */
#include "chat/stickers/ChatStickerCatalog.h"

#include "chat/stickers/StickerSets.h"

namespace chat {

QString ChatStickerCatalog::sourceOf(const QString& image) {
    // A picture that cannot be decoded gives an empty address, so its sticker still appears in the
    // panel list.
    return StickerDataManager::packageImage(image).isNull() ? QString()
                                                            : QStringLiteral("qrc:/stickers/%1.png").arg(image);
}

QList<StickerCatalog::Sticker> ChatStickerCatalog::panelStickers() const {
    QList<Sticker> out;
    for (const Emoji& e : EmojiData::sharedEmoji().readRowData(0)) out.append({e.desc, sourceOf(e.image)});
    return out;
}

QList<StickerCatalog::Token> ChatStickerCatalog::tokensIn(const QString& text) const {
    QList<Token> out;
    for (const StickerMatchingResult& m : BuiltInEmoji::tokensIn(text))
        out.append({m.location, m.length, QStringLiteral("qrc:/stickers/%1.png").arg(m.showingDescription)});
    return out;
}

}  // namespace chat
