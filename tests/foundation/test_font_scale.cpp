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
        EXPECT_EQ(CustomFontSizeTool::getFontSizeCoefficient(), c.level) << qPrintable(c.stored.toString());
        EXPECT_FLOAT_EQ(CustomFontSizeTool::getScaleCoefficient(), c.scale) << qPrintable(c.stored.toString());
        EXPECT_GT(UIFont::systemFontOfSize(1).pixelSize(), 0);
    }
}

TEST(FontScale, SetterStoresTheLevelForTheNextFont) {
    testsupport::ScopedDataDir dir;
    CustomFontSizeTool::setFontSizeCoefficient(6);
    UserDefaults::reload();
    EXPECT_EQ(UserDefaults::value(QStringLiteral("SizeFontCoefficient")).toInt(), 6);
    EXPECT_NEAR(UIFont::scaledSize(15), 19.5, 1e-5);
    CustomFontSizeTool::setFontSizeCoefficient(1);
    EXPECT_NEAR(UIFont::scaledSize(15), 13.875, 1e-5);
}

TEST(FontScale, EveryFactoryScalesAndKeepsNameAndWeight) {
    testsupport::ScopedDataDir dir;
    CustomFontSizeTool::setFontSizeCoefficient(6);  // 1.3
    EXPECT_EQ(UIFont::systemFontOfSize(20).pixelSize(), 26);
    const QFont bold = UIFont::boldSystemFontOfSize(20);
    EXPECT_EQ(bold.pixelSize(), 26);
    EXPECT_TRUE(bold.bold());
    const QFont named = UIFont::fontWithName(QStringLiteral("Helvetica"), 10);
    EXPECT_EQ(named.pixelSize(), 13);
    EXPECT_EQ(named.family(), QStringLiteral("Helvetica"));
    const QFont weighted = UIFont::systemFontOfSize(10, QFont::Medium);
    EXPECT_EQ(weighted.pixelSize(), 13);
    EXPECT_EQ(weighted.weight(), QFont::Medium);
    CustomFontSizeTool::setFontSizeCoefficient(2);
    EXPECT_EQ(UIFont::systemFontOfSize(15).pixelSize(), 15);
}

}  // namespace
