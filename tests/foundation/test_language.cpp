// The application's own language and the localized-string lookup.
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class LanguageTest : public ::testing::Test {
protected:
    // Pins the device language to zh-Hans-CN, so a test that chooses nothing gives the same result
    // on every machine. dir_ is a member, so it exists before SetUp runs and goes only after
    // TearDown.
    void SetUp() override { MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")}); }
    void TearDown() override { MLXLanguage::setSystemPreferredLanguagesForTesting({}); }
    testsupport::ScopedDataDir dir_;
};

// One choice is written in two shapes: a plain string under CLUserLanguageKey and a one-element
// list under AppleLanguages. Code that changes the stored form has to keep both in step.
TEST_F(LanguageTest, ChosenLanguageIsStoredUnderBothKeys) {
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    EXPECT_EQ(MLXLanguageManager::userLanguage(), QStringLiteral("en"));
    EXPECT_EQ(UserDefaults::value(QStringLiteral("CLUserLanguageKey")).toString(), QStringLiteral("en"));
    EXPECT_EQ(UserDefaults::value(QStringLiteral("AppleLanguages")).toStringList(), QStringList{QStringLiteral("en")});
    // Survives a reopen of the settings file.
    UserDefaults::reload();
    EXPECT_EQ(MLXLanguage::currentLanguage(), QStringLiteral("en"));
}

TEST_F(LanguageTest, EmptyCodeFollowsTheSystemAgainLikeReset) {
    // The first pass clears the choice with a null code, the second with resetSystemLanguage. Each
    // pass stores "vi" first, so there is a choice to remove and the second does not profit from
    // the first.
    for (const bool viaReset : {false, true}) {
        MLXLanguageManager::setUserLanguage(QStringLiteral("vi"));
        if (viaReset)
            MLXLanguageManager::resetSystemLanguage();
        else
            MLXLanguageManager::setUserLanguage(QString());
        EXPECT_TRUE(MLXLanguageManager::userLanguage().isNull());
        // The keys have to be gone, not stored with an empty value: contains() would still be true
        // for an empty entry.
        EXPECT_FALSE(UserDefaults::contains(QStringLiteral("CLUserLanguageKey")));
        EXPECT_FALSE(UserDefaults::contains(QStringLiteral("AppleLanguages")));
        // The system code comes back in full; it is not shortened to the table name zh-Hans.
        EXPECT_EQ(MLXLanguage::currentLanguage(), QStringLiteral("zh-Hans-CN"));
    }
}

struct LookupCase {
    const char* chosen;   // "" = follow the system
    const char* system;   // the device's first preferred language
    const char* table;    // the table that answers, "" = the keys themselves
    const char* okText;   // the text for "确定"
};

class LookupTest : public LanguageTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LookupTest, AnswersFromTheLanguageInForce) {
    const LookupCase& c = GetParam();
    // Replaces the zh-Hans-CN set by the fixture. Rows that choose a code with a table pair it
    // with a system language of another table, so a lookup that ignored the choice would fail.
    MLXLanguage::setSystemPreferredLanguagesForTesting({QString::fromUtf8(c.system)});
    // For the rows with "" this passes an empty but non-null string, which has to follow the
    // system just as the null QString does in the test above.
    MLXLanguageManager::setUserLanguage(QString::fromUtf8(c.chosen));
    // The text alone can't tell the zh-Hans table from no table, since both give "确定"; the table
    // name separates the two.
    EXPECT_EQ(MLXBundle::effectiveTable(), QString::fromUtf8(c.table));
    EXPECT_EQ(mlxTr(QStringLiteral("确定")), QString::fromUtf8(c.okText));
    EXPECT_EQ(mlxTr(QStringLiteral("加载中")).isEmpty(), false);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, LookupTest,
    ::testing::Values(LookupCase{"en", "zh-Hans-CN", "en", "OK"},
                      LookupCase{"vi", "en-US", "vi", "OK"},
                      LookupCase{"id", "en-US", "id", "OK"},
                      LookupCase{"zh-Hans", "en-US", "zh-Hans", "确定"},
                      // Every code beginning with zh-Hans reads the simplified-Chinese table.
                      LookupCase{"zh-Hans-CN", "en-US", "zh-Hans", "确定"},
                      LookupCase{"", "zh-Hans-CN", "zh-Hans", "确定"},
                      // No table of that exact name: the standard lookup picks by language.
                      LookupCase{"", "en-US", "en", "OK"},
                      LookupCase{"", "vi-VN", "vi", "OK"},
                      // Traditional Chinese is not simplified Chinese and has no table: keys.
                      LookupCase{"zh-Hant-TW", "zh-Hant-TW", "", "确定"},
                      LookupCase{"", "fr-FR", "", "确定"}));

