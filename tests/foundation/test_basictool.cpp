/*
 * Pins down the exact results of the text, number, image and colour helpers, feeding them fixed
 * inputs and comparing the outcome. Most tests are small tables whose rows sit on either side of a
 * rule, so a change to that rule shows up as a named row. The helpers are called directly with no
 * set-up between tests, and the save test alone touches the disk, inside a scratch directory. The
 * last test builds a two-part styled text, checks its ranges and then carries it through HTML and
 * back.
 */
#include "foundation/BasicTool.h"
#include "foundation/CustomFontSizeTool.h"
#include "foundation/ViewHelpers.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

TEST(BasicToolTest, StringEmptinessAndTrim) {
    EXPECT_TRUE(BasicTool::isStringEmpty(QVariant()));
    EXPECT_TRUE(BasicTool::isStringEmpty(QVariant::fromValue(nullptr)));
    EXPECT_TRUE(BasicTool::isStringEmpty(QStringLiteral("")));
    EXPECT_TRUE(BasicTool::isStringEmpty(QStringLiteral(" \t ")));
    EXPECT_FALSE(BasicTool::isStringEmpty(QStringLiteral("a")));
    // Newlines count as content, unlike the spaces and tabs two lines up. The trim case below
    // follows the same rule: the outer blanks go and both newlines stay.
    EXPECT_FALSE(BasicTool::isStringEmpty(QStringLiteral("\n\n")));
    EXPECT_EQ(BasicTool::trim(QStringLiteral(" \t\nab\n\t ")), QStringLiteral("\nab\n"));
    EXPECT_TRUE(BasicTool::trim(QString()).isNull());
}

TEST(BasicToolTest, IntegersAndTruncation) {
    EXPECT_EQ(BasicTool::getIntValue(""), 0);
    // Parsing takes the leading digits and stops at the first other character, so "12ab" gives 12
    // and "ab", with no leading digits, gives 0.
    EXPECT_EQ(BasicTool::getIntValue("12ab"), 12);
    EXPECT_EQ(BasicTool::getIntValue("ab"), 0);
    // A null string yields the caller's fallback, here 7.
    EXPECT_EQ(BasicTool::getIntValue(QString(), 7), 7);
    EXPECT_EQ(BasicTool::getIntValue(" -5"), -5);
    EXPECT_EQ(BasicTool::truncString("abcdef", 3), "abc");
    EXPECT_EQ(BasicTool::truncString("abcdef", 10), "abcdef");
    // Empty text passes because it holds no character that is not a digit; a caller that needs a
    // number has to test for emptiness as well.
    EXPECT_TRUE(BasicTool::isFullNumber(""));
    EXPECT_TRUE(BasicTool::isFullNumber("0123"));
    EXPECT_FALSE(BasicTool::isFullNumber("12a"));
}

TEST(BasicToolTest, EmailAddresses) {
    // The rows mark the length limits of the last label: "io" (2) and "info" (4) pass, "c" (1) and
    // "abcde" (5) do not. The pattern must cover the whole text, so a valid address followed by
    // more words is refused.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"user.name+tag@example.com", true}, {"a@b.io", true},        {"a@b.info", true},
        {"no-at-sign.com", false},           {"a@nodot", false},      {"a@b.c", false},
        {"a@b.abcde", false},                {"a@b.com trailing", false},
    };
    for (const auto& c : cases) EXPECT_EQ(BasicTool::isValidEmail(c.text), c.valid) << c.text;
}

TEST(BasicToolTest, SubstringPositionsDoNotOverlap) {
    using P = QList<qsizetype>;
    EXPECT_EQ(BasicTool::calculateSubStringCount("abxab", "ab"), (P{0, 3}));
    EXPECT_EQ(BasicTool::calculateSubStringCount("xabab", "ab"), (P{1, 3}));
    // After a match the search resumes behind it: matches at 0 and 2, then a single "a" is left at
    // 4. An overlapping search would report 0, 1, 2 and 3.
    EXPECT_EQ(BasicTool::calculateSubStringCount("aaaaa", "aa"), (P{0, 2}));
    EXPECT_EQ(BasicTool::calculateSubStringCount("abc", "d"), P{});
    // Positions count UTF-16 units as QString does, not UTF-8 bytes, so the second character is at
    // 1 rather than 3.
    EXPECT_EQ(BasicTool::calculateSubStringCount("你好你好", "好"), (P{1, 3}));
}

