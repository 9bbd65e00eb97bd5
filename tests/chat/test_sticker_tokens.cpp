// Sticker sets and tokens: the sticker file (built-in set first, the server's sets after it,
// nulls kept as empty text), the favourites set, and tokens turned into inline pictures of a
// document and back.
#include "chat/stickers/StickerSets.h"
#include "foundation/PropertyList.h"
#include "support/TestSupport.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <gtest/gtest.h>

using namespace chat;

namespace {

// Checks the path from a sticker file to pictures in a document: StickerSetFile writes the sets,
// EmojiData and StickerDataManager read them, and tokens such as "[微笑]" become inline images that
// can be turned back into text. Both readers are shared instances that outlive a test, so the
// fixture writes a known file in its own data directory and then reloads the token manager.
// EmojiData is read straight after a write, but needs an explicit reload when the file is removed
// behind its back.
QVariantMap sticker(const QVariant& desc, const QString& image, const QVariant& id, const QVariant& setId) {
    QVariantMap m{{"image", image}, {"id", id}, {"emojiSetId", setId}};
    // An invalid desc leaves the key out, while "" stores an empty text; the favourites cases need
    // both forms.
    if (desc.isValid()) m.insert("desc", desc);
    return m;
}

// A server set: its own "服务器" and a "微笑" that the built-in set has too.
QVariantMap serverSet() {
    return {{"coverPic", "http://127.0.0.1/c.png"},
            {"emoticons", QVariantList{sticker("服务器", "http://127.0.0.1/1.png", 11, 5),
                                       sticker("微笑", "http://127.0.0.1/2.png", 12, 5)}}};
}

class StickerTokens : public ::testing::Test {
protected:
    // Members are built before this body runs, so dataDir is already in place when the file is
    // written. The reload must come after the write, or the manager would still hold earlier sets.
    StickerTokens() {
        EXPECT_TRUE(StickerSetFile::writeDataArr({serverSet()}));
        StickerDataManager::sharedInstance().reload();
    }
    // Runs while dataDir still exists, as members are destroyed after the destructor's body.
    ~StickerTokens() override { StickerDataManager::sharedInstance().reload(); }

    // The document's characters: text as it is, each sticker picture as "<token>".
    static QString shape(const QTextDocument& doc) {
        // Walks the fragments of the first block only, so it suits one-line texts.
        QString out;
        for (auto it = doc.begin().begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Neighbouring pictures of equal format can share one fragment, so the token is
            // repeated once per character of it.
            if (f.isImageFormat())
                out += QStringLiteral("<%1>").arg(f.stringProperty(StickerDataManager::tokenProperty)).repeated(it.fragment().length());
            else
                out += it.fragment().text();
        }
        return out;
    }

