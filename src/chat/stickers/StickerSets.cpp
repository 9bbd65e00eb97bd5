/*
 * Keeps the sticker sets in a property-list file and turns bracketed tokens in texts into inline
 * pictures and back. Writing the file reloads EmojiData, while StickerDataManager holds its own
 * parsed copy, replaced only by its reload. StickerDataManager looks tokens up in the sets of the
 * file; BuiltInEmoji looks only in the built-in set. Both stores swap their list under a mutex.
 */
#include "chat/stickers/StickerSets.h"

#include "foundation/AppPaths.h"
#include "foundation/Log.h"
#include "foundation/PropertyList.h"
#include "server/IPServer.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace chat {
namespace {

// Compares through text, so the number 0 and the string "0" both count. A missing value becomes
// empty text, fails the conversion and is not zero.
bool isZero(const QVariant& v) {
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    return ok && n == 0;
}

EmojiSet setFrom(const QVariantMap& dict) {
    EmojiSet set;
    set.coverPic = dict.value(QStringLiteral("coverPic")).toString();
    set.emoticons = dict.value(QStringLiteral("emoticons")).toList();
    if (!set.emoticons.isEmpty()) {
        const QVariantMap first = set.emoticons.first().toMap();
        // The first sticker alone decides: both ids must be present and zero, and its desc empty.
        // An empty set keeps the flag's default.
        set.isCustomEmoji = isZero(first.value(QStringLiteral("emojiSetId"))) && isZero(first.value(QStringLiteral("id"))) &&
                            first.value(QStringLiteral("desc")).toString().isEmpty();
    }
    return set;
}

QVariantList readFileArray() {
    const auto root = PropertyList::readFile(StickerSetFile::path());
    // An unreadable file and a root that is not a list both read as no sets.
    if (!root || root->typeId() != QMetaType::QVariantList) return {};
    return root->toList();
}

Emoji emojiFrom(const QVariantMap& dict) {
    return Emoji{dict.value(QStringLiteral("desc")).toString(), dict.value(QStringLiteral("image")).toString()};
}

QUrl resourceUrl(const QString& image) { return QUrl(QStringLiteral("sticker:") + image); }

}  // namespace

// ---- the file ----

QString StickerSetFile::path() { return AppPaths::documentsDir() + QStringLiteral("/emoji.plist"); }

std::optional<QVariantMap> StickerSetFile::builtInSet() {
    const auto builtIn = IPServer::readLocalFileWithName(QStringLiteral("emojiJson"));
    if (!builtIn || builtIn->typeId() != QMetaType::QVariantMap) return std::nullopt;
    return builtIn->toMap();
}

bool StickerSetFile::writeDataArr(const QVariantList& sets) {
    QVariantList all;
    // The built-in set goes first, which is the row readRowData(0) gives; the sets passed in then
    // start at index 1.
    if (const auto builtIn = builtInSet()) all.append(*builtIn);
    all.append(sets);
    // Values without a property-list form (nulls in a server reply) are written as empty text by
    // the codec, so the user's sets are kept.
    const bool written = PropertyList::writeFile(path(), all);
    if (!written) IMLOG(QStringLiteral("sticker file not written: %1").arg(path()));
    // Runs after a failed write too, so the store follows what the file really holds.
    EmojiData::sharedEmoji().reloadEmojiArray();
    return written;
}

QList<EmojiSet> StickerSetFile::readSecData() {
    QList<EmojiSet> sets;
    for (const QVariant& item : readFileArray()) sets.append(setFrom(item.toMap()));
    return sets;
}

// ---- the shared store ----

EmojiData& EmojiData::sharedEmoji() {
    static EmojiData store;
    return store;
}

// The first caller reads the file under the lock, so threads arriving together load it once.
// Callers share an immutable list, and one they still hold stays valid after a reload.
std::shared_ptr<const QList<EmojiSet>> EmojiData::emojiArray() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!sets_) sets_ = std::make_shared<const QList<EmojiSet>>(StickerSetFile::readSecData());
    return sets_;
}

void EmojiData::reloadEmojiArray() {
    // The file is read before the lock is taken, so readers wait only for the pointer swap.
    auto fresh = std::make_shared<const QList<EmojiSet>>(StickerSetFile::readSecData());
    std::lock_guard<std::mutex> lock(mutex_);
    sets_ = std::move(fresh);
}