TEST(BasicToolTest, ChineseSimplePreference) {
    EXPECT_TRUE(BasicTool::isChineseSimple({"zh-Hans-CN", "en"}));
    EXPECT_TRUE(BasicTool::isChineseSimple({"zh-Hans"}));
    // The first language in the list decides; Simplified Chinese further down does not count.
    EXPECT_FALSE(BasicTool::isChineseSimple({"en", "zh-Hans"}));
    EXPECT_FALSE(BasicTool::isChineseSimple({"zh-Hant-TW"}));
    EXPECT_FALSE(BasicTool::isChineseSimple(QStringList{}));
}

TEST(BasicToolTest, ScalesToTheTargetWidthInPixels) {
    QImage img(1000, 500, QImage::Format_RGB32);
    img.fill(Qt::red);
    img.setDevicePixelRatio(2.0);  // a high-density source still gives one pixel per point
    const QImage scaled = BasicTool::imageCompressForWidthScale(img, 500);
    // The height keeps the ratio: 500 * 500 / 1000 = 250.
    EXPECT_EQ(scaled.size(), QSize(500, 250));
    EXPECT_TRUE(BasicTool::imageCompressForWidthScale(QImage(), 500).isNull());
}

TEST(BasicToolTest, CompressAndSaveReportsFailure) {
    testsupport::ScopedDataDir dir;
    QImage img(1200, 800, QImage::Format_RGB32);
    img.fill(Qt::blue);
    // Neither "new" nor "sub" is created by the test, so the save has to make the missing
    // directories itself.
    const auto saved = BasicTool::imageCompressForQualityAndWidth(img, 0.5, 1000, dir.file("new/sub"), "a.jpg");
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, dir.file("new/sub/a.jpg"));
    // 800 * 1000 / 1200 is 666.67, which rounds up to 667 rows.
    EXPECT_EQ(BasicTool::loadImage(*saved).size(), QSize(1000, 667));
    EXPECT_EQ(BasicTool::imageCompressForQualityAndWidth(QImage(), 0.5, 1000, dir.path(), "b.jpg"), std::nullopt);
    // A failed save must not leave an empty file behind.
    EXPECT_FALSE(QFileInfo::exists(dir.file("b.jpg")));
    EXPECT_TRUE(BasicTool::loadImage(dir.file("missing.jpg")).isNull());
    EXPECT_EQ(BasicTool::imageWithColor(Qt::green).size(), QSize(1, 1));
}

TEST(ColorTest, HexColours) {
    const QColor expected = QColor::fromRgbF(0xF5 / 255.0f, 0xF7 / 255.0f, 0xFA / 255.0f, 1.0f);
    // The prefix may be "#", "0x" in either case or absent, "0X#" is accepted too, and surrounding
    // blanks are dropped.
    for (const char* text : {"#F5F7FA", " #f5f7fa\n", "0xF5F7FA", "F5F7FA", "0X#F5F7FA"}) {
        SCOPED_TRACE(text);
        // Comparing rgba() works at 8 bits a channel, so tiny differences in how the two colours
        // were built do not matter.
        EXPECT_EQ(UIColorExt::colorWithHexString(text).rgba(), expected.rgba());
    }
    // Anything other than six digits after the prefix is refused, including the three-digit and
    // eight-digit forms. Refusal is reported as a fully transparent colour, so callers recognise
    // it by alpha 0.
    for (const char* text : {"#FFF", "#FF00FF00", "", "#F5F7F"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(UIColorExt::colorWithHexString(text).alpha(), 0);
    }
    const QColor half = UIColorExt::colorWithHexString("#000000", 0.5);
    EXPECT_EQ(half.red(), 0);
    // QColor keeps alpha as an integer, so 0.5 comes back slightly off and needs a tolerance.
    EXPECT_NEAR(half.alphaF(), 0.5, 0.01);
    EXPECT_EQ(UIColorExt::hexFromUIColor(QColor(Qt::black)), "#000000");
    EXPECT_EQ(UIColorExt::hexFromUIColor(UIColorExt::colorWithHexString("#F5F7FA")), "#f5f7fa");
}

TEST(ColorTest, DecimalNormaliser) {
    // Trailing zeros go, and the point goes with them when nothing follows it. Text that is not a
    // number becomes "0", and negative zero loses its sign.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"12.50", "12.5"}, {"3.00", "3"}, {"0.125", "0.125"}, {"abc", "0"},
                 {"", "0"},         {"-0.00", "0"}, {"1234567.1", "1234567.1"}};
    for (const auto& c : cases) EXPECT_EQ(reSolveDecimalsString(c.in), QString::fromLatin1(c.out)) << c.in;
}