    testsupport::ScopedDataDir dataDir;
    StickerDataManager& tokens = StickerDataManager::sharedInstance();
};

TEST_F(StickerTokens, TokensBecomePicturesAndBack) {
    struct Case {
        const char* text;
        const char* shape;  // after replacing
    };
    const Case cases[] = {
        {"你好[微笑]", "你好<[微笑]>"},
        {"[微笑][大笑]", "<[微笑]><[大笑]>"},
        {"[未知][微笑]", "[未知]<[微笑]>"},
        {"[[微笑]", "[[微笑]"},                     // one token "[[微笑]" whose desc matches nothing
        {"看[服务器]", "看[服务器]"},                // an address sticker stays text
        {"没有括号", "没有括号"},
        {"[微笑]和[微笑]", "<[微笑]>和<[微笑]>"},
        {"[OK]!", "<[OK]>!"},
    };
    QFont font;
    font.setPixelSize(17);
    for (const Case& c : cases) {
        QTextDocument doc;
        doc.setPlainText(QString::fromUtf8(c.text));
        tokens.replaceEmojiForDocument(&doc, font);
        EXPECT_EQ(shape(doc), QString::fromUtf8(c.shape)) << c.text;
        // The way back must give the original text for each case, including those where a token
        // stayed text.
        EXPECT_EQ(StickerDataManager::stringFromDocument(&doc), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST_F(StickerTokens, APictureIsAsTallAndWideAsTheLine) {
    QFont font;
    font.setPixelSize(20);
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("词[微笑]"));
    tokens.replaceEmojiForDocument(&doc, font);
    // Without this flag the test would pass even if no picture had been inserted, as the loop
    // would check nothing.
    bool found = false;
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (!f.isImageFormat()) continue;
        found = true;
        const QTextImageFormat image = f.toImageFormat();
        // The line height of the font serves as both height and width, so the picture is square.
        EXPECT_DOUBLE_EQ(image.height(), QFontMetricsF(font).height());
        EXPECT_DOUBLE_EQ(image.width(), QFontMetricsF(font).height());
        // The image format holds only a name; the document must have the picture as a resource
        // under that name to draw it.
        EXPECT_FALSE(doc.resource(QTextDocument::ImageResource, QUrl(image.name())).isNull());
    }
    EXPECT_TRUE(found);
}

TEST_F(StickerTokens, MatchingListsKnownTokensOnly) {
    // Two different "nothing" results: no value when the text has no token, and an empty list when
    // it has a token that no sticker matches.
    EXPECT_FALSE(tokens.matchingEmojiForString(QString()).has_value());
    EXPECT_FALSE(tokens.matchingEmojiForString(QStringLiteral("没有括号")).has_value());
    const auto none = tokens.matchingEmojiForString(QStringLiteral("[未知]"));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());
    EXPECT_TRUE(tokens.interceptField(QStringLiteral("没有括号")).isEmpty());
    EXPECT_TRUE(tokens.interceptField(QString()).isEmpty());

    const auto found = tokens.interceptField(QStringLiteral("a[服务器]b[微笑]"));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].showingDescription, QStringLiteral("[服务器]"));
    // "a" takes position 0, so the token starts at 1; its length 5 is three characters plus two
    // brackets.
    EXPECT_EQ(found[0].location, 1);
    EXPECT_EQ(found[0].length, 5);
    EXPECT_TRUE(found[0].emojiImage.isNull());  // an address
    // The built-in "微笑" comes first in the file, so it wins over the server's.
    EXPECT_FALSE(found[1].emojiImage.isNull());
    // The name of a package picture, not the server's address ending in 2.png, confirms which of
    // the two "微笑" was taken.
    EXPECT_EQ(tokens.emojiWithEmojiDescription(QStringLiteral("微笑"))->image, QStringLiteral("sticker_smile"));
}

TEST_F(StickerTokens, AnEmptyListLeavesTheBuiltInSetAlone) {
    ASSERT_TRUE(StickerSetFile::writeDataArr({}));
    const auto root = PropertyList::readFile(StickerSetFile::path());
    ASSERT_TRUE(root.has_value());
    const QVariantList sets = root->toList();
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].toMap(), *StickerSetFile::builtInSet());
    // The fixture's constructor had written two sets; the store now reports one without a reload
    // by the test.
    EXPECT_EQ(EmojiData::sharedEmoji().emojiArray()->size(), 1);
}

TEST_F(StickerTokens, NullsInAReplyAreKeptAsEmptyText) {
    QVariantMap withNulls = serverSet();
    // A property list can't hold a null, so one left in the reply could make the whole file
    // unwritable.
    withNulls.insert("coverPic", QVariant::fromValue(nullptr));
    QVariantList stickers = withNulls.value("emoticons").toList();
    QVariantMap first = stickers[0].toMap();
    first.insert("desc", QVariant::fromValue(nullptr));
    // The Qt containers were copied out by value, so each changed copy has to be put back into its
    // parent.
    stickers[0] = first;
    withNulls.insert("emoticons", stickers);
    ASSERT_TRUE(StickerSetFile::writeDataArr({withNulls}));
    const QList<EmojiSet> sets = StickerSetFile::readSecData();
    ASSERT_EQ(sets.size(), 2);  // the user's set was not wiped
    EXPECT_EQ(sets[1].coverPic, QString());
    // The key stays, with empty text; the sticker next to it keeps its desc.
    EXPECT_EQ(sets[1].emoticons[0].toMap().value("desc"), QVariant(QString()));
    EXPECT_EQ(sets[1].emoticons[1].toMap().value("desc").toString(), QStringLiteral("微笑"));
}

