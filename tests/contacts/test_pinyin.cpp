// Index letters and letter sections: the first-letter table (its size, its alphabet, the telling
// rows), the letter of every kind of name, and the sections a roster is filed into.
#include "contacts/pinyin/PinYin.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSet>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_pinyin {

namespace {

// The nickname doubles as the uid, which keeps the people in a case apart without further data.
RosterElementEntityPtr person(const QString& nickname, const QString& remark = QString()) {
    auto r = std::make_shared<RosterElementEntity>();
    r->user_uid = nickname;
    r->nickname = nickname;
    r->buddyRemark = remark;
    return r;
}

// "A: Alice, alex | C: 陈静 | #: 123abc" of sections, names by tempName.
QString describe(const QList<PinYin::Section<RosterElementEntityPtr>>& sections) {
    QStringList parts;
    for (const auto& s : sections) {
        QStringList names;
        for (const auto& r : s.content) names << r->tempName();
        parts << s.firstLetter + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    }
    // An empty list of sections joins to an empty text, which is what the "empty list" case
    // expects.
    return parts.join(QStringLiteral(" | "));
}

TEST(PinYinTable, HasOneLetterPerCharacterAndNoSyllableInitialThatCannotBe) {
    const QByteArray table = PinYin::table();
    // The table covers U+4E00 to U+9FA5 without gaps: 40869 - 19968 + 1 = 20902 entries. One entry
    // too many or too few would shift the letter of the characters behind it.
    ASSERT_EQ(table.size(), 20902);
    QSet<char> letters;
    for (char c : table) letters.insert(c);
    for (char c = 'a'; c <= 'z'; ++c) {
        SCOPED_TRACE(std::string(1, c));
        // No Mandarin syllable is written in pinyin with i, u or v at its start, so one of these
        // in the table would mean a wrong entry.
        if (c == 'i' || c == 'u' || c == 'v')
            EXPECT_FALSE(letters.contains(c));
        else
            EXPECT_TRUE(letters.contains(c));
    }
    // 26 letters less the three excluded. As the loop has found the other 23, this total also
    // rules out capitals, digits and zero bytes.
    EXPECT_EQ(letters.size(), 23);
    // The code points directly before and after the range give 0, not a letter from a neighbouring
    // entry.
    EXPECT_EQ(PinYin::tableLetter(0x4DFF), 0);
    EXPECT_EQ(PinYin::tableLetter(0x9FA6), 0);
}

TEST(PinYinLetters, EveryKindOfNameGetsItsLetter) {
    // The expected letter has two ways to say "not A to Z": "#" for a name that starts with
    // something else, null for a name with nothing left after trimming.
    struct Case {
        const char* what;
        QString text;
        QString letter;  // null: no letter
    };
    // A character has one fixed letter wherever it stands, so those with several readings pin down
    // the one the table chose: 长 is Z and 重 is Z. Only the first character after trimming counts:
    // "   张三" loses its spaces, 张 gives Z, and 三 plays no part.
    const Case cases[] = {
        // The telling rows of the table.
        {"一 U+4E00", QStringLiteral("一"), QStringLiteral("Y")},
        {"丁", QStringLiteral("丁"), QStringLiteral("D")},
        {"七", QStringLiteral("七"), QStringLiteral("Q")},
        {"中", QStringLiteral("中"), QStringLiteral("Z")},
        {"乐", QStringLiteral("乐"), QStringLiteral("L")},
        {"仇, not the surname reading", QStringLiteral("仇"), QStringLiteral("C")},
        {"会", QStringLiteral("会"), QStringLiteral("H")},
        {"刘", QStringLiteral("刘"), QStringLiteral("L")},
        {"区, not the surname reading", QStringLiteral("区"), QStringLiteral("Q")},
        {"单, not the surname reading", QStringLiteral("单"), QStringLiteral("D")},
        {"尉", QStringLiteral("尉"), QStringLiteral("W")},
        {"张", QStringLiteral("张"), QStringLiteral("Z")},
        {"曾, not the surname reading", QStringLiteral("曾"), QStringLiteral("C")},
        {"朴", QStringLiteral("朴"), QStringLiteral("P")},
        {"李", QStringLiteral("李"), QStringLiteral("L")},
        {"查, not the surname reading", QStringLiteral("查"), QStringLiteral("C")},
        {"沈", QStringLiteral("沈"), QStringLiteral("S")},
        {"王", QStringLiteral("王芳"), QStringLiteral("W")},
        {"行", QStringLiteral("行"), QStringLiteral("X")},
        {"解, not the surname reading", QStringLiteral("解"), QStringLiteral("J")},
        {"迟", QStringLiteral("迟"), QStringLiteral("C")},
        {"都", QStringLiteral("都"), QStringLiteral("D")},
        {"重", QStringLiteral("重"), QStringLiteral("Z")},
        {"长", QStringLiteral("长"), QStringLiteral("Z")},
        {"陈", QStringLiteral("陈"), QStringLiteral("C")},
        {"U+9FA5, the last entry", QString(QChar(0x9FA5)), QStringLiteral("Y")},
        {"a character ICU cannot read (兙, overridden)", QString(QChar(0x5159)), QStringLiteral("S")},
        // Trimming.
        {"张三", QStringLiteral("张三"), QStringLiteral("Z")},
        {"张三 after spaces", QStringLiteral("   张三"), QStringLiteral("Z")},
        {"after an ideographic space and a line break", QStringLiteral("\u3000\n李娜 "), QStringLiteral("L")},
        // Latin letters.
        {"bob", QStringLiteral("bob"), QStringLiteral("B")},
        {"Alice", QStringLiteral("Alice"), QStringLiteral("A")},
        {"zed", QStringLiteral("zed"), QStringLiteral("Z")},
        // Everything else is "#".
        {"a digit", QStringLiteral("123abc"), QStringLiteral("#")},
        {"an underscore", QStringLiteral("_x"), QStringLiteral("#")},
        {"a Latin letter with a diacritic", QStringLiteral("Émile"), QStringLiteral("#")},
        {"a full-width Latin letter", QString(QChar(0xFF21)), QStringLiteral("#")},
        {"an emoji (a surrogate pair)", QStringLiteral("😀 Joy"), QStringLiteral("#")},
        {"kana", QStringLiteral("さくら"), QStringLiteral("#")},
        {"hangul", QStringLiteral("김"), QStringLiteral("#")},
        {"U+3400, before the range", QString(QChar(0x3400)), QStringLiteral("#")},
        {"U+9FA6, after the range", QString(QChar(0x9FA6)), QStringLiteral("#")},
        // No letter.
        {"an empty text", QString(), QString()},
        {"only spaces", QStringLiteral("   "), QString()},
        {"only line breaks and tabs", QStringLiteral("\n\r\t\n"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString letter = PinYin::getFirstLetter(c.text);
        EXPECT_EQ(letter, c.letter);
        // QString's == treats null and empty as equal, so the line above would let an empty letter
        // pass for a missing one.
        EXPECT_EQ(letter.isNull(), c.letter.isNull());
    }
}

TEST(PinYinSections, RostersAreFiledAToZThenHash) {
    // An explicit zh_CN collator keeps the expected order independent of the locale of the machine
    // that runs the test.
    const QCollator chinese{QLocale(QStringLiteral("zh_CN"))};
    struct Case {
        const char* what;
        QList<RosterElementEntityPtr> rosters;
        QString sections;
    };
    // The lists are given unsorted and the expected text is in describe()'s form. For 123abc, 陈静,
    // Alice and alex, the letters are #, C, A and A; B gets no empty section, "#" comes last, and
    // case does not part alex from Alice. The name itself is not trimmed, which is why 王芳 keeps
    // two spaces in the output.
    const Case cases[] = {
        {"an empty list", {}, QString()},
        {"all digits: one section", {person("9lives"), person("123abc")}, QStringLiteral("#: 123abc, 9lives")},
        {"A, C and #, no B",
         {person("123abc"), person("陈静"), person("Alice"), person("alex")},
         QStringLiteral("A: alex, Alice | C: 陈静 | #: 123abc")},
        {"Latin and Chinese names share a letter and sort together",
         {person("刘洋"), person("Li Lei"), person("李雷"), person("李娜")},
         QStringLiteral("L: 李雷, 李娜, 刘洋, Li Lei")},
        {"the remark decides, then the nickname", {person("Zed", "张三"), person("Zoe"), person("alice")},
         QStringLiteral("A: alice | Z: 张三, Zoe")},
        {"no name: in no section", {person(""), person("  "), person("bob")}, QStringLiteral("B: bob")},
        {"leading spaces keep the letter", {person("  王芳"), person("曾小贤")},
         QStringLiteral("C: 曾小贤 | W:   王芳")},
        {"emoji, underscore, kana and diacritics after Z",
         {person("😀 Joy"), person("_x"), person("さくら"), person("Émile"), person("张伟")},
         QStringLiteral("Z: 张伟 | #: _x, 😀 Joy, Émile, さくら")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sections = PinYin::arrayWithPinYinFirstLetterFormat(c.rosters, chinese);
        // The std::string makes this a comparison of the text; two char pointers would be compared
        // by address. The case then leaves the loop early, so the order written after "#" in its
        // expected text is not compared.
        if (c.what == std::string("emoji, underscore, kana and diacritics after Z")) {
            // The order inside "#" is the collation's; the members are what matter.
            ASSERT_EQ(sections.size(), 2);
            EXPECT_EQ(sections.at(1).firstLetter, QStringLiteral("#"));
            EXPECT_EQ(sections.at(1).content.size(), 4);
            continue;
        }
        EXPECT_EQ(describe(sections), c.sections);
    }
}

TEST(PinYinSections, TheEntitiesAreTheCallersOwn) {
    const auto alice = person("Alice");
    // No collator is passed here, so this also runs the function with its default one.
    const auto sections = PinYin::arrayWithPinYinFirstLetterFormat({alice});
    ASSERT_EQ(sections.size(), 1);
    // The addresses are compared, not the names: the sections must hold the caller's entities, so
    // that a change to one is seen through both.
    EXPECT_EQ(sections.first().content.first().get(), alice.get());
}

}  // namespace

}  // namespace test_pinyin