TEST(ColorTest, LengthLimitWaitsForComposition) {
    LengthLimit limit;
    int calls = 0;
    limit.setLimitBlock([&] { ++calls; });
    // True means text is still being composed, so the limit must wait; cutting now would disturb
    // the input method. The call with false below runs the block once.
    limit.textFieldEditChanged(true);
    EXPECT_EQ(calls, 0);
    limit.textFieldEditChanged(false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(LengthLimit::limited(QString(30, 'x'), 25).size(), 25);
}

TEST(ImageTest, SquareTakesTheCentredBand) {
    QImage portrait(100, 300, QImage::Format_RGB32);
    portrait.fill(Qt::white);
    // The centred square of a 100 by 300 image covers rows 100 to 199, since (300 - 100) / 2 =
    // 100, and just those are painted red.
    for (int y = 100; y < 200; ++y)
        for (int x = 0; x < 100; ++x) portrait.setPixel(x, y, qRgb(255, 0, 0));
    const QImage sq = Image::square(portrait, 50);
    EXPECT_EQ(sq.size(), QSize(50, 50));
    EXPECT_EQ(QColor(sq.pixel(25, 25)).red(), 255);
    // White also has red 255, so green is what tells the red band from a crop taken at the top.
    EXPECT_EQ(QColor(sq.pixel(25, 25)).green(), 0);
}

}  // namespace

namespace {

TEST(BasicToolTest, AttributedTextIsTheContentThenTheUnitEachInItsOwnLook) {
    const AttributedText t = BasicTool::getAttributedText(QStringLiteral("12.50"), QColor(0x33, 0x33, 0x33), 24,
                                                          QStringLiteral("元"), QColor(0x99, 0x99, 0x99), 12);
    EXPECT_EQ(t.text, QStringLiteral("12.50元"));
    // This must stop the test on failure, because the lines below index both ranges.
    ASSERT_EQ(t.ranges.size(), 2);
    EXPECT_EQ(std::make_pair(t.ranges[0].start, t.ranges[0].length), std::make_pair(0, 5));
    // The unit starts where the content ends: "12.50" fills positions 0 to 4, so the range begins
    // at 5 and is one character long.
    EXPECT_EQ(std::make_pair(t.ranges[1].start, t.ranges[1].length), std::make_pair(5, 1));
    EXPECT_EQ(t.ranges[0].format.font(), UIFont::systemFontOfSize(24));
    EXPECT_EQ(t.ranges[1].format.font(), UIFont::systemFontOfSize(12));
    EXPECT_EQ(t.ranges[0].format.foreground().color(), QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(t.ranges[1].format.foreground().color(), QColor(0x99, 0x99, 0x99));

    // Shown as styled text, the parts stay text: markup in them is escaped.
    const AttributedText marked = BasicTool::getAttributedText(QStringLiteral("<b>1</b>"), Qt::red, 14,
                                                               QStringLiteral("&x"), Qt::blue, 10);
    const QString html = marked.html();
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;1&lt;/b&gt;"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("&amp;x"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    // Reading the HTML back must give the original text, which shows that the escaping neither
    // loses nor doubles characters.
    QTextDocument doc;
    doc.setHtml(html);
    EXPECT_EQ(doc.toPlainText(), marked.text);
}

}  // namespace