TEST_F(StickerTokens, TheFavouritesSetIsKnownByItsFirstSticker) {
    struct Case {
        const char* name;
        QVariantList emoticons;
        bool favourites;
    };
    // Only the first sticker decides: id and emojiSetId must both be 0, as number or text, and
    // desc missing or empty. The second sticker of the first case has id 3 and changes nothing.
    const Case cases[] = {
        {"numbers, no desc", {sticker(QVariant(), "", 0, 0), sticker("", "http://a/1.png", 3, 0)}, true},
        {"0 as text", {sticker(QVariant(), "", "0", "0")}, true},
        {"empty desc", {sticker("", "", 0, 0)}, true},
        {"a desc", {sticker("收藏", "", 0, 0)}, false},
        {"another set", {sticker(QVariant(), "", 0, 4)}, false},
        {"another id", {sticker(QVariant(), "", 9, 0)}, false},
        {"no stickers", {}, false},
    };
    QVariantList sets;
    // All cases go into one file as separate sets, so case i is read back at i + 1, after the
    // built-in set.
    for (const Case& c : cases) sets.append(QVariantMap{{"coverPic", ""}, {"emoticons", c.emoticons}});
    ASSERT_TRUE(StickerSetFile::writeDataArr(sets));
    const auto read = EmojiData::sharedEmoji().emojiArray();
    // Also proves that the set without stickers is kept; dropping it would shift the indexes used
    // below.
    ASSERT_EQ(read->size(), 1 + int(std::size(cases)));
    EXPECT_FALSE(read->at(0).isCustomEmoji);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(read->at(int(i) + 1).isCustomEmoji, cases[i].favourites) << cases[i].name;
}

TEST_F(StickerTokens, RowsOfTheSharedStore) {
    EmojiData& store = EmojiData::sharedEmoji();
    const QList<Emoji> builtIn = store.readRowData(0);
    ASSERT_FALSE(builtIn.isEmpty());
    EXPECT_EQ(builtIn[0].desc, QStringLiteral("微笑"));
    EXPECT_EQ(store.readRowData(1).size(), 2);
    // Row 0 is the built-in set and row 1 the server's; a row past the end or below zero gives an
    // empty list.
    EXPECT_TRUE(store.readRowData(2).isEmpty());
    EXPECT_TRUE(store.readRowData(-1).isEmpty());
    // Every built-in sticker has its picture in the package.
    for (const Emoji& e : builtIn) EXPECT_FALSE(StickerDataManager::packageImage(e.image).isNull()) << e.image.toStdString();
}

TEST_F(StickerTokens, AMissingFileMeansNoSets) {
    QFile::remove(StickerSetFile::path());
    // Both shared instances still hold the removed file's sets, so each is reloaded on its own.
    EmojiData::sharedEmoji().reloadEmojiArray();
    tokens.reload();
    EXPECT_TRUE(EmojiData::sharedEmoji().emojiArray()->isEmpty());
    EXPECT_TRUE(EmojiData::sharedEmoji().readRowData(0).isEmpty());
    QTextDocument doc;
    // The built-in stickers are known through the file too, so without it even this token stays
    // text.
    doc.setPlainText(QStringLiteral("[微笑]"));
    tokens.replaceEmojiForDocument(&doc, QFont());
    EXPECT_EQ(shape(doc), QStringLiteral("[微笑]"));
}

// Uses no fixture and writes no sticker file, so BuiltInEmoji is tested apart from the server's
// sets.
TEST(BuiltInEmojiText, OnlyLettersDigitsAndIdeographsAreTokens) {
    testsupport::ScopedDataDir dataDir;
    QFont font;
    font.setPointSize(15);
    struct Case {
        const char* text;
        int pictures;
    };
    // Case matters: "[OK]" gives a picture and "[ok]" none. A space or "!" inside the brackets
    // breaks the token, and "[未知]" is well formed but has no sticker.
    const Case cases[] = {{"[微笑]", 1}, {"[ok]", 0}, {"[OK][微笑]x", 2}, {"[微 笑]", 0}, {"[微笑!]", 0}, {"[未知]", 0}};
    for (const Case& c : cases) {
        QTextDocument doc;
        BuiltInEmoji::emojiAttributedString(&doc, QString::fromUtf8(c.text), font, Qt::black);
        // Adds up fragment lengths instead of counting fragments, since one fragment may hold
        // several pictures.
        int pictures = 0;
        for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) pictures += it.fragment().length();
        EXPECT_EQ(pictures, c.pictures) << c.text;
        EXPECT_EQ(StickerDataManager::stringFromDocument(&doc), QString::fromUtf8(c.text)) << c.text;
    }
}

}  // namespace