// The script decides, not the "zh" prefix: zh-Hans-CN counts as Chinese while zh-Hant-TW does not.
TEST_F(LanguageTest, ChineseLanguageMeansSimplifiedChineseOnly) {
    const struct { const char* code; bool chinese; } cases[] = {
        {"zh-Hans", true}, {"zh-Hans-CN", true}, {"zh-Hant", false}, {"zh-Hant-TW", false}, {"en", false}};
    for (const auto& c : cases) {
        MLXLanguageManager::setUserLanguage(QString::fromUtf8(c.code));
        EXPECT_EQ(MLXLanguage::isChineseLanguage(), c.chinese) << c.code;
    }
}

// The second argument, when given, wins over the key for a missing text. English is chosen so that
// the Chinese answer can only be the key itself.
TEST_F(LanguageTest, MissingKeyComesBackAsItsChineseText) {
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    const QString key = QStringLiteral("这一句不在任何表里");
    EXPECT_EQ(MLXBundle::localizedStringForKey(key), key);
    EXPECT_EQ(MLXBundle::localizedStringForKey(key, QStringLiteral("fallback")), QStringLiteral("fallback"));
}

TEST_F(LanguageTest, TextsLookedUpAfterTheChangeComeInTheNewLanguage) {
    int changed = 0;
    QObject receiver;
    // The receiver is the connection's context: when it is destroyed at the end of the test the
    // connection goes too, and the lambda can't touch the dead counter. It is declared after the
    // counter and so destroyed before it.
    QObject::connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, &receiver, [&] { ++changed; });
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    EXPECT_EQ(mlxTr(QStringLiteral("取消")), QStringLiteral("Cancel"));
    MLXLanguageManager::setUserLanguage(QStringLiteral("id"));
    EXPECT_EQ(mlxTr(QStringLiteral("取消")), QStringLiteral("Batal"));
    // One signal for each of the two changes, already delivered here although no event loop has
    // run.
    EXPECT_EQ(changed, 2);
}

TEST(LanguageTables, EveryTableIsAFlatObjectOfTextsWithTheSameKeys) {
    const QVariantMap chinese = MLXBundle::table(QStringLiteral("zh-Hans"));
    // The Chinese table is the yardstick for the others, so the test stops if it is empty;
    // otherwise equally empty tables would pass.
    ASSERT_FALSE(chinese.isEmpty());
    for (const QString& code : MLXLanguage::availableLanguages()) {
        const QVariantMap table = MLXBundle::table(code);
        // A QVariantMap keeps its keys sorted, so the lists compare equal whatever the order of
        // entries in the table's source.
        EXPECT_EQ(table.keys(), chinese.keys()) << qPrintable(code);
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            // A nested object or a number would carry another type id, which is how flatness is
            // checked.
            EXPECT_EQ(it->typeId(), QMetaType::QString) << qPrintable(code + QLatin1Char(' ') + it.key());
            EXPECT_FALSE(it->toString().trimmed().isEmpty()) << qPrintable(code + QLatin1Char(' ') + it.key());
        }
    }
    // The Chinese table gives every key back unchanged.
    for (auto it = chinese.cbegin(); it != chinese.cend(); ++it) EXPECT_EQ(it->toString(), it.key());
}

}  // namespace
