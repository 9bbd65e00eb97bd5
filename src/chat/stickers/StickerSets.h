#pragma once
// Sticker sets: the sticker file "emoji.plist" in the documents folder (element 0 the built-in set
// of ":/emojiJson.json", then the user's sets as the server sent them), the shared store the
// sticker panel reads, and the token engine that turns "[desc]" tokens of text into inline
// pictures of a QTextDocument and back.

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <mutex>
#include <optional>

class QTextDocument;

namespace chat {

// One sticker.
struct Emoji {
    QString desc;   // the token text without brackets
    QString image;  // a picture of the application (built-in set) or an address (server sets)
};

// One set as the file holds it.
struct EmojiSet {
    bool isCustomEmoji = false;  // the favourites set
    QString coverPic;
    QVariantList emoticons;  // the sticker dictionaries as written
};

// The sticker file.
class StickerSetFile {
public:
    static QString path();  // <documents>/emoji.plist
    // The built-in set followed by the given sets, written atomically; then the shared store
    // reloads. False when the file could not be written (it then keeps its previous content).
    static bool writeDataArr(const QVariantList& sets);
    // The sets of the file in order; empty when it is missing or unreadable.
    static QList<EmojiSet> readSecData();
    // The built-in set's object (nothing when the package holds none).
    static std::optional<QVariantMap> builtInSet();
};

// The shared store of the sets. The list is swapped whole on reload; readers take it once.
class EmojiData {
public:
    static EmojiData& sharedEmoji();

    std::shared_ptr<const QList<EmojiSet>> emojiArray();
    void reloadEmojiArray();
    // The stickers of one set; empty for an index that is not that of a set.
    QList<Emoji> readRowData(int index);

private:
    std::mutex mutex_;
    std::shared_ptr<const QList<EmojiSet>> sets_;
};

// A token found in a text.
struct StickerMatchingResult {
    qsizetype location = 0;
    qsizetype length = 0;
    QString showingDescription;  // the token with its brackets
    QImage emojiImage;           // null when the sticker's image is no picture of the application
};

// The token engine. The sets are read once when the engine is made; `reload` is for tests and
// for a new account.
class StickerDataManager {
public:
    static StickerDataManager& sharedInstance();
    void reload();

    // The picture of a built-in image name (":/stickers/<name>.png"); null for anything else.
    static QImage packageImage(const QString& name);

    std::optional<Emoji> emojiWithEmojiDescription(const QString& desc) const;
    // Nothing for empty text or text without a bracketed run; else the known tokens in order.
    std::optional<QList<StickerMatchingResult>> matchingEmojiForString(const QString& text) const;
    // Never nothing: the matches, or an empty list.
    QList<StickerMatchingResult> interceptField(const QString& text) const;

    // Replaces the known tokens of the document's text by one image character each, as tall and
    // wide as the font's line; the token stays in the character's format (tokenProperty).
    void replaceEmojiForDocument(QTextDocument* document, const QFont& font) const;
    // The document's text with every sticker picture turned back into its token; other objects
    // stay as the object character.
    static QString stringFromDocument(const QTextDocument* document);

    // The format property that holds a sticker picture's token.
    static constexpr int tokenProperty = 0x100000 + 27;

private:
    StickerDataManager();
    mutable std::mutex mutex_;
    QList<QList<Emoji>> allStickers_;
};

// The built-in stickers in friend-circle texts: only descriptions of letters, digits and CJK
// ideographs are tokens there.
namespace BuiltInEmoji {
const QList<Emoji>& innerEmojis();
// The built-in tokens of the text (letters, digits and ideographs), in order.
QList<StickerMatchingResult> tokensIn(const QString& text);
// Fills the document with the text in that font and colour, built-in tokens as pictures of the
// font's point size.
void emojiAttributedString(QTextDocument* document, const QString& text, const QFont& font, const QColor& color);
}  // namespace BuiltInEmoji

}  // namespace chat
