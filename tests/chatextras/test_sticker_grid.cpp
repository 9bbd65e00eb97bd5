// The sticker screens' geometry: rows of four, the section tiles and their "查看更多" button, and
// the management page's rows, for the counts and widths the screens meet.
#include "chatextras/stickers/StickerGrid.h"

#include <gtest/gtest.h>

namespace stickergridtest {
namespace {

namespace grid = chatextras::stickergrid;

TEST(StickerGrid, RowsOfFour) {
    struct Case {
        int count;
        int rows;
        int isint;
        int lastRow;  // pictures in the last row
    };
    const Case cases[] = {{0, 0, 1, 0}, {4, 1, 1, 4}, {5, 2, 0, 1}, {7, 2, 0, 3}, {8, 2, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(grid::rowCount(c.count), c.rows);
        EXPECT_EQ(grid::isint(c.count), c.isint);
        EXPECT_EQ(grid::picturesInRow(c.rows - 1, c.count), c.lastRow);
        EXPECT_EQ(grid::picturesInRow(c.rows, c.count), 0);
        EXPECT_EQ(grid::gridHeight(c.count, 66.25), c.rows * 76.25);
    }
}

TEST(StickerGrid, PicturesFillTheWidthWithMarginsOfTwentyAndGapsOfTen) {
    // A 375-point screen: (375 − 70) ÷ 4 = 76.25.
    const double icon = grid::iconWidth(375);
    EXPECT_DOUBLE_EQ(icon, 76.25);
    EXPECT_DOUBLE_EQ(grid::rowHeight(icon), 86.25);
    EXPECT_EQ(grid::pictureOrigin(0, icon), QPointF(20, 2));
    EXPECT_EQ(grid::pictureOrigin(3, icon), QPointF(20 + 3 * 86.25, 2));
    EXPECT_EQ(grid::pictureOrigin(5, icon), QPointF(20 + 86.25, 86.25 + 2));
    EXPECT_DOUBLE_EQ(grid::pictureOrigin(3, icon).x() + icon, 375 - 20);  // the right margin
}

TEST(StickerGrid, SectionTilePitch) {
    struct Case {
        double screenWidth;
        double side;
        double pitch;
    };
    // A whole icon width leaves gaps of exactly 10; otherwise the side is cut to whole points and
    // the gaps take the rest.
    const Case cases[] = {{390, 80, 90}, {375, 76, 76 + (335 - 304) / 3.0}, {320, 62, 62 + (280 - 248) / 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenWidth);
        const double side = grid::tileSide(grid::iconWidth(c.screenWidth));
        EXPECT_DOUBLE_EQ(side, c.side);
        const double pitch = grid::tilePitch(grid::containerWidth(c.screenWidth), side);
        EXPECT_DOUBLE_EQ(pitch, c.pitch);
        // The fourth tile ends at the container's right edge.
        EXPECT_DOUBLE_EQ(grid::tileOrigin(3, pitch).x() + side, grid::containerWidth(c.screenWidth));
        EXPECT_EQ(grid::tileOrigin(5, pitch), QPointF(pitch, pitch));
    }
}

TEST(StickerGrid, SeeMoreSitsBelowTheSectionsTiles) {
    const double icon = grid::iconWidth(375);
    struct Case {
        int sets;
        double y;
    };
    const Case cases[] = {{0, 20}, {1, icon + 5}, {3, icon + 5}, {4, icon + 5}, {5, 2 * icon + 10}, {6, 2 * icon + 10}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(grid::seeMoreY(c.sets, icon), c.y) << c.sets;
    EXPECT_DOUBLE_EQ(grid::seeMoreX(375), 205);
    EXPECT_DOUBLE_EQ(grid::newContainerHeight(icon), 2 * icon + 50);
    EXPECT_DOUBLE_EQ(grid::hotLabelY(icon), 2 * icon + 155);
    EXPECT_DOUBLE_EQ(grid::hotContainerY(icon), 2 * icon + 185);
    EXPECT_DOUBLE_EQ(grid::hotContainerHeight(icon), 2 * icon + 55);
}

TEST(StickerGrid, ManagementRowHeights) {
    struct Case {
        int pictures;
        double height;
        double line;
    };
    const Case cases[] = {{0, 120, 29}, {3, 125, 124}, {4, 125, 124}, {5, 220, 219}, {8, 220, 219}, {36, 885, 884}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pictures);
        EXPECT_DOUBLE_EQ(grid::manaRowHeight(c.pictures), c.height);
        EXPECT_DOUBLE_EQ(grid::manaLineY(c.pictures), c.line);
    }
    // g = (280 − 240) ÷ 3: four 60-point pictures a line, 90 high.
    const double g = 40.0 / 3;
    EXPECT_EQ(grid::manaPictureOrigin(0), QPointF(0, 0));
    EXPECT_EQ(grid::manaPictureOrigin(3), QPointF(3 * (g + 60), 0));
    EXPECT_EQ(grid::manaPictureOrigin(35), QPointF(3 * (g + 60), 8 * (g + 90)));
}

}  // namespace
}  // namespace stickergridtest