QList<Emoji> EmojiData::readRowData(int index) {
    const auto sets = emojiArray();
    // An index outside the list gives an empty row, so callers need not check how many sets there
    // are.
    if (index < 0 || index >= sets->size()) return {};
    QList<Emoji> row;
    for (const QVariant& sticker : sets->at(index).emoticons) row.append(emojiFrom(sticker.toMap()));
    return row;
}

// ---- the token engine ----

StickerDataManager::StickerDataManager() { reload(); }

StickerDataManager& StickerDataManager::sharedInstance() {
    static StickerDataManager manager;
    return manager;
}

void StickerDataManager::reload() {
    QList<QList<Emoji>> all;
    for (const QVariant& set : readFileArray()) {
        QList<Emoji> stickers;
        for (const QVariant& sticker : set.toMap().value(QStringLiteral("emoticons")).toList())
            stickers.append(emojiFrom(sticker.toMap()));
        all.append(stickers);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    allStickers_ = std::move(all);
}

QImage StickerDataManager::packageImage(const QString& name) {
    // The name becomes part of a resource path, so an empty one, or one with a slash or colon as
    // in an address, gives a null image first.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(':'))) return QImage();
    // Decoded once: a sticker text row asks for its pictures several times. Only the built-in
    // pictures are kept, so names from peers cannot grow the cache.
    static QMutex mutex;
    static QHash<QString, QImage> decoded;
    QMutexLocker lock(&mutex);
    if (auto it = decoded.constFind(name); it != decoded.constEnd()) return *it;
    QImage image(QStringLiteral(":/stickers/%1.png").arg(name));
    if (!image.isNull()) decoded.insert(name, image);
    return image;
}

// The desc is compared exactly and without brackets. If several stickers share it, the first in
// file order wins. The result is a copy, so it outlives a reload.
std::optional<Emoji> StickerDataManager::emojiWithEmojiDescription(const QString& desc) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& set : allStickers_)
        for (const Emoji& e : set)
            if (e.desc == desc) return e;
    return std::nullopt;
}

// No value means the text has no bracketed part; an empty list means it has some, but none names a
// known sticker.
std::optional<QList<StickerMatchingResult>> StickerDataManager::matchingEmojiForString(const QString& text) const {
    if (text.isEmpty()) return std::nullopt;
    // The shortest match from the first opening bracket is taken, so "[[ok]" is looked up as
    // "[ok". An empty pair "[]" alone does not match.
    static const QRegularExpression token(QStringLiteral("\\[.+?\\]"));
    auto it = token.globalMatch(text);
    if (!it.hasNext()) return std::nullopt;
    QList<StickerMatchingResult> found;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString shown = m.captured(0);
        const auto emoji = emojiWithEmojiDescription(shown.mid(1, shown.size() - 2));
        if (!emoji) continue;
        // For "Hi [ok]" this stores location 3, length 4 and the text "[ok]", after looking up
        // "ok". The picture may be null, which callers must check.
        found.append({m.capturedStart(0), m.capturedLength(0), shown, packageImage(emoji->image)});
    }
    return found;
}

QList<StickerMatchingResult> StickerDataManager::interceptField(const QString& text) const {
    return matchingEmojiForString(text).value_or(QList<StickerMatchingResult>());
}

void StickerDataManager::replaceEmojiForDocument(QTextDocument* document, const QFont& font) const {
    if (!document || document->isEmpty()) return;
    // The plain text has one character per document position, block breaks and pictures included,
    // so match offsets serve as cursor positions.
    const auto matches = matchingEmojiForString(document->toPlainText());
    if (!matches || matches->isEmpty()) return;
    const qreal side = QFontMetricsF(font).height();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // From the last to the first, so that earlier positions stay valid.
    for (auto it = matches->crbegin(); it != matches->crend(); ++it) {
        if (it->emojiImage.isNull()) continue;  // an address: the token stays text
        // The match holds the token, not the picture's name, so the sticker is looked up again. If
        // a reload has dropped it meanwhile, the token names the resource.
        const auto emoji = emojiWithEmojiDescription(it->showingDescription.mid(1, it->showingDescription.size() - 2));
        const QUrl url = resourceUrl(emoji ? emoji->image : it->showingDescription);
        document->addResource(QTextDocument::ImageResource, url, it->emojiImage);
        cursor.setPosition(int(it->location));
        cursor.setPosition(int(it->location + it->length), QTextCursor::KeepAnchor);
        // Read before the removal, while the token still carries its format; merging it gives the
        // picture the surrounding text's format.
        const QTextCharFormat around = cursor.charFormat();
        cursor.removeSelectedText();
        QTextImageFormat image;
        image.merge(around);
        image.setName(url.toString());
        image.setWidth(side);
        image.setHeight(side);
        image.setVerticalAlignment(QTextCharFormat::AlignBottom);
        // Keeps the typed token with the picture, so that stringFromDocument can restore it.
        image.setProperty(tokenProperty, it->showingDescription);
        cursor.insertImage(image);
    }
    cursor.endEditBlock();
}

