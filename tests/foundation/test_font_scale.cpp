// The font-size level and the scaled font factory.
#include "foundation/CustomFontSizeTool.h"
#include "foundation/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct LevelCase {
    QVariant stored;  // invalid = absent
    int level;
    float scale;
};

// The scale is 1 + (level - 2) * 0.075, so level 1 gives 0.925 and level 6 gives 1.3. A stored 0
// counts as not set and gives level 2, while other values outside 1 to 6 go to the nearer end: -20
// to 1, 100 to 6.
TEST(FontScale, StoredLevelGivesLevelAndScale) {
    testsupport::ScopedDataDir dir;
    const LevelCase cases[] = {
        {QVariant(), 2, 1.0f},
        {0, 2, 1.0f},
        {1, 1, 0.925f},
        {2, 2, 1.0f},
        {3, 3, 1.075f},
        {4, 4, 1.15f},
        {5, 5, 1.225f},
        {6, 6, 1.3f},
        // Out of range or unreadable: clamped, never a zero or negative size.
        {-20, 1, 0.925f},
        {7, 6, 1.3f},
        {100, 6, 1.3f},
        {QStringLiteral("big"), 2, 1.0f},
    };
    for (const LevelCase& c : cases) {
        if (c.stored.isValid())
            UserDefaults::setValue(QStringLiteral("SizeFontCoefficient"), c.stored);
        else
            UserDefaults::remove(QStringLiteral("SizeFontCoefficient"));
        // Removing the key in the absent case matters, as the cases share one data folder.
        EXPECT_EQ(CustomFontSizeTool::getFontSizeCoefficient(), c.level) << qPrintable(c.stored.toString());
        EXPECT_FLOAT_EQ(CustomFontSizeTool::getScaleCoefficient(), c.scale) << qPrintable(c.stored.toString());
        // Even a size of 1 at the smallest scale, 0.925 pixels, must stay above zero.
        EXPECT_GT(UIFont::pixelSizeOf(UIFont::systemFontOfSize(1)), 0);
    }
}

TEST(FontScale, SetterStoresTheLevelForTheNextFont) {
    testsupport::ScopedDataDir dir;
    CustomFontSizeTool::setFontSizeCoefficient(6);
    // Drops the values in memory, so the level read next has to come from the file.
    UserDefaults::reload();
    EXPECT_EQ(UserDefaults::value(QStringLiteral("SizeFontCoefficient")).toInt(), 6);
    EXPECT_NEAR(UIFont::scaledSize(15), 19.5, 1e-5);
    CustomFontSizeTool::setFontSizeCoefficient(1);
    // 15 * 0.925. The new level applies at once, with no reload.
    EXPECT_NEAR(UIFont::scaledSize(15), 13.875, 1e-5);
}

TEST(FontScale, EveryFactoryScalesAndKeepsNameAndWeight) {
    testsupport::ScopedDataDir dir;
    CustomFontSizeTool::setFontSizeCoefficient(6);  // 1.3
    EXPECT_NEAR(UIFont::pixelSizeOf(UIFont::systemFontOfSize(20)), 26, 1e-4);
    // The scale goes in when a font is made: 20 * 1.3 = 26. Weight and family must pass through
    // unchanged.
    const QFont bold = UIFont::boldSystemFontOfSize(20);
    EXPECT_NEAR(UIFont::pixelSizeOf(bold), 26, 1e-4);
    EXPECT_TRUE(bold.bold());
    const QFont named = UIFont::fontWithName(QStringLiteral("Helvetica"), 10);
    EXPECT_NEAR(UIFont::pixelSizeOf(named), 13, 1e-4);
    EXPECT_EQ(named.family(), QStringLiteral("Helvetica"));
    const QFont weighted = UIFont::systemFontOfSize(10, QFont::Medium);
    EXPECT_NEAR(UIFont::pixelSizeOf(weighted), 13, 1e-4);
    EXPECT_EQ(weighted.weight(), QFont::Medium);
    CustomFontSizeTool::setFontSizeCoefficient(2);
    EXPECT_NEAR(UIFont::pixelSizeOf(UIFont::systemFontOfSize(15)), 15, 1e-4);
}

TEST(FontScale, SizesKeepTheirFractions) {
    testsupport::ScopedDataDir dir;
    struct Case {
        int level;
        double design, pixels;
    };
    // The products are chosen to have fractions, such as 14 * 1.075 = 15.05 and 16 * 1.225 = 19.6;
    // level 2 is the control that leaves 17 as it is.
    const Case cases[] = {{6, 15, 19.5}, {1, 15, 13.875}, {3, 14, 15.05}, {5, 16, 19.6}, {2, 17, 17}};
    for (const Case& c : cases) {
        CustomFontSizeTool::setFontSizeCoefficient(c.level);
        const QFont font = UIFont::systemFontOfSize(c.design);
        EXPECT_NEAR(UIFont::pixelSizeOf(font), c.pixels, 1e-4) << c.level << " " << c.design;
        // Not rounded on the way: the font resolves to the same unrounded pixel size.
        EXPECT_NEAR(font.pointSizeF() * UIFont::fontDpi() / 72.0, c.pixels, 1e-4);
    }
    // Back to scale 1, the level that also applies when nothing is stored.
    CustomFontSizeTool::setFontSizeCoefficient(2);
}

}  // namespace