// Undoes the replacement: pictures carrying a token become that token again, other fragments are
// copied as they are, and blocks are joined by newlines.
QString StickerDataManager::stringFromDocument(const QTextDocument* document) {
    if (!document) return QString();
    QString out;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin()) out += QLatin1Char('\n');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat() && format.hasProperty(tokenProperty)) {
                // Equal neighbouring pictures share one fragment: one token per character.
                out += format.stringProperty(tokenProperty).repeated(fragment.length());
            } else {
                out += fragment.text();
            }
        }
    }
    return out;
}

// ---- friend-circle texts ----

namespace BuiltInEmoji {

const QList<Emoji>& innerEmojis() {
    // Read once, at the first use, and kept for the rest of the run; if the built-in set cannot be
    // read, the list stays empty.
    static const QList<Emoji> list = [] {
        QList<Emoji> l;
        if (const auto set = StickerSetFile::builtInSet())
            for (const QVariant& sticker : set->value(QStringLiteral("emoticons")).toList())
                l.append(emojiFrom(sticker.toMap()));
        return l;
    }();
    return list;
}

void emojiAttributedString(QTextDocument* document, const QString& text, const QFont& font, const QColor& color) {
    if (!document) return;
    document->clear();
    document->setDefaultFont(font);
    QTextCursor cursor(document);
    QTextCharFormat plain;
    plain.setFont(font);
    plain.setForeground(color);
    cursor.insertText(text, plain);
    // A font sized in pixels reports a point size of -1, so the line height is used instead.
    const qreal side = font.pointSizeF() > 0 ? font.pointSizeF() : QFontMetricsF(font).height();
    const QList<StickerMatchingResult> tokens = tokensIn(text);
    // Backwards, because each replacement shortens the text: in "[a][b]" the second token is at 3,
    // but would move to 1 if the first were replaced before it.
    for (auto m = tokens.crbegin(); m != tokens.crend(); ++m) {
        const QUrl url = resourceUrl(m->showingDescription);
        document->addResource(QTextDocument::ImageResource, url, m->emojiImage);
        cursor.setPosition(int(m->location));
        cursor.setPosition(int(m->location + m->length), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        QTextImageFormat image;
        image.setName(url.toString());
        image.setWidth(side);
        image.setHeight(side);
        image.setVerticalAlignment(QTextCharFormat::AlignBottom);
        // Cut from the text, since showingDescription holds the picture's name in these results.
        image.setProperty(StickerDataManager::tokenProperty, text.mid(m->location, m->length));
        cursor.insertImage(image);
    }
}

QList<StickerMatchingResult> tokensIn(const QString& text) {
    // Only Latin letters, digits and the given range of Chinese characters may stand between the
    // brackets, so a space rules a token out, and "[[ok]" yields "[ok]" at 1.
    static const QRegularExpression token(QStringLiteral("\\[[a-zA-Z0-9\\x{4E00}-\\x{9FA5}]+\\]"),
                                          QRegularExpression::CaseInsensitiveOption);
    QList<StickerMatchingResult> found;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString inner = m.captured(0).mid(1, m.capturedLength(0) - 2);
        for (const Emoji& e : innerEmojis()) {
            if (e.desc != inner) continue;
            const QImage picture = StickerDataManager::packageImage(e.image);
            // showingDescription carries the picture's name here.
            if (!picture.isNull()) found.append({m.capturedStart(0), m.capturedLength(0), e.image, picture});
            // The first sticker with this desc settles the token, even when its picture is
            // missing; the token is then left out, so results always carry a picture.
            break;
        }
    }
    return found;
}

}  // namespace BuiltInEmoji
}  // namespace chat
